// The cut-scene screen run message by message on scenes of known lengths:
// skipping before and after the loader, the holding and self-ending endings
// (and those with nothing to play), the opening's tune, the step order with
// missing scenes, the hand-over to the demo race, the menus' owner, the
// flares and prompts each scene keeps, and a golden of the opening's credit.
#include "frontend/cut_scene.h"

#include <gtest/gtest.h>

#include "console/console_memory_setup.h"
#include "frontend/frontend_flags.h"
#include "frontend/frontend_thread.h"
#include "frontend/frontend_view.h"
#include "frontend/game_data.h"
#include "frontend/game_modes.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_page.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_state.h"
#include "frontend/panels.h"
#include "frontend/race_results.h"
#include "present/frame/game_frame.h"
#include "present/text/screen_messages.h"
#include "tests/game/frontend/front_end_frame.h"
#include "tests/game/present/text_fixture.h"
#include "tools/testdata/scene_anims.h"
#include "world/objects/lens_flares.h"
#include "world/scenes/animated_scenes.h"
#include "world/scenes/keyframe_player.h"

namespace {

constexpr uint32_t kWonEntry = 177, kLostEntry = 91, kLastMainEntry = 217;
constexpr uint32_t kWonKeys = 600, kShortKeys = 60;

std::vector<uint8_t> CameraOnly(uint32_t keys)
{
    testdata::AnimStateSpec eye;
    eye.value = 4096;
    testdata::AnimStateSpec shown;
    return testdata::BuildAnimData(keys, {testdata::StaticChannel(1, {0, -1500, 200}, {0, 1, 0}, eye),
                                          testdata::StaticChannel(2, {0, 0, 100}, {0, 1, 0}, shown)});
}

class CutSceneTest : public TextFixture {
protected:
    void SetUp() override
    {
        ConsoleMemorySetup(0x80000);
        Load([this] {
            testdata::DataSet set = testdata::BuildDataSet();
            const auto lzss = testdata::Packing::Lzss;
            set.files["bulk/data/bulk.bin"] =
                testdata::BuildBulkDirectoryFile({{kWonEntry, {lzss, wonScene_}},
                                                  {kLostEntry, {lzss, lostScene_}},
                                                  {8, {lzss, CameraOnly(kShortKeys)}},
                                                  {9, {lzss, CameraOnly(kShortKeys)}}});
            return set;
        }());
        ResetPanels();
        g_MenuScreen = {};
        g_MenuState = kMenuIdle;
        g_TestRaceLaps = 0;
    }
    void TearDown() override
    {
        if (open_)
            Send(kPageDestroy);
    }

    uint32_t Send(uint32_t message, uintptr_t arg = 0)
    {
        return CutSceneHandler(nullptr, &CutScenePage, message, arg, -1);
    }
    void Open(int32_t mode)
    {
        StartCutScene(mode);
        g_MenuScreen.current = &CutScenePage;
        g_MenuScreen.pending = nullptr;
        g_MenuScreen.level = 1.0f;
        g_MenuScreen.fade = 0.0f;
        Send(kPageCreate);
        open_ = true;
    }
    void Update(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            Send(kPageUpdate, 1);
    }
    float Frame() const
    {
        const AnimInstance* a = CutSceneInstance();
        return a ? static_cast<float>(a->key) + a->fraction : -1.0f;
    }
    bool LeftForTheMenus() const
    {
        return g_MenuScreen.pending == &MainMenuPage || g_MenuScreen.current == &MainMenuPage;
    }

    bool open_ = false;
    // The closing scenes' data.
    std::vector<uint8_t> wonScene_ = CameraOnly(kWonKeys);
    std::vector<uint8_t> lostScene_ = CameraOnly(kShortKeys);
};

// The closing scenes without keys: their animations are refused.
class CutSceneRefusedTest : public CutSceneTest {
protected:
    CutSceneRefusedTest()
    {
        wonScene_.assign(16, 0);
        lostScene_.assign(16, 0);
    }
};

TEST_F(CutSceneTest, AConfirmBeforeTheLoaderHasRunIsIgnoredAfterItLeaves)
{
    Open(4);
    EXPECT_EQ(g_CutsceneKeys, 1u);
    Update(3);
    Send(kPageConfirm);
    EXPECT_FALSE(LeftForTheMenus());
    EXPECT_EQ(g_CutsceneKeys, 1u);  // the screen stays: so do its keys
    CutSceneLoaderThread(nullptr);
    EXPECT_EQ(g_CutLoaded, 1u);
    Send(kPageConfirm);
    EXPECT_TRUE(LeftForTheMenus());
    EXPECT_EQ(g_CutsceneKeys, 0u);  // the menus' keys as it leaves
    EXPECT_EQ(g_CutMusic, 0);       // the menu tune comes back

    // The next page is built before this one goes: its arena block stays.
    const console::Addr before = g_ArenaPtr;
    void* nextPages = ArenaAlloc(64);
    ASSERT_NE(nextPages, nullptr);
    Send(kPageDestroy);
    open_ = false;
    EXPECT_GT(g_ArenaPtr, before);
}

TEST_F(CutSceneTest, TheScreenGivesItsArenaBackWhenNothingLiesAboveIt)
{
    const console::Addr before = g_ArenaPtr;
    Open(4);
    EXPECT_GT(g_ArenaPtr, before);  // the scene set-up's blocks
    CutSceneLoaderThread(nullptr);
    EXPECT_NE(g_SceneResources.title, 0u);
    Send(kPageDestroy);
    open_ = false;
    EXPECT_EQ(g_ArenaPtr, before);
    // Nothing drawn later (the menus' backdrop scene) reaches the lists in
    // the memory given back.
    EXPECT_EQ(g_SceneResources.title, 0u);
    EXPECT_EQ(g_SceneResources.tower, 0u);
}

TEST_F(CutSceneTest, TheSeriesWonSceneHoldsItsLastFrameFirstConfirmJumpsSecondLeaves)
{
    Open(6);
    CutSceneLoaderThread(nullptr);
    ASSERT_FLOAT_EQ(CutSceneLength(), static_cast<float>(kWonKeys));
    Update(2 * kWonKeys + 200);  // half a frame per update, then some
    EXPECT_FLOAT_EQ(Frame(), kWonKeys - 1.0f);
    EXPECT_FALSE(LeftForTheMenus());
    EXPECT_EQ(g_CutStep->scene, kWonEntry);

    // From the start again: the first confirm jumps to the end, the second
    // leaves; the key that jumped (the cut-scene keys' Space or Escape)
    // still confirms on the held frame.
    Send(kPageDestroy);
    Open(6);
    CutSceneLoaderThread(nullptr);
    Update(40);
    Send(kPageConfirm);
    EXPECT_FLOAT_EQ(Frame(), kWonKeys - 1.0f);
    EXPECT_FALSE(LeftForTheMenus());
    EXPECT_EQ(g_CutsceneKeys, 1u);
    Send(kPageConfirm);
    EXPECT_TRUE(LeftForTheMenus());
}

TEST_F(CutSceneTest, TheEndingsLeaveByThemselvesAtFrame550OrAtTheirEnd)
{
    struct Case {
        int32_t mode;
        int updatesBefore;  // still playing after these
        int updatesAfter;   // gone after these
    } cases[] = {
        {7, 2 * 550 - 2, 2 * 550 + 1},
        // 60 frames, the fade of the ending not waited for.
        {5, 2 * (kShortKeys - 27), 2 * kShortKeys},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Open(c.mode);
        CutSceneLoaderThread(nullptr);
        Update(c.updatesBefore);
        EXPECT_FALSE(LeftForTheMenus());
        Update(c.updatesAfter - c.updatesBefore);
        EXPECT_TRUE(LeftForTheMenus());
        Send(kPageDestroy);
        g_MenuScreen.pending = g_MenuScreen.current = nullptr;
    }
}

TEST_F(CutSceneRefusedTest, AClosingSceneWithNothingToPlayLeavesForTheMenusAtOnce)
{
    for (int32_t mode : {5, 6, 7}) {
        SCOPED_TRACE(mode);
        Open(mode);
        CutSceneLoaderThread(nullptr);
        EXPECT_FLOAT_EQ(CutSceneLength(), 0.0f);
        Update();
        EXPECT_TRUE(LeftForTheMenus());
        EXPECT_EQ(g_CutMusic, 0);  // the menu tune comes back
        Send(kPageDestroy);
        g_MenuScreen.pending = g_MenuScreen.current = nullptr;
    }
}

TEST_F(CutSceneTest, TheOpeningsTuneStartsAsTheTrademarkFadesPastFourTenths)
{
    Open(0);
    EXPECT_EQ(g_CutMusic, -1);
    EXPECT_EQ(g_CutStep->scene, testdata::kOpeningSceneEntry);
    int updates = 0;
    while (g_CutStep->scene == 0 && updates < 200) {
        Update();
        ++updates;
    }
    ASSERT_EQ(g_CutStep->scene, testdata::kTrademarkSceneEntry);
    EXPECT_EQ(g_CutMusic, -1);
    bool sawFadeAbove = false;
    while (g_CutStep->scene == testdata::kTrademarkSceneEntry && updates < 2000) {
        const float before = g_CutFade;
        Update();
        ++updates;
        if (g_CutMusic == 1) {
            EXPECT_GE(before, 0.4f);
            EXPECT_LT(g_CutFade, 0.4f);
            sawFadeAbove = true;
            break;
        }
        EXPECT_EQ(g_CutMusic, -1) << "fade " << g_CutFade;
    }
    EXPECT_TRUE(sawFadeAbove);

    // Entering the main script directly: the tune at once, none at the steps.
    Send(kPageDestroy);
    Open(4);
    EXPECT_EQ(g_CutMusic, 1);
    EXPECT_EQ(g_CutStep->scene, testdata::kCutSceneEntry);
}

TEST_F(CutSceneTest, EachSceneDrawsOnlyItsOwnFlares)
{
    g_NumLensFlares = 3;  // the menus' scene's, say
    Open(0);
    EXPECT_EQ(g_NumLensFlares, 0) << "the opening has none";
    std::vector<int32_t> counts;
    uint32_t scene = g_CutStep->scene;
    for (int i = 0; i < 3000 && scene != testdata::kCutSceneEntry; ++i) {
        Update();
        if (g_CutStep->scene != scene) {
            scene = g_CutStep->scene;
            counts.push_back(g_NumLensFlares);
        }
    }
    // The trademark's flare, then none in the main script's first scene.
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 0}));
}

TEST_F(CutSceneTest, TheMainScriptRunsItsScenesInOrderAndEndsInTheDemoRace)
{
    Open(4);
    CutSceneLoaderThread(nullptr);
    std::vector<uint32_t> scenes = {g_CutStep->scene};
    for (int i = 0; i < 4000 && g_GameData.gameMode != kGameModeDemo; ++i) {
        Update();
        if (g_CutStep->scene != scenes.back())
            scenes.push_back(g_CutStep->scene);
    }
    EXPECT_EQ(scenes, (std::vector<uint32_t>{11, 8, 9, kLastMainEntry}));
    EXPECT_EQ(g_GameData.gameMode, kGameModeDemo);
    EXPECT_EQ(g_CutTransition, 8u);
    EXPECT_LT(g_CutFadeSpeed, 0.0f);
    EXPECT_EQ(g_AttractRuns, 0u);
}

TEST_F(CutSceneTest, TheMessageLinesFadeAsTheSceneComesInAndShowAtOnceAfterARace)
{
    Open(4);
    struct Case {
        float level;
        uint32_t backToMenu;
        uint32_t shown;
    };
    const Case cases[] = {{0.0f, 0, 255}, {0.25f, 0, 127}, {0.5f, 0, 0}, {1.0f, 0, 0}, {1.0f, 1, 255}};
    for (const Case& c : cases) {
        g_MenuScreen.level = c.level;
        g_BackToMenu = c.backToMenu;
        Update();
        EXPECT_EQ(g_MessageLevel, c.shown) << c.level << " " << c.backToMenu;
    }
    g_BackToMenu = 0;
}

TEST_F(CutSceneTest, TheScreenClosesThePromptsThePageBeforeLeft)
{
    InitScreenMessages();
    PostScreenMessage(kPakReadyText, 7);  // a results prompt, say
    Open(5);
    ASSERT_EQ(ScreenMessageCount(), 2u);
    EXPECT_EQ(ScreenMessageAt(0)->id, kPakReadyText);
    EXPECT_EQ(ScreenMessageAt(0)->closing, 1u);
    EXPECT_EQ(ScreenMessageAt(1)->closing, 0u);
    EXPECT_EQ(ScreenMessageAt(1)->param, 0u);
    ExitScreenMessages();
}

TEST_F(CutSceneTest, TheWinnersControllerDrivesTheWonScenesUntilTheyClose)
{
    struct Case {
        int32_t mode, port, owner;
    };
    const Case cases[] = {{6, 2, 2}, {7, 1, 1}, {5, 2, -1}, {4, 2, -1}, {6, 9, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.port);
        g_MenuPadOwner = -1;
        g_ResultsCharacterPort = c.port;
        Open(c.mode);
        EXPECT_EQ(g_MenuPadOwner, c.owner);
        Send(kPageDestroy);
        EXPECT_EQ(g_MenuPadOwner, -1);
    }
    open_ = false;
    g_ResultsCharacterPort = 0;
}

// The opening's credit drawn as the menu screen draws a page without a ring
// picture; the test data's own opening ends long before its credit, so the
// opening here is a camera held for 300 frames.
class OpeningCreditGoldenTest : public FrontEndFrameTest {
protected:
    void SetUp() override
    {
        rig_ = std::make_unique<gbi::Rig>(320, 240);
        ConsoleMemorySetup(0x80000);
        testdata::DataSet set = testdata::BuildDataSet();
        set.files["bulk/data/bulk.bin"] = testdata::BuildBulkDirectoryFile(
            {{testdata::kOpeningSceneEntry, {testdata::Packing::Lzss, CameraOnly(300)}}});
        Load(set);
        task_ = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "golden frame"));
        g_MatrixPool = static_cast<MatrixSlot*>(
            console::RamReserve(sizeof(MatrixSlot) * kMatrixPoolSlots, 16, "matrix pool"));
        g_MatrixCount = 0;
        ResetPanels();
        g_MenuScreen = {};
        g_MenuState = kMenuIdle;
        BuildFrontEndMatrices();
        StartCutScene(0);
        g_MenuScreen.current = &CutScenePage;
        g_MenuScreen.level = 1.0f;
        CutSceneHandler(nullptr, &CutScenePage, kPageCreate, 0, -1);
    }
    void TearDown() override { CutSceneHandler(nullptr, &CutScenePage, kPageDestroy, 0, -1); }
};

TEST_F(OpeningCreditGoldenTest, TheLogoFadesInAboveTheCompanyLine)
{
    // 24 frames into the credit: the logo at 192 of 255, the line's first
    // letters whole and its last ones still coming in.
    AnimSeek(CutSceneInstance(), 274, 0);
    Begin(0, -1, 1);
    CutSceneHandler(nullptr, &CutScenePage, kPageNoRing, 0, -1);
    Finish("opening_logo");
}

// Halfway through a fade (e a quarter, negated on the way out) each
// transition kind tilts the page; the half turns of kinds 6 and 7 go against
// e's sign both ways, so the page turns back the way it came.
TEST(CutSceneTurnTest, EachTransitionKindTiltsThePageByItsFade)
{
    struct Case {
        uint32_t kind;
        float speed;
        float tiltX, tiltY;
    } const cases[] = {
        {4, 0.1f, -22.5f, 0},   {4, -0.1f, 22.5f, 0},    {5, -0.1f, 0, -22.5f},
        {6, 0.1f, -45, 22.5f},  {6, -0.1f, 45, -22.5f},  {7, 0.1f, 22.5f, -45},
        {7, -0.1f, -22.5f, 45}, {8, -0.1f, -45, -22.5f}, {3, -0.1f, 0, 0},
    };
    for (const Case& c : cases) {
        g_CutTransition = c.kind;
        g_CutFade = 0.5f;
        g_CutFadeSpeed = c.speed;
        MenuRingMotion m{};
        EXPECT_EQ(CutSceneHandler(nullptr, &CutScenePage, kPageAnimate, reinterpret_cast<uintptr_t>(&m), -1),
                  1u);
        EXPECT_FLOAT_EQ(m.tiltX, c.tiltX) << "kind " << c.kind << " speed " << c.speed;
        EXPECT_FLOAT_EQ(m.tiltY, c.tiltY) << "kind " << c.kind << " speed " << c.speed;
    }
    g_CutTransition = 0;
    g_CutFade = 1.0f;
    g_CutFadeSpeed = 0.0f;
}

}  // namespace
