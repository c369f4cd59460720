// One logic tick of a race of eight computer riders on a built course, sent
// to the race thread as the game manager sends it: every second tick is
// followed by a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"
#include "data/arena.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "host/raster.h"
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
#include "render/frame_depth_image.h"
#include "render/texture_cache.h"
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

// The game's frame budget: one frame every second 15 ms retrace unit pair.
constexpr double kFrameBudgetMs = 30.0;

// A whole race frame as the game runs it: the two logic ticks of a frame,
// the race frame's display list, its interpretation and rasterisation, and
// the flip that presents it. Arguments: display width, height, drawing
// threads (0: one per core). Counters: the mean and least wall time of a
// frame and `of_budget`, the mean as a share of the 30 ms budget.
void BM_RaceFrame(benchmark::State& state)
{
    static bool started = StartRace();
    if (!started) {
        state.SkipWithError("the race could not be set up");
        return;
    }
    auto width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    // Textures belong to the device that loaded them.
    ReleaseAllTextures();
    rig::Device device;
    if (const char* failure = device.Open({width, height, true, rig::ViewportSpace::Screen})) {
        state.SkipWithError(failure);
        return;
    }
    g_D3DDevice = device.device;
    g_D3DViewport = device.viewport;
    g_DisplayWidth = width;
    g_DisplayHeight = height;
    SetViewportScale(320, 240);
    if (g_MatrixPool == nullptr)
        AllocMatrixPool();
    unsigned cores = std::thread::hardware_concurrency();
    int threads = state.range(2) > 0 ? static_cast<int>(state.range(2)) : static_cast<int>(cores ? cores : 1);
    int threadsBefore = host::raster::ThreadCount();
    host::raster::SetThreadCount(threads);
    static auto* task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "bench frame"));
    double total = 0, least = 1e30;
    int64_t depthImages = 0;  // frames that wrote the lens flares' depth image
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Send(kMsgLogicTick);
        Send(kMsgTickBeforeFrame);
        // The frame's list clears the Z-buffer itself.
        BeginGameFrame(task);
        Send(kMsgRender);
        EndGameFrame();
        device.device->BeginScene();
        RunDisplayList(task->list);
        depthImages += g_FrameDepthImageWanted != 0 ? 1 : 0;
        CaptureFrameDepthImage(device.zbuffer);
        device.device->EndScene();
        device.primary->Flip(nullptr, 0);
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        total += took.count();
        least = std::min(least, took.count());
    }
    host::raster::SetThreadCount(threadsBefore);
    ReleaseAllTextures();
    g_D3DDevice = nullptr;
    g_D3DViewport = nullptr;
    double mean = total / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = mean;
    state.counters["least_ms"] = least;
    state.counters["of_budget"] = mean / kFrameBudgetMs;
    state.counters["threads"] = threads;
    state.counters["depth_images"] =
        static_cast<double>(depthImages) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaceFrame)
    ->ArgNames({"width", "height", "threads"})
    ->Args({640, 480, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
