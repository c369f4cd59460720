// A race set up on the first course with four computer riders, run 900
// ticks so the riders are spread out, then stepped one tick per update.
#pragma once

#include <gtest/gtest.h>

#include "common/random.h"
#include "frontend/game_data.h"
#include "race/race.h"
#include "tests/data/data_dir.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/race_thread_driver.h"

class EffectRaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartRaceThreadForTest());
        g_GameMode = 0;
        g_SelectedTrack = 0;
        g_TrackVariant = 0;
        g_GameData.bikeCount = 4;
        g_HumanCount = 0;
        g_RaceLaps = 3;
        g_RaceCheatFlags = 0;
        SendRaceMessage(kMsgSetUp);
        g_RandomState = RandomState{0x1234, 0x5678};
        ASSERT_EQ(g_RaceSetupFailed, 0);
        for (int32_t tick = 0; tick < 900; ++tick)
            SendRaceMessage(kMsgLogicTick);
        g_FrameTicks = 1;
    }

    TempDataDir dir_{testdata::BuildDataSet()};
};
