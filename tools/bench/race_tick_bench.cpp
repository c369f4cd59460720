// One logic tick of a race of eight computer riders on a built course, sent
// to the race thread as the game manager sends it: every second tick is
// followed by a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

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

// Frames a row times: every run of the benchmark draws the same ones.
constexpr int64_t kTimedFrames = 240;

// The thread counts compared: 1, 2 and 4 where the cores allow more, and one
// per core the process may run on.
std::vector<int> ComparedThreadCounts()
{
    int all = host::raster::CoreCount();
    std::vector<int> counts{1};
    for (int n : {2, 4})
        if (n < all)
            counts.push_back(n);
    if (all > 1)
        counts.push_back(all);
    return counts;
}

// What one thread count's draws of a row add up to.
struct CountTimes {
    double wall = 0, least = 1e30;
    host::raster::PixelCounts pixels;
};

// A whole frame of the attract race as the game draws it: the two logic
// ticks of a frame, the race frame's display list, its interpretation and
// rasterisation on a device with the scene's render states, the depth image
// and the flip that presents it. Arguments: display width and height.
//
// Each frame is built once and drawn with each thread count in turn, the
// count that goes first turning with every frame, so the counts are compared
// on the same frames at the same moment, and every run times the same
// kTimedFrames frames. Each count draws the frame twice and the second draw
// is timed, with its workers awake as when the game's frames follow one
// another: the first draw wakes them (a system may take milliseconds to,
// after they have slept through the other counts' draws) while the last
// count's workers, still looking for work, go to sleep.
//
// Time: the mean frame on one thread per core. Counters, for each count N
// compared: `ms_N` and `least_N`, the mean and least frame (its build and
// its drawing); `gain_N`, ms_1 over ms_N; `caller_share_N`, the share of
// the pixels the calling thread drew itself (near 1 / N when the workers
// take theirs). `of_budget_1` and `of_budget`:
// the mean frame on one thread and on all, as a share of the 30 ms budget.
// `span_pixels` and `span_screens`: the pixels a frame's draw hands the
// span loops, and those over the screen's. Over every draw: the shares of
// the pixels whose filter met a keyed texel
// (`keyed_share`), that went through the one-pixel path (`one_by_one`) and
// that were passed over as adding only black (`dark_share`).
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
    const std::vector<int> counts = ComparedThreadCounts();
    const size_t n = counts.size();
    int threadsBefore = host::raster::ThreadCount();
    // A frame first, so the textures are converted before the timing.
    device.BuildAndDraw();
    host::raster::TakePixelCounts();
    std::vector<CountTimes> times(n);
    int64_t depthImages = 0;  // frames that wrote the lens flares' depth image
    size_t frame = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        device.Build();
        double build =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // A draw that writes the depth image takes the request with it; each
        // draw of the list is the game's one draw of it, asked the same.
        const int32_t depthImageWanted = g_FrameDepthImageWanted;
        depthImages += depthImageWanted != 0 ? 1 : 0;
        for (size_t k = 0; k < n; ++k) {
            size_t i = (frame + k) % n;
            host::raster::SetThreadCount(counts[i]);
            // The same list drawn once untimed first.
            g_FrameDepthImageWanted = depthImageWanted;
            device.Draw();
            host::raster::TakePixelCounts();
            g_FrameDepthImageWanted = depthImageWanted;
            start = std::chrono::steady_clock::now();
            device.Draw();
            double took =
                build +
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            CountTimes& t = times[i];
            t.wall += took;
            t.least = std::min(t.least, took);
            host::raster::PixelCounts p = host::raster::TakePixelCounts();
            t.pixels.spans += p.spans;
            t.pixels.keyedFiltered += p.keyedFiltered;
            t.pixels.oneByOne += p.oneByOne;
            t.pixels.byWorkers += p.byWorkers;
            t.pixels.dark += p.dark;
            if (i == n - 1)
                state.SetIterationTime(took / 1e3);
        }
        ++frame;
    }
    host::raster::SetThreadCount(threadsBefore);
    auto frames = static_cast<double>(state.iterations());
    auto share = [](int64_t part, int64_t whole) {
        return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
    };
    int64_t spans = 0, keyed = 0, oneByOne = 0, dark = 0;
    for (size_t i = 0; i < n; ++i) {
        const CountTimes& t = times[i];
        std::string N = std::to_string(counts[i]);
        state.counters["ms_" + N] = t.wall / frames;
        state.counters["least_" + N] = t.least;
        if (i > 0) {
            state.counters["gain_" + N] = times[0].wall / t.wall;
            state.counters["caller_share_" + N] = 1.0 - share(t.pixels.byWorkers, t.pixels.spans);
        }
        spans += t.pixels.spans;
        keyed += t.pixels.keyedFiltered;
        oneByOne += t.pixels.oneByOne;
        dark += t.pixels.dark;
    }
    state.counters["of_budget_1"] = times[0].wall / frames / kFrameBudgetMs;
    state.counters["of_budget"] = times[n - 1].wall / frames / kFrameBudgetMs;
    state.counters["depth_images"] = static_cast<double>(depthImages) / frames;
    // The pixels one draw of a frame hands the span loops, and as screens.
    double perFrame = static_cast<double>(spans) / (frames * static_cast<double>(n));
    state.counters["span_pixels"] = perFrame;
    state.counters["span_screens"] = perFrame / (static_cast<double>(width) * height);
    state.counters["keyed_share"] = share(keyed, spans);
    state.counters["one_by_one"] = share(oneByOne, spans);
    state.counters["dark_share"] = share(dark, spans);
}
BENCHMARK(BM_RaceFrame)
    ->ArgNames({"width", "height"})
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
