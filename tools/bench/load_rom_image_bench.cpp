// The start-up load of the data image from a synthetic data directory.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "data/rom_image.h"
#include "tools/testdata/data_set.h"

namespace {

// Writes the synthetic data set once per run and removes it at exit.
class BenchDataDir {
public:
    BenchDataDir()
    {
        char pattern[] = "/tmp/quarnel-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made ? made : "";
        std::string error;
        if (!made || !testdata::WriteDataSet(testdata::BuildDataSet(), path_, &error))
            std::fprintf(stderr, "quarnel-bench: cannot write the data set: %s\n", error.c_str());
        setenv("QUARNEL_DATA", path_.c_str(), 1);
    }
    ~BenchDataDir()
    {
        std::error_code code;
        std::filesystem::remove_all(path_, code);
    }

private:
    std::string path_;
};

void BM_LoadRomImage(benchmark::State& state)
{
    static BenchDataDir dir;
    for (auto _ : state) {
        if (!LoadRomImage()) {
            state.SkipWithError("the data image is incomplete");
            break;
        }
        benchmark::DoNotOptimize(g_RomImageUsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * g_RomImageUsed);
    state.counters["files"] = kRomFileCount;
    state.counters["image_bytes"] = g_RomImageUsed;
}
BENCHMARK(BM_LoadRomImage)->Unit(benchmark::kMicrosecond);

}  // namespace
