#include "data/boot.h"
#include "platform/os/os_services.h"
#include "platform/tasker/Source/Tasker.h"

float g_RetraceTicks = 10.0f;

namespace {

GameMessage g_retraceMessage;

void PostRetrace()
{
    while (g_MainMesgQueue.msgCount == 0)
        TaskSleep(1);
    OSSendMesg(&g_MainMesgQueue, &g_retraceMessage, OS_MESG_NOBLOCK);
}

}  // namespace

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
