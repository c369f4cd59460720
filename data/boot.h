// Boot: the queues and threads the game needs before everything else.
#pragma once

#include "platform/os/os_types.h"

// The main game thread's queue; created by the main thread at boot. Retrace
// messages wait for it to exist.
extern OSMesgQueue g_MainMesgQueue;
