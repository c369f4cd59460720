#include "frontend/frontend_thread.h"

#include <cstdint>

#include "console/os/os_services.h"
#include "present/present.h"
#include "race/race.h"

OSMesgQueue g_FrontEndQueue;

namespace {

constexpr int32_t kThreadId = 5;
constexpr int32_t kThreadPriority = 8;

struct FrontEndArgs {
    OSMesgQueue* replyQueue;
    OSMesgQueue* ownQueue;
};

OSMesg g_frontEndSlots[kQueueSlots];
FrontEndArgs g_frontEndArgs;
OSThreadRecord g_frontEndThread;

void Reply(int32_t code)
{
    OSSendMesg(g_frontEndArgs.replyQueue, GameMessageRecord(code), OS_MESG_NOBLOCK);
}

// stand-in: until the menus exist the front end answers the game manager and draws a
// cleared screen, so the game runs with a black picture.
void FrontEndThread(TaskRecord*)
{
    for (;;) {
        OSMesg message = nullptr;
        OSRecvMesg(g_frontEndArgs.ownQueue, &message, OS_MESG_BLOCK);
        switch (static_cast<GameMessage*>(message)->type) {
        case kMsgSetUp:
            Reply(kMsgFrontEndReady);
            break;
        case kMsgLogicTick:
            Reply(kMsgFrontEndTickDone);
            break;
        case kMsgRender:
            ClearScreenDL(0, 0, 0);
            Reply(kMsgFrameBuilt);
            break;
        case kMsgFrontEndControllerData:
            Reply(kMsgControllerDataConsumed);
            break;
        default:
            break;
        }
    }
}

}  // namespace

void StartFrontEndThread(OSMesgQueue* replyQueue)
{
    OSCreateMesgQueue(&g_FrontEndQueue, g_frontEndSlots, kQueueSlots);
    g_frontEndArgs = {replyQueue, &g_FrontEndQueue};
    OSCreateThread(&g_frontEndThread, kThreadId, FrontEndThread, &g_frontEndArgs, nullptr, kThreadPriority);
    OSStartThread(&g_frontEndThread);
}
