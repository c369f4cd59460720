// Name entry: the edits the pad makes, the limits, and the cheat words typed
// in place of a name.
#include "frontend/name_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/frontend_flags.h"
#include "frontend/menu_ring.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_state.h"
#include "frontend/panels.h"
#include "render/texture_cache.h"

namespace {

constexpr uint32_t kA = 0x8000, kB = 0x4000, kR = 0x10;
constexpr uint32_t kCUp = 0x8, kCDown = 0x4, kCLeft = 0x2, kCRight = 0x1;

int32_t g_DoneAccepted = -1;
void* g_DoneContext;

void Done(int32_t accepted, void* context)
{
    g_DoneAccepted = accepted;
    g_DoneContext = context;
}

struct NameEntryTest : ::testing::Test {
    MenuPage from{};
    char name[16] = {};

    void SetUp() override
    {
        ResetPanels();
        InsertPanel(&MenuScreenPanel, kPanelTop, 1);
        g_MenuScreen = {};
        g_MenuScreen.history[0] = &from;
        g_MenuState = kMenuIdle;
        g_CheatFlags = 0;
        g_DoneAccepted = -1;
        g_ActiveMenuPad = 0;
    }

    void Open(const char* start, uint32_t max, uint32_t title = 206)
    {
        std::strcpy(name, start);
        OpenNameEntry(title, max, name, this, Done, nullptr);
    }

    // Presses buttons with the wheel on character c; returns what the page
    // said about the buttons.
    uint32_t Press(uint32_t buttons, char c = 'A')
    {
        for (int32_t i = 0; i < NameEntryPage.count; ++i)
            if (NameEntryPage.items[i].value == c)
                NameEntryPage.cursor[0] = i;
        g_MenuPadStates[0] = {};
        g_MenuPadStates[0].pressed = buttons;
        return NameEntryHandler(g_MenuPadStates, &NameEntryPage, kPageInput, 0, 0);
    }

    std::string Text() const { return g_NameEntryText; }
    uint32_t Confirm() { return NameEntryHandler(g_MenuPadStates, &NameEntryPage, kPageConfirm, 0, 0); }
};

TEST_F(NameEntryTest, EditsAtTheCursorWithinTheLimit)
{
    Open("AB", 4);
    EXPECT_EQ(g_NameEntryCursor, 2u);
    EXPECT_EQ(Press(kA, 'C'), 1u);
    EXPECT_EQ(Text(), "ABC");
    Press(kCLeft);
    Press(kCLeft);
    Press(kA, '7');
    EXPECT_EQ(Text(), "A7BC");
    Press(kA, 'Z');  // full: nothing changes, still taken
    EXPECT_EQ(Text(), "A7BC");
    EXPECT_EQ(Press(kR), 0u);  // R answers 0 even when it inserts
    EXPECT_EQ(Text(), "A7BC");
    Press(kB);
    EXPECT_EQ(Text(), "ABC");
    EXPECT_EQ(g_NameEntryCursor, 1u);
    Press(kR);
    EXPECT_EQ(Text(), "A BC");
    Press(kCRight);
    Press(kCRight);
    Press(kCRight);
    Press(kCRight);  // stops at the end
    EXPECT_EQ(g_NameEntryCursor, 4u);
    Press(kCUp);  // at the end the last character changes
    EXPECT_EQ(Text(), "A Bc");

    // An empty text ignores B and the cycles.
    Open("", 8);
    Press(kB);
    Press(kCUp);
    EXPECT_EQ(Text(), "");
}

// Each character typed or taken away gives the wheel a kick one way or the
// other; a key that changes nothing does not.
TEST_F(NameEntryTest, TypedAndDeletedCharactersKickTheWheel)
{
    struct Case {
        const char* start;
        uint32_t buttons;
        int kick;  // sign of the flip's new speed
    } cases[] = {{"AB", kA, -1}, {"AB", kR, -1}, {"AB", kB, 1}, {"ABCD", kA, 0}, {"", kB, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + std::to_string(c.buttons));
        Open(c.start, 4);
        g_MenuScreen.motion[0] = {};
        Press(c.buttons);
        const float v = g_MenuScreen.motion[0].flipYVelocity;
        EXPECT_EQ((v > 0.0f) - (v < 0.0f), c.kick);
    }
}

TEST_F(NameEntryTest, CharacterCyclesAndLimits)
{
    struct Case {
        char c;
        int32_t step;
        char expect;
    } cases[] = {{'z', 1, 'Z'},  {'Z', 1, 'z'}, {'a', -1, 'A'}, {'9', 1, '0'},
                 {'0', -1, '9'}, {'4', 1, '5'}, {' ', 1, ' '},  {'-', -1, '-'}};
    for (const Case& k : cases)
        EXPECT_EQ(CycleCharacter(k.c, k.step), k.expect) << k.c;

    Open("", 20);
    EXPECT_EQ(g_NameEntryMax, 15u);
    // The starting text is read up to the entry's limit, never past it.
    char longName[40];
    std::memset(longName, 'Q', sizeof(longName) - 1);
    longName[sizeof(longName) - 1] = 0;
    OpenNameEntry(206, 8, longName, nullptr, nullptr, nullptr);
    EXPECT_EQ(Text(), "QQQQQQQQ");

    // The progress code's wheel has no 0, no vowels and no Y; no spaces.
    Open("", 12, kProgressCodeTitle);
    EXPECT_EQ(NameEntryPage.count, 29);
    for (int32_t i = 0; i < NameEntryPage.count; ++i)
        EXPECT_EQ(std::strchr("0AEIOUY", NameEntryPage.items[i].value), nullptr);
    Press(kR);
    EXPECT_EQ(Text(), "");
}

TEST_F(NameEntryTest, CheatWordsToggleTheirBitInsteadOfTheName)
{
    Open("QZQ", 8);
    Confirm();
    EXPECT_EQ(g_CheatFlags, 0x800u);
    EXPECT_EQ(g_DoneAccepted, 0);
    EXPECT_STREQ(name, "QZQ");  // the destination keeps what it held
    EXPECT_EQ(g_MenuScreen.pending, &from);

    Open("qzq", 8);  // a second time switches it off
    Confirm();
    EXPECT_EQ(g_CheatFlags, 0u);

    Open("MK83", 8);
    Confirm();
    EXPECT_EQ(g_CheatFlags, 0x2000u);

    // One character more is a name.
    Open("gorpaa", 8);
    Press(kB);
    Press(kA, 'X');
    Confirm();
    EXPECT_EQ(g_DoneAccepted, 1);
    EXPECT_STREQ(name, "gorpaX");
    EXPECT_EQ(g_CheatFlags, 0x2000u);

    // The progress code is never taken for a cheat word.
    Open("9471", 12, kProgressCodeTitle);
    Confirm();
    EXPECT_EQ(g_DoneAccepted, 1);
    EXPECT_EQ(g_CheatFlags, 0x2000u);
    EXPECT_STREQ(CheatWord(0), "gorpa");
    EXPECT_EQ(CheatWord(15), nullptr);
}

TEST_F(NameEntryTest, BackCancelsAndKeysFollowTheMessages)
{
    Open("Ann", 8);
    NameEntryHandler(g_MenuPadStates, &NameEntryPage, kPageInput, 0, 0);
    EXPECT_EQ(g_TextEntryKeys, 1u);
    NameEntryHandler(g_MenuPadStates, &NameEntryPage, kPageBack, 0, 0);
    EXPECT_EQ(g_TextEntryKeys, 0u);
    EXPECT_EQ(g_DoneAccepted, 0);
    EXPECT_EQ(g_DoneContext, this);
    EXPECT_EQ(g_MenuScreen.pending, &from);
}

// The keyboard's text keys stay on after the messages the page answers
// while text is typed (animate among them) and go back after all others.
TEST_F(NameEntryTest, TheTextKeysStayOnOnlyAfterTheTypingMessages)
{
    const struct {
        uint32_t message;
        bool keysOn;
    } cases[] = {{kPageCreate, true},   {kPageInput, true},    {kPageLayout, true},
                 {kPageAnimate, true},  {kPageBackdrop, true}, {23, true},
                 {kPageDestroy, false}, {kPageUpdate, false},  {kPageIdle, false},
                 {kPageNoScene, false}, {kPageBack, false}};
    for (const auto& c : cases) {
        Open("Ann", 8);
        MenuRingLayout layout;
        MenuRingDefaultLayout(&layout, 36, 16, 16);
        MenuRingMotion motion{};
        float backdrop[3] = {};
        const uintptr_t arg = c.message == kPageLayout     ? reinterpret_cast<uintptr_t>(&layout)
                              : c.message == kPageAnimate  ? reinterpret_cast<uintptr_t>(&motion)
                              : c.message == kPageBackdrop ? reinterpret_cast<uintptr_t>(backdrop)
                                                           : 0;
        g_TextEntryKeys = 0;
        NameEntryHandler(g_MenuPadStates, &NameEntryPage, c.message, arg, 0);
        EXPECT_EQ(g_TextEntryKeys, c.keysOn ? 1u : 0u) << "message " << c.message;
    }
}

// The page moves its ring itself: the ring eases to its target while the hub,
// which carries the text, settles flat instead of turning to each character.
TEST_F(NameEntryTest, AnimatingEasesTheRingAndKeepsTheHubOnTheText)
{
    Open("Ann", 8);
    MenuRingMotion motion{};
    motion.target = 40.0f;
    motion.tiltX = 10.0f;
    motion.flipY = 20.0f;
    EXPECT_EQ(NameEntryHandler(g_MenuPadStates, &NameEntryPage, kPageAnimate,
                               reinterpret_cast<uintptr_t>(&motion), 0),
              1u);
    EXPECT_GT(motion.angle, 0.0f);
    EXPECT_LT(motion.tiltX, 10.0f);
    EXPECT_LT(motion.flipY, 20.0f) << "the hub goes back to face the player";
    EXPECT_EQ(NameEntryHandler(g_MenuPadStates, &NameEntryPage, kPageAnimate, 0, 0), 1u);
}

TEST_F(NameEntryTest, OpeningReleasesTexturesAndTheWheelGetsTwoSegmentsACharacter)
{
    // A name wheel of 36 characters and a code wheel of 29.
    const struct {
        uint32_t title, count;
    } wheels[] = {{206, 36}, {197, 29}};
    for (const auto& w : wheels) {
        SCOPED_TRACE(w.title);
        g_ReleaseTexturesRequest = 0;
        Open("", 8, w.title);
        NameEntryHandler(g_MenuPadStates, &NameEntryPage, kPageCreate, 0, 0);
        EXPECT_NE(g_ReleaseTexturesRequest, 0u);
        ASSERT_EQ(NameEntryPage.count, static_cast<int32_t>(w.count));
        MenuRingLayout layout;
        MenuRingDefaultLayout(&layout, w.count, 16, 16);
        const float scale = layout.texScaleOuter;
        NameEntryHandler(g_MenuPadStates, &NameEntryPage, kPageLayout, reinterpret_cast<uintptr_t>(&layout),
                         0);
        EXPECT_EQ(layout.segmentsWanted, 2 * w.count);
        EXPECT_FLOAT_EQ(layout.texScaleOuter, 1.5f * scale);
        EXPECT_EQ(layout.texelsAbove, 3.0f);
        EXPECT_EQ(layout.texelsBelow, 3.0f);
    }
}

}  // namespace
