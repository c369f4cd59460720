// Placeholder for the game manager loop, until the loop itself is written:
// it does the least the main thread must do to keep the game alive, which is
// to keep the main queue drained, so that the retrace task and the message
// forwarder can always post to it. Replace this file with the real loop.
#include "data/boot.h"
#include "platform/os/os_services.h"
#include "race/game_manager.h"

void GameManagerLoop()
{
    for (;;) {
        OSMesg message = nullptr;
        OSRecvMesg(&g_MainMesgQueue, &message, OS_MESG_BLOCK);
    }
}
