// The main loop: the one loop of the process's one thread. Each pass pumps
// the window messages, runs the Tasker twice (every console thread runs
// there), renders the frame, measures the frame time, reads the pads,
// expires textures and runs the sound requests.
//
// Pacing comes from the retrace messages, whose rate follows the render's
// millisecond clock. When a pass moved no thread on and the next retrace is
// not yet due, the loop sleeps until it is instead of spinning; on the fixed
// clock, which moves by passes, it never sleeps.
#pragma once

#include "console/os/cont_pad.h"
#include "host/win32_types.h"

#include <cstdint>

// What the loop calls, as one table so a test can run it with fakes.
struct MainLoopServices {
    // Before the first pass.
    void (*releaseAllTextures)();
    void (*findCDAuxDevice)();
    void (*openCDAudio)();
    void (*preloadBikeModels)();
    void (*loadAllCharacterModels)();
    // Each pass.
    void (*passBegins)();  // the host's clock and desktop events
    void (*schedulerPass)();
    void (*renderMainWindow)(HWND window);
    void (*readPCInput)(OSContPad* pads, uint32_t inputMode);
    void (*controllerDataRead)();  // answers a controller read the game started
    void (*padsRead)();            // the input script's pass
    void (*expireTextures)();
    void (*updatePCSound)();
    void (*readDeviceCaps)();
    // After the last pass.
    void (*termInput)();
    void (*termPCSound)();
    void (*termMainWindow)();
    void (*stopCDAudio)();
    // At the end of each pass: waits while nothing is due (null: never waits).
    void (*waitForWork)();
};

const MainLoopServices& DefaultMainLoopServices();

// Runs only with a module and a main window; returns once g_QuitRequested is
// set, after shut-down.
void MainLoop();
void MainLoopWith(const MainLoopServices& services);

// The render step of one pass: draws only while the window object is set
// up, active and not paused and the window is not minimised.
void RenderMainWindow(HWND window);

// The frame time of a pass, in units of 6 ms, from two readings of the
// millisecond clock.
float MeasureFrameTime(uint32_t now, uint32_t previous);

struct FrameSteps {
    float frameTime;  // 1.0 for a pass measured as zero, negative or not a number
    int32_t stickStep;
    int32_t centreStep;
};
// The key and centring stick steps of a pass with that frame time.
FrameSteps ComputeFrameSteps(float frameTime, uint32_t inputMode);

// How long the loop sleeps after a pass: 0 when the pass moved a thread on
// or a retrace is due (ticks of 1 or more), else until the retrace clock
// reaches its next whole unit, at most one unit.
uint32_t IdleWaitMilliseconds(float retraceTicks, bool threadsMoved);

// The waitForWork service: sleeps as IdleWaitMilliseconds says, on the real
// clock only.
void WaitForWork();

// Once the Direct3D device exists: its capability flags and a random
// palette, read one time only.
void ReadDeviceCapsOnce();

// The host's part of a pass start: the fixed clock's step, the desktop's
// events (its close request reaches the window as WM_CLOSE and ends the
// program) and the frame limit of a scripted run.
void HostPassBegins();
