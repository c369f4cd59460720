#include "frontend/race_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/arena.h"
#include "data/handle_heap.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_screen.h"
#include "frontend/name_entry.h"
#include "frontend/record_tables.h"
#include "frontend/series_tables.h"
#include "frontend/text_bank.h"
#include "present/text/text_strings.h"
#include "race/bike_record.h"
#include "race/game_manager.h"
#include "race/race_order.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "tests/data/data_dir.h"
#include "tests/game/race/race_thread_fixture.h"
#include "tools/testdata/data_set.h"

namespace {

struct Rider {
    int32_t time;
    bool human = false;
    bool out = false;
    uint32_t wins = 0;
    int32_t lap = 0;  // first lap time; 0 = none
    int32_t bike = 0;
    bool overLine = false;  // out, but blown up after riding over its last line
};

class RaceResultsTest : public ::testing::Test {
protected:
    ProfileRecord profiles[kRacerSlots] = {};

    void SetUp() override
    {
        InitDefaultSaveData();
        g_CheatFlags = 0;
        g_RaceCheatFlags = 0;
        g_PlacedStartMode = 0;
        g_RaceQuit = 0;
        g_SeriesRound = 0;
        g_SkillLevel = 0;
        g_SelectedTrack = 0;
        g_TrackVariant = 0;
        g_RecordToBeat = RecordEntry{3000, 0, "Old"};
        g_FrameCounter = 0;
    }

    // Riders in finishing order; rider i rides bike i with profile i.
    void Finish(int32_t mode, const std::vector<Rider>& riders)
    {
        g_GameMode = mode;
        std::memset(g_Bikes, 0, sizeof(g_Bikes));
        g_NumBikes = static_cast<int32_t>(riders.size());
        g_FinishOrder.count = 0;
        for (int32_t i = 0; i < g_NumBikes; ++i) {
            const Rider& r = riders[i];
            g_Bikes[i].computerDriven = 1;
            g_Bikes[i].raceState = r.out ? kRaceStateOut : kRaceStateComputer;
            g_Bikes[i].finishMarker = r.out && !r.overLine ? kEliminatedMarker : 0;
            g_Bikes[i].lapTimes[0] = r.lap;
            profiles[i] = ProfileRecord{};
            profiles[i].word0 = r.wins;
            profiles[i].wordB = r.human ? 1 : 0;
            profiles[i].bikeChoice = r.bike;
            profiles[i].controllerPort = r.human ? i : -1;
            std::snprintf(profiles[i].name, sizeof(profiles[i].name), "R%d", i % 100);
            g_RacerProfiles[i] = &profiles[i];
            AppendFinishOrder(i, r.time);
        }
    }
};

TEST_F(RaceResultsTest, RowsTimesAndPointsPerMode)
{
    struct Case {
        int32_t mode;
        std::vector<Rider> riders;
        std::vector<int32_t> times;   // after the results
        std::vector<int32_t> points;  // this race's
    };
    const Case cases[] = {
        // a tie moves the later place one tick on; an out rider scores nothing
        {0, {{600}, {600}, {700}, {900, false, true}}, {600, 601, 700, -1}, {8, 6, 5, 0}},
        // blown up after its line, the winner keeps its row, time and
        // points; in a cup its bonus too
        {0, {{900, true, true, 0, 0, 0, true}, {1000}, {1500, false, true}}, {900, 1000, -1}, {8, 6, 0}},
        {6, {{900, true, true, 0, 0, 0, true}, {1000}}, {900, 1000}, {10, 6}},
        // the timed elimination keeps the times as they are
        {4, {{-1}, {500}, {500}}, {-1, 500, 500}, {5, 8, 6}},
        // a race time over the cap shows as 99:59.98
        {0, {{400000}}, {kMaxRaceTime}, {8}},
        // the score run shows one row whatever the order held
        {2, {{100}, {200}, {300}}, {0}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Finish(c.mode, c.riders);
        ComputeRaceResults();
        ASSERT_EQ(g_ResultsCount, static_cast<int32_t>(c.times.size()));
        for (int32_t i = 0; i < g_ResultsCount; ++i) {
            EXPECT_EQ(g_ResultsEntries[i].time, c.times[i]) << i;
            EXPECT_EQ(g_ResultsEntries[i].points, c.points[i]) << i;
        }
    }
    uint16_t text[16];
    FormatRaceTime16(text, 16, kMaxRaceTime);
    uint16_t expected[16];
    SprintfText16(expected, 16, "99:59.98");
    EXPECT_EQ(0, std::memcmp(text, expected, 9 * 2));
}

TEST_F(RaceResultsTest, EliminationWinsAndStandings)
{
    // one rider still in: that rider's win count rises and the standings follow wins
    Finish(5, {{300}, {-1, true}, {200}});
    profiles[2].word0 = 1;
    ComputeRaceResults();
    EXPECT_EQ(g_ResultsEntries[0].rider, 1);
    EXPECT_EQ(profiles[1].word0, 1u);
    EXPECT_EQ(g_ResultsOutcome, 1);
    // equal wins: the rider still in comes first
    EXPECT_EQ(g_Standings[0]->rider, 1);
    EXPECT_EQ(g_Standings[1]->rider, 2);
    EXPECT_GE(g_ResultsCharacter, 13);

    // two riders still in: nobody's count changes
    Finish(4, {{-1}, {-1}, {200}});
    ComputeRaceResults();
    EXPECT_EQ(profiles[0].word0 + profiles[1].word0 + profiles[2].word0, 0u);
}

TEST_F(RaceResultsTest, SeriesStandingsBonusAndQualifying)
{
    // the player's bonus: bits 0x1 and 0x4 clear and 0x80 set each add a point
    Finish(6, {{500}, {600, true}, {700}});
    g_Bikes[1].bonusFlags = 0x80;
    profiles[0].word0 = 3;
    profiles[2].word0 = 6;
    profiles[2].placeCounts[1] = 1;
    ComputeRaceResults();
    EXPECT_EQ(g_ResultsEntries[1].points, 9);
    EXPECT_EQ(g_ResultsEntries[1].placePoints, 6);
    EXPECT_EQ(profiles[1].word0, 9u);
    EXPECT_EQ(profiles[1].placeCounts[1], 1);
    EXPECT_EQ(g_RaceOrder[0], 0);
    // 11, 11 and 9 points; equal points go to more first places
    EXPECT_EQ(g_Standings[0]->rider, 0);
    EXPECT_EQ(g_Standings[1]->rider, 2);
    EXPECT_EQ(g_Standings[2]->rider, 1);
    EXPECT_EQ(g_QualifyPoints, static_cast<int8_t>(GetSeriesTable(6)[0].qualifyingPoints));
    EXPECT_EQ(g_ShowPoints, 1);
}

TEST_F(RaceResultsTest, SeriesLastRoundMedalsAndCheats)
{
    // The texts, for the reward message.
    const TempDataDir data(testdata::BuildDataSet());
    ASSERT_TRUE(LoadRomImage());
    InitArenas();
    HandleHeapInit();
    ASSERT_EQ(LoadTextBank(0), 1u);
    int32_t rounds = 0;
    while (GetSeriesTable(6)[rounds].track >= 0)
        ++rounds;
    struct Case {
        int32_t skill;
        uint32_t cheats;
        int32_t levelBefore;
        int32_t firsts;
        int32_t level, reward, unlock;
    };
    const Case cases[] = {
        {2, 0, 1, 3, 4, 6, 1},  // every round won on the hardest level: perfect
        {0, 0, 0, 0, 1, 1, 1},  // first win: reward 1
        {0, 0, 3, 0, 3, 6, 1},  // the level never falls
        {2, 1, 0, 9, 0, 6, 8},  // cheats: won, but no medal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill * 100 + c.levelBefore);
        g_SeriesRound = rounds - 1;
        g_SkillLevel = c.skill;
        g_CupLevel[0] = c.levelBefore;
        // the race's own copy is cleared when its picture has faded out,
        // before the results are taken
        g_CheatFlags = c.cheats;
        g_RaceCheatFlags = 0;
        Finish(6, {{500, true}, {600}});
        profiles[0].word0 = 200;
        profiles[0].placeCounts[0] = static_cast<uint8_t>(c.firsts);
        ComputeRaceResults();
        EXPECT_EQ(g_OutcomeKind, 6);
        EXPECT_EQ(g_SeriesWon, 1);
        EXPECT_EQ(g_GoesOn, 0);
        EXPECT_EQ(g_CupLevel[0], c.level);
        EXPECT_EQ(g_ResultsReward, c.reward);
        EXPECT_EQ(g_ResultsUnlock, c.unlock);
        if (c.reward == 6) {
            // The cheat reward names one of the name entry's first 13 words.
            std::string message;
            for (const uint16_t* u = g_RewardText; *u; ++u)
                message += static_cast<char>(*u);
            EXPECT_NE(message.find(std::string("The secret word: ") +
                                   CheatWord(static_cast<int32_t>(g_RetraceCount % 13))),
                      std::string::npos)
                << message;
        }
        EXPECT_EQ(g_ResultsOutcome, 1);
        EXPECT_EQ(g_ResultsItemCount, 1);
    }
    // a series round out of the table ends the series rather than reading on
    g_SeriesRound = 1000;
    g_CheatFlags = 0;
    Finish(6, {{500}, {600, true}});
    ComputeRaceResults();
    EXPECT_EQ(g_OutcomeKind, 5);
    EXPECT_EQ(g_GoesOn, 0);
}

TEST_F(RaceResultsTest, DuelAndSaveChoices)
{
    struct Case {
        int32_t round;
        bool playerFirst;
        bool out;
        int32_t kind, goesOn, saveOffered;
    };
    const Case cases[] = {
        {3, true, false, 3, 1, 1},   // won, the run goes on; a save is offered
        {4, true, false, 3, 1, 0},   // no save offered this round
        {5, false, false, 5, 0, 0},  // beaten
        {5, true, true, 5, 0, 0},    // blown up
        {11, true, false, 6, 0, 0},  // the last round won
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.round);
        g_SeriesRound = c.round;
        if (c.playerFirst)
            Finish(10, {{500, true, c.out}, {600}});
        else
            Finish(10, {{500}, {600, true}});
        ComputeRaceResults();
        EXPECT_EQ(g_OutcomeKind, c.kind);
        EXPECT_EQ(g_GoesOn, c.goesOn);
        EXPECT_EQ(g_SaveOffered, c.saveOffered);
        EXPECT_EQ(g_SaveSeries, c.saveOffered);
        EXPECT_EQ(g_ResultsItemCount, c.goesOn ? 2 : 1);
    }
}

TEST_F(RaceResultsTest, TournamentQuitSwapsAndRates)
{
    g_GameData.tournament = TournamentRoster{};
    g_GameData.tournament.count = 8;
    g_GameData.tournament.round = 2;
    g_RaceQuit = 1;
    g_PausingPlayer = 0;
    Finish(11, {{500, true}, {600, true}});
    ComputeRaceResults();
    // the quitter's row was exchanged before it was marked as beaten
    EXPECT_EQ(g_ResultsEntries[1].profile, &profiles[0]);
    EXPECT_EQ(g_ResultsEntries[1].time, -1);
    EXPECT_EQ(g_ResultsEntries[0].time, 0);
    EXPECT_EQ(profiles[0].rating, 4);
    EXPECT_EQ(profiles[0].word0, 2u);
    EXPECT_EQ(g_SaveTournament, 1);

    g_RaceQuit = 0;
    Finish(11, {{500, true}, {800, true}});
    ComputeRaceResults();
    EXPECT_EQ(profiles[1].rating, 3);  // 300 ticks behind
}

TEST_F(RaceResultsTest, LapRecordRules)
{
    struct Case {
        uint32_t cheats;
        std::vector<Rider> riders;
        int32_t stored;      // lap kept as the record, 0 = none
        const char* holder;  // profile name kept
        int32_t fastestRow;  // row with the race's fastest lap, -1 none
    };
    const Case cases[] = {
        {0, {{500, true, false, 0, 3000}}, 0, "Old", 0},       // an equal lap is not a record
        {0, {{500, true, false, 0, 2999}}, 2999, "R0", 0},     // one tick less is
        {0, {{500, true, false, 0, 0}, {600}}, 0, "Old", -1},  // no lap: no part in the scan
        {0, {{500, true, false, 0, 2500, 13}}, 0, "Old", 0},   // special bikes keep no time-trial record
        {1, {{500, true, false, 0, 2000}}, 0, "Old", -1},      // cheats: no record, no mark
        {0,
         {{500, true, false, 0, 2000}, {600, true, false, 0, 2000}},
         2000,
         "R0",
         0},  // the earlier finisher
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        InitDefaultSaveData();
        g_RecordToBeat = RecordEntry{3000, 0, "Old"};
        g_GameData.trackRecords[0].lapRecords[0] = g_RecordToBeat;
        // the race's own copy is cleared when its picture has faded out,
        // before the results are taken
        g_CheatFlags = c.cheats;
        g_RaceCheatFlags = 0;
        Finish(1, c.riders);
        ComputeRaceResults();
        const RecordEntry& record = g_GameData.trackRecords[0].lapRecords[0];
        EXPECT_EQ(record.time, c.stored ? static_cast<uint32_t>(c.stored) : 3000u);
        EXPECT_STREQ(record.name, c.holder);
        EXPECT_EQ(g_RecordEntered, c.stored ? 1 : 0);
        EXPECT_EQ(g_ResultsSaveState, c.stored ? 0 : 1);
        EXPECT_EQ(g_PreviousRecord.time, 3000u);
        for (int32_t i = 0; i < g_ResultsCount; ++i)
            EXPECT_EQ(g_ResultsEntries[i].fastestLap, i == c.fastestRow ? 0 : -1) << i;
        if (c.stored) {
            EXPECT_EQ(g_RecordNameEntry.recordName, record.name);
        }
        FinishPlayerName(0, nullptr);
    }
}

// quirk kept: the lap is compared with the stored record as unsigned
// numbers, so a damaged record with its top bit set is beaten by any lap.
TEST_F(RaceResultsTest, ARecordWithItsTopBitSetIsBeatenByAnyLap)
{
    for (const uint32_t stored : {0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(stored);
        InitDefaultSaveData();
        g_RecordToBeat = RecordEntry{stored, 0, "Old"};
        g_GameData.trackRecords[0].lapRecords[0] = g_RecordToBeat;
        Finish(1, {{500, true, false, 0, 2000}});
        ComputeRaceResults();
        EXPECT_EQ(g_GameData.trackRecords[0].lapRecords[0].time, 2000u);
        EXPECT_EQ(g_RecordEntered, 1);
        FinishPlayerName(0, nullptr);
    }
}

TEST_F(RaceResultsTest, NameEntryCompletion)
{
    InitDefaultSaveData();
    g_GameData.trackRecords[0].lapRecords[0] = g_RecordToBeat;
    Finish(1, {{500, true, false, 0, 1000}});
    profiles[0].controllerPort = 2;
    g_MenuPadOwner = -1;
    ComputeRaceResults();
    ASSERT_EQ(g_RecordEntered, 1);
    // The record's holder types the name first, on the profile's name, under
    // the record's title; the results wait for it.
    EXPECT_TRUE(g_MenuScreen.current == &NameEntryPage || g_MenuScreen.pending == &NameEntryPage);
    EXPECT_FALSE(g_MenuScreen.current == &ResultsPage || g_MenuScreen.pending == &ResultsPage);
    EXPECT_STREQ(g_NameEntryText, profiles[0].name);
    EXPECT_EQ(g_NameEntryMax, 8u);
    EXPECT_EQ(g_MenuPadOwner, 2);
    g_UnsavedChanges = 0;
    g_ResultsClose = 0;
    FinishPlayerName(1, "   ");
    EXPECT_EQ(g_MenuPadOwner, -1) << "the menus go back to their controller";
    EXPECT_EQ(profiles[0].wordA, 1u) << "named";
    EXPECT_STREQ(g_GameData.trackRecords[0].lapRecords[0].name, "Player3");
    EXPECT_STREQ(profiles[0].name, "Player3");
    EXPECT_EQ(g_UnsavedChanges, 1u);
    EXPECT_TRUE(g_MenuScreen.current == &ResultsPage || g_MenuScreen.pending == &ResultsPage)
        << "the results page opened";
}

TEST_F(RaceResultsTest, ScoreRecord)
{
    struct Case {
        int32_t score;
        int32_t bike;
        uint32_t stored;
    };
    const Case cases[] = {{50, 0, 50}, {10, 0, 20}, {20, 0, 20}, {50, 10, 20}, {-5, 0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        InitDefaultSaveData();
        g_GameData.trackRecords[0].scoreRecords[0] = RecordEntry{20, 0, "Old"};
        Finish(2, {{100, true, false, 0, 0, c.bike}});
        g_Bikes[0].raceScore = c.score;
        ComputeRaceResults();
        EXPECT_EQ(g_GameData.trackRecords[0].scoreRecords[0].time, c.stored);
        EXPECT_EQ(g_ResultsOutcome, c.score > 20 ? 1 : -1);
        FinishPlayerName(0, nullptr);
    }
}

// A race run through the race thread: every rider gets one row, in order,
// with the place points.
using RaceResultsRunTest = RaceThreadTest;

TEST_F(RaceResultsRunTest, ARealRaceGivesOneOrderedRowPerRider)
{
    StartRace(0, 0, 4);
    ASSERT_EQ(g_RaceSetupFailed, 0);
    ASSERT_TRUE(RunToLap(2));
    ComputeRaceResults();
    ASSERT_EQ(g_ResultsCount, 4);
    bool seen[4] = {};
    int32_t marked = 0;
    for (int32_t i = 0; i < g_ResultsCount; ++i) {
        const ResultsEntry& row = g_ResultsEntries[i];
        ASSERT_GE(row.rider, 0);
        ASSERT_LT(row.rider, 4);
        EXPECT_FALSE(seen[row.rider]);
        seen[row.rider] = true;
        EXPECT_EQ(row.profile, g_RacerProfiles[row.rider]);
        EXPECT_EQ(row.points, i == 0 ? 8 : 7 - i);
        if (i > 0 && row.time >= 0) {
            EXPECT_GT(row.time, g_ResultsEntries[i - 1].time);
        }
        marked += row.fastestLap >= 0;
    }
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(g_ResultsItemCount, 4);
}

// A computer rider knocked out a little before its last line rides over it
// in its 255 ticks: the lap count enters it with its race time, its place
// called, and its wreck blows up afterwards in race state 5 without a second
// entry. Its place, its time and the points of its place stand. A rider over
// its line is never knocked out after it, so this is every finished rider in
// race state 5.
TEST_F(RaceResultsRunTest, ARiderBlownUpAfterItsFinishByLapsKeepsItsPlaceTimeAndPoints)
{
    StartRace(0, 0, 4);
    ASSERT_EQ(g_RaceSetupFailed, 0);
    BikeRecord& bike = g_Bikes[0];
    int32_t tick = 0;
    for (; tick < 30000 && !(bike.lapsCounted == 1 && bike.tracker.progress >= 0x1FE00); ++tick)
        Tick(tick);
    ASSERT_EQ(bike.lapsCounted, 1) << "never near its last line";
    bike.energy = 0.0f;
    int32_t place = 0, time = -1;
    for (const int32_t end = tick + 600; tick < end && bike.raceState != kRaceStateOut; ++tick) {
        Tick(tick);
        if (bike.lapsCounted == 2 && place == 0) {
            ASSERT_EQ(bike.raceState, kRaceStateKnockedOut) << "over the line before it was knocked out";
            place = FinishingPlace(0);
            time = g_FrameCounter - 660;
        }
    }
    ASSERT_EQ(bike.raceState, kRaceStateOut) << "never blown up";
    ASSERT_GE(place, 1) << "blown up short of its line";
    EXPECT_FALSE(RiderEliminated(bike));
    EXPECT_EQ(FinishingPlace(0), place);

    // A rider over its line whose energy runs out rides on.
    auto finished = [] {
        return std::find_if(g_Bikes + 1, g_Bikes + 4, [](const BikeRecord& b) {
            return b.computerDriven != 0 && b.raceState == kRaceStateComputer;
        });
    };
    for (const int32_t end = tick + 4000; tick < end && finished() == g_Bikes + 4; ++tick)
        Tick(tick);
    BikeRecord* other = finished();
    ASSERT_NE(other, g_Bikes + 4) << "nobody else finished";
    other->energy = 0.0f;
    Tick(tick++);
    Tick(tick++);
    EXPECT_EQ(other->raceState, kRaceStateComputer);

    ComputeRaceResults();
    int32_t entries = 0;
    for (int32_t k = 0; k < g_FinishOrder.count; ++k)
        entries += g_FinishOrder.entry[k].bike == 0;
    EXPECT_EQ(entries, 1);
    const ResultsEntry* row = std::find_if(g_ResultsEntries, g_ResultsEntries + g_ResultsCount,
                                           [](const ResultsEntry& r) { return r.rider == 0; });
    ASSERT_NE(row, g_ResultsEntries + g_ResultsCount);
    EXPECT_EQ(row - g_ResultsEntries, place - 1);
    EXPECT_EQ(row->time, time);
    EXPECT_EQ(row->points, place == 1 ? 8 : 8 - place);
}

}  // namespace
