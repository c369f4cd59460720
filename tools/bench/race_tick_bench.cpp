// One logic tick of a race of eight computer riders on a built course, sent
// to the race thread as the game manager sends it: every second tick is
// followed by a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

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
#include "tools/testdata/demo_race_frame.h"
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

// The game's frame budget: one frame every second 15 ms retrace unit pair.
constexpr double kFrameBudgetMs = 30.0;

// The attract race, set up once for every frame benchmark; false when that
// fails.
bool StartDemoRaceOnce()
{
    static BenchDataDir dir;
    static bool started = StartRaceThreadForTest() && rig::StartDemoRace(700);
    return started;
}

// A whole frame of the attract race as the game draws it: the two logic
// ticks of a frame, the race frame's display list, its interpretation and
// rasterisation on a device with the scene's render states, the depth image
// and the flip that presents it. Arguments: display width, height, drawing
// threads (0: one per core the process may run on). Counters: the mean and
// least wall time of a frame, `of_budget` (the mean as a share of the 30 ms
// budget), and the shares of the pixels drawn whose filter met a keyed
// texel (`keyed_share`), that went through the one-pixel path
// (`one_by_one`) and that the calling thread drew itself rather than the
// workers (`caller_share`; near 1 / threads when the workers take theirs).
void BM_RaceFrame(benchmark::State& state)
{
    if (!StartDemoRaceOnce()) {
        state.SkipWithError("the attract race could not be set up");
        return;
    }
    auto width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    rig::DemoRaceDevice device;
    if (const char* failure = device.Open(width, height)) {
        state.SkipWithError(failure);
        return;
    }
    int threads = state.range(2) > 0 ? static_cast<int>(state.range(2)) : host::raster::CoreCount();
    int threadsBefore = host::raster::ThreadCount();
    host::raster::SetThreadCount(threads);
    // A frame first, so the textures are converted before the timing.
    device.BuildAndDraw();
    host::raster::TakePixelCounts();
    double total = 0, least = 1e30;
    int64_t depthImages = 0;  // frames that wrote the lens flares' depth image
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        device.Build();
        depthImages += g_FrameDepthImageWanted != 0 ? 1 : 0;
        device.Draw();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        total += took.count();
        least = std::min(least, took.count());
    }
    host::raster::PixelCounts counts = host::raster::TakePixelCounts();
    host::raster::SetThreadCount(threadsBefore);
    double mean = total / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = mean;
    state.counters["least_ms"] = least;
    state.counters["of_budget"] = mean / kFrameBudgetMs;
    state.counters["threads"] = threads;
    state.counters["depth_images"] =
        static_cast<double>(depthImages) / static_cast<double>(state.iterations());
    auto share = [&counts](int64_t pixels) {
        return counts.spans > 0 ? static_cast<double>(pixels) / static_cast<double>(counts.spans) : 0.0;
    };
    state.counters["keyed_share"] = share(counts.keyedFiltered);
    state.counters["one_by_one"] = share(counts.oneByOne);
    state.counters["caller_share"] = counts.spans > 0 ? 1.0 - share(counts.byWorkers) : 0.0;
}
BENCHMARK(BM_RaceFrame)
    ->ArgNames({"width", "height", "threads"})
    ->Args({640, 480, 1})
    ->Args({640, 480, 2})
    ->Args({640, 480, 0})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 2})
    ->Args({1920, 1080, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
