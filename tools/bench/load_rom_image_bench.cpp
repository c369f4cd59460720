// The start-up load of the data image from a synthetic data directory.
#include <benchmark/benchmark.h>

#include "data/rom_image.h"
#include "tools/bench/bench_data_dir.h"

namespace {

void BM_LoadRomImage(benchmark::State& state)
{
    static BenchDataDir dir;
    for (auto _ : state) {
        if (!LoadRomImage()) {
            state.SkipWithError("the data image is incomplete");
            break;
        }
        benchmark::DoNotOptimize(g_RomImage.used);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * g_RomImage.used);
    state.counters["files"] = kRomFileCount;
    state.counters["image_bytes"] = g_RomImage.used;
}
BENCHMARK(BM_LoadRomImage)->Unit(benchmark::kMicrosecond);

}  // namespace
