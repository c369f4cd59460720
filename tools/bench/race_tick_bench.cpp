// One logic tick of a race of eight computer riders on a built course, sent
// to the race thread as the game manager sends it: every second tick is
// followed by a frame.
#include <benchmark/benchmark.h>

#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"
#include "data/arena.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/boot.h"
#include "race/game_manager.h"
#include "race/game_message.h"
#include "race/race_setup.h"
#include "race/rider_dynamics.h"
#include "race/viewports.h"
#include "render/d3d_device.h"
#include "render/display_globals.h"
#include "render/display_list.h"
#include "tools/bench/bench_data_dir.h"
#include "tools/testdata/device_rig.h"
#include "tools/testdata/race_thread_driver.h"

namespace {

void Send(int32_t code)
{
    SendRaceMessage(code);
}

void Tick(int32_t tick)
{
    if (tick % 2 == 0) {
        Send(kMsgTickBeforeFrame);
        Send(kMsgRender);
    } else {
        Send(kMsgLogicTick);
    }
}

// Loads the data, starts the race thread and sets a race up, its start
// sequence already run; false when that fails.
bool StartRace()
{
    static BenchDataDir dir;
    if (!StartRaceThreadForTest())
        return false;
    g_GameMode = 0;
    g_SelectedTrack = 0;
    g_GameData.bikeCount = 8;
    g_HumanCount = 0;
    g_RaceLaps = 7;
    Send(kMsgSetUp);
    for (int32_t tick = 0; tick < 700; ++tick)
        Tick(tick);
    return g_RaceSetupFailed == 0 && g_NumBikes == 8;
}

void BM_RaceTickEightRiders(benchmark::State& state)
{
    static bool started = StartRace();
    if (!started) {
        state.SkipWithError("the race could not be set up");
        return;
    }
    int32_t tick = 0;
    for (auto _ : state)
        Tick(tick++);
    state.counters["riders"] = g_NumBikes;
}
BENCHMARK(BM_RaceTickEightRiders)->Unit(benchmark::kMicrosecond);

// One whole race frame at 640 x 480: the race frame's display list built on
// the render message, then interpreted and drawn by the software device.
void BM_RaceFrame640(benchmark::State& state)
{
    static bool started = StartRace();
    if (!started) {
        state.SkipWithError("the race could not be set up");
        return;
    }
    static rig::Device device;
    static const char* failure = device.Open({640, 480, true, rig::ViewportSpace::Screen});
    if (failure != nullptr) {
        state.SkipWithError(failure);
        return;
    }
    g_D3DDevice = device.device;
    g_D3DViewport = device.viewport;
    g_DisplayWidth = 640;
    g_DisplayHeight = 480;
    SetViewportScale(320, 240);
    if (g_MatrixPool == nullptr)
        AllocMatrixPool();
    static auto* task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "bench frame"));
    size_t commands = 0;
    for (auto _ : state) {
        device.FillDepth(1.0f);
        BeginGameFrame(task);
        Send(kMsgRender);
        // Closed as the game manager closes it, which also starts the next
        // frame's matrix count afresh.
        EndGameFrame();
        commands = static_cast<size_t>(g_DisplayListPtr - task->list);
        device.device->BeginScene();
        RunDisplayList(task->list);
        device.device->EndScene();
    }
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_RaceFrame640)->Unit(benchmark::kMillisecond);

}  // namespace
