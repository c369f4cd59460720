// The game manager's loop state, visible to its tests.
#pragma once

#include <cstdint>

// Thread state bits, one word per game thread. A thread is running when its
// state, bit 16 aside, is 0; it receives ticks when bits 1, 2 and 4 are clear.
enum ThreadStateBits : uint32_t {
    ThreadIdle = 1,          // waits to be started
    ThreadSettingUp = 2,     // set-up sent, its reply not yet received
    ThreadReady = 4,         // race thread: set up, not yet released
    ThreadRendering = 8,     // draws into the frame now open
    ThreadTickPending = 16,  // at least one tick unanswered
};

inline constexpr int32_t kMaxUnansweredTicks = 3;
// From this reset count on no frame starts and no audio tick runs.
inline constexpr int32_t kResetBlackout = 24;

struct GameManagerState {
    uint32_t raceThread;
    uint32_t frontEndThread;
    int32_t raceTicks;  // unanswered ticks
    int32_t frontEndTicks;
    bool displayFree;
    bool frameInProgress;
    bool modeChangePending;
    bool discardNextFrame;
    bool renderAfterTick;
    bool audioPassRequested;
    bool audioPassRunning;
};

extern GameManagerState g_GameManagerState;
