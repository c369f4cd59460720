// Batches shared among drawing threads, and the flat-colour fills: both
// must give exactly the pixels of the plain one-thread span loop.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <random>
#include <vector>

#include "host/raster.h"
#include "host/raster_queue.h"

namespace {

using RasterSetup = host::raster::Setup;
using host::raster::Target;

constexpr int kThreadsWidth = 200;
constexpr int kThreadsHeight = 150;
constexpr host::raster::ClipRect kThreadsClip = {3, 2, kThreadsWidth - 5, kThreadsHeight - 1};

struct ThreadFrame {
    std::vector<uint16_t> color;
    std::vector<float> depth;

    explicit ThreadFrame(uint32_t seed)
        : color(kThreadsWidth * kThreadsHeight), depth(kThreadsWidth * kThreadsHeight)
    {
        std::mt19937 rng(seed);
        for (uint16_t& c : color) {
            c = static_cast<uint16_t>(rng());
        }
        for (float& d : depth) {
            d = static_cast<float>(rng() % 1000) / 1000.0f;
        }
    }

    Target Of(bool withDepth)
    {
        Target t;
        t.color = color.data();
        t.colorPitch = kThreadsWidth;
        t.depth = withDepth ? depth.data() : nullptr;
        t.depthPitch = kThreadsWidth;
        t.clip = kThreadsClip;
        return t;
    }
};

// Big and small triangles, some far past the edges, in varied colours.
std::vector<D3DTLVERTEX> Triangles(uint32_t seed, bool oneColourEach)
{
    std::mt19937 rng(seed);
    auto coord = [&](float span) { return static_cast<float>(rng() % 4000) / 4000.0f * span; };
    std::vector<D3DTLVERTEX> v;
    for (int i = 0; i < 60; ++i) {
        float reach = i % 7 == 0 ? 3.0f : (i % 2 ? 1.0f : 0.15f);
        float cx = coord(kThreadsWidth), cy = coord(kThreadsHeight);
        auto colour = static_cast<D3DCOLOR>(rng());
        auto fog = static_cast<D3DCOLOR>(rng()) & 0xFF000000;
        float z = coord(1.0f);
        for (int k = 0; k < 3; ++k) {
            D3DTLVERTEX p{cx + (coord(kThreadsWidth) - kThreadsWidth / 2.0f) * reach,
                          cy + (coord(kThreadsHeight) - kThreadsHeight / 2.0f) * reach,
                          oneColourEach ? z : coord(1.2f) - 0.1f,
                          0.2f + coord(1.0f),
                          oneColourEach ? colour : static_cast<D3DCOLOR>(rng()),
                          oneColourEach ? fog : static_cast<D3DCOLOR>(rng()),
                          coord(3.0f),
                          coord(3.0f)};
            v.push_back(p);
        }
    }
    return v;
}

TEST(RasterThreads, EveryThreadCountDrawsTheOneThreadPixels)
{
    std::vector<uint32_t> texels(16 * 8);
    std::vector<uint8_t> keyed(texels.size());
    std::mt19937 rng(7);
    for (size_t i = 0; i < texels.size(); ++i) {
        texels[i] = static_cast<uint32_t>(rng());
        keyed[i] = i % 11 == 0;
    }
    struct Case {
        const char* name;
        bool textured, linear, fog, blend, zTest, zWrite;
        DWORD zFunc;
    };
    const Case cases[] = {
        {"flat colour, no Z", false, false, false, false, false, true, D3DCMP_LESSEQUAL},
        {"bilinear keyed, fog, Z", true, true, true, false, true, true, D3DCMP_LESSEQUAL},
        {"point, blended, Z test only", true, false, false, true, true, false, D3DCMP_GREATER},
        {"Gouraud, fog, blended, always", false, false, true, true, true, true, D3DCMP_ALWAYS},
    };
    int before = host::raster::ThreadCount();
    for (const Case& c : cases) {
        RasterSetup s;
        if (c.textured) {
            s.texture = {texels.data(), keyed.data(), 16, 8, true, {}};
        }
        s.linearMag = s.linearMin = c.linear;
        s.fog = c.fog;
        s.fogColor = 0x3060A0;
        s.blend = c.blend;
        s.srcBlend = D3DBLEND_SRCALPHA;
        s.destBlend = D3DBLEND_INVSRCALPHA;
        s.zTest = c.zTest;
        s.zWrite = c.zWrite;
        s.zFunc = c.zFunc;
        std::vector<D3DTLVERTEX> v = Triangles(11, false);

        host::raster::SetThreadCount(1);
        ThreadFrame want(3);
        host::raster::DrawTriangles(want.Of(true), s, v.data(), v.size());
        for (int threads : {2, 3, 8}) {
            host::raster::SetThreadCount(threads);
            ThreadFrame got(3);
            host::raster::DrawTriangles(got.Of(true), s, v.data(), v.size());
            EXPECT_EQ(got.color, want.color) << c.name << ", " << threads << " threads";
            EXPECT_EQ(got.depth, want.depth) << c.name << ", " << threads << " threads";
        }
    }
    host::raster::SetThreadCount(before);
}

// Thousands of small triangles piled on each other, blended without a
// depth test, so every pixel's colour depends on the order of its draws:
// one call prepared in many pieces by different threads, and a queue of
// large calls longer than one held batch, drawn and another begun in the
// middle of a call.
TEST(RasterThreads, ManySmallBlendedTrianglesKeepTheirOrder)
{
    struct Case {
        const char* name;
        uint32_t seed;
        int triangles;
        float size;
        size_t perCall;  // 0: one call drawn at once, else calls queued
    };
    const Case cases[] = {
        {"one call", 23, 4000, 24.0f, 0},
        {"queued calls past a batch", 37, 40000, 16.0f, 1000},
    };
    RasterSetup s;
    s.blend = true;
    s.srcBlend = D3DBLEND_SRCALPHA;
    s.destBlend = D3DBLEND_INVSRCALPHA;
    int before = host::raster::ThreadCount();
    for (const Case& c : cases) {
        std::mt19937 rng(c.seed);
        auto coord = [&](float span) { return static_cast<float>(rng() % 4000) / 4000.0f * span; };
        std::vector<D3DTLVERTEX> v;
        for (int i = 0; i < c.triangles; ++i) {
            float cx = coord(kThreadsWidth), cy = coord(kThreadsHeight);
            for (int k = 0; k < 3; ++k) {
                v.push_back(D3DTLVERTEX{cx + coord(c.size) - c.size / 2, cy + coord(c.size) - c.size / 2,
                                        coord(1.0f), 1.0f, static_cast<D3DCOLOR>(rng()), 0, 0, 0});
            }
        }
        auto draw = [&](ThreadFrame& frame) {
            if (c.perCall == 0) {
                host::raster::DrawTriangles(frame.Of(false), s, v.data(), v.size());
                return;
            }
            for (size_t first = 0; first < v.size() / 3; first += c.perCall) {
                host::raster::QueueTriangles(frame.Of(false), s, v.data() + 3 * first, 3 * c.perCall);
            }
            host::raster::FinishQueued();
        };
        host::raster::SetThreadCount(1);
        ThreadFrame want(5);
        draw(want);
        for (int threads : {3, 8}) {
            host::raster::SetThreadCount(threads);
            ThreadFrame got(5);
            draw(got);
            EXPECT_EQ(got.color, want.color) << c.name << ", " << threads << " threads";
        }
    }
    host::raster::SetThreadCount(before);
}

// One call of small tiles, one triangle longer than a held batch: the
// workers take their share from the call's start, not only the triangles
// left over once the first batch is drawn.
TEST(RasterThreads, ALongCallIsSharedFromItsStart)
{
    constexpr int kTile = 4;
    constexpr size_t kTriangles = 512 * 64 + 1;
    std::vector<D3DTLVERTEX> v;
    for (size_t i = 0; v.size() < 3 * kTriangles; ++i) {
        auto x = static_cast<float>(i % (kThreadsWidth / kTile) * kTile);
        auto y = static_cast<float>(i / (kThreadsWidth / kTile) % (kThreadsHeight / kTile) * kTile);
        auto colour = static_cast<D3DCOLOR>(0x40000000u | i * 2654435761u >> 8);
        auto at = [colour](float px, float py) { return D3DTLVERTEX{px, py, 0.5f, 1.0f, colour, 0, 0, 0}; };
        v.insert(v.end(), {at(x, y), at(x + kTile, y), at(x, y + kTile), at(x + kTile, y),
                           at(x + kTile, y + kTile), at(x, y + kTile)});
    }
    v.resize(3 * kTriangles);
    RasterSetup s;
    s.blend = true;
    s.srcBlend = D3DBLEND_SRCALPHA;
    s.destBlend = D3DBLEND_INVSRCALPHA;
    int before = host::raster::ThreadCount();
    host::raster::SetThreadCount(1);
    ThreadFrame want(12);
    host::raster::DrawTriangles(want.Of(false), s, v.data(), v.size());
    host::raster::SetThreadCount(2);
    ThreadFrame got(12);
    host::raster::TakePixelCounts();
    host::raster::DrawTriangles(got.Of(false), s, v.data(), v.size());
    const host::raster::PixelCounts counts = host::raster::TakePixelCounts();
    EXPECT_EQ(got.color, want.color);
    // Left to the end, the workers could have drawn no more than the last
    // triangle's few pixels.
    EXPECT_GT(counts.byWorkers, counts.spans / 100) << counts.byWorkers << " of " << counts.spans;
    host::raster::SetThreadCount(before);
}

// A call of a dozen triangles, most of them large: a single chunk, which
// every band waits for one thread to file.
TEST(RasterThreads, AFewLargeTrianglesDrawTheOneThreadPixels)
{
    std::vector<D3DTLVERTEX> v = Triangles(17, false);
    v.resize(12 * 3);
    RasterSetup s;
    s.fog = true;
    s.fogColor = 0x3060A0;
    s.zTest = true;
    int before = host::raster::ThreadCount();
    host::raster::SetThreadCount(1);
    ThreadFrame want(8);
    host::raster::DrawTriangles(want.Of(true), s, v.data(), v.size());
    for (int threads : {3, 8}) {
        host::raster::SetThreadCount(threads);
        ThreadFrame got(8);
        host::raster::DrawTriangles(got.Of(true), s, v.data(), v.size());
        EXPECT_EQ(got.color, want.color) << threads << " threads";
        EXPECT_EQ(got.depth, want.depth) << threads << " threads";
    }
    host::raster::SetThreadCount(before);
}

// A white one-texel texture modulates nothing away but takes the general
// span loop, which is the reference for the fills.
TEST(RasterThreads, FlatFillsMatchTheGeneralSpanLoop)
{
    const uint32_t white = 0x00FFFFFF;
    struct Case {
        const char* name;
        bool fog, blend, zTest, zWrite;
        DWORD zFunc, srcBlend, destBlend;
    };
    const Case cases[] = {
        {"plain", false, false, false, true, D3DCMP_LESSEQUAL, D3DBLEND_ONE, D3DBLEND_ZERO},
        {"fogged, Z always written", true, false, true, true, D3DCMP_ALWAYS, D3DBLEND_ONE, D3DBLEND_ZERO},
        {"alpha blended over the frame", true, true, false, true, D3DCMP_LESS, D3DBLEND_SRCALPHA,
         D3DBLEND_INVSRCALPHA},
        {"added", false, true, true, false, D3DCMP_ALWAYS, D3DBLEND_ONE, D3DBLEND_ONE},
        {"source dropped", false, true, true, true, D3DCMP_ALWAYS, D3DBLEND_ZERO, D3DBLEND_SRCALPHA},
        {"Z tested: not a fill", false, false, true, true, D3DCMP_LESS, D3DBLEND_ONE, D3DBLEND_ZERO},
    };
    host::raster::SetThreadCount(1);
    for (const Case& c : cases) {
        RasterSetup s;
        s.fog = c.fog;
        s.fogColor = 0xC08040;
        s.blend = c.blend;
        s.srcBlend = c.srcBlend;
        s.destBlend = c.destBlend;
        s.zTest = c.zTest;
        s.zWrite = c.zWrite;
        s.zFunc = c.zFunc;
        s.cull = D3DCULL_NONE;
        std::vector<D3DTLVERTEX> v = Triangles(5, true);
        ThreadFrame fill(9);
        host::raster::DrawTriangles(fill.Of(true), s, v.data(), v.size());
        s.texture = {&white, nullptr, 1, 1, false, {}};
        ThreadFrame general(9);
        host::raster::DrawTriangles(general.Of(true), s, v.data(), v.size());
        EXPECT_EQ(fill.color, general.color) << c.name;
        EXPECT_EQ(fill.depth, general.depth) << c.name;
        EXPECT_NE(fill.color, ThreadFrame(9).color) << c.name << ": nothing drawn";
    }
}

// One draw call of a queue: its set-up, its viewport and its triangles.
struct QueuedCall {
    const RasterSetup* setup;
    host::raster::ClipRect clip;
    size_t first, count;
};

void DrawCalls(ThreadFrame& frame, const std::vector<D3DTLVERTEX>& v, const std::vector<QueuedCall>& calls,
               bool queued)
{
    for (const QueuedCall& call : calls) {
        Target t = frame.Of(true);
        t.clip = call.clip;
        const D3DTLVERTEX* first = v.data() + 3 * call.first;
        if (queued) {
            host::raster::QueueTriangles(t, *call.setup, first, 3 * call.count);
        } else {
            host::raster::DrawTriangles(t, *call.setup, first, 3 * call.count);
        }
    }
    host::raster::FinishQueued();
}

// The calls drawn one by one on one thread, then queued on two and eight.
void ExpectQueuedCallsDrawTheOneThreadPixels(const std::vector<D3DTLVERTEX>& v,
                                             const std::vector<QueuedCall>& calls, uint32_t frameSeed)
{
    int before = host::raster::ThreadCount();
    host::raster::SetThreadCount(1);
    ThreadFrame want(frameSeed);
    DrawCalls(want, v, calls, false);
    for (int threads : {2, 8}) {
        host::raster::SetThreadCount(threads);
        ThreadFrame got(frameSeed);
        DrawCalls(got, v, calls, true);
        EXPECT_EQ(got.color, want.color) << threads << " threads";
        EXPECT_EQ(got.depth, want.depth) << threads << " threads";
    }
    host::raster::SetThreadCount(before);
}

// Calls of one to three triangles in turn of four set-ups (a flat fill
// blended over, a keyed filter, blended point samples, fogged Gouraud),
// held back and drawn together: each pixel sees its draws in order, as one
// thread drawing each call at once.
TEST(RasterThreads, QueuedSmallCallsDrawTheOneThreadPixels)
{
    std::vector<uint32_t> texels(16 * 8);
    std::vector<uint8_t> keyed(texels.size());
    std::mt19937 rng(31);
    for (size_t i = 0; i < texels.size(); ++i) {
        texels[i] = static_cast<uint32_t>(rng());
        keyed[i] = i % 5 == 0;
    }
    RasterSetup setups[4];
    setups[0].blend = true;
    setups[0].srcBlend = D3DBLEND_SRCALPHA;
    setups[0].destBlend = D3DBLEND_INVSRCALPHA;
    setups[1].texture = {texels.data(), keyed.data(), 16, 8, true, {}};
    setups[1].linearMag = setups[1].linearMin = true;
    setups[1].zTest = true;
    setups[2] = setups[1];
    setups[2].linearMag = setups[2].linearMin = false;
    setups[2].blend = true;
    setups[2].srcBlend = setups[2].destBlend = D3DBLEND_ONE;
    setups[2].zWrite = false;
    setups[3].fog = true;
    setups[3].fogColor = 0x3060A0;
    setups[3].zTest = true;
    std::vector<D3DTLVERTEX> v = Triangles(29, false);
    const std::vector<D3DTLVERTEX> flat = Triangles(5, true);
    v.insert(v.end(), flat.begin(), flat.end());
    std::vector<QueuedCall> calls;
    for (size_t first = 0, call = 0; first < v.size() / 3; ++call) {
        size_t count = std::min<size_t>(1 + call % 3, v.size() / 3 - first);
        calls.push_back({&setups[call % 4], kThreadsClip, first, count});
        first += count;
    }
    ExpectQueuedCallsDrawTheOneThreadPixels(v, calls, 4);
}

// Calls whose viewports differ, queued together: the bands grow downwards
// while the threads are drawing, and a viewport above the first one's
// starts the drawing afresh; each pixel still sees its draws in order.
TEST(RasterThreads, QueuedCallsOfChangingViewportsDrawTheOneThreadPixels)
{
    const host::raster::ClipRect clips[] = {
        {3, 40, 195, 100}, {3, 40, 195, 149}, {0, 0, kThreadsWidth, kThreadsHeight}, {20, 10, 180, 60}};
    RasterSetup s;
    s.blend = true;
    s.srcBlend = D3DBLEND_SRCALPHA;
    s.destBlend = D3DBLEND_INVSRCALPHA;
    s.zTest = true;
    std::vector<D3DTLVERTEX> v;
    for (uint32_t seed = 40; seed < 47; ++seed) {
        const std::vector<D3DTLVERTEX> more = Triangles(seed, false);
        v.insert(v.end(), more.begin(), more.end());
    }
    std::vector<QueuedCall> calls;
    size_t triangles = v.size() / 3;
    for (size_t first = 0, call = 0; first < triangles; ++call) {
        size_t count = std::min<size_t>(1 + call % 5, triangles - first);
        calls.push_back({&s, clips[first * std::size(clips) / triangles], first, count});
        first += count;
    }
    ExpectQueuedCallsDrawTheOneThreadPixels(v, calls, 6);
}

// The default thread count follows the cores the process may run on, which
// `taskset` narrows, rather than every core of the machine.
TEST(RasterThreads, CoresAreThoseThisProcessMayRunOn)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    int first = 0;
    while (!CPU_ISSET(first, &all)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(host::raster::CoreCount(), 1);
    sched_setaffinity(0, sizeof(all), &all);
}

}  // namespace
