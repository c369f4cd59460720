// The front-end thread: menus, results and the screens between races.
#pragma once

#include "console/os/os_types.h"

// Its own queue (32 slots).
extern OSMesgQueue g_FrontEndQueue;

// Creates the front-end queue and thread 5 (priority 8), which replies to
// replyQueue. The game manager then sends it set-up.
void StartFrontEndThread(OSMesgQueue* replyQueue);
