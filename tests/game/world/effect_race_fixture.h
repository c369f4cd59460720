// A race set up on the first course with four computer riders, run 900
// ticks so the riders are spread out, then stepped one tick per update.
#pragma once

#include <gtest/gtest.h>

#include "common/random.h"
#include "frontend/game_data.h"
#include "race/game_message.h"
#include "race/race_thread.h"
#include "tests/data/data_dir.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/race_thread_driver.h"

class EffectRaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartRaceThreadForTest());
        ASSERT_TRUE(SetUpComputerRace(0, 0, 4, 3));
        for (int32_t tick = 0; tick < 900; ++tick)
            SendRaceMessage(kMsgLogicTick);
        g_FrameTicks = 1;
    }

    TempDataDir dir_{testdata::BuildDataSet()};
};
