// Boot: the video set-up and the first threads of the game.
//
// Start-up calls BootIdleThread once as a plain call, after the data image is
// loaded and the Tasker is running. It creates the main game thread, whose
// body creates the message queues, writes the message codes, starts the
// message forwarder and then runs the game manager loop for ever. Every
// thread here is a Tasker task; nothing runs until the scheduler's next pass.
#pragma once

#include <cstdint>

#include "console/os/os_types.h"

struct TaskRecord;

inline constexpr int32_t kQueueSlots = 32;
inline constexpr int32_t kMainThreadId = 3;
inline constexpr int32_t kMainThreadPriority = 10;
inline constexpr int32_t kForwardThreadId = 9;
inline constexpr int32_t kForwardThreadPriority = 14;

// The main game thread's queue. Retrace messages wait for it to exist.
extern OSMesgQueue g_MainMesgQueue;
// The forwarder's queue: the game manager sends it code 24, the controller
// layer its data; everything but 24 goes on to the main queue.
extern OSMesgQueue g_ForwardMesgQueue;
// Completions of cartridge transfers (a transfer on the PC completes at once).
extern OSMesgQueue g_DmaMesgQueue;

extern OSViMode g_VideoMode;

// The first connected controller (0..3), or -1 when none was found.
extern int32_t g_FirstController;

// Sets the video mode for a width and height.
void SetVideoMode(OSViMode* videoRecord, int32_t width, int32_t height);

inline constexpr int32_t kIdleThreadId = 1;
inline constexpr int32_t kIdleThreadPriority = 10;

// The console's entry: platform set-up, then thread 1 running BootIdleThread.
// Start-up on the PC calls BootIdleThread itself instead.
void BootStart();

// Console thread 1, run on the PC as a plain call: video set-up, then the
// main game thread (3, priority 10).
void BootIdleThread();

// Thread 3: queues, message codes, the forwarder, then the game manager loop.
void MainThread(TaskRecord* self);

// Thread 9: passes messages from its own queue to the main queue; code 24
// starts a controller read instead.
void MesgForwardThread(TaskRecord* self);

// The controller layer's answer to a started read: once the pads have been
// read (the main loop's input read, after the read was started), posts the
// controller-data message (code 1) through the forwarder, once per read.
void PostControllerData();
