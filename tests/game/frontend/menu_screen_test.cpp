// The menu screen: page changes through the history and the retiring list,
// the scripted pad's effect in each screen state, the arena its pages take,
// and the label models' cache.
#include "frontend/menu_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/arena.h"
#include "data/handle_heap.h"
#include "frontend/frontend_thread.h"
#include "frontend/menu_state.h"
#include "tests/game/frontend/front_end_frame.h"
#include "tools/testdata/menu_pictures.h"

namespace {

std::vector<std::string> g_Log;
uint32_t g_DisabledMask;

uint32_t RecordingPage(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t)
{
    if (message == kPageItemDisabled)
        return (g_DisabledMask >> arg) & 1;
    if (message != kPageUpdate && message != kPagePerPlayer && message != kPageOwnMoveSound &&
        message < kPageBackdrop)
        g_Log.push_back(std::to_string(page->ringSegments) + ":" + std::to_string(message));
    return 0;
}

MenuPage MakePage(int32_t id, int32_t count)
{
    MenuPage page{};
    page.handler = RecordingPage;
    page.count = count;
    page.ringSegments = id;  // names the page in the log
    return page;
}

struct MenuScreenTest : ::testing::Test {
    MenuPage a = MakePage(1, 4), b = MakePage(2, 4);

    void SetUp() override
    {
        g_Log.clear();
        g_DisabledMask = 0;
        ResetPanels();
        InsertPanel(&MenuScreenPanel, kPanelTop, 1);
        g_PanelRunning = 0;
        g_PanelStack[0].flags |= kPanelFocus;
        g_MenuScreen = {};
        g_MenuScreen.current = &a;
        g_MenuState = kMenuIdle;
        g_MenuScreen.level = 1.0f;
        g_ActiveMenuPad = 0;
    }

    void Press(uint32_t pressed, uint32_t repeat)
    {
        g_MenuPadStates[0] = {};
        g_MenuPadStates[0].pressed = pressed;
        g_MenuPadStates[0].repeat = repeat;
        g_MenuPadStates[0].held = pressed | repeat;
        MenuScreenUpdate();
    }

    bool Logged(const std::string& entry) const
    {
        return std::find(g_Log.begin(), g_Log.end(), entry) != g_Log.end();
    }
};

TEST_F(MenuScreenTest, ForwardPushesTheHistoryAndBackTakesTheRetiringPageAgain)
{
    OpenMenuPage(&b, 0);
    EXPECT_EQ(g_MenuScreen.current, &a) << "the change waits for the fade";
    EXPECT_EQ(g_MenuScreen.pending, &b);
    SwitchMenuPage();
    EXPECT_EQ(g_MenuScreen.current, &b);
    EXPECT_EQ(g_MenuScreen.history[0], &a);
    EXPECT_TRUE(Logged("2:0"));
    EXPECT_EQ(g_MenuState, kMenuFadingIn);

    g_Log.clear();
    OpenMenuPage(&a, 1);
    SwitchMenuPage();
    EXPECT_EQ(g_MenuScreen.current, &a);
    EXPECT_EQ(g_MenuScreen.history[0], nullptr) << "going back pops the history";
    EXPECT_FALSE(Logged("1:0")) << "a retiring page comes back without a rebuild";
    ASSERT_EQ(g_MenuScreen.retiringCount, 1u);
    EXPECT_EQ(g_MenuScreen.retiring[0], &b) << "the outgoing page still retires";
    EXPECT_EQ(g_MenuState, kMenuFadingIn);

    // Retired pages are destroyed once they have been drawn six times.
    g_MenuScreen.retiringAge[0] = 5;
    Press(0, 0);
    EXPECT_EQ(g_MenuScreen.retiringCount, 1u);
    g_MenuScreen.retiringAge[0] = 6;
    Press(0, 0);
    EXPECT_TRUE(Logged("2:1"));
    EXPECT_EQ(g_MenuScreen.retiringCount, 0u);
}

TEST_F(MenuScreenTest, HistoryKeepsTheEightNewestPages)
{
    MenuPage pages[10];
    for (int i = 0; i < 10; ++i) {
        pages[i] = MakePage(10 + i, 2);
        OpenMenuPage(&pages[i], 0);
        SwitchMenuPage();
    }
    EXPECT_EQ(g_MenuScreen.history[0], &pages[8]);
    EXPECT_EQ(g_MenuScreen.history[7], &pages[1]);
}

TEST_F(MenuScreenTest, PadInEachState)
{
    constexpr uint32_t A = 0x8000, B = 0x4000, Right = 0x0100, Left = 0x0200;
    struct Case {
        const char* name;
        int32_t state;
        uint32_t pressed, repeat;
        int32_t cursor;
        const char* logged;  // null: nothing sent
    };
    const Case cases[] = {
        {"confirm when idle", kMenuIdle, A, A, 0, "1:13"},
        {"back when idle", kMenuIdle, B, B, 0, "1:14"},
        {"confirm ignored while fading in", kMenuFadingIn, A, A, 0, nullptr},
        {"the cursor moves while fading in", kMenuFadingIn, Right, Right, 1, nullptr},
        {"left wraps to the last item", kMenuIdle, Left, Left, 3, nullptr},
        {"nothing moves while fading out", kMenuFadingOut, Right, Right, 0, nullptr},
        {"a button ends the attract", kMenuAttract, A, A, 0, nullptr},
    };
    for (const Case& c : cases) {
        SetUp();
        g_MenuState = c.state;
        g_MenuScreen.level = 0.5f;
        Press(c.pressed, c.repeat);
        EXPECT_EQ(a.cursor[0], c.cursor) << c.name;
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.name;
        }
        EXPECT_FALSE(Logged("1:13") && !c.logged) << c.name;
        if (c.state == kMenuAttract) {
            EXPECT_EQ(g_MenuState, kMenuIdle) << c.name;
        }
        a.cursor[0] = 0;
    }
}

TEST_F(MenuScreenTest, MovesSkipABoundedRunOfDisabledItems)
{
    struct Case {
        int32_t count;
        uint32_t disabled;
        int32_t cursor;
    };
    const Case cases[] = {
        {10, 0x3E, 0},   // five disabled: five steps find nothing
        {10, 0x1E, 5},   // four disabled: the fifth step finds item 5
        {12, 0xFE, 8},   // seven disabled: eight steps reach item 8
        {12, 0x1FE, 0},  // eight disabled: nothing within eight steps
    };
    for (const Case& c : cases) {
        SetUp();
        a.count = c.count;
        g_DisabledMask = c.disabled;
        Press(0x0100, 0x0100);
        EXPECT_EQ(a.cursor[0], c.cursor) << c.count << " items, mask " << c.disabled;
        a.cursor[0] = 0;
    }
}

TEST_F(MenuScreenTest, IdlePagesEnterTheAttractUnlessTheyRefuse)
{
    g_MenuScreen.idle = 3601;
    Press(0, 0);
    EXPECT_EQ(g_MenuState, kMenuAttract);

    SetUp();
    a.handler = [](MenuPadState*, MenuPage*, uint32_t message, uintptr_t, int32_t) -> uint32_t {
        return message == kPageIdle ? static_cast<uint32_t>(-1) : 0;
    };
    g_MenuScreen.idle = 3601;
    Press(0, 0);
    EXPECT_EQ(g_MenuState, kMenuIdle);
}

// A change of screen asked for while the menu screen shows is the screen's
// own exit: its ring flies out darkening first, and only then does the
// change happen (a race start straight above it, another screen through the
// fade).
TEST_F(MenuScreenTest, AChangeOfScreenIsTheMenuScreensOwnExit)
{
    static const PanelDescriptor kOther = {};
    struct Case {
        const PanelDescriptor* target;
        bool toRace;
    } cases[] = {{&RaceStartPanel, true}, {&kOther, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toRace);
        SetUp();
        FadeToPanel(c.target, nullptr);
        EXPECT_EQ(g_MenuScreen.exitTarget, c.target);
        EXPECT_EQ(g_MenuScreen.exitToRace, c.toRace ? 1u : 0u);
        EXPECT_FALSE(IsPanelOpen(&FadePanel)) << "no plain fade while the screen leaves";
        Press(0, 0);
        const float first = g_MenuScreen.fade;
        EXPECT_GT(first, 0.0f);
        int updates = 1;
        while (g_MenuScreen.exitTarget && updates < 200) {
            Press(0, 0);
            ++updates;
        }
        EXPECT_GT(updates, 10) << "the ring darkens over several frames";
        EXPECT_EQ(g_MenuScreen.fade, 255.0f);
        EXPECT_EQ(IsPanelOpen(c.target), c.toRace);
        EXPECT_EQ(IsPanelOpen(&FadePanel), !c.toRace);
    }
}

}  // namespace

namespace {

// The label models: eight kept, most recently shown first; the one shown
// longest ago makes room; a model shown again comes from the cache.
class MenuLabelTest : public FrontEndFrameTest {};

// What the pages of a full-screen menu screen take from the arena (the
// cut-scenes' scene blocks) is given back when the screen leaves; a screen
// inside the menus leaves the arena alone.
TEST_F(MenuLabelTest, TheFullScreenMenuScreenGivesItsPagesArenaBack)
{
    for (uint32_t fullScreen : {1u, 0u}) {
        SCOPED_TRACE(fullScreen);
        MenuPage page = MakePage(1, 4);
        g_MenuScreen = {};
        g_MenuScreen.fullScreen = fullScreen;
        g_MenuScreen.current = &page;
        const console::Addr before = g_ArenaPtr;
        MenuScreenEnter();
        ASSERT_NE(ArenaAlloc(4096), nullptr);
        const console::Addr taken = g_ArenaPtr;
        MenuScreenLeave();
        EXPECT_EQ(g_ArenaPtr, fullScreen ? before : taken);
    }
}

int CallsOf(const GbiCommand* from, uint32_t list)
{
    int calls = 0;
    for (const GbiCommand* c = from; c < g_DisplayListPtr; ++c)
        calls += c->w0 == dl::Call(0).w0 && c->w1 == list;
    return calls;
}

TEST_F(MenuLabelTest, EightModelsAreKeptMostRecentFirst)
{
    Begin(0, -1, 1);
    g_MenuScreen = {};
    MenuLabelModel* labels = g_MenuScreen.labels;
    for (int i = 0; i < kMenuLabelModels; ++i)
        labels[i] = {-1, 0, 0};
    g_MenuScreen.labelDrawAlpha = 255;
    const std::vector<uint32_t>& e = testdata::MenuLabelEntries();
    for (int i = 0; i < 8; ++i)
        DrawLabelModel(static_cast<int32_t>(e[i]));
    uint32_t blocks = 0;
    HandleHeapStats(nullptr, nullptr, &blocks);
    DrawLabelModel(static_cast<int32_t>(e[8]));
    uint32_t blocksAfter = 0;
    HandleHeapStats(nullptr, nullptr, &blocksAfter);
    EXPECT_EQ(blocksAfter, blocks) << "the evicted model's block is given back";
    std::vector<int32_t> order;
    for (int i = 0; i < kMenuLabelModels; ++i)
        order.push_back(labels[i].index);
    auto index = [&](int i) { return static_cast<int32_t>(e[static_cast<size_t>(i)]); };
    EXPECT_EQ(order, (std::vector<int32_t>{index(8), index(7), index(6), index(5), index(4), index(3),
                                           index(2), index(1)}));

    // Shown again: moved to the front, not loaded again, its list called once,
    // translucent while it fades in.
    const uint16_t handle = labels[3].handle;
    g_MenuScreen.labelDrawAlpha = 100;
    const GbiCommand* from = g_DisplayListPtr;
    DrawLabelModel(index(5));
    EXPECT_EQ(labels[0].index, index(5));
    EXPECT_EQ(labels[0].handle, handle);
    EXPECT_EQ(labels[1].index, index(8));
    EXPECT_EQ(labels[4].index, index(4));
    ASSERT_NE(labels[0].list, 0u);
    EXPECT_EQ(CallsOf(from, labels[0].list), 1);
    bool translucent = false;
    const GbiCommand preset = dl::RenderPreset(kPresetConstantAlpha, 100);
    for (const GbiCommand* c = from; c < g_DisplayListPtr; ++c)
        translucent |= c->w0 == preset.w0 && c->w1 == preset.w1;
    EXPECT_TRUE(translucent);

    // An entry that holds no model takes its place in the cache but draws
    // nothing.
    from = g_DisplayListPtr;
    DrawLabelModel(3);
    EXPECT_EQ(labels[0].index, 3);
    EXPECT_EQ(labels[0].list, 0u);
    EXPECT_EQ(g_DisplayListPtr, from);
}

}  // namespace
