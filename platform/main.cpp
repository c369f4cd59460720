// The process entry of the game on Linux.
//
// For now the program starts the console runtime, runs a few Tasker passes
// with two threads exchanging messages, and ends.
#include <cstdio>

#include "platform/console_memory_setup.h"
#include "platform/os/os_services.h"
#include "platform/tasker/Source/Tasker.h"

namespace {

OSMesgQueue g_pingQueue;
OSMesg g_pingSlots[8];
GameMessage g_ping{1};
int g_received = 0;

void PingThread(TaskRecord*)
{
    for (int i = 0; i < 4; ++i) {
        OSSendMesg(&g_pingQueue, &g_ping, OS_MESG_NOBLOCK);
        TaskSleep(1);
    }
}

void PongThread(TaskRecord*)
{
    for (;;) {
        OSMesg message = nullptr;
        OSRecvMesg(&g_pingQueue, &message, OS_MESG_BLOCK);
        ++g_received;
    }
}

}  // namespace

int main()
{
    ConsoleMemorySetup(0x80000);
    OSCreateMesgQueue(&g_pingQueue, g_pingSlots, 8);
    OSThread ping{}, pong{};
    OSCreateThread(&pong, 4, PongThread, nullptr, nullptr, 7);
    OSCreateThread(&ping, 5, PingThread, nullptr, nullptr, 8);
    for (int pass = 0; pass < 16; ++pass)
        TaskSchedulerPass();
    std::printf("quarnel: runtime up, %d tasks, %d messages exchanged\n", TaskCount(), g_received);
    return g_received == 4 ? 0 : 1;
}
