/*
 * Console message queues as fixed rings over a caller-owned array, whose waits yield to the Tasker
 * rather than block the thread. A send waits only until the queue is created, never for room.
 * Every successful send and receive bumps g_MesgTraffic. A receive that finds the queue empty
 * returns -1 and hands back a shared record of type -1.
 */
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"

uint32_t g_MesgTraffic;

namespace {

GameMessage g_emptyReceive;

}  // namespace

void OSCreateMesgQueue(OSMesgQueue* queue, OSMesg* messages, int32_t count)
{
    queue->msg = messages;
    queue->msgCount = count;
    queue->first = 0;
    queue->validCount = 0;
}

int32_t OSSendMesg(OSMesgQueue* queue, OSMesg message, int32_t flag)
{
    (void)flag;  // a send never waits for room
    while (queue->msgCount == 0)
        TaskSleep(1);
    // quirk: one slot always stays empty, so n slots hold n - 1 messages.
    if (queue->validCount == queue->msgCount - 1)
        return -1;
    // The tail slot wraps round the ring: with msgCount 4, first 3 and validCount 2, the message
    // goes to slot (3 + 2) % 4 = 1.
    queue->msg[(queue->first + queue->validCount) % queue->msgCount] = message;
    ++queue->validCount;
    ++g_MesgTraffic;
    return 0;
}

int32_t OSRecvMesg(OSMesgQueue* queue, OSMesg* message, int32_t flag)
{
    if (flag == OS_MESG_BLOCK) {
        while (queue->validCount == 0)
            TaskSleep(1);
    }
    if (queue->validCount == 0) {
        g_emptyReceive.type = -1;
        if (message)
            *message = &g_emptyReceive;
        return -1;
    }
    if (message)
        *message = queue->msg[queue->first];
    queue->first = (queue->first + 1) % queue->msgCount;
    --queue->validCount;
    ++g_MesgTraffic;
    return 0;
}
