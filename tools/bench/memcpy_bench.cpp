// Benchmarks of the project live in this folder; each file registers its own.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

// A baseline the other benchmarks can be read against.
void BM_Memcpy(benchmark::State& state)
{
    std::vector<char> src(static_cast<size_t>(state.range(0)), 'x');
    std::vector<char> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Memcpy)->Arg(4 << 20);

}  // namespace
