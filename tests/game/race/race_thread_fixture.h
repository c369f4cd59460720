// A race set up and run through the race thread's own messages, as the game
// manager sends them, on the test-data builder's courses.
#pragma once

#include <gtest/gtest.h>

#include "common/random.h"
#include "console/console_memory_setup.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"
#include "data/arena.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/boot.h"
#include "race/game_manager.h"
#include "race/game_message.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "tests/data/data_dir.h"
#include "tools/testdata/data_set.h"

class RaceThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConsoleMemorySetup(0x80000);
        ASSERT_TRUE(LoadRomImage());
        InitArenas();
        InitDefaultSaveData();
        g_RetraceTicks = 0.0f;
        for (int32_t code = 1; code < kGameMessageRecords; ++code)
            GameMessageRecord(code)->type = code;
        OSCreateMesgQueue(&g_MainMesgQueue, slots_, 32);
        StartRaceThread(&g_MainMesgQueue);
        TaskSchedulerPass();
    }

    static void Send(int32_t code)
    {
        OSSendMesg(&g_RaceMesgQueue, GameMessageRecord(code), OS_MESG_NOBLOCK);
        TaskSchedulerPass();
        OSMesg got = nullptr;
        while (OSRecvMesg(&g_MainMesgQueue, &got, OS_MESG_NOBLOCK) == 0) {
        }
    }

    // Computer riders only, on variant 0 of a track, seeded the same each time.
    static void StartRace(int32_t mode, int32_t track, int32_t bikes)
    {
        g_GameMode = mode;
        g_SelectedTrack = track;
        g_TrackVariant = 0;
        g_GameData.bikeCount = bikes;
        g_HumanCount = 0;
        g_RaceLaps = 1;
        g_RaceCheatFlags = 0;
        Send(kMsgSetUp);
        g_RandomState = RandomState{0x1234, 0x5678};
    }

    // A frame every second tick, as the game manager paces them.
    static void Tick(int32_t tick)
    {
        if (tick % 2 == 0) {
            Send(kMsgTickBeforeFrame);
            Send(kMsgRender);
        } else {
            Send(kMsgLogicTick);
        }
    }

    // Runs until bike 0 has counted `lap`; false when it never does.
    static bool RunToLap(int32_t lap)
    {
        for (int32_t tick = 0; tick < 30000; ++tick) {
            if (g_Bikes[0].lapsCounted >= lap)
                return true;
            Tick(tick);
        }
        return false;
    }

private:
    OSMesg slots_[32];
    TempDataDir dir_{testdata::BuildDataSet()};
};
