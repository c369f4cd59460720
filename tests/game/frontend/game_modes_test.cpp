// The game-mode set-up, the demo cycle, the duel rival and the tournament
// bracket's pairings.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "data/rom_image.h"
#include "frontend/frontend_thread.h"
#include "frontend/game_data.h"
#include "frontend/game_modes.h"
#include "frontend/panels.h"
#include "frontend/tournament.h"
#include "race/rider_dynamics.h"

namespace {

// Fixture that resets the save data, the panel stack and g_RaceCounter. The table-driven tests
// call SetUp again for each case, so every case starts from the same defaults.
class GameModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitDefaultSaveData();
        ResetPanels();
        g_RaceCounter = 0;
    }
};

// Each case runs SetupGameMode with lapCount set to 5 and checks the bike and human counts, the
// two extraWords, raceOption and pace. It also checks that g_RaceLaps takes the lap count, and
// that racer slots 0 and 4 point at the first human profile and the first computer preset.
TEST_F(GameModes, EachModeFillsTheRaceSettings)
{
    struct Case {
        int32_t mode, bikes, humans, shown, allowed, raceOption;
        float pace;
    } cases[] = {
        {0, 8, 1, 1, 1, 2, 1.0f}, {1, 1, 1, 1, 1, 0, 1.0f}, {2, 1, 1, 1, 1, 0, 0.9f},
        {3, 0, 0, 2, 4, 0, 1.0f}, {5, 0, 0, 2, 4, 1, 1.0f}, {11, 2, 0, 0, 0, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        g_GameData.lapCount = 5;
        SetupGameMode(c.mode);
        const GameData& g = g_GameData;
        EXPECT_EQ(g.gameMode, c.mode);
        EXPECT_EQ(g.bikeCount, c.bikes) << c.mode;
        EXPECT_EQ(g.humanCount, c.humans) << c.mode;
        // Mode 11's row carries zeros for these two words, but they are not checked for that mode.
        if (c.mode != 11) {
            EXPECT_EQ(g.extraWords[0], c.shown) << c.mode;
            EXPECT_EQ(g.extraWords[1], c.allowed) << c.mode;
        }
        EXPECT_EQ(g.raceOption, c.raceOption) << c.mode;
        // The floats are compared exactly, so pace must come out bit for bit equal to the 0.9f or
        // 1.0f literal in the table.
        EXPECT_EQ(g.pace, c.pace) << c.mode;
        EXPECT_EQ(g_RaceLaps, 5) << c.mode;
        EXPECT_EQ(g_RacerProfiles[0], &g.humanProfiles[0]) << c.mode;
        EXPECT_EQ(g_RacerProfiles[4], &g.computerPresets[0]) << c.mode;
    }
    // A cup starts its first round from the table: the course by skill level
    // and the courses up to it opened; the humans start further back.
    SetUp();
    // With skillLevel 2, the cup's first round is expected on track 0, variant 5, with every
    // course flag of track 0 set to 1 and a further event pending.
    g_GameData.skillLevel = 2;
    SetupGameMode(9);
    const GameData& g = g_GameData;
    EXPECT_EQ(g.seriesRound, 0);
    EXPECT_EQ(g.selectedTrack, 0);
    EXPECT_EQ(g.trackVariant, 5);
    for (int c = 0; c < kCoursesPerTrack; ++c)
        EXPECT_EQ(g.trackRecords[0].courseFlags[c], 1u) << c;
    EXPECT_EQ(g.raceOrder[0], 7);
    EXPECT_EQ(g.raceOrder[1], 6);
    EXPECT_EQ(g.humanCount, 1);
    EXPECT_EQ(g.extraWords[1], 2);
    EXPECT_EQ(HasNextEvent(), 1);
}

// Starting from mode 3, track 6 and skill 2, five demo setups in a row must visit tracks 4, 11,
// 10, 4 and 4. Each must run 7 laps with 4 computer bikes at skill 0, and each RestoreAfterDemo
// must bring back the player's mode, track and skill.
TEST_F(GameModes, DemoRacesCycleTracksAndRestoreTheSelection)
{
    g_GameData.gameMode = 3;
    g_GameData.selectedTrack = 6;
    g_GameData.skillLevel = 2;
    const int32_t tracks[] = {4, 11, 10, 4, 4};
    for (uint32_t k = 0; k < 5; ++k) {
        SetupGameMode(kGameModeDemo);
        const GameData& g = g_GameData;
        EXPECT_EQ(g.selectedTrack, tracks[k]) << k;
        EXPECT_EQ(g_RaceLaps, 7);
        EXPECT_EQ(g.bikeCount, 4);
        EXPECT_EQ(g.humanCount, 0);
        EXPECT_EQ(g.skillLevel, 0);
        EXPECT_EQ(g_DemoRace, 1u);
        // Slot 0 takes preset k modulo kComputerPresets, so the preset rotates with each demo.
        EXPECT_EQ(g_RacerProfiles[0], &g.computerPresets[k % kComputerPresets]) << k;
        // RestoreAfterDemo leaves g_RaceCounter alone: after the k-th demo (counting from 0) it
        // reads k + 1.
        EXPECT_EQ(g_RaceCounter, k + 1);
        RestoreAfterDemo();
        EXPECT_EQ(g.gameMode, 3);
        EXPECT_EQ(g.selectedTrack, 6);
        EXPECT_EQ(g.skillLevel, 2);
    }
}

// With nothing saved, modes 12 and 13 must leave seriesRound as it was and g_TournamentRound at
// -1.
TEST_F(GameModes, ResumingWithNothingSavedOrARoundPastTheTablesChangesNothing)
{
    for (int32_t mode : {12, 13}) {
        SetUp();
        const int32_t seriesRound = g_GameData.seriesRound;
        SetupGameMode(mode);
        EXPECT_EQ(g_GameData.seriesRound, seriesRound);
        EXPECT_EQ(g_TournamentRound, -1);
    }
    // A damaged save: a duel run past its twelfth round, a cup past its table.
    for (auto [mode, round] : {std::pair{10, 11}, std::pair{6, 3}, std::pair{6, 400}, std::pair{3, 0}}) {
        // Each damaged save is marked as started, yet it must be refused: seriesRound becomes -1
        // and the track stays 0.
        SetUp();
        g_SavedGameData.seriesStarted = 1;
        g_SavedGameData.seriesMode = mode;
        g_SavedGameData.seriesRound = round;
        SetupGameMode(12);
        EXPECT_EQ(g_GameData.seriesRound, -1) << mode << " " << round;
        EXPECT_EQ(g_GameData.selectedTrack, 0) << mode << " " << round;
    }
    // A valid saved series (mode 7, round 2, two humans) resumes at the next round, 2 -> 3. Human
    // slot 1 uses the saved series profile and slot 2 the first computer preset.
    SetUp();
    g_SavedGameData.seriesStarted = 1;
    g_SavedGameData.seriesMode = 7;
    g_SavedGameData.seriesRound = 2;
    g_SavedGameData.seriesHumans = 2;
    SetupGameMode(12);
    EXPECT_EQ(g_GameData.gameMode, 7);
    EXPECT_EQ(g_GameData.seriesRound, 3);
    EXPECT_EQ(g_RacerProfiles[1], &g_GameData.seriesProfiles[1]);
    EXPECT_EQ(g_RacerProfiles[2], &g_GameData.computerPresets[0]);
}

// The rival's bikeChoice must match the table for each round and player pick. In round 0, pick 0
// gives 4 but pick 4 gives 9, so the rival moves off the player's bike. The rival always lands in
// spareProfile and slot 1.
TEST_F(GameModes, DuelRivalAvoidsThePlayersOwnRider)
{
    struct Case {
        int32_t round, choice, rival;
    } cases[] = {{0, 0, 4}, {0, 4, 9}, {0, 17, 22}, {1, 14, 22}, {3, 13, 22}};
    for (const Case& c : cases) {
        SetUp();
        g_GameData.gameMode = 10;
        g_GameData.seriesRound = c.round;
        g_RacerProfiles[0] = &g_GameData.humanProfiles[0];
        g_GameData.humanProfiles[0].bikeChoice = c.choice;
        SetupDuelRival();
        EXPECT_EQ(g_GameData.spareProfile.bikeChoice, c.rival) << c.round << " " << c.choice;
        EXPECT_EQ(g_RacerProfiles[1], &g_GameData.spareProfile);
        // strlen also requires the name to be null-terminated within its first nine bytes.
        EXPECT_LE(std::strlen(g_GameData.spareProfile.name), 8u);
    }
}

// TournamentPairing(n, match, &m) fills one match. It returns false past the last match, which for
// n entrants is index n - 1 (1 for two entrants, 15 for sixteen). It also returns false for the
// counts 0, 1, 17 and 1000.
TEST(Tournament, PairingsForTwoThreeAndSixteenEntrants)
{
    TournamentMatch m;
    ASSERT_TRUE(TournamentPairing(2, 0, &m));
    EXPECT_EQ(m.sides[0].count, 1);
    EXPECT_EQ(m.sides[0].entrants[0], 0);
    EXPECT_EQ(m.sides[1].entrants[0], 1);
    EXPECT_FALSE(TournamentPairing(2, 1, &m));

    // With three entrants, match 1 puts entrant 2 on a side whose match is -1, meaning it comes
    // straight from the entrant list. The other side holds two entrants and is fed by match 0.
    ASSERT_TRUE(TournamentPairing(3, 1, &m));
    EXPECT_EQ(m.sides[0].entrants[0], 2);
    EXPECT_EQ(m.sides[0].match, -1);
    EXPECT_EQ(m.sides[1].match, 0);
    EXPECT_EQ(m.sides[1].count, 2);

    // The sixteen-entrant final covers all sixteen entrants and is fed by matches 12 and 13.
    ASSERT_TRUE(TournamentPairing(16, 14, &m));
    EXPECT_EQ(m.sides[0].count + m.sides[1].count, 16);
    EXPECT_EQ(m.sides[0].match, 12);
    EXPECT_EQ(m.sides[1].match, 13);
    EXPECT_FALSE(TournamentPairing(16, 15, &m));
    for (int32_t n : {0, 1, 17, 1000})
        EXPECT_FALSE(TournamentPairing(n, 0, &m)) << n;

    int32_t count = 0;
    int32_t list[kTournamentEntrants];
    // An out-of-range match (99 of 3 entrants) yields -1 and leaves count at 0, with a null last
    // argument.
    EXPECT_EQ(BracketCollect(3, 99, &count, list, nullptr), -1);
    EXPECT_EQ(count, 0);
}

TEST_F(GameModes, TournamentMatchesPutTheWinnersOnTheBikes)
{
    // A count of 40 from a damaged save is clamped by TournamentEntrantCount to
    // kTournamentEntrants.
    SetupGameMode(11);
    g_GameData.tournament.count = 40;  // a damaged save
    EXPECT_EQ(TournamentEntrantCount(), kTournamentEntrants);
    g_GameData.tournament.count = 3;
    AdvanceToNextEvent();
    EXPECT_EQ(g_TournamentRound, 0);
    EXPECT_EQ(g_RacerProfiles[0], &g_GameData.tournament.entrants[0]);
    EXPECT_EQ(g_RacerProfiles[1], &g_GameData.tournament.entrants[1]);
    EXPECT_EQ(HasNextEvent(), 1);
    // Clearing entrants[0].word0 marks slot 0 as the loser of match 0, so entrant 1 goes on to
    // meet entrant 2.
    g_GameData.tournament.entrants[0].word0 = 0;  // lost match 0
    AdvanceToNextEvent();
    EXPECT_EQ(g_TournamentRound, 1);
    EXPECT_EQ(g_RacerProfiles[0], &g_GameData.tournament.entrants[2]);
    EXPECT_EQ(g_RacerProfiles[1], &g_GameData.tournament.entrants[1]);
    // The entrant carried over sits in slot 1 and is given controller port 1.
    EXPECT_EQ(g_RacerProfiles[1]->controllerPort, 1);
    // Three entrants make two matches, so none follows match 1.
    EXPECT_EQ(HasNextEvent(), 0);
}

// A full bracket of sixteen runs fifteen matches: past the duel table's
// rows the last setting's row is raced again.
TEST_F(GameModes, EveryMatchOfAFullBracketRacesADuelTrack)
{
    // For settings 0 to 2, a full bracket must run exactly kTournamentEntrants - 1 matches, each
    // on a track from 0 to 11. The cap of 20 turns a runaway loop into a failure instead of a
    // hang.
    for (int32_t setting = 0; setting <= 2; ++setting) {
        SetupGameMode(11);
        g_GameData.tournament.count = kTournamentEntrants;
        g_TournamentSetting = setting;
        int32_t matches = 0, lastRowTrack = -1;
        while (HasNextEvent() && matches < 20) {
            AdvanceToNextEvent();
            ++matches;
            const int32_t track = g_GameData.selectedTrack;
            EXPECT_TRUE(track >= 0 && track < 12)
                << setting << " match " << g_TournamentRound << ": " << track;
            // The duel-table row is setting * 4 + round; for example, setting 1, match 4 is row 8.
            // The track of row kDuelRounds - 1 is remembered, and every row past it must race that
            // track again.
            if (setting * 4 + g_TournamentRound == kDuelRounds - 1)
                lastRowTrack = track;
            if (setting * 4 + g_TournamentRound >= kDuelRounds) {
                EXPECT_EQ(track, lastRowTrack) << setting << " match " << g_TournamentRound;
            }
            // Writing the round number into slot 0's word0 marks slot 0 as the loser, as clearing
            // it did for match 0 above.
            g_RacerProfiles[0]->word0 = static_cast<uint32_t>(g_TournamentRound);  // slot 0 loses
        }
        EXPECT_EQ(matches, kTournamentEntrants - 1) << setting;
    }
}

// The last setting's matches race on a track the data image holds, picked
// among them by the clock, with the placed start's race option.
TEST_F(GameModes, ALastSettingMatchRacesABuiltTrack)
{
    // For picks 0 to 23, SpecialWorldTrack must return a track below 12 that RomTrackFileIndex
    // finds, and the picks must yield more than one distinct track.
    std::set<int32_t> tracks;
    for (uint32_t pick = 0; pick < 24; ++pick) {
        const int32_t track = SpecialWorldTrack(pick);
        EXPECT_GE(RomTrackFileIndex(track), 0) << "pick " << pick << ": track " << track;
        EXPECT_LT(track, 12) << "a course track, with its records";
        tracks.insert(track);
    }
    EXPECT_GT(tracks.size(), 1u);
    SetupGameMode(11);
    g_GameData.tournament.count = 3;
    // Setting 3 with three entrants: the first match must be on a track the image holds, with
    // raceOption 1.
    g_TournamentSetting = 3;
    AdvanceToNextEvent();
    EXPECT_GE(RomTrackFileIndex(g_GameData.selectedTrack), 0) << g_GameData.selectedTrack;
    EXPECT_EQ(g_GameData.raceOption, 1);
}

}  // namespace
