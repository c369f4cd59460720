// Decoding speed of the packed-data decoders, in bytes of output per second,
// on 4 MB of data shaped like game resources (to read beside BM_Memcpy of
// the same size).
#include "data/lzhuf.h"
#include "data/lzss.h"
#include "tools/testdata/lzhuf_encoder.h"
#include "tools/testdata/lzss_encoder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

// 4 MiB. The test data, each decode's output buffer and the bytes counted per iteration all have
// exactly this size.
constexpr size_t kOutput = 4 << 20;

// Display-list commands, vertex records that change a little from one to the
// next, texel runs and some noise, in blocks of a few KB.
std::vector<uint8_t> ResourceLikeData()
{
    // A fixed seed gives the same bytes on every run, so packed sizes and timings compare between
    // runs.
    std::mt19937 rng(2024);
    std::vector<uint8_t> out;
    out.reserve(kOutput);
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    int16_t x = 0, y = 0, z = 0;
    // Blocks of four kinds are picked at random until the buffer reaches kOutput. The last block
    // usually overshoots, and the resize below trims it.
    while (out.size() < kOutput) {
        switch (rng() % 4) {
        case 0:  // commands
            for (int i = 0; i < 256; ++i) {
                static const uint32_t kOps[] = {0x04000000, 0xBF000000, 0x06000000, 0xB8000000, 0xFC000000};
                // An opcode word with 0 to 3 in bits 8 and 9. Then an address-like word whose mask
                // 0xFFFF0 zeroes the low four bits, so it changes only every 16 bytes of output.
                put32(kOps[rng() % 5] | (rng() % 4) << 8);
                put32(0x05000000 + static_cast<uint32_t>(out.size() & 0xFFFF0));
            }
            break;
        case 1:  // vertices
            for (int i = 0; i < 200; ++i) {
                // Coordinates drift by small random steps, from -32 to 31 for x and z and from -8
                // to 7 for y, wrapping in int16_t. Neighbouring records differ only a little.
                x = static_cast<int16_t>(x + static_cast<int>(rng() % 64) - 32);
                y = static_cast<int16_t>(y + static_cast<int>(rng() % 16) - 8);
                z = static_cast<int16_t>(z + static_cast<int>(rng() % 64) - 32);
                put32(static_cast<uint16_t>(x) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
                put32(static_cast<uint16_t>(z));
                put32(static_cast<uint32_t>(rng() % 32) << 6);
                // Alpha 0xFF with one of four grey levels: 0 to 3 times 0x404040 gives 0,
                // 0x404040, 0x808080 or 0xC0C0C0.
                put32(0xFF000000u | (rng() % 4) * 0x00404040u);
            }
            break;
        case 2:  // texels
            for (int i = 0; i < 4096;) {
                uint8_t c = static_cast<uint8_t>(rng() % 16);
                // Runs of 1 to 12 equal bytes drawn from 16 values. The test on i cuts the last
                // run so the block is exactly 4096 bytes.
                for (int run = 1 + static_cast<int>(rng() % 12); run > 0 && i < 4096; --run, ++i)
                    out.push_back(c);
            }
            break;
        default:  // noise
            for (int i = 0; i < 512; ++i)
                out.push_back(static_cast<uint8_t>(rng()));
            break;
        }
    }
    out.resize(kOutput);
    return out;
}

const std::vector<uint8_t>& Data()
{
    // Built on first use and shared by both benchmarks through Packed and Decode.
    static const std::vector<uint8_t> data = ResourceLikeData();
    return data;
}

// Packs once and checks that the decoder gives the data back.
const std::vector<uint8_t>& Packed(bool lzhuf)
{
    // Indexed by the bool, 0 for LZSS and 1 for LZHUF. An empty vector means that codec is not
    // packed yet.
    static std::vector<uint8_t> packed[2];
    std::vector<uint8_t>& p = packed[lzhuf];
    if (p.empty()) {
        p = lzhuf ? testdata::LzhufEncode(Data()) : testdata::LzssEncode(Data());
        std::vector<uint8_t> out(kOutput);
        auto size = static_cast<uint32_t>(p.size());
        uint32_t n = lzhuf ? LzhufDecodeBuffer(p.data(), size, out.data(), kOutput)
                           : LzssDecodeBuffer(p.data(), size, out.data(), kOutput);
        // Aborting before any timing means a decoder that returns the wrong size or bytes never
        // gets a speed reported.
        if (n != kOutput || out != Data()) {
            std::fprintf(stderr, "quarnel-bench: the decoder does not give the data back\n");
            std::abort();
        }
    }
    return p;
}

void Decode(benchmark::State& state, bool lzhuf)
{
    const std::vector<uint8_t>& packed = Packed(lzhuf);
    std::vector<uint8_t> out(kOutput);
    auto size = static_cast<uint32_t>(packed.size());
    // Each iteration decodes the whole packed data into the same buffer. DoNotOptimize on the
    // count and the buffer keeps the decode from being dropped.
    for (auto _ : state) {
        uint32_t n = lzhuf ? LzhufDecodeBuffer(packed.data(), size, out.data(), kOutput)
                           : LzssDecodeBuffer(packed.data(), size, out.data(), kOutput);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kOutput));
    // The packed size as a percentage of the output: for example, 1 MiB packed reads 25.
    state.counters["packed%"] = 100.0 * static_cast<double>(packed.size()) / kOutput;
}

void BM_LzssDecode(benchmark::State& state)
{
    Decode(state, false);
}
BENCHMARK(BM_LzssDecode)->Unit(benchmark::kMillisecond);

void BM_LzhufDecode(benchmark::State& state)
{
    Decode(state, true);
}
BENCHMARK(BM_LzhufDecode)->Unit(benchmark::kMillisecond);

}  // namespace
