// A data directory from the test-data builder, loaded into the image, and a
// race chosen in the game data as the front end would choose it.
#pragma once

#include <gtest/gtest.h>

#include "data/arena.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "race/race_setup.h"
#include "race/rider_dynamics.h"
#include "tests/data/data_dir.h"
#include "tools/testdata/data_set.h"

class RaceSetupTest : public ::testing::Test {
protected:
    explicit RaceSetupTest(testdata::DataSet set = testdata::BuildDataSet()) : dir_(set) {}

    void SetUp() override
    {
        ASSERT_TRUE(LoadRomImage());
        InitArenas();
        InitDefaultSaveData();
    }

    // Eight computer riders on a track, the shortest race the options give.
    static void ChooseRace(int32_t track, int32_t variant = 0, int32_t mode = 0)
    {
        g_GameMode = mode;
        g_SelectedTrack = track;
        g_TrackVariant = variant;
        g_GameData.bikeCount = 8;
        g_HumanCount = 0;
        g_RaceLaps = 1;
        g_RaceCheatFlags = 0;
    }

private:
    TempDataDir dir_;
};
