// The results pages and the save flow behind them: the order of the table
// pages, the save written, declined, refused by the disk, and the records
// kept by race again and quit.
#include "frontend/results_pages.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/handle_heap.h"
#include "frontend/frontend_thread.h"
#include "frontend/game_data.h"
#include "frontend/menu_page.h"
#include "frontend/menu_ring.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_state.h"
#include "frontend/panels.h"
#include "frontend/race_results.h"
#include "frontend/results_tables.h"
#include "frontend/save_block.h"
#include "frontend/save_file.h"
#include "present/text/screen_messages.h"
#include "tests/game/frontend/full_disk.h"

namespace {

// A fresh handle heap holding one ghost of a repeated byte.
struct HandleHeapForTest {
    HandleHeapForTest()
    {
        InitArenas();
        HandleHeapInit();
    }
    uint16_t Ghost(uint8_t fill)
    {
        const uint16_t handle = HandleAlloc(kGhostRecordSize);
        if (void* p = handle ? HandleToPointer(handle) : nullptr)
            std::memset(p, fill, kGhostRecordSize);
        return handle;
    }
};

class ResultsPagesTest : public ::testing::Test {
protected:
    std::filesystem::path dir_;

    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() / ("quarnel_results_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        setenv("QUARNEL_USER_DATA", dir_.c_str(), 1);
        InitDefaultSaveData();
        ResetPanels();
        g_MenuScreen = {};
        g_MenuState = kMenuIdle;
        g_PendingSave = nullptr;
        g_QuitFromResultsFlag = 0;
        g_MenuResultsReturn = 0;
        g_ResultsAction = 0;
        g_ResultsClose = 0;
        g_ResultsPage = g_ResultsPageShown = 0;
        g_ResultsPageSeen1 = g_ResultsPageSeen2 = 0;
        g_ResultsTurnAngle = 0.0f;
        g_SaveSeries = g_SaveTournament = g_SaveGhost = g_SaveOffered = 0;
        g_SaveDeclined = 0;
        g_GoesOn = 1;
        g_SeriesWon = 0;
        g_OutcomeKind = 3;
        g_ResultsMusic = 0;
        g_ResultsSaveState = kSaveWaiting;
        g_UnsavedChanges = 0;
        g_NewGhostHandle = 0;
    }
    void TearDown() override
    {
        g_PendingSave = nullptr;
        std::filesystem::remove_all(dir_);
        unsetenv("QUARNEL_USER_DATA");
    }

    // The results page offering these actions, the cursor on `selected`.
    void Offer(std::vector<int32_t> actions, int32_t selected, int32_t mode, int32_t lastPage)
    {
        for (size_t i = 0; i < actions.size(); ++i)
            g_ResultsPageItems[i] = {actions[i], 0};
        ResultsPage.items = g_ResultsPageItems;
        ResultsPage.count = static_cast<int32_t>(actions.size());
        ResultsPage.cursor[0] = selected;
        g_GameMode = mode;
        g_ResultsLastPage = lastPage;
        g_MenuScreen.current = &ResultsPage;
    }

    static uint32_t Send(MenuPage* page, uint32_t message, uintptr_t arg = 0)
    {
        return page->handler(g_MenuPadStates, page, message, arg, 0);
    }

    // After a refused write `page` waits for the player; the confirm of the
    // choice on its ring (continue, or yes) tries the save again, which the
    // disk now takes, then the series goes on to its question.
    void ExpectWaitsThenSavesAgain(MenuPage* page)
    {
        EXPECT_EQ(g_MenuScreen.current, page) << "it waits for the player";
        EXPECT_EQ(Send(page, kPageInputBlocked), 0u);
        Send(page, kPageConfirm);
        for (int i = 0; i < 40 && g_MenuScreen.current == page; ++i) {
            Send(page, kPageUpdate, 1);
            SaveFileWrite();
        }
        EXPECT_EQ(g_MenuScreen.current, &ContinueQuestionPage) << "then the series goes on";
        EXPECT_TRUE(std::filesystem::is_regular_file(SaveFile()) &&
                    std::filesystem::file_size(SaveFile()) > 3u)
            << "saved at the second try";
        EXPECT_EQ(g_UnsavedChanges, 0u);
    }

    // Writes a whole save of the default data where the game keeps it.
    void WriteDefaultSave() const
    {
        static uint8_t block[kSaveImageSize];
        const uint32_t size = WriteSaveBlock(block);
        std::ofstream(SaveFile(), std::ios::binary).write(reinterpret_cast<const char*>(block), size);
    }

    // Page updates with focus, running the frame's file step between them,
    // until the flow reaches `state` (at most 40).
    void UpdateUntil(MenuPage* page, int32_t state)
    {
        for (int i = 0; i < 40 && g_ResultsSaveState != state; ++i) {
            Send(page, kPageUpdate, 1);
            if (g_ResultsSaveState != state)
                SaveFileWrite();
        }
        ASSERT_EQ(g_ResultsSaveState, state);
    }

    std::string SaveFile() const { return (dir_ / "newfile.dat").string(); }
};

TEST_F(ResultsPagesTest, NextEventShowsTheStandingsPageOnceBeforeTheSaveFlowStarts)
{
    struct Case {
        int32_t mode, lastPage, page;
    } cases[] = {{6, 2, 2}, {4, 1, 1}, {5, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetUp();
        Offer({kActionNextEvent, kActionContinue}, 0, c.mode, c.lastPage);
        Send(&ResultsPage, kPageConfirm);
        EXPECT_EQ(g_ResultsPage, c.page);
        EXPECT_EQ(g_ResultsAction, kActionNone);
        EXPECT_EQ(g_ResultsSaveState, kSaveWaiting);
        MenuRingMotion motion{};
        for (int i = 0; i < 100 && g_ResultsPageShown != c.page; ++i)
            Send(&ResultsPage, kPageAnimate, reinterpret_cast<uintptr_t>(&motion));
        EXPECT_EQ(g_ResultsPageShown, c.page) << "the flip arrives";
        EXPECT_NE(g_ResultsTurnAngle, 0.0f) << "and eases back from the other side";

        Send(&ResultsPage, kPageConfirm);
        EXPECT_EQ(g_ResultsAction, kActionNextEvent);
        EXPECT_EQ(g_ResultsSaveState, kSaveBegin) << "the second confirm starts the save";
        EXPECT_EQ(Send(&ResultsPage, kPageInputBlocked), 1u) << "input waits for the save";
    }
}

TEST_F(ResultsPagesTest, ContinueWritesTheSaveThenLeavesForTheMenus)
{
    g_GameData.trackRecords[2].lapRecords[1] = RecordEntry{1234, 3, "Ace"};
    g_UnsavedChanges = 1;
    Offer({kActionNextEvent, kActionContinue, kActionRaceAgain, kActionQuit}, 1, 0, 0);
    Send(&ResultsPage, kPageConfirm);
    ASSERT_EQ(g_ResultsSaveState, kSaveBegin);
    g_ResultsDim = 0;
    UpdateUntil(&ResultsPage, kSaveWriting);
    EXPECT_NE(g_PendingSave, nullptr);
    EXPECT_EQ(SaveFlowMessage(), 144u);
    EXPECT_GT(g_ResultsDim, 0) << "the screen dims while saving";
    EXPECT_EQ(g_SavedGameData.trackRecords[2].lapRecords[1].time, 1234u);
    EXPECT_EQ(g_UnsavedChanges, 0u);
    UpdateUntil(&ResultsPage, kSaveDone);
    Send(&ResultsPage, kPageUpdate, 1);
    EXPECT_EQ(g_ResultsClose, 1);
    EXPECT_EQ(g_MenuScreen.current, &MainMenuPage) << "single race: back to the menus";

    // The file on disk is the save the next start reads.
    std::ifstream in(SaveFile(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    InitDefaultSaveData();
    ASSERT_EQ(ReadSaveBlock(bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
    EXPECT_STREQ(g_GameData.trackRecords[2].lapRecords[1].name, "Ace");
}

TEST_F(ResultsPagesTest, TheSaveQuestionDeclinedSkipsTheWholeSaveAndAcceptedKeepsTheSeries)
{
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        SetUp();
        Offer({kActionNextEvent, kActionContinue}, 1, 6, 0);
        g_SeriesRound = 1;
        g_SaveSeries = g_SaveOffered = 1;
        g_GameData.trackRecords[0].lapRecords[0].time = 77;
        const GameData before = g_SavedGameData;
        Send(&ResultsPage, kPageConfirm);
        UpdateUntil(&ResultsPage, kSaveAsking);
        EXPECT_EQ(g_MenuScreen.current, &SaveQuestionPage);
        Send(&SaveQuestionPage, kPageCreate);
        EXPECT_EQ(Send(&SaveQuestionPage, kPageInputBlocked), 0u);
        SaveQuestionPage.cursor[0] = 0;
        Send(&SaveQuestionPage, accept ? kPageConfirm : kPageBack);
        EXPECT_EQ(g_ResultsSaveState, kSaveAnswered);
        EXPECT_EQ(g_SaveDeclined, accept ? 0 : 1);
        SaveFlowStep(g_MenuPadStates);
        if (!accept) {
            EXPECT_EQ(g_ResultsSaveState, kSaveWritten);
            EXPECT_EQ(g_PendingSave, nullptr);
            EXPECT_EQ(std::memcmp(&before, &g_SavedGameData, sizeof(GameData)), 0) << "records included";
            EXPECT_FALSE(std::filesystem::exists(SaveFile()));
        } else {
            EXPECT_EQ(g_ResultsSaveState, kSaveWriting);
            EXPECT_EQ(g_SavedGameData.seriesStarted, 1);
            EXPECT_EQ(g_SavedGameData.seriesRound, 1);
            EXPECT_EQ(g_SavedGameData.seriesMode, 6);
            EXPECT_EQ(g_SavedGameData.trackRecords[0].lapRecords[0].time, 77u);
            EXPECT_EQ(SaveFlowMessage(), 142u);
        }
    }
}

TEST_F(ResultsPagesTest, AResumedSeriesSavesThePointsItsRacesEarned)
{
    // A fresh series races on the human profiles and saves them as its
    // copies; a resumed one races on the copies themselves.
    ProfileRecord* const kept = g_RacerProfiles[0];
    for (const bool resumed : {false, true}) {
        SCOPED_TRACE(resumed);
        SetUp();
        Offer({kActionNextEvent, kActionContinue}, 1, 6, 0);
        g_SeriesRound = 2;
        g_SaveSeries = 1;
        g_GameData.humanProfiles[0].word0 = 5;
        g_GameData.seriesProfiles[0].word0 = 40;
        g_RacerProfiles[0] = resumed ? &g_GameData.seriesProfiles[0] : &g_GameData.humanProfiles[0];
        Send(&ResultsPage, kPageConfirm);
        UpdateUntil(&ResultsPage, kSaveWriting);
        const uint32_t points = resumed ? 40u : 5u;
        EXPECT_EQ(g_GameData.seriesProfiles[0].word0, points);
        EXPECT_EQ(g_SavedGameData.seriesProfiles[0].word0, points);
    }
    g_RacerProfiles[0] = kept;
}

// The save at a won series' end takes its save point off the series page
// and out of the file; a lost series keeps it to be tried again, and so does
// an earlier series kept while the one won was raced without saving.
TEST_F(ResultsPagesTest, AWonSeriesEndsItsSavedSeries)
{
    struct Case {
        int32_t mode;
        bool won, racedFromTheSave;
        int32_t kept;
    } cases[] = {
        {6, true, true, 0},
        {10, true, true, 0},
        {6, false, true, 1},
        {7, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << (c.won ? " won" : " lost")
                                        << (c.racedFromTheSave ? " from the save" : " unsaved"));
        SetUp();
        Offer({kActionContinue}, 0, c.mode, 0);
        g_GoesOn = 0;
        g_SeriesWon = c.won ? 1 : 0;
        g_OutcomeKind = c.won ? 6 : 5;
        g_SavedGameData.seriesStarted = 1;
        g_SavedGameData.seriesRound = 1;
        g_GameData.seriesStarted = c.racedFromTheSave ? 1 : 0;
        Send(&ResultsPage, kPageConfirm);
        UpdateUntil(&ResultsPage, kSaveWriting);
        EXPECT_EQ(g_SavedGameData.seriesStarted, c.kept) << "the series page's saved series";
        ASSERT_TRUE(SaveFileWrite());
        std::ifstream in(SaveFile(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        InitDefaultSaveData();
        ASSERT_EQ(ReadSaveBlock(bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        EXPECT_EQ(g_SavedGameData.seriesStarted, c.kept) << "the next start's";
    }
}

// A write the disk refused is told on the page, not as saved: the old file
// stays, the changes count as unsaved, and the page waits for the player,
// whose confirm tries the save again; a good write of the same save goes on
// by itself.
TEST_F(ResultsPagesTest, AFailedWriteIsToldKeepsTheOldFileAndGoesOnAtAConfirm)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        SetUp();
        {
            std::ofstream(SaveFile(), std::ios::binary) << "old";
        }
        Offer({kActionNextEvent, kActionContinue}, 1, 6, 0);
        g_SeriesRound = 1;
        g_SaveSeries = 1;
        g_UnsavedChanges = 1;
        Send(&ResultsPage, kPageConfirm);
        UpdateUntil(&ResultsPage, kSaveWriting);
        const uint32_t saving = SaveFlowMessage();
        EXPECT_EQ(fails ? SaveFileWriteOnAFullDisk() : SaveFileWrite(), !fails);
        Send(&ResultsPage, kPageUpdate, 1);
        const uint32_t told = SaveFlowMessage();
        for (int i = 0; i < 3; ++i)
            Send(&ResultsPage, kPageUpdate, 1);
        if (!fails) {
            EXPECT_EQ(told, saving);
            EXPECT_GT(std::filesystem::file_size(SaveFile()), 3u);
            EXPECT_EQ(g_MenuScreen.current, &ContinueQuestionPage) << "the series goes on without a key";
            continue;
        }
        EXPECT_EQ(g_ResultsSaveState, kSaveNotWritten);
        EXPECT_NE(told, saving) << "not the saved text";
        EXPECT_GT(told, 0x10000u) << "the program's own words";
        EXPECT_EQ(std::filesystem::file_size(SaveFile()), 3u);
        EXPECT_EQ(g_UnsavedChanges, 1u);
        ExpectWaitsThenSavesAgain(&ResultsPage);
    }
}

// The refused write says only what is true of the save the player still
// has: the last one where its file stands untouched (a cut one too, which
// the start reads as far as it goes), none where there was no file, where
// the file is empty, damaged or not a save of this game (the start takes
// none of these), where a folder stands in its place or where the user's
// folder cannot be made.
TEST_F(ResultsPagesTest, ARefusedWriteSaysWhetherAnEarlierSaveIsKept)
{
    enum Place { kOldFile, kCutFile, kNothing, kEmptyFile, kDamagedFile, kFolder, kNoUserFolder };
    struct Case {
        Place place;
        bool fullDisk;
        const char* said;
    } cases[] = {
        {kOldFile, true, "Not saved: your last save is kept"},
        {kCutFile, true, "Not saved: your last save is kept"},
        {kNothing, true, "Not saved: there is no earlier save"},
        {kEmptyFile, true, "Not saved: there is no earlier save"},
        {kDamagedFile, true, "Not saved: there is no earlier save"},
        {kFolder, false, "Not saved: there is no earlier save"},
        {kNoUserFolder, false, "Not saved: there is no earlier save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        SetUp();
        if (c.place == kOldFile)
            WriteDefaultSave();
        if (c.place == kCutFile)
            std::ofstream(SaveFile(), std::ios::binary) << "QN01 cut short";
        if (c.place == kEmptyFile)
            std::ofstream(SaveFile(), std::ios::binary).flush();
        if (c.place == kDamagedFile)
            std::ofstream(SaveFile(), std::ios::binary) << "old";
        if (c.place == kFolder)
            std::filesystem::create_directories(SaveFile());
        if (c.place == kNoUserFolder) {
            std::ofstream(dir_ / "file") << "a file, not a folder";
            setenv("QUARNEL_USER_DATA", (dir_ / "file" / "quarnel").c_str(), 1);
        }
        Offer({kActionNextEvent, kActionContinue}, 1, 0, 0);
        Send(&ResultsPage, kPageConfirm);
        UpdateUntil(&ResultsPage, kSaveWriting);
        EXPECT_FALSE(c.fullDisk ? SaveFileWriteOnAFullDisk() : SaveFileWrite());
        Send(&ResultsPage, kPageUpdate, 1);
        ASSERT_EQ(g_ResultsSaveState, kSaveNotWritten);
        const uint32_t told = SaveFlowMessage();
        ASSERT_GT(told, 0x10000u);
        std::string text;
        for (const uint16_t* c16 = console::ToHostAs<const uint16_t>(told); *c16 != 0; ++c16)
            text += static_cast<char>(*c16);
        EXPECT_EQ(text, c.said);
    }
}

// Saved at the save question's yes, the refused write is told on that page
// and waits there for the player's answer: yes again saves, no goes on
// without saving.
TEST_F(ResultsPagesTest, AFailedWriteAfterTheSaveQuestionIsToldThere)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        SetUp();
        Offer({kActionNextEvent, kActionContinue}, 1, 6, 0);
        g_SeriesRound = 1;
        g_SaveSeries = g_SaveOffered = 1;
        Send(&ResultsPage, kPageConfirm);
        UpdateUntil(&ResultsPage, kSaveAsking);
        Send(&SaveQuestionPage, kPageCreate);
        Send(&SaveQuestionPage, kPageConfirm);
        g_MenuScreen.current = &SaveQuestionPage;
        Send(&SaveQuestionPage, kPageUpdate, 1);
        ASSERT_EQ(g_ResultsSaveState, kSaveWriting);
        EXPECT_FALSE(SaveFileWriteOnAFullDisk());
        for (int i = 0; i < 3; ++i)
            Send(&SaveQuestionPage, kPageUpdate, 1);
        EXPECT_EQ(g_ResultsSaveState, kSaveNotWritten);
        EXPECT_GT(SaveFlowMessage(), 0x10000u);
        if (yes) {
            ExpectWaitsThenSavesAgain(&SaveQuestionPage);
            continue;
        }
        SaveQuestionPage.cursor[0] = 1;
        Send(&SaveQuestionPage, kPageConfirm);
        for (int i = 0; i < 40 && g_MenuScreen.current == &SaveQuestionPage; ++i) {
            Send(&SaveQuestionPage, kPageUpdate, 1);
            SaveFileWrite();
        }
        EXPECT_EQ(g_MenuScreen.current, &ContinueQuestionPage) << "the series goes on";
        EXPECT_FALSE(std::filesystem::exists(SaveFile())) << "unsaved";
        EXPECT_EQ(g_UnsavedChanges, 1u);
    }
}

// The save question page dims in every state but those where the player is
// asked or may act; the results page also keeps clear in the pak-removed one.
// The question's help line stands in the states it names, the flow's own
// message in the others; the results page has the flow's message in all
// these.
TEST_F(ResultsPagesTest, EachPageDimsAndSaysWhatTheFlowsStateCallsFor)
{
    constexpr uint32_t kHelp = 138, kSaved = 144, kOwnWords = 0x10000;
    struct Case {
        MenuPage* page;
        int32_t state, dim;  // from 100
        uint32_t message;    // kOwnWords: a text of the program's, by its address
    } cases[] = {
        {&SaveQuestionPage, kSaveAsking, 84, kHelp},    {&SaveQuestionPage, kSavePakRemoved, 116, kHelp},
        {&SaveQuestionPage, kSaveWriting, 116, kSaved}, {&SaveQuestionPage, kSaveNotWritten, 84, kOwnWords},
        {&ResultsPage, kSavePakRemoved, 84, kOwnWords}, {&ResultsPage, kSaveWriting, 116, kSaved},
        {&ResultsPage, kSaveNotWritten, 84, kOwnWords},
    };
    HandleHeapForTest heap;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        SetUp();
        ASSERT_TRUE(OpenPanel(&g_ScreenMessageModule));
        g_ResultsSaveState = c.state;
        g_ResultsDim = 100;
        g_QuestionAnswered = 0;
        g_PendingSave = g_SaveImage;  // a write still to come
        Send(c.page, kPageUpdate, 0);
        EXPECT_EQ(g_ResultsDim, c.dim);
        ASSERT_GT(ScreenMessageCount(), 0u);
        const uint32_t said = ScreenMessageAt(ScreenMessageCount() - 1)->id;
        if (c.message == kOwnWords)
            EXPECT_GT(said, kOwnWords);
        else
            EXPECT_EQ(said, c.message);
        ClosePanel(&g_ScreenMessageModule);
    }
}

// After a refused write the page waits with the ring as the player leaves
// it: a confirm runs the choice the ring shows now, not the one the save was
// for; race again and quit go without saving, continue saves again.
TEST_F(ResultsPagesTest, AChoiceAfterARefusedWriteIsTheOneTheRingShows)
{
    struct Case {
        int32_t cursor;
        MenuPage* page;
        bool saved;
    } cases[] = {
        {1, &ContinueQuestionPage, true},
        {2, &TrackPage, false},
        {3, &MainMenuPage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        SetUp();
        Offer({kActionNextEvent, kActionContinue, kActionRaceAgain, kActionQuit}, 0, 6, 0);
        g_SeriesRound = 1;
        g_SaveSeries = 1;
        Send(&ResultsPage, kPageConfirm);
        UpdateUntil(&ResultsPage, kSaveWriting);
        EXPECT_FALSE(SaveFileWriteOnAFullDisk());
        Send(&ResultsPage, kPageUpdate, 1);
        ASSERT_EQ(g_ResultsSaveState, kSaveNotWritten);

        ResultsPage.cursor[0] = c.cursor;
        Send(&ResultsPage, kPageConfirm);
        for (int i = 0; i < 40 && g_MenuScreen.current == &ResultsPage; ++i) {
            Send(&ResultsPage, kPageUpdate, 1);
            SaveFileWrite();
        }
        EXPECT_EQ(g_MenuScreen.current, c.page);
        EXPECT_EQ(std::filesystem::exists(SaveFile()), c.saved);
        EXPECT_EQ(g_SeriesRound, 1) << "the next event never started";
    }
}

TEST_F(ResultsPagesTest, RaceAgainAndQuitLeaveWithoutSaving)
{
    struct Case {
        int32_t action;
        MenuPage* page;
        int32_t close;  // the results are freed as the page goes
    } cases[] = {
        {kActionQuit, &MainMenuPage, 1},
        // the rematch's track page comes back to these results
        {kActionRaceAgain, &TrackPage, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        SetUp();
        Offer({kActionNextEvent, kActionContinue, kActionRaceAgain, kActionQuit},
              c.action == kActionQuit ? 3 : 2, 0, 0);
        g_SaveSeries = 1;
        g_UnsavedChanges = 1;
        Send(&ResultsPage, kPageConfirm);
        Send(&ResultsPage, kPageUpdate, 1);
        EXPECT_EQ(g_ResultsSaveState, kSaveWaiting);
        EXPECT_EQ(g_PendingSave, nullptr);
        EXPECT_FALSE(std::filesystem::exists(SaveFile()));
        EXPECT_EQ(g_UnsavedChanges, 1u);
        EXPECT_EQ(g_MenuScreen.current, c.page);
        EXPECT_EQ(g_ResultsClose, c.close);
        if (c.action == kActionQuit)
            EXPECT_EQ(g_QuitFromResultsFlag, 1);
        else
            EXPECT_EQ(g_MenuResultsReturn, 1u);
    }
}

TEST_F(ResultsPagesTest, TheGhostOfATimeTrialIsKeptWhenSaved)
{
    HandleHeapForTest heap;
    Offer({kActionNextEvent, kActionContinue}, 1, 1, 0);
    g_SaveGhost = 1;
    g_NewGhostHandle = heap.Ghost(0x5A);
    Send(&ResultsPage, kPageConfirm);
    UpdateUntil(&ResultsPage, kSaveWriting);
    EXPECT_EQ(g_StoredGhost[0], 0x5A);
    EXPECT_EQ(g_StoredGhost[kGhostRecordSize - 1], 0x5A);
    EXPECT_EQ(SaveFlowMessage(), 143u);
}

TEST_F(ResultsPagesTest, TheRingSlidesDownLeftAndGrowsAsThePageComesIn)
{
    // The ring's draw settings at three points of the page's entry: the ring
    // moves (it does not turn) and both it and the hub grow.
    struct Case {
        float level;
        float x, y, ringScale, hubScale;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 1.0f, 1.0f},
        {0.5f, -18.0f, 16.0f, 1.95f, 1.575f},
        {1.0f, -36.0f, 32.0f, 2.9f, 2.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        g_MenuScreen.level = c.level;
        MenuRingSettings settings{};
        settings.ringScale = settings.hubScale = 1.0f;
        Send(&ResultsPage, kPageRingSettings, reinterpret_cast<uintptr_t>(&settings));
        EXPECT_FLOAT_EQ(settings.ringOffset[0], c.x);
        EXPECT_FLOAT_EQ(settings.ringOffset[1], c.y);
        EXPECT_FLOAT_EQ(settings.ringOffset[2], 0.0f);
        for (float turn : settings.ringRotation)
            EXPECT_EQ(turn, 0.0f);
        EXPECT_FLOAT_EQ(settings.ringScale, c.ringScale);
        EXPECT_FLOAT_EQ(settings.hubScale, c.hubScale);
    }
}

TEST_F(ResultsPagesTest, TheRingTurnsToTheCursorWhileTheHubFlipsOnlyWithThePage)
{
    Offer({kActionNextEvent, kActionContinue, kActionRaceAgain, kActionQuit}, 0, 0, 2);
    MenuRingMotion motion{};
    PlaceMenuRing(&motion, 0, 4);
    const float from = motion.angle;
    motion.target = MenuItemAngle(1, 4);  // the cursor moved on, as the menu screen aims it
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(Send(&ResultsPage, kPageAnimate, reinterpret_cast<uintptr_t>(&motion)), 1u);
    EXPECT_NEAR(motion.angle, motion.target, 1.0f) << "from " << from;
    EXPECT_EQ(motion.flipY, 0.0f) << "a cursor move leaves the hub at rest";
    EXPECT_EQ(g_ResultsFlipScale, motion.angle);

    // A page turn spins the hub (the tables' backing) edge-on and back; the
    // tables take its angle.
    g_MenuPadStates[0] = {};
    g_MenuPadStates[0].pressed = 0x1;  // C-right
    ASSERT_EQ(Send(&ResultsPage, kPageInput), 1u);
    float widest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        Send(&ResultsPage, kPageAnimate, reinterpret_cast<uintptr_t>(&motion));
        EXPECT_EQ(g_ResultsTurnAngle, motion.flipY);
        const float off = std::fabs(std::remainder(motion.flipY, 360.0f));
        widest = std::max(widest, off);
    }
    EXPECT_EQ(g_ResultsPageShown, 1);
    EXPECT_GT(widest, 80.0f) << "the hub turned edge-on";
}

TEST_F(ResultsPagesTest, TheLayoutWidensThePicturesAndGivesTheLargeRingMoreSegments)
{
    MenuRingLayout layout;
    MenuRingDefaultLayout(&layout, 4, 64, 32);
    const MenuRingLayout before = layout;
    Send(&ResultsPage, kPageLayout, reinterpret_cast<uintptr_t>(&layout));
    EXPECT_FLOAT_EQ(layout.texScaleOuter, before.texScaleOuter * 1.8666667f);
    EXPECT_FLOAT_EQ(layout.texScaleInner, before.texScaleInner * 1.3333334f);
    EXPECT_EQ(layout.texelsAbove, 16.0f);
    EXPECT_EQ(layout.texelsBelow, 0.0f);
    EXPECT_EQ(layout.segmentsWanted, 40u);
    EXPECT_EQ(layout.hubSegments, 30u);
    EXPECT_EQ(layout.innerRadius, before.innerRadius);
    EXPECT_EQ(layout.outerRadius, before.outerRadius);
}

TEST(ResultsTables, LayoutTimesAndShading)
{
    struct Layout {
        int32_t rows;
        float scale;
        int32_t spacing;
    } layouts[] = {{1, 0.5f, 30},  {2, 0.42f, 30}, {3, 0.4f, 28}, {4, 0.39f, 26},
                   {5, 0.39f, 26}, {6, 0.35f, 22}, {8, 0.35f, 22}};
    for (const Layout& l : layouts) {
        EXPECT_EQ(ResultsLayoutFor(l.rows).scale, l.scale) << l.rows;
        EXPECT_EQ(ResultsLayoutFor(l.rows).spacing, l.spacing) << l.rows;
    }
    g_GameMode = 0;
    g_ResultsCount = 1;
    EXPECT_EQ(ResultsDrawnRows(), 3) << "a single row shows as three";
    EXPECT_EQ(ResultsRowY(0, 3, 28), -28);
    EXPECT_EQ(ResultsRowY(1, 3, 28), 4);
    EXPECT_EQ(ResultsRowY(2, 3, 28), 24);
    g_GameMode = 5;
    EXPECT_EQ(ResultsDrawnRows(), 1) << "except in the arena";
    g_ResultsCount = 8;
    EXPECT_EQ(ResultsRowY(0, 8, 22), -77);

    char text[24];
    struct Gap {
        int32_t row, behind, time;
        const char* shown;
    } gaps[] = {{0, 10, 500, "---"},         {2, 10, -1, "---"},      {1, 3599, 5000, "+59.98"},
                {1, 3600, 5000, "+1:00.00"}, {1, 65535, 5000, "---"}, {3, 61, 900, "+1.01"}};
    for (const Gap& g : gaps) {
        FormatTableGap(text, sizeof(text), g.row, g.behind, g.time);
        EXPECT_STREQ(text, g.shown) << g.behind;
    }
    FormatTableTime(text, sizeof(text), kMaxRaceTime);
    EXPECT_STREQ(text, "99:59.98");
    FormatTableTime(text, sizeof(text), -1);
    EXPECT_STREQ(text, "---");

    const int32_t none[8] = {0, -1, 0, 0, 0, 0, 0, 0};
    const int32_t laps[8] = {900, 850, 0, 850, 870, 0, 0, 100};  // the eighth is not a lap of the table
    EXPECT_EQ(BestLapOf(none), -1);
    EXPECT_EQ(BestLapOf(laps), 850);

    EXPECT_EQ(ShadeByPosition(0xFFFFFF, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(ShadeByPosition(0x808080, -96, 48), 0x404040u) << "lower left is darker";
    EXPECT_EQ(ShadeByPosition(0x808080, 300, -300), 0x808080u) << "never brighter";
    EXPECT_EQ(ShadeByPosition(0x808080, -300, 300), 0u) << "never below black";
}

TEST(ResultsTables, ColourPulseStaysBetweenItsTwoColours)
{
    for (uint32_t tick : {0u, 13u, 37u, 50u}) {
        g_FrontEndTick = tick;
        const uint32_t c = ColourPulse(0x808080, 0xFF4040FF);
        EXPECT_EQ(c >> 24, 0xFFu);
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t v = (c >> shift) & 0xFF;
            const uint32_t a = (0x808080u >> shift) & 0xFF, b = (0xFF4040FFu >> shift) & 0xFF;
            EXPECT_GE(v, std::min(a, b));
            EXPECT_LE(v, std::max(a, b));
        }
    }
}

}  // namespace
