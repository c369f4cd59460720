// The game manager: the body of the main game thread.
//
// It receives every message on the main queue and paces the two game threads
// by them: each running thread gets one logic tick per retrace while fewer
// than three of its own and three of the other thread's ticks are unanswered
// (the tick that precedes a frame goes to the race thread regardless of its
// own count), and a frame starts at most every second retrace and only once
// the previous frame has been displayed. It opens and closes every frame,
// copies the pads the game threads read, switches the screen width, runs the
// audio steps and the controller read cycle, and carries out a console reset.
#pragma once

#include <cstdint>

#include "console/os/cont_pad.h"
#include "console/os/os_types.h"

struct FrameTask;

inline constexpr int kPlayerPads = 4;
// The frame buffer of the 448-pixel screen; a console address no one maps.
inline constexpr uint32_t kHiResFrameBuffer = 0x8076A000;

extern OSContPad g_PlayerPads[kPlayerPads];  // the pads the game threads read
// How many times the game threads' pads have been taken from the console's,
// once for each logic tick sent.
extern uint32_t g_PlayerPadCopies;
extern uint32_t g_RetraceCount;
extern int32_t g_RetracesSinceFrame;
extern int32_t g_ResetCounter;  // 0 = no reset; advanced by the front end after one
extern uint32_t g_FrameBufferAddress;
extern uint32_t g_HiResMode;
extern uint32_t g_FrontEndRunning;
extern uint32_t g_ContReadArmed;
extern uint32_t g_ContReadBusy;
extern FrameTask* g_FrameTasks;  // two, side by side
extern uint32_t g_FrameTaskIndex;
extern OSMesgQueue g_RaceMesgQueue;

// Never returns.
[[noreturn]] void GameManagerLoop();

// Creates the race thread's queue and the race thread (thread 4, priority 7),
// which replies to queue.
void StartRaceThread(OSMesgQueue* queue);

// Takes the two frame tasks.
FrameTask* AllocFrameTasks();

// Bars closing in from top and bottom, t = reset counter / 15.
void DrawResetBars(float t);

// What the manager calls of the game threads and the sound, as one table so
// that a test can run the manager with fakes. Defaults: StartRaceThread,
// StartFrontEndThread, EndGameFrame, AudioFrameTick, UpdateMusic.
struct GameManagerServices {
    void (*startRaceThread)(OSMesgQueue* managerQueue);
    void (*startFrontEndThread)(OSMesgQueue* managerQueue);
    void (*endGameFrame)();
    void (*audioFrameTick)(int32_t unused);
    void (*updateMusic)();
};
extern GameManagerServices g_GameManagerServices;
