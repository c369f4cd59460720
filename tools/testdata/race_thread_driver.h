// Drives the race thread as the game manager does, for whole-race tests and
// benchmarks:
// the thread is started on a fresh console and data image, and each message
// is sent, run and answered in one scheduler pass.
#pragma once

#include "common/random.h"
#include "console/console_memory_setup.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"
#include "data/arena.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "present/characters/character_models.h"
#include "race/boot.h"
#include "race/game_manager.h"
#include "race/game_message.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"

inline OSMesg g_raceDriverSlots[32];

// Call from SetUp, with the data directory in place; false when the image
// does not load.
inline bool StartRaceThreadForTest()
{
    ConsoleMemorySetup(0x80000);
    if (!LoadRomImage())
        return false;
    InitArenas();
    LoadAllCharacterModels();
    InitDefaultSaveData();
    g_RetraceTicks = 0.0f;
    for (int32_t code = 1; code < kGameMessageRecords; ++code)
        GameMessageRecord(code)->type = code;
    OSCreateMesgQueue(&g_MainMesgQueue, g_raceDriverSlots, 32);
    StartRaceThread(&g_MainMesgQueue);
    TaskSchedulerPass();
    return true;
}

// Sends one game message to the race thread and drops its answers.
inline void SendRaceMessage(int32_t code)
{
    OSSendMesg(&g_RaceMesgQueue, GameMessageRecord(code), OS_MESG_NOBLOCK);
    TaskSchedulerPass();
    OSMesg got = nullptr;
    while (OSRecvMesg(&g_MainMesgQueue, &got, OS_MESG_NOBLOCK) == 0) {
    }
}

// Sets up a race of computer riders only (or with the first `humans` bikes
// left to the players), of the game mode, on the track's first course, then
// seeds the random numbers so that the race repeats; false when the set-up
// failed.
inline bool SetUpComputerRace(int32_t gameMode, int32_t track, int32_t bikes, int32_t laps,
                              int32_t humans = 0)
{
    g_GameMode = gameMode;
    g_SelectedTrack = track;
    g_TrackVariant = 0;
    g_GameData.bikeCount = bikes;
    g_HumanCount = humans;
    g_RaceLaps = laps;
    g_RaceCheatFlags = 0;
    SendRaceMessage(kMsgSetUp);
    g_RandomState = RandomState{0x1234, 0x5678};
    return g_RaceSetupFailed == 0;
}
