#include "pc/main_loop.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"
#include "frontend/menu_page_handlers.h"
#include "host/d3d.h"
#include "host/input_source.h"
#include "host/millisecond_clock.h"
#include "host/presenter.h"
#include "host/win32_user.h"
#include "pc/main_globals.h"
#include "pc/pc_input.h"
#include "pc/win_main.h"
#include "pc/window_procedure.h"
#include "present/characters/character_models.h"
#include "race/boot.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "render/d3d_device.h"
#include "render/d3d_scene.h"
#include "render/d3d_window.h"
#include "render/display_list.h"
#include "render/menu_scene_flag.h"
#include "render/random15.h"
#include "render/texture_cache.h"
#include "sound/cd_audio.h"
#include "sound/pc_sound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

namespace {

constexpr int32_t kFirstTextureGeneration = 1000;
constexpr uint16_t kGreyRampStep = 4162;  // 2·i in each field of a 5-6-5 pixel
constexpr int32_t kRaceKeyStickStep = 4;
constexpr int32_t kMenuKeyStickStep = 8;
constexpr int32_t kCentreStep = 11;

// The device's capabilities, read once.
D3DDEVICEDESC g_hardwareDesc;
D3DDEVICEDESC g_softwareDesc;

void SchedulerPass()
{
    TaskSchedulerPass();
}

// mended: a frame time after a very long stall no longer overflows the
// conversion to a whole step; the step saturates instead.
int32_t ScaledStep(int32_t step, float frameTime)
{
    double scaled = std::trunc(static_cast<double>(step) * frameTime);
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(scaled);
}

void PumpWindowMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (g_hAccel && TranslateAcceleratorA(g_hMainWindow, g_hAccel, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void SetUpBeforeFirstPass(const MainLoopServices& services)
{
    g_hAccel = LoadAcceleratorsA(g_hInstance, MAKEINTRESOURCEA(kAcceleratorTable));
    services.releaseAllTextures();
    g_TextureFrame = kFirstTextureGeneration;
    services.findCDAuxDevice();
    services.openCDAudio();
    for (uint16_t i = 0; i < 16; ++i)
        g_PaletteBuffer[i] = static_cast<uint16_t>(i * kGreyRampStep);
    services.preloadBikeModels();
    services.loadAllCharacterModels();
}

void MeasurePass()
{
    g_FrameTime = MeasureFrameTime(timeGetTime(), g_PrevFrameTime);
    g_KeyStickStep = g_InputMode ? kMenuKeyStickStep : kRaceKeyStickStep;
    g_KeyStickCentreStep = kCentreStep;
    g_PrevFrameTime = timeGetTime();
    FrameSteps steps = ComputeFrameSteps(g_FrameTime, g_InputMode);
    g_FrameTime = steps.frameTime;
    g_KeyStickStep = steps.stickStep;
    g_KeyStickCentreStep = steps.centreStep;
}

void RunPass(const MainLoopServices& services)
{
    if (g_TexturesRestored) {
        PostMessageA(g_hMainWindow, kMsgSyncAcquire, 0, 0);
        g_TexturesRestored = 0;
    }
    PumpWindowMessages();
    services.schedulerPass();
    services.schedulerPass();
    services.renderMainWindow(g_hMainWindow);
    // The renderer's per-pass count; its other per-frame counters are cleared
    // by the scene render.
    g_DisplayListStats.renderStateChanges = 0;
    g_InputMode = g_MenuSceneFlag;
    if (g_RacePaused)
        g_InputMode = 1;
    MeasurePass();
    services.readPCInput(g_ContPads, g_InputMode);
    services.controllerDataRead();
    services.padsRead();
    g_FrameTime = 0.0f;
    services.expireTextures();
    services.updatePCSound();
    services.readDeviceCaps();
    if (services.waitForWork)
        services.waitForWork();
}

const MainLoopServices kDefaultServices = {
    .releaseAllTextures = ReleaseAllTextures,
    .findCDAuxDevice = FindCDAuxDevice,
    .openCDAudio = OpenCDAudio,
    .preloadBikeModels = PreloadBikeModels,
    .loadAllCharacterModels = LoadAllCharacterModels,
    .passBegins = HostPassBegins,
    .schedulerPass = SchedulerPass,
    .renderMainWindow = RenderMainWindow,
    .readPCInput = ReadPCInput,
    .controllerDataRead = PostControllerData,
    .padsRead = host::AdvanceInputPass,
    .expireTextures = ExpireTextures,
    .updatePCSound = UpdatePCSound,
    .readDeviceCaps = ReadDeviceCapsOnce,
    .termInput = TermInput,
    .termPCSound = TermPCSound,
    .termMainWindow = TermMainWindow,
    .stopCDAudio = StopCDAudio,
    .waitForWork = WaitForWork,
};

}  // namespace

const MainLoopServices& DefaultMainLoopServices()
{
    return kDefaultServices;
}

void MainLoop()
{
    MainLoopWith(kDefaultServices);
}

void MainLoopWith(const MainLoopServices& services)
{
    if (!g_hInstance || !g_hMainWindow)
        return;
    SetUpBeforeFirstPass(services);
    for (;;) {
        services.passBegins();
        if (g_QuitRequested)
            break;
        RunPass(services);
    }
    services.termInput();
    services.termPCSound();
    services.termMainWindow();
    services.stopCDAudio();
}

void RenderMainWindow(HWND window)
{
    auto* object = reinterpret_cast<D3DWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!object || !(object->flags & kWindowActive) || object->pauseCount != 0 || !object->IsReady() ||
        g_WindowMinimised)
        return;
    object->DrawFrame();
}

// mended: the clock and its difference stay whole milliseconds, so a long
// uptime no longer coarsens the frame time as a float clock did.
float MeasureFrameTime(uint32_t now, uint32_t previous)
{
    return static_cast<float>(static_cast<uint32_t>(now - previous) / 6.0);
}

FrameSteps ComputeFrameSteps(float frameTime, uint32_t inputMode)
{
    if (!(frameTime > 0.0f))
        frameTime = 1.0f;
    int32_t step = inputMode ? kMenuKeyStickStep : kRaceKeyStickStep;
    return {frameTime, ScaledStep(step, frameTime), ScaledStep(kCentreStep, frameTime)};
}

void ReadDeviceCapsOnce()
{
    if (!g_D3DDevice || g_CapsRead)
        return;
    // mended: the scratch fill draws from an explicit 15-bit generator, not
    // the C library's rand, whose range differs between libraries.
    for (uint16_t& entry : g_PaletteBuffer) {
        uint32_t first = Random15();
        uint32_t second = Random15();
        entry = static_cast<uint16_t>((first & 255) | ((second & 255) << 8));
    }
    g_CapsRead = 1;
    g_hardwareDesc = {};
    g_softwareDesc = {};
    g_hardwareDesc.dwSize = sizeof(D3DDEVICEDESC);
    g_softwareDesc.dwSize = sizeof(D3DDEVICEDESC);
    g_D3DDevice->GetCaps(&g_hardwareDesc, &g_softwareDesc);
    DWORD textureCaps = g_hardwareDesc.dpcTriCaps.dwTextureCaps;
    g_TexCapsPow2 = (textureCaps & D3DPTEXTURECAPS_POW2) ? 1 : 0;
    g_TexCapsSquareOnly = (textureCaps & D3DPTEXTURECAPS_SQUAREONLY) ? 1 : 0;
    g_TexCapsAlpha = (textureCaps & D3DPTEXTURECAPS_ALPHA) ? 1 : 0;
    g_HardwareDevice = g_hardwareDesc.dcmColorModel ? 1 : 0;
}

uint32_t IdleWaitMilliseconds(float retraceTicks, bool threadsMoved)
{
    if (threadsMoved || !(retraceTicks < 1.0f))
        return 0;
    double due = std::ceil((1.0 - std::max(retraceTicks, 0.0f)) * kRetraceUnitMs);
    return static_cast<uint32_t>(std::clamp(due, 1.0, kRetraceUnitMs));
}

// mended: the loop spun between frames, taking a whole core to wait for the
// next retrace; it now sleeps when nothing can happen before it.
void WaitForWork()
{
    static uint32_t s_lastTraffic = 0;
    bool moved = g_MesgTraffic != s_lastTraffic;
    s_lastTraffic = g_MesgTraffic;
    if (host::CurrentClockMode() == host::ClockMode::Fixed)
        return;
    if (uint32_t ms = IdleWaitMilliseconds(g_RetraceTicks, moved))
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The desktop's focus moves the application between drawing and not
// drawing as a desktop switch does; the pointer asks the window which
// cursor to show whenever it moves or the focus changes.
void ApplyDesktopChanges(const host::DesktopChanges& changes)
{
    if (changes.focus >= 0)
        host::SetAppFocus(changes.focus == 1);
    if ((changes.focus >= 0 || changes.pointerMoved) && g_hMainWindow)
        SendMessageA(g_hMainWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(g_hMainWindow), 0);
}

void HostPassBegins()
{
    host::ClockPass();
    host::PumpEvents();
    ApplyDesktopChanges(host::TakeDesktopChanges());
    // The function keys reach the window's accelerators (the display dialogs).
    if (g_hMainWindow)
        host::PostKeyMessages(g_hMainWindow);
    if (host::CloseRequested()) {
        // The window refuses WM_CLOSE as it always did; closing the desktop
        // window is the player's way out, so the game ends as if quit.
        host::ClearCloseRequest();
        SendMessageA(g_hMainWindow, WM_CLOSE, 0, 0);
        g_QuitRequested = 1;
    }
    if (host::FrameLimitReached())
        g_QuitRequested = 1;
    // The quit page's choice ends the program at the start of the next pass.
    if (g_QuitChosen)
        g_QuitRequested = 1;
}
