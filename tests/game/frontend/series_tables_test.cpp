// The series round tables, the track text ids and the default game data.
#include <gtest/gtest.h>

#include <string>

#include "frontend/game_data.h"
#include "frontend/series_tables.h"

namespace {

// For each mode, the test counts rows up to the one whose track is -1. It then checks that the end
// row's pace is 1.0 and compares the first and last real rows field by field.
TEST(SeriesTables, FourModesOfRoundsEachEndedByItsEndRow)
{
    // Each case gives the mode, the number of rows before the end row, and the expected first and
    // last rows. The third and sixth initializers of a row are never compared.
    struct Case {
        int32_t mode;
        int rounds;
        SeriesRound first, last;
    } cases[] = {
        {6, 4, {0, 4, {}, 0.8f, {0, 1, 2}, 0}, {5, 21, {}, 0.9f, {0, 1, 2}, 0}},
        {7, 8, {0, 6, {}, 0.9f, {1, 2, 2}, 0}, {7, 47, {}, 1.0f, {0, 1, 2}, 0}},
        {8, 12, {0, 6, {}, 1.0f, {2, 2, 2}, 0}, {10, 80, {}, 1.0f, {0, 1, 2}, 0}},
        {9, 12, {0, 8, {}, 1.0f, {3, 4, 5}, 0}, {10, 96, {}, 1.0f, {3, 4, 5}, 0}},
    };
    for (const Case& c : cases) {
        const SeriesRound* table = GetSeriesTable(c.mode);
        ASSERT_NE(table, nullptr) << c.mode;
        int rounds = 0;
        // This relies on every table ending with a track of -1; without it the loop would read
        // past the table.
        while (table[rounds].track != -1)
            ++rounds;
        EXPECT_EQ(rounds, c.rounds) << c.mode;
        EXPECT_EQ(table[rounds].pace, 1.0f) << "the end row";
        // This pairs row 0 with `first` and row rounds - 1 with `last`. Every case has at least 4
        // rounds, so both are real rows.
        for (const auto& [got, want] : {std::pair{table[0], c.first}, std::pair{table[rounds - 1], c.last}}) {
            EXPECT_EQ(got.track, want.track) << c.mode;
            EXPECT_EQ(got.qualifyingPoints, want.qualifyingPoints) << c.mode;
            EXPECT_EQ(got.pace, want.pace) << c.mode;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(got.courses[k], want.courses[k]) << c.mode;
        }
    }
    // Modes 5 and 10, on either side of 6..9, and -1 and 0 have no table.
    for (int32_t mode : {5, 10, -1, 0})
        EXPECT_EQ(GetSeriesTable(mode), nullptr) << mode;
}

TEST(SeriesTables, TrackTextIds)
{
    EXPECT_EQ(TrackTextId(2, 4), 200);
    EXPECT_EQ(TrackTextId(0, 0), 181);
    EXPECT_EQ(TrackTextId(11, 5), 216);
    // Track 12 and track -1 both give id 0, outside tracks 0..11.
    EXPECT_EQ(TrackTextId(12, 0), 0);
    EXPECT_EQ(TrackTextId(-1, 0), 0);
}

TEST(DefaultGameData, RecordsOpenCoursesAndProfiles)
{
    // This fills g_GameData, and the check on g_SavedGameData below shows the defaults are copied
    // there too.
    InitDefaultSaveData();
    const GameData& g = g_GameData;
    for (int t = 0; t < kRecordTracks; ++t) {
        for (int c = 0; c < kCoursesPerTrack; ++c) {
            // Every course of track 12 is open, and so is course 0 of tracks 0 and 8; all other
            // flags are 0.
            const bool open = t == 12 || (c == 0 && (t == 0 || t == 8));
            EXPECT_EQ(g.trackRecords[t].courseFlags[c], open ? 1u : 0u) << t << " " << c;
            EXPECT_EQ(g.trackRecords[t].lapRecords[c].time, 3600u);
            EXPECT_EQ(g.trackRecords[t].scoreRecords[c].time, 5000u);
        }
    }
    // Course 1 of track 1: k = 7 % 7 = 0, the first default rider.
    EXPECT_EQ(std::string(g.trackRecords[1].lapRecords[1].name), "Blight");
    EXPECT_EQ(g.trackRecords[1].lapRecords[1].character, 13);
    // Default names count from 1, so index 9 is Player10. Human profile 2 takes port 2, while
    // entrants and computer presets take -1.
    EXPECT_EQ(std::string(g.tournament.entrants[9].name), "Player10");
    EXPECT_EQ(g.tournament.entrants[9].controllerPort, -1);
    EXPECT_EQ(std::string(g.humanProfiles[2].name), "Player3");
    EXPECT_EQ(g.humanProfiles[2].controllerPort, 2);
    EXPECT_EQ(std::string(g.computerPresets[6].name), "Pylat");
    EXPECT_EQ(g.computerPresets[6].controllerPort, -1);
    EXPECT_EQ(g.humanProfiles[0].controlMasks[0], 0x2000u) << "Z first";
    EXPECT_EQ(g.humanProfiles[0].controlMasks[10], 0x8u) << "camera up last";
    // Racer slot 7 points at the first computer preset.
    EXPECT_EQ(g.racerProfiles[7], &g.computerPresets[0]);
    // The default mode is 6, the first mode with a series table.
    EXPECT_EQ(g.gameMode, 6);
    EXPECT_EQ(g_SavedGameData.trackRecords[5].lapRecords[2].time, 3600u) << "copied to the saved data";
    EXPECT_EQ(g_StoredGhost[0], 255);
}

}  // namespace
