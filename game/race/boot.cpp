/*
 * Sets up video and starts the game's threads. BootStart initialises the platform and starts the
 * idle thread, whose body sets the video mode, creates the PI manager and starts the main thread.
 * MainThread creates the DMA, main and forward queues, ties console events to messages on them,
 * starts the forwarder and then enters the game manager loop. The forwarder passes messages on to
 * the main queue, except the start-read request, which starts a controller read and raises
 * g_contReadStarted. PostControllerData lowers that flag and posts a single controller-data
 * message for each read that was started.
 */
#include "race/boot.h"

#include "race/viewports.h"

#include "console/os/os_services.h"
#include "data/arena.h"
#include "race/game_manager.h"
#include "race/game_message.h"
#include "race/race_world.h"

OSMesgQueue g_MainMesgQueue;
OSMesgQueue g_ForwardMesgQueue;
OSMesgQueue g_DmaMesgQueue;
int32_t g_FirstController = -1;
OSViMode g_VideoMode;

namespace {

constexpr int32_t kBootWidth = 320;
constexpr int32_t kBootHeight = 240;
constexpr uint32_t kSpecialFeatures = 66;
constexpr int32_t kPiManagerPriority = 150;
constexpr int32_t kPiManagerMessages = 200;

// Console events the queues are registered for (the registrations do nothing
// on the PC, where these events never fire).
constexpr uint32_t kEventGraphicsDone = 4;
constexpr uint32_t kEventSerial = 5;
constexpr uint32_t kEvent6 = 6;
constexpr uint32_t kEventDisplayDone = 9;
constexpr uint32_t kEventReset = 14;

OSMesg g_mainSlots[kQueueSlots];
OSMesg g_forwardSlots[kQueueSlots];
OSMesg g_dmaSlots[kQueueSlots];
OSMesgQueue g_piManagerQueue;
OSMesg g_piManagerSlots[kPiManagerMessages];
OSThreadRecord g_idleThread;
OSThreadRecord g_mainThread;
OSThreadRecord g_forwardThread;
// Set only by the forwarder when it starts a read, and cleared only by PostControllerData, so each
// started read yields at most one controller-data message.
bool g_contReadStarted = false;  // a read the pads have not answered yet

void IdleThreadEntry(TaskRecord*)
{
    BootIdleThread();
}

}  // namespace

void SetVideoMode(OSViMode* videoRecord, int32_t width, int32_t height)
{
    SetViewportScale(width, height);
    OSViSetMode(videoRecord);
    OSWritebackDCacheAll();
}

void BootStart()
{
    OSInitialize();
    g_HiResMode = 0;
    OSCreateThread(&g_idleThread, kIdleThreadId, IdleThreadEntry, nullptr, nullptr, kIdleThreadPriority);
    OSStartThread(&g_idleThread);
}

void BootIdleThread()
{
    SetVideoMode(&g_VideoMode, kBootWidth, kBootHeight);
    OSViSetMode(&g_VideoMode);
    OSViSetSpecialFeatures(kSpecialFeatures);
    OSViBlack(1);
    OSCreatePiManager(kPiManagerPriority, &g_piManagerQueue, g_piManagerSlots, kPiManagerMessages);
    // The Tasker gives every thread a stack of its own.
    OSCreateThread(&g_mainThread, kMainThreadId, MainThread, nullptr, nullptr, kMainThreadPriority);
    OSStartThread(&g_mainThread);
    // Dropping the calling thread to priority 0 lets the main thread, at priority 10, run ahead of
    // it.
    OSSetThreadPri(nullptr, 0);
}

void MainThread(TaskRecord*)
{
    OSCreateMesgQueue(&g_DmaMesgQueue, g_dmaSlots, kQueueSlots);
    ArenaReset();
    // Stays -1 when no controller is found.
    g_FirstController = FindFirstController();
    WriteBootMessageCodes();

    OSCreateMesgQueue(&g_MainMesgQueue, g_mainSlots, kQueueSlots);
    // The main queue must exist before any event is tied to it, so it is created just above these
    // registrations.
    OSSetEventMesg(kEventGraphicsDone, &g_MainMesgQueue, GameMessageRecord(kMsgGraphicsDone));
    OSSetEventMesg(kEventDisplayDone, &g_MainMesgQueue, GameMessageRecord(kMsgDisplayDone));
    OSSetEventMesg(kEvent6, &g_MainMesgQueue, GameMessageRecord(kMsgConsoleEvent6));
    OSSetEventMesg(kEventReset, &g_MainMesgQueue, GameMessageRecord(kMsgConsoleReset));
    OSViSetEvent(&g_MainMesgQueue, GameMessageRecord(kMsgRetrace), 1);

    OSCreateMesgQueue(&g_ForwardMesgQueue, g_forwardSlots, kQueueSlots);
    // Controller data arrives on the forward queue rather than the main queue, so it reaches the
    // game only through the forwarder.
    OSSetEventMesg(kEventSerial, &g_ForwardMesgQueue, GameMessageRecord(kMsgControllerData));

    OSCreateThread(&g_forwardThread, kForwardThreadId, MesgForwardThread, nullptr, nullptr,
                   kForwardThreadPriority);
    OSStartThread(&g_forwardThread);

    GameManagerLoop();
}

void MesgForwardThread(TaskRecord*)
{
    for (;;) {
        OSMesg message = nullptr;
        OSRecvMesg(&g_ForwardMesgQueue, &message, OS_MESG_BLOCK);
        // Every message on the forward queue is read as a GameMessage, so anything posted there
        // must be one.
        if (static_cast<GameMessage*>(message)->type == kMsgStartControllerRead) {
            OSContStartReadData(&g_ForwardMesgQueue);
            g_contReadStarted = true;
        } else
            OSSendMesg(&g_MainMesgQueue, message, OS_MESG_NOBLOCK);
    }
}

void PostControllerData()
{
    if (!g_contReadStarted)
        return;
    // The flag is cleared before posting, so a second call before the next started read posts
    // nothing.
    g_contReadStarted = false;
    OSSendMesg(&g_ForwardMesgQueue, GameMessageRecord(kMsgControllerData), OS_MESG_NOBLOCK);
}
