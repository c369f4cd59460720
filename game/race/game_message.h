// The messages of the game threads.
//
// A message is a static record whose first word is its code; a queue entry
// points at the record, so one record is sent again and again. There is one
// record per code. The main thread writes most codes into their records at
// boot, the game manager the codes of the messages it sends to the game
// threads; until then a record's code is 0, which no one handles.
#pragma once

#include <cstdint>

#include "console/os/os_types.h"

enum GameMessageCode : int32_t {
    kMsgControllerData = 1,           // controller layer: pads read
    kMsgRetrace = 2,                  // RetraceTask
    kMsgGraphicsDone = 3,             // frame end; the manager for its audio pass
    kMsgDisplayDone = 4,              // frame end
    kMsgUnused5 = 5,                  // assigned, never handled
    kMsgConsoleEvent6 = 6,            // assigned, never handled
    kMsgBuffersSwapped = 7,           // manager to itself: the display is free
    kMsgConsoleReset = 8,             // console reset event
    kMsgFrameBuilt = 9,               // a game thread (or the manager) finished the frame
    kMsgRaceTickDone = 10,            // race thread
    kMsgRaceReady = 11,               // race thread after set-up; passed on to the front end
    kMsgFrontEndTickDone = 12,        // front-end thread
    kMsgFrontEndReady = 13,           // front-end thread after set-up
    kMsgStartRace = 14,               // front-end thread
    kMsgRaceToIdle = 15,              // front-end thread
    kMsgReleaseRace = 16,             // front-end thread
    kMsgRaceOver = 17,                // race thread, every tick once the race is over
    kMsgFrontEndToIdle = 18,          // front-end thread
    kMsgSetUp = 19,                   // manager to a game thread
    kMsgLogicTick = 20,               // manager to a game thread
    kMsgTickBeforeFrame = 22,         // manager to the race thread
    kMsgRender = 23,                  // manager to a game thread
    kMsgStartControllerRead = 24,     // manager to the message forwarder
    kMsgUnused25 = 25,                // assigned, never handled
    kMsgManager26 = 26,               // assigned, never handled
    kMsgFrontEndControllerData = 27,  // manager to the front-end thread
    kMsgControllerDataConsumed = 28,  // front-end thread
};

inline constexpr int32_t kGameMessageRecords = 29;

extern GameMessage g_GameMessages[kGameMessageRecords];

inline GameMessage* GameMessageRecord(int32_t code)
{
    return &g_GameMessages[code];
}

// The codes the main thread writes at boot (all but those of the manager).
void WriteBootMessageCodes();
