// Boot: the queues and threads the game needs before everything else, the
// main arena and the video mode.
#pragma once

#include <cstdint>

#include "platform/os/os_types.h"

// The main game thread's queue; created by the main thread at boot. Retrace
// messages wait for it to exist.
extern OSMesgQueue g_MainMesgQueue;

// The message forwarder's queue: what arrives here goes on to the main queue,
// except a controller read request (code 24), which starts the read instead.
extern OSMesgQueue g_ForwardMesgQueue;

// The first connected controller (0..3), or -1; found by the main thread.
extern int32_t g_FirstController;

// The main arena: a bump allocator in console RAM, released only in bulk.
// The three words are console addresses. ArenaReset returns the pointer to
// the base override when one is set, else to the arena's fixed start.
extern uint32_t g_ArenaPtr;
extern uint32_t g_ArenaBase;
extern uint32_t g_ArenaEnd;

void ArenaReset();
// Memory rounded up to 16 bytes from the main arena.
void* ArenaAlloc(uint32_t size);

// Scales the viewports to the screen size; the console's video-mode calls
// that follow do nothing on the PC.
void SetVideoMode(OSViMode* mode, int32_t width, int32_t height);
