// The main menu tree's page handlers: the music choice's cycle, the volume
// pages' live level and its undo, the options and series pages' item counts,
// and the ring turning the way the cursor moved.
#include "frontend/menu_page_handlers.h"

#include <gtest/gtest.h>

#include <set>

#include "frontend/cut_scene.h"
#include "frontend/game_data.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_page.h"
#include "frontend/menu_ring.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_state.h"
#include "frontend/panels.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "render/display_globals.h"
#include "tests/game/present/text_fixture.h"

namespace {

struct MenuPageHandlersTest : ::testing::Test {
    void SetUp() override
    {
        ResetPanels();
        InsertPanel(&MenuScreenPanel, kPanelTop, 1);
        g_PanelRunning = 0;
        g_PanelStack[0].flags |= kPanelFocus;
        g_MenuScreen = {};
        g_MenuState = kMenuIdle;
        g_MenuScreen.level = 1.0f;
        g_ActiveMenuPad = 0;
        g_GameData = {};
        g_SavedGameData = {};
    }

    static uint32_t Send(MenuPage& page, uint32_t message, uintptr_t arg = 0)
    {
        return SendMenuPage(g_MenuPadStates, &page, message, arg, 0);
    }
};

TEST(MusicChoice, StepsThroughFourteenStatesAndNeverPastTheTwelveTunes)
{
    // 0, random, then the twelve tunes in the menu's order, then 0 again.
    const int32_t expected[] = {0, -1, 1, 9, 3, 10, 4, 7, 12, 5, 2, 6, 8, 11};
    int32_t choice = 0;
    std::set<int32_t> seen;
    for (int32_t step = 0; step < 14; ++step) {
        EXPECT_EQ(choice, expected[step]) << "step " << step;
        seen.insert(choice);
        choice = NextMusicChoice(choice);
    }
    EXPECT_EQ(choice, 0);
    EXPECT_EQ(seen.size(), 14u);
    // Values from a loaded save step by one and wrap at 22; nonsense goes to 0.
    EXPECT_EQ(NextMusicChoice(13), 14);
    EXPECT_EQ(NextMusicChoice(22), 0);
    EXPECT_EQ(NextMusicChoice(-7), 0);
    // The tunes: the track's own and random play the menu tune.
    EXPECT_EQ(MusicChoiceTune(0), 21);
    EXPECT_EQ(MusicChoiceTune(-1), 21);
    EXPECT_EQ(MusicChoiceTune(1), 0);
    EXPECT_EQ(MusicChoiceTune(13), 16);
    EXPECT_EQ(MusicChoiceTune(22), 7);
    EXPECT_EQ(MusicChoiceTune(23), 21);
}

TEST_F(MenuPageHandlersTest, AVolumePageAppliesItsLevelLiveAndBackRestoresIt)
{
    g_VolumeLevels.music = 0x8000;
    g_MenuScreen.current = &MusicVolumePage;
    Send(MusicVolumePage, kPageCreate);
    EXPECT_EQ(MusicVolumePage.cursor[0], 15);
    EXPECT_FLOAT_EQ(g_MenuRepeatScale, 0.5f);

    MusicVolumePage.cursor[0] = 31;
    Send(MusicVolumePage, kPageUpdate);
    EXPECT_EQ(g_VolumeLevels.music, 0x10000);
    EXPECT_EQ(g_VolumeLevels.effects, 0) << "only the page's own level changes";
    MusicVolumePage.cursor[0] = 0;
    Send(MusicVolumePage, kPageUpdate);
    EXPECT_EQ(g_VolumeLevels.music, 0);

    Send(MusicVolumePage, kPageBack);
    EXPECT_EQ(g_VolumeLevels.music, 0x8000);
    EXPECT_EQ(g_MenuScreen.pending, &OptionsPage);
    Send(MusicVolumePage, kPageDestroy);
    EXPECT_FLOAT_EQ(g_MenuRepeatScale, 1.0f);

    // Confirm keeps the chosen level of the speech page.
    g_VolumeLevels.speech = 0x10000;
    Send(SpeechVolumePage, kPageCreate);
    EXPECT_EQ(SpeechVolumePage.cursor[0], 31);
    SpeechVolumePage.cursor[0] = 10;
    Send(SpeechVolumePage, kPageConfirm);
    EXPECT_EQ(g_VolumeLevels.speech, (10 * 65536 + 15) / 31);
    Send(SpeechVolumePage, kPageDestroy);
}

TEST_F(MenuPageHandlersTest, OptionsShowEightItemsAndChangeTheirSettings)
{
    Send(OptionsPage, kPageCreate);
    EXPECT_EQ(OptionsPage.count, 8);
    struct Case {
        int32_t item;
        int32_t GameData::*field;
        int32_t before, after;
    } cases[] = {
        {4, &GameData::raceSetting, 2, 0},    {4, &GameData::raceSetting, 0, 1},
        {5, &GameData::pickupsEnabled, 1, 0}, {6, &GameData::lapCount, 7, 1},
        {6, &GameData::lapCount, 3, 4},       {3, &GameData::musicChoice, 12, 5},
    };
    for (const Case& c : cases) {
        g_GameData.*c.field = c.before;
        OptionsPage.cursor[0] = c.item;
        Send(OptionsPage, kPageConfirm);
        EXPECT_EQ(g_GameData.*c.field, c.after) << "item " << c.item << " from " << c.before;
    }
    OptionsPage.cursor[0] = 0;
    Send(OptionsPage, kPageConfirm);
    EXPECT_EQ(g_MenuScreen.pending, &EffectsVolumePage);
}

TEST_F(MenuPageHandlersTest, TheSeriesPageOpensItsItemsWithTheMedals)
{
    Send(SeriesPage, kPageCreate);
    EXPECT_EQ(SeriesPage.count, 5) << "the last item waits for its medal";
    EXPECT_EQ(Send(SeriesPage, kPageItemDisabled, 0), 1u) << "no saved series";
    EXPECT_EQ(Send(SeriesPage, kPageItemDisabled, 1), 0u);
    EXPECT_EQ(Send(SeriesPage, kPageItemDisabled, 2), 1u);
    g_CupLevel[0] = 1;  // mode 6
    g_CupLevel[4] = 1;  // mode 10
    g_SavedGameData.seriesStarted = 1;
    Send(SeriesPage, kPageCreate);
    EXPECT_EQ(SeriesPage.count, 6);
    EXPECT_EQ(SeriesPage.cursor[0], 0) << "the saved series first";
    EXPECT_EQ(Send(SeriesPage, kPageItemDisabled, 0), 0u);
    EXPECT_EQ(Send(SeriesPage, kPageItemDisabled, 2), 0u);
    EXPECT_EQ(Send(SeriesPage, kPageItemDisabled, 3), 1u);
    // Confirm on a cup stores its mode and asks the skill.
    SeriesPage.cursor[0] = 2;
    Send(SeriesPage, kPageConfirm);
    EXPECT_EQ(g_GameMode, 7);
    EXPECT_EQ(g_MenuScreen.pending, &SkillPage);
}

// Back on the main menu plays the cut-scenes' main script, coming in from
// the back.
TEST_F(MenuPageHandlersTest, BackOnTheMainMenuOpensTheCutScenes)
{
    Send(MainMenuPage, kPageBack);
    EXPECT_EQ(g_MenuScreen.pending, &CutScenePage);
    EXPECT_EQ(g_CutMode, 4);
    EXPECT_EQ(g_MenuScreen.direction, 1u);
}

// A moved cursor turns the ring the way it moved: forward never lowers the
// ring's target, back never raises it, across the wrap.
TEST_F(MenuPageHandlersTest, BackFromTheMainMenuPlaysTheOpeningWithoutItsStart)
{
    g_MenuScreen.current = &MainMenuPage;
    Send(MainMenuPage, kPageBack);
    EXPECT_EQ(g_CutMode, 4);
    EXPECT_EQ(g_MenuScreen.pending, &CutScenePage);
}

TEST_F(MenuPageHandlersTest, TheRingTurnsTheWayTheCursorMoved)
{
    MenuPage page = SoloPage;
    page.handler = nullptr;
    page.count = 4;
    g_MenuScreen.current = &page;
    for (int32_t from = 0; from < 4; ++from)
        for (uint32_t pad : {0x100u, 0x200u}) {  // right, left
            page.cursor[0] = from;
            PlaceMenuRing(&g_MenuScreen.motion[0], static_cast<uint32_t>(from), 4);
            g_MenuPadStates[0] = {};
            g_MenuPadStates[0].repeat = pad;
            MenuScreenUpdate();
            // The ring has eased a twelfth of the way toward the next item.
            const MenuRingMotion& m = g_MenuScreen.motion[0];
            const float expected = pad == 0x100u ? 90.0f : -90.0f;
            EXPECT_NEAR(m.target - m.angle, expected * 11.0f / 12.0f, 0.01f) << "from " << from;
            EXPECT_GE(m.target, 0.0f);
            EXPECT_LT(m.target, 360.0f);
            EXPECT_NE(page.cursor[0], from);
        }
}

// The track page with the data set loaded: its ring comes from its own
// picture bank, and its previews are loaded one an update, drawn on the hub
// for the item there and freed with the page.
struct TrackPageTest : TextFixture {
    void SetUp() override
    {
        TextFixture::SetUp();
        ResetPanels();
        InsertPanel(&MenuScreenPanel, kPanelTop, 1);
        g_MenuScreen = {};
        g_MenuState = kMenuIdle;
        g_GameData = {};
        for (int t = 0; t < 12; ++t)
            g_GameData.trackRecords[t].courseFlags[0] = 1;
        g_SelectedTrack = 9;
    }

    static uint32_t FreeBytes()
    {
        uint32_t free = 0, largest = 0, blocks = 0;
        HandleHeapStats(&free, &largest, &blocks);
        return free;
    }
};

TEST_F(TrackPageTest, ItsRingIsBuiltFromTheRoundIcons)
{
    g_MenuScreen.current = &TrackPage;
    MenuScreenEnter();
    EXPECT_EQ(TrackPage.count, 12);
    EXPECT_EQ(TrackPage.items[TrackPage.cursor[0]].value, 9) << "the cursor starts on the chosen track";
    EXPECT_EQ(TrackPage.ring.itemCount, 12u);
    EXPECT_EQ(TrackPage.ring.pictureWidth, 32u);
    EXPECT_EQ(TrackPage.ring.pictureHeight, 32u);
    MenuScreenLeave();
    EXPECT_EQ(TrackPage.ring.list, nullptr);
}

TEST_F(TrackPageTest, PreviewsLoadOneAnUpdateShowTheHubsItemAndAreFreed)
{
    const uint32_t before = FreeBytes();
    g_MenuScreen.current = &TrackPage;
    SendMenuPage(g_MenuPadStates, &TrackPage, kPageCreate, 0, -1);
    const uint32_t one = before - FreeBytes();
    EXPECT_GT(one, 0u) << "the cursor's preview comes at once";

    // The hub shows the item under the pointer: the cursor's has a picture,
    // another item's has none yet.
    auto drawn = [&](uint32_t item) {
        g_MenuScreen.pointerItem[0] = item;
        Rewind();
        SendMenuPage(g_MenuPadStates, &TrackPage, kPagePreview, 0, 0);
        return WrittenAtFramePointer().size();
    };
    const uint32_t other = TrackPage.cursor[0] == 0 ? 1 : 0;
    EXPECT_GT(drawn(static_cast<uint32_t>(TrackPage.cursor[0])), 0u);
    EXPECT_EQ(drawn(other), 0u);

    for (int update = 1; update <= 11; ++update) {
        SendMenuPage(g_MenuPadStates, &TrackPage, kPageUpdate, 1, -1);
        EXPECT_EQ(before - FreeBytes(), one * static_cast<uint32_t>(update + 1)) << "update " << update;
    }
    SendMenuPage(g_MenuPadStates, &TrackPage, kPageUpdate, 1, -1);
    EXPECT_EQ(before - FreeBytes(), one * 12) << "the twelve shown tracks, no more";
    EXPECT_GT(drawn(other), 0u);

    SendMenuPage(g_MenuPadStates, &TrackPage, kPageDestroy, 0, -1);
    EXPECT_EQ(FreeBytes(), before);
    EXPECT_EQ(drawn(other), 0u);
}

// The language page, which no menu opens: its flag lives from create to
// destroy, waves on every update and is drawn on the hub with the item's
// picture; confirm and back lead where the page was opened from.
struct LanguagePageTest : TrackPageTest {};

TEST_F(LanguagePageTest, ItsFlagWavesOnTheHubAndItsWayOutFollowsWhereItCameFrom)
{
    g_MatrixPool = static_cast<MatrixSlot*>(
        console::RamReserve(sizeof(MatrixSlot) * kMatrixPoolSlots, 16, "matrix pool"));
    g_MatrixCount = 0;
    const uint32_t before = FreeBytes();
    g_MenuScreen.current = &LanguagePage;
    MenuScreenEnter();
    EXPECT_EQ(LanguagePage.items[LanguagePage.cursor[0]].value, static_cast<int32_t>(TextBankLanguage()));

    uint32_t tint = 0;
    SendMenuPage(g_MenuPadStates, &LanguagePage, kPageHubTint, reinterpret_cast<uintptr_t>(&tint), 0);
    EXPECT_EQ(tint, 0xFF202020u);
    for (int update = 0; update < 20; ++update)
        SendMenuPage(g_MenuPadStates, &LanguagePage, kPageUpdate, 1, -1);
    const uint32_t colour = 0xC0C0C0FFu;
    Rewind();
    SendMenuPage(g_MenuPadStates, &LanguagePage, kPageHubOverlay, reinterpret_cast<uintptr_t>(&colour), 0);
    const MenuRingPicture flag = PagePicture(&LanguagePage, 0);
    ASSERT_NE(flag.loadList, 0u) << "the test data has the flag's picture";
    bool loadsFlag = false, movedVertex = false;
    for (const GbiCommand& c : WrittenAtFramePointer()) {
        loadsFlag |= c.w0 == dl::Call(flag.loadList).w0 && c.w1 == flag.loadList;
        if (c.w0 >> 24 == dl::Vertices(0, 16, 0).w0 >> 24) {
            const auto* v = console::ToHostAs<const Vtx>(c.w1);
            for (int i = 0; i < 16; ++i)
                movedVertex |= v[i].z != 0;
        }
    }
    EXPECT_TRUE(loadsFlag);
    EXPECT_TRUE(movedVertex) << "twenty updates set the cloth waving";

    // Back: the options page when it came from there.
    g_MenuScreen.previous = &OptionsPage;
    SendMenuPage(g_MenuPadStates, &LanguagePage, kPageBack, 0, 0);
    EXPECT_EQ(g_MenuScreen.pending, &OptionsPage);
    EXPECT_EQ(g_MenuScreen.direction, 1u);
    const uint32_t open = FreeBytes();
    SendMenuPage(g_MenuPadStates, &LanguagePage, kPageDestroy, 0, -1);
    EXPECT_GT(FreeBytes(), open) << "the flag is freed";
    MenuScreenLeave();
    EXPECT_EQ(FreeBytes(), before);

    // Confirm of the loaded language keeps it and opens the main menu.
    g_MenuScreen.previous = nullptr;
    g_MenuScreen.pending = nullptr;
    g_MenuState = kMenuIdle;
    SendMenuPage(g_MenuPadStates, &LanguagePage, kPageConfirm, 0, 0);
    EXPECT_EQ(TextBankLanguage(), kEnglishLanguageTag);
    EXPECT_EQ(g_MenuScreen.pending, &MainMenuPage);
    EXPECT_EQ(g_MenuScreen.direction, 0u);
}

}  // namespace
