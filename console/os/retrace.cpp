#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"

float g_RetraceTicks = 10.0f;

namespace {

GameMessage g_retraceMessage;
OSMesgQueue* g_retraceQueue;  // the queue named by OSViSetEvent

void PostRetrace()
{
    while (g_retraceQueue == nullptr || g_retraceQueue->msgCount == 0)
        TaskSleep(1);
    OSSendMesg(g_retraceQueue, &g_retraceMessage, OS_MESG_NOBLOCK);
}

}  // namespace

// The retrace messages go to the queue the game names; until it names one
// (and creates it) the retrace task waits.
void OSViSetEvent(OSMesgQueue* queue, OSMesg, uint32_t)
{
    g_retraceQueue = queue;
}

void RetraceTask(TaskRecord*)
{
    g_retraceMessage.type = kRetraceMessageType;
    for (;;) {
        // Each whole unit is 30 ms of render time and owes two retraces; a
        // full queue drops the message but the unit is paid all the same.
        auto units = static_cast<int32_t>(g_RetraceTicks);
        for (int32_t i = 0; i < units; ++i) {
            PostRetrace();
            PostRetrace();
            g_RetraceTicks -= 1.0f;
        }
        TaskSleep(1);
    }
}
