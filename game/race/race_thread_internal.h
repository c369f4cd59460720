// What the race thread's files share.
#pragma once

#include <cstdint>

#include "console/os/cont_pad.h"
#include "race/race_thread.h"

// The thread's own state, for the life of the thread.
struct RaceThreadLocals {
    uint16_t startButtons[kRacePlayers];  // each player's pad at the previous tick, for the pause press
    OSContPad zeroPad;                    // weapon input of a rider who may not act
    float volumeFactor;                   // fades the sound out while paused and back in after
    int32_t lastRenderTickCount;          // g_RaceTickCount at the last render tick
};

extern RaceThreadLocals g_RaceThreadLocals;

// Sets the three volumes to their saved levels × the volume factor.
void ApplyRaceVolumes();
// One tick while paused: the menu and the cameras; nothing else moves.
void PausedTick();
// The end test of the game mode; true when the race is over.
bool RaceEndTest();
