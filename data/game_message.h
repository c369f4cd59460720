// The message records the game threads send each other.
//
// A message is the address of a static record whose first word is its code;
// one record is sent again and again. The main thread writes the codes of
// most records at boot, the game manager those it sends itself (19, 20, 22,
// 23, 27, 28). The record of code n is g_GameMessages[n].
#pragma once

#include <cstdint>

#include "platform/os/os_types.h"

enum GameMessageCode : int32_t {
    kMsgControllerData = 1,           // controller data ready
    kMsgRetrace = 2,                  // video retrace
    kMsgGraphicsDone = 3,             // the frame's display list is closed
    kMsgDisplayDone = 4,              // the frame has been shown
    kMsgUnused5 = 5,                  // assigned, never acted on
    kMsgEvent6 = 6,                   // assigned, never acted on
    kMsgBuffersSwapped = 7,           // the display is free again
    kMsgConsoleReset = 8,             // the console's reset button
    kMsgFrameBuilt = 9,               // a thread has drawn into the frame
    kMsgRaceTickDone = 10,            // race thread answers a tick
    kMsgRaceReady = 11,               // race thread is set up
    kMsgFrontEndTickDone = 12,        // front-end thread answers a tick
    kMsgFrontEndReady = 13,           // front-end thread is set up
    kMsgStartRace = 14,               // front end asks for a race
    kMsgRaceToIdle = 15,              // front end stops the race thread
    kMsgReleaseRace = 16,             // front end lets the race run
    kMsgRaceOver = 17,                // race thread: the race has ended
    kMsgFrontEndToIdle = 18,          // front end goes idle for the race
    kMsgSetUp = 19,                   // manager to a thread: set up
    kMsgLogicTick = 20,               // manager: one logic tick
    kMsgTickBeforeFrame = 22,         // manager: a logic tick followed by a frame
    kMsgRender = 23,                  // manager: draw into the open frame
    kMsgStartControllerRead = 24,     // manager to the forwarder
    kMsgUnused25 = 25,                // assigned, never acted on
    kMsgGameManager = 26,             // assigned, never acted on
    kMsgFrontEndControllerData = 27,  // manager to the front end
    kMsgControllerDataConsumed = 28,  // front end: the pads were read
};

inline constexpr int kGameMessageRecords = 29;
extern GameMessage g_GameMessages[kGameMessageRecords];

// The record of a code, as a message word.
inline OSMesg GameMessageRecord(GameMessageCode code)
{
    return &g_GameMessages[code];
}
