/*
 * Runs the main game thread's message loop. Start sets up memory, the first cleared frame and both
 * game threads, then GameManagerLoop blocks on the main queue and dispatches each code through
 * HandleMessage. The shared GameManagerState holds one state word per game thread, plus flags that
 * sequence a frame: StartFrame opens it on a retrace, the race or front end draws and answers with
 * kMsgFrameBuilt, OnFrameBuilt closes it, and the display-done and buffers-swapped messages free
 * the display for the next frame. Retraces also drive the ticks, the controller reads and the
 * audio pass.
 */
#include "race/game_manager.h"

#include <initializer_list>

#include "console/os/console_address.h"
#include "console/os/os_services.h"
#include "data/arena.h"
#include "frontend/frontend_thread.h"
#include "frontend/game_data.h"
#include "present/frame/clear_screen.h"
#include "present/frame/game_frame.h"
#include "present/text/font.h"
#include "race/boot.h"
#include "race/game_manager_internal.h"
#include "race/game_message.h"
#include "race/race_thread.h"
#include "race/viewports.h"
#include "render/frame_depth_image.h"
#include "render/gbi_builders.h"
#include "sound/music.h"
#include "sound/sound_calls.h"
#include "world/objects/lens_flares.h"

OSContPad g_PlayerPads[kPlayerPads];
uint32_t g_PlayerPadCopies;
uint32_t g_RetraceCount = 0;
int32_t g_RetracesSinceFrame = 2;
int32_t g_ResetCounter = 0;
uint32_t g_FrameBufferAddress = 0;
uint32_t g_HiResMode = 0;
uint32_t g_FrontEndRunning = 0;
uint32_t g_ContReadArmed = 0;
uint32_t g_ContReadBusy = 0;
FrameTask* g_FrameTasks = nullptr;
uint32_t g_FrameTaskIndex = 0;
OSMesgQueue g_RaceMesgQueue;

GameManagerState g_GameManagerState;

GameManagerServices g_GameManagerServices = {
    .startRaceThread = StartRaceThread,
    .startFrontEndThread = StartFrontEndThread,
    .endGameFrame = EndGameFrame,
    .audioFrameTick = AudioFrameTick,
    .updateMusic = UpdateMusic,
};

namespace {

constexpr int32_t kRaceQueueSlots = 32;
constexpr int32_t kRaceThreadId = 4;
constexpr int32_t kRaceThreadPriority = 7;
constexpr int32_t kNarrowWidth = 192;
constexpr int32_t kDesignWidth = 320;
constexpr int32_t kHiResWidth = 448;
constexpr uint32_t kNarrowScreenCheat = 0x1000;
constexpr uint32_t kViSpecialFeatures = 66;

OSMesg g_raceSlots[kRaceQueueSlots];
OSMesg g_dmaSlots[kQueueSlots];
RaceThreadArgs g_raceArgs;
OSThreadRecord g_raceThread;
OSViMode g_viModes[2];  // low and high resolution; the PC ignores them

// The fill-rectangle state of the reset bars is all written after the call.
CONSOLE_STATIC GbiCommand g_FillModeSetupDL[] = {dl::End()};

// M aliases the shared state, so tests reading g_GameManagerState see every change the handlers
// make.
GameManagerState& M = g_GameManagerState;

// A thread gets ticks once it is neither idle, setting up nor held ready; the rendering and
// tick-pending bits do not stop it.
bool ReceivesTicks(uint32_t state)
{
    return (state & (ThreadIdle | ThreadSettingUp | ThreadReady)) == 0;
}

// Only ThreadTickPending is ignored, so a thread already rendering is not running: state 16 counts
// as running, state 24 does not.
bool IsRunning(uint32_t state)
{
    return (state & ~ThreadTickPending) == 0;
}

bool IsPastSetUp(uint32_t state)
{
    return (state & (ThreadIdle | ThreadSettingUp)) == 0;
}

// The static record for the code is queued without blocking, and the send's result is not checked.
void Send(OSMesgQueue* queue, int32_t code)
{
    OSSendMesg(queue, GameMessageRecord(code), OS_MESG_NOBLOCK);
}

void Post(int32_t code)
{
    Send(&g_MainMesgQueue, code);
}

// Lets the next retrace start a controller read; the busy flag drops because the previous read's
// data has been dealt with.
void ArmControllerRead()
{
    g_ContReadArmed = 1;
    g_ContReadBusy = 0;
}

FrameTask* CurrentFrameTask()
{
    return &g_FrameTasks[g_FrameTaskIndex];
}

void BeginFrame()
{
    FrameTask* task = CurrentFrameTask();
    task->colourImage = g_FrameBufferAddress;
    BeginGameFrame(task);
}

// The order matters here. The arena base is taken after the allocations so that resets keep them.
// The manager's codes are written before the first Send, because a record's code is 0 until it is
// written.
void Start()
{
    M = GameManagerState{};
    M.raceThread = ThreadIdle;
    M.displayFree = true;

    g_ResetCounter = 0;
    InitDefaultSaveData();
    ArenaReset();
    AllocFrameTasks();
    ApplySavedSoundLevels();
    LoadFont();
    AllocMatrixPool();
    // Later resets keep what was just taken.
    g_ArenaBase = g_ArenaPtr;

    // Transfer completions from before the loop started are forgotten.
    OSCreateMesgQueue(&g_DmaMesgQueue, g_dmaSlots, kQueueSlots);
    OSMesg stale = nullptr;
    while (OSRecvMesg(&g_MainMesgQueue, &stale, OS_MESG_NOBLOCK) == 0) {
    }

    // These six records, the ones the manager sends or re-arms on, get their codes here rather
    // than at boot.
    for (int32_t code : {kMsgSetUp, kMsgLogicTick, kMsgTickBeforeFrame, kMsgRender,
                         kMsgFrontEndControllerData, kMsgControllerDataConsumed})
        GameMessageRecord(code)->type = code;

    // In low resolution the frame buffer sits at the arena's end. A controller read is armed only
    // when a first controller exists.
    if (g_HiResMode == 0)
        g_FrameBufferAddress = g_ArenaEnd;
    g_ContReadArmed = g_FirstController >= 0 ? 1 : 0;

    // The first frame is a cleared screen.
    g_FrameTaskIndex = 0;
    BeginFrame();
    ClearScreenDL(0, 0, 0);
    g_GameManagerServices.endGameFrame();

    // Both threads reply on the main queue. The race stays idle until kMsgStartRace. The front end
    // is sent set-up at once and counts as setting up until kMsgFrontEndReady.
    g_GameManagerServices.startRaceThread(&g_MainMesgQueue);
    g_GameManagerServices.startFrontEndThread(&g_MainMesgQueue);
    Send(&g_FrontEndQueue, kMsgSetUp);
    M.frontEndThread = ThreadSettingUp;

    g_GameManagerServices.audioFrameTick(0);
    g_GameManagerServices.updateMusic();
}

// The narrow-screen cheat bit applies only once the race thread is past set-up; otherwise the
// high-resolution option picks 448 over 320.
int32_t WantedScreenWidth()
{
    if (IsPastSetUp(M.raceThread) && (g_RaceCheatFlags & kNarrowScreenCheat) != 0)
        return kNarrowWidth;
    return g_HiResOption != 0 ? kHiResWidth : kDesignWidth;
}

// Every frame states its own width in its colour-image command and the
// renderer maps each frame's pixels by that width (see console_frame.h), so
// the narrow and wide frames fill the display like the 320-pixel one.
void SwitchScreenWidth()
{
    // While a frame holds the display nothing changes, and the check repeats on every retrace.
    // Example: 448 gives g_HiResMode 1, a 448 x 336 viewport and the fixed high-resolution buffer;
    // 192 gives 192 x 144 and the arena-end buffer.
    int32_t width = WantedScreenWidth();
    if (width == g_ScreenWidth || !M.displayFree)
        return;
    g_HiResMode = width > kDesignWidth ? 1 : 0;
    SetViewportScale(width, width * 240 / 320);
    g_FrameBufferAddress = g_HiResMode == 0 ? g_ArenaEnd : kHiResFrameBuffer;
    // The video mode itself is set later, in OnDisplayDone.
    M.modeChangePending = true;
    M.discardNextFrame = true;
}

// Takes the display, then picks who draws. A running race draws after its next tick, through
// renderAfterTick. Otherwise a running front end is asked to render. With neither running, the
// manager clears the screen and posts kMsgFrameBuilt itself.
void StartFrame()
{
    M.displayFree = false;
    if (!M.audioPassRunning)
        Post(kMsgGraphicsDone);
    if (M.discardNextFrame) {
        // The frame is not waited for: the new mode is set when it is displayed.
        M.discardNextFrame = false;
        M.displayFree = true;
    }
    // Alternates the two frame tasks, 0, 1, 0, so the new frame is built in the task the previous
    // frame did not use.
    g_FrameTaskIndex ^= 1;
    bool raceRunning = IsRunning(M.raceThread);
    // During a race BeginFrame sees 0 and skips the depth clear; the global is restored straight
    // after, so only this call is affected.
    uint32_t clearDepth = g_ClearDepthBuffer;
    if (raceRunning)
        g_ClearDepthBuffer = 0;
    BeginFrame();
    g_ClearDepthBuffer = clearDepth;

    bool frontEndRunning = IsRunning(M.frontEndThread);
    // The rendering bits name who must answer with kMsgFrameBuilt; OnFrameBuilt clears them race
    // first.
    if (raceRunning)
        M.raceThread |= ThreadRendering;
    if (frontEndRunning)
        M.frontEndThread |= ThreadRendering;
    if (raceRunning) {
        M.renderAfterTick = true;
    } else if (frontEndRunning) {
        Send(&g_FrontEndQueue, kMsgRender);
    } else {
        ClearScreenDL(0, 0, 0);
        Post(kMsgFrameBuilt);
    }
    M.frameInProgress = true;
    // OnRetrace raises this to 1 in the same call and needs more than 1 to start a frame, so
    // frames start at most every second retrace.
    g_RetracesSinceFrame = 0;
}

// With the race idle, all four pads are copied straight from the console. Otherwise the first
// g_HumanCount slots take each human's port pad and the remaining slots are zeroed.
void CopyPlayerPads()
{
    ++g_PlayerPadCopies;
    if ((M.raceThread & ThreadIdle) != 0) {
        for (int k = 0; k < kPlayerPads; ++k)
            g_PlayerPads[k] = g_ContPads[k];
        return;
    }
    int k = 0;
    for (; k < g_HumanCount && k < kPlayerPads; ++k) {
        const ProfileRecord* profile = g_RacerProfiles[k];
        int32_t port = profile != nullptr ? profile->controllerPort : -1;
        // mended: a human without a controller port (-1) read the pad before
        // the array; such a player now gets a still pad.
        g_PlayerPads[k] = port >= 0 && port < kNumContPads ? g_ContPads[port] : OSContPad{};
    }
    for (; k < kPlayerPads; ++k) {
        g_PlayerPads[k].button = 0;
        g_PlayerPads[k].stickX = 0;
        g_PlayerPads[k].stickY = 0;
        g_PlayerPads[k].pad = 0;
    }
}

// Ticks stop while either thread has 3 unanswered, except that a pending frame lets the race tick
// through. Example: race 3, front end 1, renderAfterTick set, so ticks are sent; with front end at
// 3, none are. The pads are copied once per round, before either send.
void SendTicks()
{
    if (!((M.raceTicks < kMaxUnansweredTicks || M.renderAfterTick) && M.frontEndTicks < kMaxUnansweredTicks))
        return;
    CopyPlayerPads();
    if (ReceivesTicks(M.raceThread)) {
        // kMsgTickBeforeFrame is followed by kMsgRender later in the same OnRetrace call, so the
        // race's queue holds the tick first.
        Send(&g_RaceMesgQueue, M.renderAfterTick ? kMsgTickBeforeFrame : kMsgLogicTick);
        ++M.raceTicks;
        M.raceThread |= ThreadTickPending;
    }
    if (ReceivesTicks(M.frontEndThread)) {
        Send(&g_FrontEndQueue, kMsgLogicTick);
        ++M.frontEndTicks;
        M.frontEndThread |= ThreadTickPending;
    }
}

void OnRetrace()
{
    ++g_RetraceCount;
    SwitchScreenWidth();

    // A read starts only when armed. It is re-armed by kMsgControllerDataConsumed, or at once when
    // data arrives while the race gets no ticks.
    if (g_ContReadArmed != 0) {
        g_ContReadBusy = 1;
        g_ContReadArmed = 0;
        Send(&g_ForwardMesgQueue, kMsgStartControllerRead);
    }

    if (M.audioPassRequested)
        Post(kMsgGraphicsDone);
    if (!M.audioPassRunning) {
        Post(kMsgGraphicsDone);
        M.audioPassRequested = true;
        M.audioPassRunning = true;
    }

    // A frame starts only when the last one has been swapped (displayFree) and closed
    // (frameInProgress).
    if (M.displayFree && g_RetracesSinceFrame > 1 && !M.frameInProgress && g_ResetCounter < kResetBlackout)
        StartFrame();
    ++g_RetracesSinceFrame;

    SendTicks();
    if (M.renderAfterTick) {
        Send(&g_RaceMesgQueue, kMsgRender);
        M.renderAfterTick = false;
    }
}

// Handles kMsgGraphicsDone in two steps. A requested pass runs the audio tick and stays running;
// the next message updates the music and ends the pass. During the reset blackout, a requested
// pass only updates the music.
void OnAudioPass()
{
    if (M.audioPassRequested && g_ResetCounter < kResetBlackout) {
        M.audioPassRequested = false;
        g_GameManagerServices.audioFrameTick(0);
        M.audioPassRunning = true;
        return;
    }
    if (M.audioPassRunning)
        g_GameManagerServices.updateMusic();
    M.audioPassRunning = false;
}

void OnDisplayDone()
{
    // Lens-flare occlusion reads the depth image of the frame just shown, and only once the race
    // is past set-up.
    if (IsPastSetUp(M.raceThread)) {
        TestLensFlareOcclusion(LastFrameDepthImage());
    }
    // The buffer swap is left out: the PC presents in the window object, and
    // the colour-image words are console addresses no one maps.
    OSViBlack(0);
    // The display becomes free only when this posted message is handled, after any messages
    // already queued.
    Post(kMsgBuffersSwapped);
    // Applies the width change from SwitchScreenWidth, using the high-resolution mode record when
    // g_HiResMode is 1.
    if (M.modeChangePending) {
        OSViMode* mode = &g_viModes[g_HiResMode != 0 ? 1 : 0];
        SetVideoMode(mode, g_ScreenWidth, g_ScreenHeight);
        OSViSetMode(mode);
        OSViSetSpecialFeatures(kViSpecialFeatures);
        M.modeChangePending = false;
    }
}

// When both threads draw, the race answers first. The front end is then sent kMsgRender, and the
// frame closes on its own reply. A frame the manager built itself has neither bit set and closes
// at once.
void OnFrameBuilt()
{
    if ((M.raceThread & ThreadRendering) != 0) {
        M.raceThread &= ~ThreadRendering;
        if ((M.frontEndThread & ThreadRendering) != 0) {
            // The front end draws over the race; the frame closes on its reply.
            Send(&g_FrontEndQueue, kMsgRender);
            return;
        }
    } else if ((M.frontEndThread & ThreadRendering) != 0) {
        M.frontEndThread &= ~ThreadRendering;
    }
    // t is the counter over 15, so the bars meet at 15. Example: counter 3 with height 240 gives t
    // 0.2 and bars of 24 rows.
    if (g_ResetCounter != 0)
        DrawResetBars(static_cast<float>(g_ResetCounter) / 15.0f);
    g_GameManagerServices.endGameFrame();
    M.frameInProgress = false;
}

// Before the race takes ticks the read is re-armed at once. Otherwise the front end gets the data
// and re-arms with kMsgControllerDataConsumed.
void OnControllerData()
{
    if (!ReceivesTicks(M.raceThread)) {
        ArmControllerRead();
        return;
    }
    g_FrontEndRunning = (M.frontEndThread & ThreadIdle) == 0 ? 1 : 0;
    Send(&g_FrontEndQueue, kMsgFrontEndControllerData);
}

void OnConsoleReset()
{
    g_ResetCounter = 1;
    SetSfxVolume(0);
    SetSpeechVolume(0);
    SetMusicFadeRates(15, 0);
    StopMusic();
}

// The pending bit clears only when every sent tick has been answered: with 2 outstanding, the
// second reply clears it.
void TickAnswered(int32_t& ticks, uint32_t& state)
{
    if (--ticks == 0)
        state &= ~ThreadTickPending;
}

void HandleMessage(int32_t code)
{
    switch (code) {
    case kMsgControllerData:
        OnControllerData();
        break;
    case kMsgRetrace:
        OnRetrace();
        break;
    case kMsgGraphicsDone:
        OnAudioPass();
        break;
    case kMsgDisplayDone:
        OnDisplayDone();
        break;
    case kMsgBuffersSwapped:
        M.displayFree = true;
        break;
    case kMsgConsoleReset:
        OnConsoleReset();
        break;
    case kMsgFrameBuilt:
        OnFrameBuilt();
        break;
    case kMsgRaceTickDone:
        TickAnswered(M.raceTicks, M.raceThread);
        break;
    case kMsgRaceReady:
        // Ready replaces setting up; kMsgReleaseRace later clears it, letting ticks reach the
        // race.
        M.raceThread = (M.raceThread & ~ThreadSettingUp) | ThreadReady;
        Send(&g_FrontEndQueue, kMsgRaceReady);
        break;
    case kMsgFrontEndTickDone:
        TickAnswered(M.frontEndTicks, M.frontEndThread);
        break;
    case kMsgFrontEndReady:
        M.frontEndThread &= ~ThreadSettingUp;
        break;
    case kMsgStartRace:
        // A start while the race is not idle is ignored, so a duplicate sends no second set-up.
        if ((M.raceThread & ThreadIdle) != 0) {
            Send(&g_RaceMesgQueue, kMsgSetUp);
            M.raceThread = (M.raceThread & ~ThreadIdle) | ThreadSettingUp;
        }
        break;
    case kMsgRaceToIdle:
        M.raceThread |= ThreadIdle;
        break;
    case kMsgReleaseRace:
        M.raceThread &= ~ThreadReady;
        break;
    case kMsgRaceOver:
        // The front end restarts only from idle; repeated race-over messages on later ticks do
        // nothing.
        if ((M.frontEndThread & ThreadIdle) != 0) {
            Send(&g_FrontEndQueue, kMsgSetUp);
            M.frontEndThread = (M.frontEndThread & ~ThreadIdle) | ThreadSettingUp;
        }
        break;
    case kMsgFrontEndToIdle:
        M.frontEndThread |= ThreadIdle;
        break;
    case kMsgControllerDataConsumed:
        ArmControllerRead();
        break;
    default:
        break;
    }
}

}  // namespace

void GameManagerLoop()
{
    Start();
    for (;;) {
        OSMesg message = nullptr;
        OSRecvMesg(&g_MainMesgQueue, &message, OS_MESG_BLOCK);
        // Each message points at a static record whose type word picks the handler.
        HandleMessage(static_cast<GameMessage*>(message)->type);
    }
}

void StartRaceThread(OSMesgQueue* queue)
{
    OSCreateMesgQueue(&g_RaceMesgQueue, g_raceSlots, kRaceQueueSlots);
    // The arguments are static so they outlive this call.
    g_raceArgs = {queue, &g_RaceMesgQueue};
    OSCreateThread(&g_raceThread, kRaceThreadId, RaceThreadMain, &g_raceArgs, nullptr, kRaceThreadPriority);
    OSStartThread(&g_raceThread);
}

FrameTask* AllocFrameTasks()
{
    // Two 16-byte-aligned tasks, indexed by g_FrameTaskIndex as 0 or 1.
    g_FrameTasks = static_cast<FrameTask*>(console::RamReserve(2 * sizeof(FrameTask), 16, "Frame tasks"));
    return g_FrameTasks;
}

// Bar height is h*t/2 rows, capped at half the screen. Red falls from 255 to 0 as t goes from 0 to
// 1 and is packed as 5 bits into a 5-5-5-1 colour. Example: t 0.5 gives level 127, red 15, colour
// 0x7801.
void DrawResetBars(float t)
{
    int32_t w = g_ScreenWidth;
    int32_t h = g_ScreenHeight;
    float bar = static_cast<float>(h) * t / 2.0f;
    if (bar > static_cast<float>(h / 2))
        bar = static_cast<float>(h / 2);
    auto b = static_cast<int32_t>(bar);
    float level = 255.0f - 255.0f * t;
    if (level < 0.0f)
        level = 0.0f;
    uint32_t red = (static_cast<uint32_t>(level) >> 3) & 0x1F;
    uint32_t colour = red << 11 | 1;  // 5-5-5-1, alpha set

    // Rectangle corners are given in quarter pixels.
    auto quarters = [](int32_t pixels) { return static_cast<uint32_t>(pixels) * 4; };
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::Call(console::ToConsole(g_FillModeSetupDL)));
    AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleFill));
    AppendGbi(dl::RenderMode(0));
    AppendGbi(dl::SetFillColor(colour << 16 | colour));  // both halves
    AppendGbi(dl::FillRect(0, 0, quarters(w - 1), quarters(b)));
    AppendGbi(dl::FillRect(0, quarters(h - 1 - b), quarters(w - 1), quarters(h - 1)));
    AppendGbi(dl::PipeSync());
    // One-cycle mode is restored so that later drawing does not run in fill mode.
    AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleOne));
}
