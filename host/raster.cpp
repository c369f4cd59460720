#include "host/raster.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include <sched.h>

#include "host/env_setting.h"
#include "host/raster_queue.h"
#include "host/worker_pool.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The per-pixel helpers must melt into the span loops.
#define QUARNEL_ALWAYS_INLINE inline __attribute__((always_inline))

namespace host::raster {
namespace {

// Pixels are shaded with the four channels side by side in the lanes of a
// small vector, in the byte order of 0xAARRGGBB: blue, green, red, alpha.
using U8x4 = uint8_t __attribute__((vector_size(4)));
using U8x8 = uint8_t __attribute__((vector_size(8)));
using U16x4 = uint16_t __attribute__((vector_size(8)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
using I32x4 = int32_t __attribute__((vector_size(16)));

constexpr U16x4 kColourLanes = {0xFFFF, 0xFFFF, 0xFFFF, 0};
constexpr U16x4 kAlphaLane = {0, 0, 0, 0xFFFF};

QUARNEL_ALWAYS_INLINE U16x4 Lanes(uint32_t argb)
{
    U8x4 bytes;
    std::memcpy(&bytes, &argb, sizeof(bytes));
    return __builtin_convertvector(bytes, U16x4);
}

QUARNEL_ALWAYS_INLINE U16x8 Lanes(uint32_t first, uint32_t second)
{
    uint64_t both = first | uint64_t{second} << 32;
    U8x8 bytes;
    std::memcpy(&bytes, &both, sizeof(bytes));
    return __builtin_convertvector(bytes, U16x8);
}

// Beyond this distance from the clip rectangle a triangle is clipped in
// screen space before its edges are walked, which keeps the fixed-point
// edge arithmetic far from overflow.
constexpr float kGuardBand = 16384.0f;
constexpr int64_t kSubpixel = 256;

struct Vtx {
    float x, y, z;
    float q;     // 1/w, or 1 without perspective correction
    float s, t;  // texture coordinates x q
    float r, g, b, a, f;
};

Vtx Lerp(const Vtx& p, const Vtx& n, float k)
{
    auto mix = [k](float from, float to) { return from + (to - from) * k; };
    return {mix(p.x, n.x), mix(p.y, n.y), mix(p.z, n.z), mix(p.q, n.q), mix(p.s, n.s), mix(p.t, n.t),
            mix(p.r, n.r), mix(p.g, n.g), mix(p.b, n.b), mix(p.a, n.a), mix(p.f, n.f)};
}

struct Plane {
    float at0, dx, dy;
};

using F32x4 = float __attribute__((vector_size(16)));
using F32x2 = float __attribute__((vector_size(8)));
using F64x2 = double __attribute__((vector_size(16)));

// The planes side by side, each lane computed as it would be alone: z,
// 1/w, s, t in the first vectors, blue, green, red, alpha in the second;
// fog on its own.
struct Gradients {
    float x0, y0;
    F32x4 at0[2], dx[2], dy[2];
    Plane f;
};

Gradients MakeGradients(const Vtx& v0, const Vtx& v1, const Vtx& v2)
{
    double ex1 = double{v1.x} - v0.x, ey1 = double{v1.y} - v0.y;
    double ex2 = double{v2.x} - v0.x, ey2 = double{v2.y} - v0.y;
    double inv = 1.0 / (ex1 * ey2 - ex2 * ey1);
    if (!std::isfinite(inv)) {
        inv = 0.0;  // too thin to tell directions apart: values of the first corner throughout
    }
    Gradients g;
    g.x0 = v0.x;
    g.y0 = v0.y;
    const F32x4 corners[2][3] = {
        {F32x4{v0.z, v0.q, v0.s, v0.t}, F32x4{v1.z, v1.q, v1.s, v1.t}, F32x4{v2.z, v2.q, v2.s, v2.t}},
        {F32x4{v0.b, v0.g, v0.r, v0.a}, F32x4{v1.b, v1.g, v1.r, v1.a}, F32x4{v2.b, v2.g, v2.r, v2.a}}};
    // Two lanes at a time, the width of the registers every x86-64 has:
    // wider vectors would go through memory there.
    for (int half = 0; half < 2; ++half) {
        const F32x4* c = corners[half];
        g.at0[half] = c[0];
        F32x2 dx[2], dy[2];
        for (int pair = 0; pair < 2; ++pair) {
            auto lanes = [pair](const F32x4& v) {
                return __builtin_convertvector(pair == 0 ? __builtin_shufflevector(v, v, 0, 1)
                                                         : __builtin_shufflevector(v, v, 2, 3),
                                               F64x2);
            };
            F64x2 a0 = lanes(c[0]);
            F64x2 d1 = lanes(c[1]) - a0;
            F64x2 d2 = lanes(c[2]) - a0;
            dx[pair] = __builtin_convertvector((d1 * ey2 - d2 * ey1) * inv, F32x2);
            dy[pair] = __builtin_convertvector((d2 * ex1 - d1 * ex2) * inv, F32x2);
        }
        g.dx[half] = __builtin_shufflevector(dx[0], dx[1], 0, 1, 2, 3);
        g.dy[half] = __builtin_shufflevector(dy[0], dy[1], 0, 1, 2, 3);
    }
    double d1 = double{v1.f} - v0.f, d2 = double{v2.f} - v0.f;
    g.f = Plane{v0.f, static_cast<float>((d1 * ey2 - d2 * ey1) * inv),
                static_cast<float>((d2 * ex1 - d1 * ex2) * inv)};
    return g;
}

// Span values and their per-pixel steps.
struct SpanValues {
    float z, q, s, t;
    I32x4 color;  // blue, green, red, alpha in 16.16, 0..255
    int32_t f;    // fog factor in 16.16, 0..255
};

int32_t ToFixed(float v)
{
    float scaled = v * 65536.0f;
    scaled = scaled > -1.0e9f ? scaled : -1.0e9f;
    scaled = scaled < 1.0e9f ? scaled : 1.0e9f;
    return static_cast<int32_t>(scaled);
}

// ToFixed lane by lane.
I32x4 ToFixedLanes(F32x4 v)
{
    F32x4 scaled = v * 65536.0f;
    scaled = scaled > -1.0e9f ? scaled : -1.0e9f;
    scaled = scaled < 1.0e9f ? scaled : 1.0e9f;
    return __builtin_convertvector(scaled, I32x4);
}

struct Sampler {
    const uint32_t* argb = nullptr;
    const uint8_t* keyed = nullptr;
    int width = 0, height = 0;
    float fwidth = 0, fheight = 0;
    int maskU = -1, maskV = -1;  // size - 1 for powers of two
    float inverseWidth = 0, inverseHeight = 0;
    bool clampU = false, clampV = false;
    bool hasAlpha = false;
    LitTexels lit;
};

struct SpanContext {
    Sampler sampler;
    bool zTest = false;
    bool zWrite = false;
    uint32_t zPasses = 7;                                           // D3DCMPFUNC - 1
    int32_t passesLess = -1, passesEqual = -1, passesGreater = -1;  // zPasses' bits as lane masks
    DWORD srcBlend = D3DBLEND_ONE;
    DWORD destBlend = D3DBLEND_ZERO;
    U16x4 fog = {0, 0, 0, 0};  // fog colour in the colour lanes
    float owner = 0;           // ZMode::Owned: the pixels whose owner this is are drawn
    // Blended over ONE without writing depth: a pixel whose texels are all
    // black adds nothing (AddsNothing), unless fog of a colour mixes in.
    bool darkAddsNothing = false;
    bool fogKeepsBlack = false;
};

using SpanFn = void (*)(const SpanContext&, uint16_t*, float*, int, SpanValues, const SpanValues&);

// A texture coordinate in texels, in 16.16 fixed point. Bounded first so
// the conversion never overflows (NaN gives the lower bound); so far out
// nothing sensible is drawn anyway.
QUARNEL_ALWAYS_INLINE int64_t TexelFixed(float texels)
{
    texels = texels > -1.0e9f ? texels : -1.0e9f;
    texels = texels < 1.0e9f ? texels : 1.0e9f;
    return static_cast<int64_t>(texels * 65536.0f);
}

QUARNEL_ALWAYS_INLINE int Address(int64_t i, int size, int mask, bool clamp)
{
    if (clamp) {
        return static_cast<int>(i < 0 ? 0 : (i >= size ? size - 1 : i));
    }
    if (mask >= 0) {
        return static_cast<int>(i & mask);
    }
    int r = static_cast<int>(i % size);
    return r < 0 ? r + size : r;
}

QUARNEL_ALWAYS_INLINE uint32_t Clamp255(int32_t v)
{
    return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

QUARNEL_ALWAYS_INLINE bool SamplePoint(const Sampler& s, float u, float v, U16x4& texel)
{
    int x = Address(TexelFixed(u * s.fwidth) >> 16, s.width, s.maskU, s.clampU);
    int y = Address(TexelFixed(v * s.fheight) >> 16, s.height, s.maskV, s.clampV);
    size_t i = static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x);
    if (s.keyed && s.keyed[i]) {
        return false;
    }
    texel = Lanes(s.argb[i]);
    return true;
}

// Filter of four texels some of which are keyed: the keyed ones drop out
// and the others are weighted up; false when the keyed ones weigh half or
// more.
bool MixUnkeyed(const std::array<uint32_t, 4>& texels, const std::array<bool, 4>& keyed,
                const std::array<uint32_t, 4>& weights, U16x4& texel)
{
    uint32_t total = 0;
    uint32_t sum[4] = {};
    for (int k = 0; k < 4; ++k) {
        if (keyed[k]) {
            continue;
        }
        total += weights[k];
        for (int c = 0; c < 4; ++c) {
            sum[c] += ((texels[k] >> (8 * c)) & 0xFF) * weights[k];
        }
    }
    if (total * 2 <= 65536) {
        return false;
    }
    for (int c = 0; c < 4; ++c) {
        texel[c] = static_cast<uint16_t>((sum[c] + total / 2) / total);
    }
    return true;
}

QUARNEL_ALWAYS_INLINE bool SampleLinear(const Sampler& s, float u, float v, U16x4& texel)
{
    // Texel centres lie at half texels.
    int64_t fx = TexelFixed(u * s.fwidth) - 32768;
    int64_t fy = TexelFixed(v * s.fheight) - 32768;
    auto wx = static_cast<uint32_t>((fx >> 8) & 0xFF);
    auto wy = static_cast<uint32_t>((fy >> 8) & 0xFF);
    int64_t ix = fx >> 16, iy = fy >> 16;
    size_t x0 = static_cast<size_t>(Address(ix, s.width, s.maskU, s.clampU));
    size_t x1 = static_cast<size_t>(Address(ix + 1, s.width, s.maskU, s.clampU));
    size_t row0 =
        static_cast<size_t>(Address(iy, s.height, s.maskV, s.clampV)) * static_cast<size_t>(s.width);
    size_t row1 =
        static_cast<size_t>(Address(iy + 1, s.height, s.maskV, s.clampV)) * static_cast<size_t>(s.width);
    std::array<size_t, 4> index = {row0 + x0, row0 + x1, row1 + x0, row1 + x1};
    std::array<uint32_t, 4> t = {s.argb[index[0]], s.argb[index[1]], s.argb[index[2]], s.argb[index[3]]};
    if (s.keyed && (s.keyed[index[0]] | s.keyed[index[1]] | s.keyed[index[2]] | s.keyed[index[3]])) {
        std::array<bool, 4> keyed = {s.keyed[index[0]] != 0, s.keyed[index[1]] != 0, s.keyed[index[2]] != 0,
                                     s.keyed[index[3]] != 0};
        std::array<uint32_t, 4> weights = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy,
                                           wx * wy};
        return MixUnkeyed(t, keyed, weights, texel);
    }
    // Down the two columns at once, then across.
    U16x8 columns = (Lanes(t[0], t[1]) * static_cast<uint16_t>(256 - wy) +
                     Lanes(t[2], t[3]) * static_cast<uint16_t>(wy)) >>
                    8;
    U16x4 left = __builtin_shufflevector(columns, columns, 0, 1, 2, 3);
    U16x4 right = __builtin_shufflevector(columns, columns, 4, 5, 6, 7);
    texel = (left * static_cast<uint16_t>(256 - wx) + right * static_cast<uint16_t>(wx)) >> 8;
    return true;
}

// D3DCMPFUNC - 1 has one bit per outcome: 1 passes less, 2 equal, 4
// greater.
QUARNEL_ALWAYS_INLINE bool DepthPasses(uint32_t outcomes, float z, float stored)
{
    unsigned outcome = z > stored ? 2 : (z == stored ? 1 : 0);
    return (outcomes >> outcome) & 1;
}

// Blend factor as a weight 0..255; factors the renderer never asks for act
// as ONE.
QUARNEL_ALWAYS_INLINE uint32_t BlendFactor(DWORD factor, uint32_t alpha)
{
    switch (factor) {
    case D3DBLEND_ZERO:
        return 0;
    case D3DBLEND_SRCALPHA:
        return alpha;
    case D3DBLEND_INVSRCALPHA:
        return 255 - alpha;
    default:
        return 255;
    }
}

struct Expand565 {
    uint8_t five[32];
    uint8_t six[64];
    constexpr Expand565() : five(), six()
    {
        for (uint32_t i = 0; i < 32; ++i) {
            five[i] = static_cast<uint8_t>((i * 255 + 15) / 31);
        }
        for (uint32_t i = 0; i < 64; ++i) {
            six[i] = static_cast<uint8_t>((i * 255 + 31) / 63);
        }
    }
};
constexpr Expand565 kExpand;

// (a x b + 255) / 256 per lane: a x b / 255 within one, exact when either
// is 0 or 255.
QUARNEL_ALWAYS_INLINE U16x4 Modulate(U16x4 a, U16x4 b)
{
    return (a * b + 255) >> 8;
}

// The source colour of a pixel: vertex colour, texture and fog; false
// when a keyed texel drops the pixel.
template <bool Tex, bool Linear, bool Fog>
QUARNEL_ALWAYS_INLINE bool SourceColour(const SpanContext& c, const SpanValues& v, U16x4& out)
{
    I32x4 whole = v.color >> 16;
    whole = whole < 0 ? 0 : whole;
    whole = whole > 255 ? 255 : whole;
    out = __builtin_convertvector(whole, U16x4);
    if constexpr (Tex) {
        float w = 1.0f / v.q;
        U16x4 texel;
        bool drawn = Linear ? SampleLinear(c.sampler, v.s * w, v.t * w, texel)
                            : SamplePoint(c.sampler, v.s * w, v.t * w, texel);
        if (!drawn) {
            return false;
        }
        // The texture's alpha replaces the vertex's; without one it stays.
        U16x4 alpha = c.sampler.hasAlpha ? texel : out;
        out = (Modulate(out, texel) & kColourLanes) | (alpha & kAlphaLane);
    }
    if constexpr (Fog) {
        auto f = static_cast<uint16_t>(Clamp255(v.f >> 16));
        U16x4 fogged = (out * f + c.fog * static_cast<uint16_t>(255 - f) + 255) >> 8;
        out = (fogged & kColourLanes) | (out & kAlphaLane);
    }
    return true;
}

QUARNEL_ALWAYS_INLINE U16x4 BlendOver(const SpanContext& c, U16x4 out, uint32_t d)
{
    auto sf = static_cast<uint16_t>(BlendFactor(c.srcBlend, out[3]));
    auto df = static_cast<uint16_t>(BlendFactor(c.destBlend, out[3]));
    U16x4 dest = {kExpand.five[d & 31], kExpand.six[(d >> 5) & 63], kExpand.five[d >> 11], 0};
    U16x4 sum = ((out * sf + 255) >> 8) + ((dest * df + 255) >> 8);
    return sum > 255 ? 255 : sum;
}

QUARNEL_ALWAYS_INLINE uint16_t Pack565(U16x4 out)
{
    return static_cast<uint16_t>((out[2] >> 3) << 11 | (out[1] >> 2) << 5 | out[0] >> 3);
}

QUARNEL_ALWAYS_INLINE float ClampDepth(float z)
{
    return z < 0.0f ? 0.0f : (z > 1.0f ? 1.0f : z);
}

// How the Z-buffer takes part, fixed per span function so the pixel loop
// carries no test of it. Owned: the depth is settled already and the
// "depth" handed over holds each pixel's owner; only the pixels whose owner
// is SpanContext::owner are drawn (raster_visibility.h).
enum class ZMode { Off, TestWrite, TestOnly, Owned };

template <bool Tex, bool Linear, bool Fog, bool Blend, ZMode Z>
QUARNEL_ALWAYS_INLINE void ShadePixel(const SpanContext& c, const SpanValues& v, uint16_t& color,
                                      float* depth)
{
    float z = ClampDepth(v.z);
    if constexpr (Z == ZMode::Owned) {
        if (*depth != c.owner) {
            return;
        }
    } else if (Z != ZMode::Off && !DepthPasses(c.zPasses, z, *depth)) {
        return;
    }
    U16x4 out;
    if (!SourceColour<Tex, Linear, Fog>(c, v, out)) {
        return;
    }
    if constexpr (Blend) {
        out = BlendOver(c, out, color);
    }
    color = Pack565(out);
    if constexpr (Z == ZMode::TestWrite) {
        *depth = z;
    }
}

// The next pixel's values. z, 1/w and the texture coordinates are summed
// one step at a time: any other order of the float additions gives other
// bits, and the pixels must not depend on how many are shaded at once.
template <bool Tex, bool Fog, ZMode Z>
QUARNEL_ALWAYS_INLINE void StepPixel(SpanValues& v, const SpanValues& d)
{
    if constexpr (Z != ZMode::Off) {
        v.z += d.z;
    }
    v.color += d.color;
    if constexpr (Tex) {
        v.q += d.q;
        v.s += d.s;
        v.t += d.t;
    }
    if constexpr (Fog) {
        v.f += d.f;
    }
}

template <bool Tex, bool Linear, bool Fog, bool Blend, ZMode Z>
void DrawSpan(const SpanContext& c, uint16_t* color, float* depth, int count, SpanValues v,
              const SpanValues& d)
{
    for (int i = 0; i < count; ++i) {
        ShadePixel<Tex, Linear, Fog, Blend, Z>(c, v, color[i], Z != ZMode::Off ? depth + i : nullptr);
        StepPixel<Tex, Fog, Z>(v, d);
    }
}

// This thread's pixel counts, added to the shared ones once it has drawn its part
// of a call.
thread_local PixelCounts t_counts;
std::atomic<int64_t> g_spanPixels{0};
std::atomic<int64_t> g_keyedFiltered{0};
std::atomic<int64_t> g_oneByOne{0};
std::atomic<int64_t> g_byWorkers{0};
std::atomic<int64_t> g_rowMixed{0};
std::atomic<int64_t> g_dark{0};

void PublishPixelCounts()
{
    g_spanPixels.fetch_add(t_counts.spans, std::memory_order_relaxed);
    g_keyedFiltered.fetch_add(t_counts.keyedFiltered, std::memory_order_relaxed);
    g_oneByOne.fetch_add(t_counts.oneByOne, std::memory_order_relaxed);
    g_rowMixed.fetch_add(t_counts.rowMixed, std::memory_order_relaxed);
    g_dark.fetch_add(t_counts.dark, std::memory_order_relaxed);
    t_counts = PixelCounts{};
}

// Eight pixels shaded side by side, one lane each, every channel in its own
// vector. Each lane computes exactly what ShadePixel computes for its pixel
// (the same float operations on the same values, the same integer
// roundings); where that cannot be done in 32-bit lanes (texture
// coordinates beyond them) the pixel goes through ShadePixel itself.
//
// No function here takes or returns a vector of eight lanes by value: they
// go by reference, in memory, so a helper the compiler leaves out of line
// (an unoptimised build) reads and writes them alike whether it was built
// for SSE2 or AVX2. By value, the two instruction sets pass them in
// different registers.
constexpr int kLanes = 8;
using F32x8 = float __attribute__((vector_size(32)));
using I32x8 = int32_t __attribute__((vector_size(32)));
using U32x8 = uint32_t __attribute__((vector_size(32)));
using I16x8 = int16_t __attribute__((vector_size(16)));

constexpr U32x8 kLaneIndex = {0, 1, 2, 3, 4, 5, 6, 7};

// What every pixel of a row-mix span shares (raster_row_span.h): its texture
// row's columns mixed down, one packed texel each, its colour, fog factor
// and fog part, and its 1/w inverted.
struct RowMixRow {
    const uint32_t* columns;
    uint16_t vertex[4];
    uint16_t f;
    uint16_t fogPart[4];
    float w;
};

// The same loop built for the instruction sets: SSE2 is in every x86-64
// processor; AVX2 doubles the width of the float and 32-bit lanes. No FMA:
// fused multiply-adds would round differently.
namespace sse2 {
#include "host/raster_lanes.h"
}  // namespace sse2

#if defined(__x86_64__)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
#include "host/raster_lanes.h"
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#else
namespace avx2 = sse2;
#endif

template <bool Tex, bool Linear, bool Fog, bool Blend, ZMode Z>
void DrawSpanSse2(const SpanContext& c, uint16_t* color, float* depth, int count, SpanValues v,
                  const SpanValues& d)
{
    sse2::DrawSpanWide<Tex, Linear, Fog, Blend, Z>(c, color, depth, count, v, d);
}

template <bool Tex, bool Linear, bool Fog, bool Blend, ZMode Z>
#if defined(__x86_64__)
__attribute__((target("avx2")))
#endif
void DrawSpanAvx2(const SpanContext& c, uint16_t* color, float* depth, int count, SpanValues v,
                  const SpanValues& d)
{
    avx2::DrawSpanWide<Tex, Linear, Fog, Blend, Z>(c, color, depth, count, v, d);
}

template <bool Fog, ZMode Z>
int RowMixGroupsSse2(const SpanContext& c, const RowMixRow& row, uint16_t* color, float* depth, int count,
                     SpanValues& v, const SpanValues& d)
{
    return sse2::RowMixGroups<Fog, Z>(c, row, color, depth, count, v, d);
}

template <bool Fog, ZMode Z>
#if defined(__x86_64__)
__attribute__((target("avx2")))
#endif
int RowMixGroupsAvx2(const SpanContext& c, const RowMixRow& row, uint16_t* color, float* depth, int count,
                     SpanValues& v, const SpanValues& d)
{
    return avx2::RowMixGroups<Fog, Z>(c, row, color, depth, count, v, d);
}

template <SpanWidth W, bool Tex, bool Linear, bool Fog, bool Blend, ZMode Z>
constexpr SpanFn kSpanOf = W == SpanWidth::OnePixel ? DrawSpan<Tex, Linear, Fog, Blend, Z>
                           : W == SpanWidth::Sse2   ? DrawSpanSse2<Tex, Linear, Fog, Blend, Z>
                                                    : DrawSpanAvx2<Tex, Linear, Fog, Blend, Z>;

// Owned pixels are opaque: no blending.
template <SpanWidth W, bool Tex, bool Linear, bool Fog, bool Blend>
constexpr std::array<SpanFn, 4> kByZ = {kSpanOf<W, Tex, Linear, Fog, Blend, ZMode::Off>,
                                        kSpanOf<W, Tex, Linear, Fog, Blend, ZMode::TestWrite>,
                                        kSpanOf<W, Tex, Linear, Fog, Blend, ZMode::TestOnly>,
                                        Blend ? nullptr : kSpanOf<W, Tex, Linear, Fog, false, ZMode::Owned>};
template <SpanWidth W, bool Tex, bool Linear, bool Fog>
constexpr std::array<std::array<SpanFn, 4>, 2> kByBlend = {kByZ<W, Tex, Linear, Fog, false>,
                                                           kByZ<W, Tex, Linear, Fog, true>};
template <SpanWidth W, bool Tex, bool Linear>
constexpr std::array<std::array<std::array<SpanFn, 4>, 2>, 2> kByFog = {kByBlend<W, Tex, Linear, false>,
                                                                        kByBlend<W, Tex, Linear, true>};
using SpanTable = std::array<std::array<std::array<std::array<SpanFn, 4>, 2>, 2>, 3>;
template <SpanWidth W>
constexpr SpanTable kSpansOf = {kByFog<W, false, false>, kByFog<W, true, false>, kByFog<W, true, true>};
constexpr std::array<SpanTable, 3> kSpans = {kSpansOf<SpanWidth::OnePixel>, kSpansOf<SpanWidth::Sse2>,
                                             kSpansOf<SpanWidth::Avx2>};

// Spans of one colour that pass every depth test (screen clears,
// rectangles of flat colour): the pixel is shaded once and the span filled.
// Over a blend that keeps part of the destination, each 5-6-5 channel maps
// through a small table, since a blended channel depends only on the same
// channel below.
class FlatFill {
public:
    // The table was built for another call's blending.
    void Forget() { built_ = false; }

    void Span(const SpanContext& c, bool fog, bool blend, bool writeZ, uint16_t* color, float* depth,
              int count, const SpanValues& v)
    {
        U16x4 out;
        if (fog) {
            SourceColour<false, false, true>(c, v, out);
        } else {
            SourceColour<false, false, false>(c, v, out);
        }
        if (writeZ) {
            std::fill(depth, depth + count, ClampDepth(v.z));
        }
        if (blend && BlendFactor(c.destBlend, out[3]) != 0) {
            Table(c, out);
            for (int i = 0; i < count; ++i) {
                uint32_t d = color[i];
                color[i] = static_cast<uint16_t>(red_[d >> 11] | green_[(d >> 5) & 63] | blue_[d & 31]);
            }
            return;
        }
        // Nothing of the destination stays: blending over black is the same.
        std::fill(color, color + count, Pack565(blend ? BlendOver(c, out, 0) : out));
    }

private:
    void Table(const SpanContext& c, U16x4 out)
    {
        uint64_t key;
        std::memcpy(&key, &out, sizeof(key));
        if (built_ && key == key_) {
            return;
        }
        built_ = true;
        key_ = key;
        for (uint32_t i = 0; i < 64; ++i) {
            // The destination i in every channel at once; lanes out of a
            // channel's range are not read.
            uint32_t d = (i & 31) << 11 | i << 5 | (i & 31);
            uint16_t packed = Pack565(BlendOver(c, out, d));
            if (i < 32) {
                red_[i] = packed & 0xF800;
                blue_[i] = packed & 0x001F;
            }
            green_[i] = packed & 0x07E0;
        }
    }

    bool built_ = false;
    uint64_t key_ = 0;
    uint16_t red_[32] = {}, green_[64] = {}, blue_[32] = {};
};

inline int64_t CeilDiv(int64_t n, int64_t d)
{
    int64_t q = n / d;
    return q + (n % d > 0);
}

inline int64_t FloorDiv(int64_t n, int64_t d)
{
    int64_t q = n / d;
    return q - (n % d < 0);
}

// An edge from its upper to its lower end, in 1/256 pixel.
struct Edge {
    int64_t x0, y0, dx, dy;
};

// Walks an edge down the rows: on each row, the first pixel column at or
// right of the edge (a pixel centre on the edge counts as right of it).
// The edge's x at a row centre is the fraction n / d; its whole part and
// remainder are stepped row by row, so only the first row divides.
class EdgeWalker {
public:
    void Start(const Edge& e, int64_t yc)
    {
        d_ = kSubpixel * e.dy;
        int64_t n = e.x0 * e.dy + (yc - e.y0) * e.dx;
        q_ = FloorDiv(n, d_);
        r_ = n - q_ * d_;
        int64_t step = kSubpixel * e.dx;
        stepQ_ = FloorDiv(step, d_);
        stepR_ = step - stepQ_ * d_;
    }
    int64_t Column() const { return q_ + (r_ > 0); }
    void NextRow()
    {
        q_ += stepQ_;
        r_ += stepR_;
        if (r_ >= d_) {
            r_ -= d_;
            ++q_;
        }
    }

private:
    int64_t q_ = 0, r_ = 0, d_ = 1, stepQ_ = 0, stepR_ = 0;
};

// In 1/256 pixel; within the guard band these fit 32 bits, which keeps a
// batch's stored triangles small.
struct Corner {
    int32_t x, y;
};

// Which corners make a draw leave the target as it is. The destination is
// weighed 255 by INVSRCALPHA or ONE under a source alpha of 0, and by ONE
// always; (d x 255 + 255) >> 8 gives d back, which packs to the same 5-6-5
// pixel. What is added is the source colour weighed by the source factor:
// nothing when SRCALPHA meets an alpha of 0 at every corner (the vertices'
// alpha: a texture with alpha would replace it), or when the vertex colour
// is black at every corner (a texel modulates black to black) and fog
// leaves black black: fog off or black, or a factor of 255 at every corner.
// A pixel that writes depth still changes the target.
struct AddsNothing {
    bool whenClear = false;  // corners of alpha 0
    bool whenBlack = false;  // black corners
    bool fogKeepsBlack = false;

    AddsNothing() = default;
    AddsNothing(const Setup& setup, bool writesDepth, bool textured)
    {
        if (!setup.blend || writesDepth) {
            return;
        }
        bool overDest = setup.destBlend == D3DBLEND_INVSRCALPHA || setup.destBlend == D3DBLEND_ONE;
        whenClear = overDest && setup.srcBlend == D3DBLEND_SRCALPHA && !(textured && setup.texture.hasAlpha);
        whenBlack = setup.destBlend == D3DBLEND_ONE;
        fogKeepsBlack = !setup.fog || (setup.fogColor & 0xFFFFFF) == 0;
    }

    bool Of(const D3DTLVERTEX* vertices, size_t count) const
    {
        bool clear = whenClear, black = whenBlack;
        for (size_t i = 0; i < count && (clear || black); ++i) {
            const D3DTLVERTEX& v = vertices[i];
            clear = clear && (v.color >> 24) == 0;
            black = black && (v.color & 0xFFFFFF) == 0 && (fogKeepsBlack || (v.specular >> 24) == 255);
        }
        return clear || black;
    }
};

bool IsTextured(const Setup& setup)
{
    return setup.texture.argb && setup.texture.width > 0 && setup.texture.height > 0;
}

// One call's state, the same for each of its triangles.
struct CallState {
    const Target* target;
    const Setup* setup;
    SpanContext context;
    bool textured;
    size_t width;  // the span loop's SpanWidth
    size_t z;      // ZMode: 0 no Z, 1 test and write, 2 test only, 3 owned
    AddsNothing adds;
};

// A triangle ready to be walked row by row: its corners in 1/256 pixel,
// top to bottom; the rows it covers within the clip rectangle; the planes
// its attributes lie on and the span loop that shades it.
struct Walk {
    std::array<Corner, 3> p;
    int32_t yStart, yEnd;
    bool middleOnRight;
    bool flat;          // one colour passing every depth test: a fill
    uint32_t call = 0;  // the call it belongs to, in a batch of several
    SpanFn span;
    Gradients g;
};

// z, 1/w, s and t set in one store: read back whole, values stored a lane
// at a time would wait for each other.
void SetFloats(SpanValues& v, F32x4 zqst)
{
    static_assert(offsetof(SpanValues, t) == offsetof(SpanValues, z) + 3 * sizeof(float));
    std::memcpy(&v.z, &zqst, sizeof(zqst));
}

SpanValues StepsOf(const Gradients& g)
{
    SpanValues step;
    SetFloats(step, g.dx[0]);
    step.color = ToFixedLanes(g.dx[1]);
    step.f = ToFixed(g.f.dx);
    return step;
}

#include "host/raster_row_span.h"

// False when the triangle covers no row of the clip rectangle.
bool PrepareWalk(const CallState& call, SpanFn span, const Vtx& a, const Vtx& b, const Vtx& c, Walk& w)
{
    // Coordinates are within the guard band here, far from overflow.
    auto round = [](float v) {
        double scaled = double{v} * kSubpixel;
        return static_cast<int64_t>(scaled + (scaled >= 0 ? 0.5 : -0.5));
    };
    auto snap = [&round](const Vtx& v) {
        return Corner{static_cast<int32_t>(round(v.x)), static_cast<int32_t>(round(v.y))};
    };
    std::array<Corner, 3>& p = w.p;
    p = {snap(a), snap(b), snap(c)};
    // Top to bottom, left to right on a row (corners alike may go either way).
    auto above = [](const Corner& l, const Corner& r) { return l.y != r.y ? l.y < r.y : l.x < r.x; };
    if (above(p[1], p[0])) {
        std::swap(p[0], p[1]);
    }
    if (above(p[2], p[1])) {
        std::swap(p[1], p[2]);
        if (above(p[1], p[0])) {
            std::swap(p[0], p[1]);
        }
    }
    int64_t cross =
        int64_t{p[2].x - p[0].x} * (p[1].y - p[0].y) - int64_t{p[1].x - p[0].x} * (p[2].y - p[0].y);
    if (cross == 0) {
        return false;
    }
    w.middleOnRight = cross < 0;
    const ClipRect& clip = call.target->clip;
    w.yStart = static_cast<int32_t>(std::max<int64_t>(CeilDiv(p[0].y, kSubpixel), clip.y0));
    w.yEnd = static_cast<int32_t>(std::min<int64_t>(CeilDiv(p[2].y, kSubpixel), clip.y1));
    if (w.yStart >= w.yEnd) {
        return false;
    }
    w.g = MakeGradients(a, b, c);
    w.span = span;

    // A span of one colour that every depth test passes is a fill.
    const SpanContext& context = call.context;
    const Setup& setup = *call.setup;
    SpanValues step = StepsOf(w.g);
    if (SpanFn rowMix = RowMixFor(call, span, step)) {
        w.span = rowMix;
    }
    bool oneColour = !call.textured && step.color[0] == 0 && step.color[1] == 0 && step.color[2] == 0 &&
                     step.color[3] == 0 && (!setup.fog || step.f == 0);
    bool depthOneValue = step.z == 0.0f || !context.zWrite;
    w.flat = oneColour && (!context.zTest || (context.zPasses == 7 && depthOneValue));
    return true;
}

// Calls `span(y, left, right)` for each row of `w` from `first` up to `end`
// that holds pixels: those from `left` up to `right`. Edges are started at
// the first row from their exact fractions, so a walk split into row bands
// meets every pixel exactly as one walk does.
template <typename Span>
QUARNEL_ALWAYS_INLINE void ForEachSpan(const ClipRect& clip, const Walk& w, int64_t first, int64_t end,
                                       Span&& span)
{
    int64_t yStart = std::max<int64_t>(w.yStart, first);
    int64_t yEnd = std::min<int64_t>(w.yEnd, end);
    if (yStart >= yEnd) {
        return;
    }
    const std::array<Corner, 3>& p = w.p;
    Edge longEdge{p[0].x, p[0].y, p[2].x - p[0].x, p[2].y - p[0].y};
    Edge upperEdge{p[0].x, p[0].y, p[1].x - p[0].x, p[1].y - p[0].y};
    Edge lowerEdge{p[1].x, p[1].y, p[2].x - p[1].x, p[2].y - p[1].y};

    EdgeWalker longWalk, shortWalk;
    longWalk.Start(longEdge, yStart * kSubpixel);
    bool upperHalf = yStart * kSubpixel < p[1].y;
    shortWalk.Start(upperHalf ? upperEdge : lowerEdge, yStart * kSubpixel);
    for (int64_t y = yStart; y < yEnd; ++y, longWalk.NextRow(), shortWalk.NextRow()) {
        int64_t yc = y * kSubpixel;
        if (upperHalf && yc >= p[1].y) {
            upperHalf = false;
            shortWalk.Start(lowerEdge, yc);
        }
        int64_t left = longWalk.Column();
        int64_t right = shortWalk.Column();
        if (!w.middleOnRight) {
            std::swap(left, right);
        }
        left = std::max<int64_t>(left, clip.x0);
        right = std::min<int64_t>(right, clip.x1);
        if (left < right) {
            span(y, left, right);
        }
    }
}

// z, 1/w, s and t at a span's first pixel.
QUARNEL_ALWAYS_INLINE F32x4 HeadAt(const Gradients& g, int64_t y, int64_t left)
{
    float dx = static_cast<float>(left) - g.x0;
    float dy = static_cast<float>(y) - g.y0;
    return g.at0[0] + g.dx[0] * dx + g.dy[0] * dy;
}

// The values at a span's first pixel.
SpanValues SpanStart(const CallState& call, const Gradients& g, int64_t y, int64_t left)
{
    float dx = static_cast<float>(left) - g.x0;
    float dy = static_cast<float>(y) - g.y0;
    F32x4 head = HeadAt(g, y, left);
    F32x4 colour = g.at0[1] + g.dx[1] * dx + g.dy[1] * dy;
    SpanValues start;
    // Untextured: 1/w 1, s and t 0.
    SetFloats(start, call.textured ? head : __builtin_shufflevector(head, F32x4{0, 1, 0, 0}, 0, 5, 6, 7));
    start.color = ToFixedLanes(colour);
    start.f = 255 << 16;
    if (call.setup->fog) {
        start.f = ToFixed(g.f.at0 + g.f.dx * dx + g.f.dy * dy);
    }
    return start;
}

// Of four pixels, those where depth `z` passes over `stored`, as
// ShadeGroup compares them.
QUARNEL_ALWAYS_INLINE I32x4 PassesOfFour(const SpanContext& c, const F32x4& z, const F32x4& stored)
{
    I32x4 greater = z > stored, equal = z == stored;
    I32x4 less = ~(greater | equal);  // unordered counts as less, as in DepthPasses
    return (less & c.passesLess) | (equal & c.passesEqual) | (greater & c.passesGreater);
}

// The first pixel from `from` up to `to` where depth `z` passes, or `to`.
int64_t FirstPassing(const SpanContext& c, float z, const float* depth, int64_t from, int64_t to)
{
    const F32x4 zs = F32x4{} + z;
    for (; from + 4 <= to; from += 4) {
        F32x4 stored;
        std::memcpy(&stored, depth + from, sizeof(stored));
        uint64_t lanes[2];
        I32x4 pass = PassesOfFour(c, zs, stored);
        std::memcpy(lanes, &pass, sizeof(lanes));
        if ((lanes[0] | lanes[1]) != 0) {
            break;
        }
    }
    while (from < to && !DepthPasses(c.zPasses, z, depth[from])) {
        ++from;
    }
    return from;
}

// Narrows a span of one depth that tests depth without writing it to its
// pixels from the first that passes to the last, `start` stepped to the
// first as the span loop would step it; false when none passes. Every
// pixel of the span compares the same depth (a step of zero leaves it, or
// turns -0 into +0, which compares alike), so those left out would fail.
// `depth` is the row's.
bool TrimToPassing(const SpanContext& c, const float* depth, SpanValues& start, const SpanValues& step,
                   int64_t& left, int64_t& right)
{
    const float z = ClampDepth(start.z);
    int64_t first = FirstPassing(c, z, depth, left, right);
    if (first == right) {
        return false;
    }
    while (!DepthPasses(c.zPasses, z, depth[right - 1])) {
        --right;
    }
    for (; left < first; ++left) {
        StepPixel<true, true, ZMode::TestWrite>(start, step);
    }
    return true;
}

// Draws the rows of `w` from `first` up to `end`.
void WalkRows(const CallState& call, const Walk& w, int64_t first, int64_t end, FlatFill& flat)
{
    SpanValues step = StepsOf(w.g);
    const Target& target = *call.target;
    const SpanContext& context = call.context;
    const Setup& setup = *call.setup;
    bool flatWritesZ = context.zTest && context.zWrite;
    bool trims = call.z == static_cast<size_t>(ZMode::TestOnly) && step.z == 0.0f && !w.flat;
    ForEachSpan(target.clip, w, first, end, [&](int64_t y, int64_t left, int64_t right) {
        SpanValues start = SpanStart(call, w.g, y, left);
        float* depthRow = target.depth ? target.depth + y * target.depthPitch : nullptr;
        if (trims && !TrimToPassing(context, depthRow, start, step, left, right)) {
            return;
        }
        uint16_t* color = target.color + y * target.colorPitch + left;
        float* depth = depthRow ? depthRow + left : nullptr;
        t_counts.spans += right - left;
        if (w.flat) {
            flat.Span(context, setup.fog, setup.blend, flatWritesZ, color, depth,
                      static_cast<int>(right - left), start);
        } else {
            w.span(context, color, depth, static_cast<int>(right - left), start, step);
        }
    });
}

// Sutherland-Hodgman against the band around the clip rectangle; the
// attributes are affine on the screen, so clipping mixes them linearly.
int ClipToBand(const ClipRect& clip, std::array<Vtx, 9>& poly, int count)
{
    const float lo[2] = {static_cast<float>(clip.x0) - 1.0f, static_cast<float>(clip.y0) - 1.0f};
    const float hi[2] = {static_cast<float>(clip.x1) + 1.0f, static_cast<float>(clip.y1) + 1.0f};
    for (int plane = 0; plane < 4; ++plane) {
        int axis = plane & 1;
        bool upper = plane >= 2;
        auto coord = [axis](const Vtx& v) { return axis ? v.y : v.x; };
        auto distance = [&](const Vtx& v) { return upper ? hi[axis] - coord(v) : coord(v) - lo[axis]; };
        std::array<Vtx, 9> out{};
        int outCount = 0;
        for (int i = 0; i < count; ++i) {
            const Vtx& cur = poly[static_cast<size_t>(i)];
            const Vtx& next = poly[static_cast<size_t>((i + 1) % count)];
            float dc = distance(cur), dn = distance(next);
            if (dc >= 0) {
                out[static_cast<size_t>(outCount++)] = cur;
            }
            if ((dc >= 0) != (dn >= 0)) {
                out[static_cast<size_t>(outCount++)] = Lerp(cur, next, dc / (dc - dn));
            }
        }
        poly = out;
        count = outCount;
        if (count < 3) {
            return 0;
        }
    }
    return count;
}

bool Finite(float v)
{
    return std::isfinite(v);
}

Vtx Convert(const D3DTLVERTEX& in, bool perspective)
{
    float q = perspective ? in.rhw : 1.0f;
    float tu = Finite(in.tu) ? in.tu : 0.0f;
    float tv = Finite(in.tv) ? in.tv : 0.0f;
    auto byte = [](DWORD c, int shift) { return static_cast<float>((c >> shift) & 0xFF); };
    return {in.sx,
            in.sy,
            in.sz,
            q,
            tu * q,
            tv * q,
            byte(in.color, 16),
            byte(in.color, 8),
            byte(in.color, 0),
            byte(in.color, 24),
            byte(in.specular, 24)};
}

bool UsesLinearFilter(const Setup& setup, const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c)
{
    if (setup.linearMag == setup.linearMin) {
        return setup.linearMag;
    }
    // Minification when a pixel covers more than a texel, judged over the
    // whole triangle.
    const Texture& t = setup.texture;
    double screen =
        (double{b.sx} - a.sx) * (double{c.sy} - a.sy) - (double{c.sx} - a.sx) * (double{b.sy} - a.sy);
    double texels =
        ((double{b.tu} - a.tu) * (double{c.tv} - a.tv) - (double{c.tu} - a.tu) * (double{b.tv} - a.tv)) *
        t.width * t.height;
    return std::fabs(texels) > std::fabs(screen) ? setup.linearMin : setup.linearMag;
}

Sampler MakeSampler(const Setup& setup)
{
    const Texture& t = setup.texture;
    Sampler s;
    s.argb = t.argb;
    s.keyed = t.keyed;
    s.width = t.width;
    s.height = t.height;
    s.fwidth = static_cast<float>(t.width);
    s.fheight = static_cast<float>(t.height);
    s.maskU = (t.width & (t.width - 1)) == 0 ? t.width - 1 : -1;
    s.maskV = (t.height & (t.height - 1)) == 0 ? t.height - 1 : -1;
    s.inverseWidth = 1.0f / s.fwidth;
    s.inverseHeight = 1.0f / s.fheight;
    s.clampU = setup.clampU;
    s.clampV = setup.clampV;
    s.hasAlpha = t.hasAlpha;
    s.lit = t.lit;
    return s;
}

CallState MakeCall(const Target& target, const Setup& setup)
{
    CallState call{&target, &setup, SpanContext{}, false, 0, 0, {}};
    call.textured = IsTextured(setup);
    SpanContext& context = call.context;
    context.zTest = setup.zTest && target.depth;
    context.zWrite = setup.zWrite;
    // Numbers outside the enumeration pass everything.
    context.zPasses = setup.zFunc >= D3DCMP_NEVER && setup.zFunc <= D3DCMP_ALWAYS ? setup.zFunc - 1 : 7;
    context.passesLess = -static_cast<int32_t>(context.zPasses & 1);
    context.passesEqual = -static_cast<int32_t>((context.zPasses >> 1) & 1);
    context.passesGreater = -static_cast<int32_t>((context.zPasses >> 2) & 1);
    context.srcBlend = setup.srcBlend;
    context.destBlend = setup.destBlend;
    context.fog = Lanes(setup.fogColor & 0xFFFFFF);
    call.adds = AddsNothing(setup, context.zTest && context.zWrite, call.textured);
    if (call.textured) {
        context.sampler = MakeSampler(setup);
        context.darkAddsNothing = call.adds.whenBlack;
        context.fogKeepsBlack = call.adds.fogKeepsBlack;
    }
    call.width = static_cast<size_t>(CurrentSpanWidth());
    call.z = !context.zTest ? 0 : (context.zWrite ? 1 : 2);
    return call;
}

// True when drawing the triangle would leave the target as it is.
bool ChangesNothing(const CallState& call, const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c)
{
    if (!call.adds.whenClear && !call.adds.whenBlack) {
        return false;
    }
    const D3DTLVERTEX corners[3] = {a, b, c};
    return call.adds.Of(corners, 3);
}

// Hands `emit` each walk the triangle makes: none when it is culled, misses
// the clip rectangle or changes nothing, several when it reaches past the
// guard band.
template <typename Emit>
void PrepareTriangle(const CallState& call, const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c,
                     Emit&& emit)
{
    const Setup& setup = *call.setup;
    const ClipRect& clip = call.target->clip;
    for (const D3DTLVERTEX* v : {&a, &b, &c}) {
        if (!Finite(v->sx) || !Finite(v->sy) || !Finite(v->sz)) {
            return;
        }
    }
    double area =
        (double{b.sx} - a.sx) * (double{c.sy} - a.sy) - (double{c.sx} - a.sx) * (double{b.sy} - a.sy);
    if (area == 0 || (setup.cull == D3DCULL_CW && area > 0) || (setup.cull == D3DCULL_CCW && area < 0)) {
        return;
    }
    if (ChangesNothing(call, a, b, c)) {
        return;
    }

    bool perspective = call.textured && setup.perspective;
    for (const D3DTLVERTEX* v : {&a, &b, &c}) {
        if (!(v->rhw > 0.0f) || !Finite(v->rhw)) {
            perspective = false;  // no usable 1/w: map the texture affinely
        }
    }
    bool linear = call.textured && UsesLinearFilter(setup, a, b, c);
    size_t kind = call.textured ? (linear ? 2 : 1) : 0;
    bool fog =
        setup.fog && !(call.width != static_cast<size_t>(SpanWidth::OnePixel) && FogLeavesColour(a, b, c));
    SpanFn span = kSpans[call.width][kind][fog][setup.blend][call.z];

    Walk w;
    std::array<Vtx, 9> poly = {Convert(a, perspective), Convert(b, perspective), Convert(c, perspective)};
    bool inBand = std::all_of(poly.begin(), poly.begin() + 3, [&](const Vtx& v) {
        return v.x > clip.x0 - kGuardBand && v.x < clip.x1 + kGuardBand && v.y > clip.y0 - kGuardBand &&
               v.y < clip.y1 + kGuardBand;
    });
    if (inBand) {
        if (PrepareWalk(call, span, poly[0], poly[1], poly[2], w)) {
            emit(w);
        }
        return;
    }
    int count = ClipToBand(clip, poly, 3);
    for (int i = 1; i + 1 < count; ++i) {
        if (PrepareWalk(call, span, poly[0], poly[static_cast<size_t>(i)], poly[static_cast<size_t>(i + 1)],
                        w)) {
            emit(w);
        }
    }
}

void DrawOnThisThread(const CallState& call, const D3DTLVERTEX* vertices, size_t triangles)
{
    FlatFill flat;
    for (size_t i = 0; i < triangles; ++i) {
        const D3DTLVERTEX* v = vertices + 3 * i;
        PrepareTriangle(call, v[0], v[1], v[2],
                        [&](const Walk& w) { WalkRows(call, w, w.yStart, w.yEnd, flat); });
    }
    PublishPixelCounts();
}

// Rows a triangle may touch within the clip rectangle, [first, last]; a
// little wide, never narrow. Empty (first > last) when it misses.
struct RowSpan {
    int first, last;
};

RowSpan RowsOf(const ClipRect& clip, const D3DTLVERTEX* v)
{
    float lo = std::min({v[0].sy, v[1].sy, v[2].sy});
    float hi = std::max({v[0].sy, v[1].sy, v[2].sy});
    if (!(lo <= hi)) {
        return {clip.y0, clip.y1 - 1};  // NaN: let the triangle itself decide
    }
    float first = std::max(std::floor(lo) - 1.0f, static_cast<float>(clip.y0));
    float last = std::min(std::ceil(hi) + 1.0f, static_cast<float>(clip.y1 - 1));
    if (first > last) {
        return {1, 0};
    }
    return {static_cast<int>(first), static_cast<int>(last)};
}

// Fewer pixels than this in a batch are drawn on the calling thread: waking
// the others would cost more than it saves.
constexpr int64_t kThreadedPixels = 16384;

int64_t PixelsAtLeast(const ClipRect& clip, const D3DTLVERTEX* vertices, size_t triangles, int64_t enough)
{
    // Bounding boxes within the clip rectangle; NaN counts as everything.
    int64_t pixels = 0;
    for (size_t i = 0; i < triangles && pixels < enough; ++i) {
        const D3DTLVERTEX* v = vertices + 3 * i;
        float lo = std::max(std::min({v[0].sx, v[1].sx, v[2].sx}), static_cast<float>(clip.x0));
        float hi = std::min(std::max({v[0].sx, v[1].sx, v[2].sx}), static_cast<float>(clip.x1));
        RowSpan rows = RowsOf(clip, v);
        float width = lo <= hi ? hi - lo + 1.0f : (lo > hi ? 0.0f : static_cast<float>(clip.x1 - clip.x0));
        pixels += static_cast<int64_t>(width) * (rows.last - rows.first + 1);
    }
    return pixels;
}

int ThreadsFromEnvironment()
{
    int fallback = CoreCount();
    const char* text = std::getenv("QUARNEL_THREADS");
    if (!text || !*text) {
        return fallback;
    }
    long n = 0;
    if (!SettingNumber(text, 1, kMaxThreads, &n)) {
        std::fprintf(stderr, "QUARNEL_THREADS=%s is not a number from 1 to %d; using %d\n", text, kMaxThreads,
                     fallback);
        return fallback;
    }
    return static_cast<int>(n);
}

WorkerPool& Pool();

// How a batch of draws is shared among the drawing threads while it is still
// being queued. Triangles are copied into chunks as they come. Once the draws
// held reach enough pixels to be worth sharing, the workers are woken and
// every full chunk is handed to them; from then on the threads take their
// work from common counters, so a thread the system is slow to schedule only
// does less:
// - a chunk handed over is filed once, by whichever thread takes it: its
//   triangles prepared into walks, listed by the band of rows they cover;
// - a band draws the chunks in order, as far as they are filed without a
//   gap, and notes where it stopped. One thread at a time draws a band, so
//   every pixel sees its draws in the order they were queued, exactly as on
//   one thread.
// The workers thus draw the first chunks while the caller is still queueing
// the rest. Finishing the batch hands over the last chunk, and the caller
// joins in until every band has drawn every chunk.
//
// A run of opaque draws (raster_visibility.h) is a batch of its own whose
// bands keep the depth of each chunk as it is filed, and shade every chunk
// once the batch is finished.

constexpr uint32_t kChunkTriangles = 64;
// A batch this long is finished and another begun.
constexpr uint32_t kMaxChunks = 512;
constexpr int kMaxBands = 512;

// Walks listed band by band, in their order: band b's indices at
// order[start[b] .. start[b + 1]), and cost[b], the pixels they may cover
// in it. Bands are `rows` tall from row `origin`; `clipOf(walk)` is the
// clip rectangle a walk is drawn in.
struct BandLists {
    std::vector<uint32_t> start, order;
    std::vector<int64_t> cost;

    template <typename ClipOf>
    void Make(const std::vector<Walk>& walks, int64_t origin, int64_t rows, size_t bands, ClipOf&& clipOf)
    {
        auto bandOf = [origin, rows](int64_t row) { return static_cast<size_t>((row - origin) / rows); };
        start.assign(bands + 1, 0);
        cost.assign(bands, 0);
        for (const Walk& w : walks) {
            const ClipRect& clip = clipOf(w);
            auto [left, right] = std::minmax({w.p[0].x, w.p[1].x, w.p[2].x});
            int64_t width = std::min<int64_t>(right / kSubpixel + 1, clip.x1) -
                            std::max<int64_t>(left / kSubpixel, clip.x0);
            width = std::max<int64_t>(width, 0);
            for (size_t band = bandOf(w.yStart), last = bandOf(w.yEnd - 1); band <= last; ++band) {
                ++start[band + 1];
                int64_t first = origin + static_cast<int64_t>(band) * rows;
                cost[band] +=
                    (std::min<int64_t>(w.yEnd, first + rows) - std::max<int64_t>(w.yStart, first)) * width;
            }
        }
        for (size_t band = 0; band < bands; ++band) {
            start[band + 1] += start[band];
        }
        order.resize(start.back());
        // Counted up again while placing; back to the starts after.
        for (uint32_t index = 0; index < walks.size(); ++index) {
            const Walk& w = walks[index];
            for (size_t band = bandOf(w.yStart), last = bandOf(w.yEnd - 1); band <= last; ++band) {
                order[start[band]++] = index;
            }
        }
        for (size_t band = bands; band > 0; --band) {
            start[band] = start[band - 1];
        }
        start[0] = 0;
    }
};

// A call's triangles within one chunk (a call may span chunks).
struct ChunkCall {
    Target target;
    Setup setup;
    CallState state{};    // made by the chunk's filer
    uint32_t serial = 0;  // the call's number in its batch
    uint32_t first = 0;   // its triangles in the chunk: [first, first + count)
    uint32_t count = 0;
};

struct Chunk {
    // Written by the queueing thread before the chunk is handed over.
    std::array<D3DTLVERTEX, 3 * kChunkTriangles> vertices;
    uint32_t triangles = 0;
    std::vector<ChunkCall> calls;
    // Written by its filer: the walks, listed band by band for the bands
    // below `bands`, then `filed` set.
    std::vector<Walk> walks;  // Walk::call indexes `calls`
    BandLists lists;
    std::vector<uint8_t> passed;  // a run's: whether the walk listed there passed the depth test
    int bands = 0;
    std::atomic<bool> filed{false};
};

// A band's progress: the chunks it has drawn, whether a thread is drawing
// it, and the pixels the chunks filed but not drawn may cover.
struct BandState {
    std::atomic<uint32_t> drawn{0};
    std::atomic<bool> busy{false};
    std::atomic<int64_t> pending{0};
    std::atomic<bool> shaded{false};  // a run's: its shading is done
};

// Rows per band: 8 to 16 in a number that shares `rows` out evenly, more
// where that would make too many bands. Few threads take taller bands, up
// to 32 rows while each thread still has eight to take: a triangle's edges
// are started again in every band it crosses.
int BandRowsFor(int rows, int threads)
{
    int tallest = std::clamp(rows / (8 * std::max(threads, 1)), 16, 32);
    int best = 0, bestLoad = 0;
    for (int bandRows = tallest; bandRows >= 8; --bandRows) {
        int bands = (rows + bandRows - 1) / bandRows;
        int load = (bands + threads - 1) / threads * bandRows;
        if (best == 0 || load < bestLoad) {
            best = bandRows;
            bestLoad = load;
        }
    }
    return std::max(best, (rows + kMaxBands - 1) / kMaxBands);
}

// The depth of a target's clip rectangle set to one value, a band of rows
// at a time.
struct DepthFill {
    Target target{};
    float depth = 0;

    // Every row of the clip rectangle.
    void Whole() const { Rows(target.clip.y0, target.clip.y1); }

    // The rows from `first` up to `end` that lie in the clip rectangle.
    void Rows(int64_t first, int64_t end) const
    {
        const ClipRect& clip = target.clip;
        for (int64_t y = std::max<int64_t>(first, clip.y0); y < std::min<int64_t>(end, clip.y1); ++y) {
            float* row = target.depth + y * target.depthPitch;
            std::fill(row + clip.x0, row + clip.x1, depth);
        }
    }
};

#include "host/raster_visibility.h"

class SharedBatch {
public:
    SharedBatch() : job_([this](int share) { Work(share); }), chunks_(kMaxChunks) {}

    bool Empty() const { return used_ == 0 && !fill_; }
    const Target& LastTarget() const { return lastTarget_; }

    // Holds a call's triangles, first drawing those held when its clip
    // rectangle lies above the batch's bands or far below them, or when it
    // joins a run (`owned`: JoinsRun) and they do not or the other way
    // round. The caller holds the drawing lock.
    //
    // Until a batch is shared, a draw of the other kind joins it drawn as
    // it came when the batch is not a run, or is one that hides too little
    // to be drawn as one (which it would then be drawn as it came): small
    // opaque and blended draws taking turns make one batch the threads
    // share rather than many each drawn by the caller alone.
    void Add(const Target& target, const Setup& setup, const D3DTLVERTEX* vertices, size_t triangles,
             bool owned)
    {
        const ClipRect& clip = target.clip;
        if (used_ != 0 && owned != owned_ && !sharing_ && (!owned_ || !coverage_.HidesEnough())) {
            owned_ = false;
            owned = false;
        }
        if (used_ != 0 && (owned != owned_ || !Reaches(clip) || (owned_ && clip.y1 > owners_.Rows()))) {
            Finish();
        }
        if (used_ == 0) {
            owned_ = owned;
            Open(target);
        }
        if (owned_ && !sharing_) {
            coverage_.Add(clip, vertices, triangles);
        }
        lastTarget_ = target;
        ++serial_;
        for (size_t done = 0; done < triangles;) {
            if (!filling_ || filling_->triangles == kChunkTriangles) {
                if (used_ == kMaxChunks) {
                    // Full in mid-call: draw what is held, then the rest.
                    Finish();
                    Open(target);
                    if (owned_) {
                        coverage_.Add(clip, vertices + 3 * done, triangles - done);
                    }
                    ++serial_;
                }
                NextChunk();
            }
            Chunk& c = *filling_;
            uint32_t take =
                static_cast<uint32_t>(std::min<size_t>(kChunkTriangles - c.triangles, triangles - done));
            ChunkCall& call = c.calls.emplace_back();
            call.target = target;
            call.setup = setup;
            call.serial = serial_;
            call.first = c.triangles;
            call.count = take;
            std::copy_n(vertices + 3 * done, 3 * take, c.vertices.begin() + 3 * c.triangles);
            c.triangles += take;
            // Weighed piece by piece, so the workers start within a long
            // call, not after it or, when it fills the batch, never. A run
            // starts once what it holds hides enough to be drawn as one.
            if (!sharing_) {
                pixels_ += PixelsAtLeast(clip, vertices + 3 * done, take, kThreadedPixels - pixels_);
                if (pixels_ >= kThreadedPixels && (!owned_ || coverage_.HidesEnough())) {
                    Share();
                }
            }
            done += take;
        }
    }

    // Sets the depth over `target`'s clip rectangle to `depth` before the
    // draws that follow: band by band as each band is first drawn, so the
    // threads share it and each band's rows are in the cache when its draws
    // come. The batch is empty. The caller holds the drawing lock.
    void FillDepthFirst(const Target& target, float depth)
    {
        fill_ = true;
        fillOf_ = DepthFill{target, depth};
        lastTarget_ = target;
    }

    // Draws everything held and returns when it is drawn. The caller holds
    // the drawing lock.
    void Finish()
    {
        if (used_ == 0) {
            if (fill_) {
                fillOf_.Whole();
                fill_ = false;
            }
            return;
        }
        if (owned_ && !sharing_) {
            // A run that has not started: as a run when it hides enough,
            // else as it came.
            if (!coverage_.HidesEnough()) {
                owned_ = false;
            }
            if (pixels_ >= kThreadedPixels || owned_) {
                Share();
            }
        }
        if (sharing_) {
            HandOver(used_);
            closed_.store(true, std::memory_order_release);
            Signal();
            Work(0);
            pool_->Finish();
        } else {
            DrawAlone();
        }
        if (owned_) {
            owners_.next = ownerBase_ + static_cast<float>(used_ * kOwnersPerChunk);
        }
        Reset();
    }

private:
    // Owner numbers a chunk of a run takes: a triangle reaching past the
    // guard band makes up to seven walks (a polygon of up to nine corners).
    static constexpr uint32_t kOwnersPerChunk = 7 * kChunkTriangles;
    static constexpr int kRunBandRows = 16;

    void Open(const Target& target)
    {
        const ClipRect& clip = target.clip;
        WorkerPool& pool = Pool();
        threads_ = pool.Threads();
        // Sleeping workers are woken now, so they are awake by the time the
        // batch is worth sharing, if it comes to that.
        pool.Wake();
        origin_ = clip.y0;
        // One thread draws a run in one band: each triangle is walked once.
        // More share it in bands of kRunBandRows: its bands' shading, all
        // at its end, is long, and short bands end the threads together.
        if (owned_) {
            bandRows_ = threads_ <= 1 ? std::max(clip.y1 - clip.y0, 1) : kRunBandRows;
            coverage_.Clear();
            int64_t rows = clip.y1;
            if (fill_) {
                rows = std::max<int64_t>(rows, fillOf_.target.clip.y1);
            }
            ownerBase_ =
                owners_.Begin(target.depthPitch, rows, static_cast<float>(kMaxChunks * kOwnersPerChunk));
        } else {
            bandRows_ = BandRowsFor(clip.y1 - clip.y0, threads_);
        }
        bandCount_.store(0, std::memory_order_relaxed);
        Reaches(clip);
        if (fill_ && !Reaches(fillOf_.target.clip)) {
            fillOf_.Whole();
            fill_ = false;
        }
    }

    // Whether the bands reach over `clip`, adding bands below as needed.
    bool Reaches(const ClipRect& clip)
    {
        if (clip.y0 < origin_) {
            return false;
        }
        int64_t needed = (int64_t{clip.y1} - origin_ + bandRows_ - 1) / bandRows_;
        if (needed > kMaxBands) {
            return false;
        }
        int count = bandCount_.load(std::memory_order_relaxed);
        if (needed > count) {
            for (int b = count; b < needed; ++b) {
                bands_[b].drawn.store(0, std::memory_order_relaxed);
                bands_[b].busy.store(false, std::memory_order_relaxed);
                bands_[b].pending.store(0, std::memory_order_relaxed);
                bands_[b].shaded.store(false, std::memory_order_relaxed);
            }
            bandCount_.store(static_cast<int>(needed), std::memory_order_release);
        }
        return true;
    }

    void NextChunk()
    {
        if (filling_ && sharing_) {
            HandOver(used_);
        }
        std::unique_ptr<Chunk>& slot = chunks_[used_++];
        if (!slot) {
            slot = std::make_unique<Chunk>();
        }
        filling_ = slot.get();
    }

    void Share()
    {
        sharing_ = true;
        pool_ = &Pool();
        pool_->Start(job_);
        // Every chunk but the one being filled.
        HandOver(filling_->triangles == kChunkTriangles ? used_ : used_ - 1);
    }

    void HandOver(uint32_t chunks)
    {
        published_.store(chunks, std::memory_order_release);
        Signal();
    }

    void DrawAlone()
    {
        if (fill_) {
            fillOf_.Whole();
        }
        for (uint32_t i = 0; i < used_; ++i) {
            Chunk& c = *chunks_[i];
            for (ChunkCall& call : c.calls) {
                DrawOnThisThread(MakeCall(call.target, call.setup), c.vertices.data() + 3 * call.first,
                                 call.count);
            }
        }
    }

    void Reset()
    {
        for (uint32_t i = 0; i < used_; ++i) {
            Chunk& c = *chunks_[i];
            c.triangles = 0;
            c.calls.clear();
            c.filed.store(false, std::memory_order_relaxed);
        }
        used_ = 0;
        fill_ = false;
        filling_ = nullptr;
        serial_ = 0;
        pixels_ = 0;
        sharing_ = false;
        pool_ = nullptr;
        published_.store(0, std::memory_order_relaxed);
        nextToFile_.store(0, std::memory_order_relaxed);
        closed_.store(false, std::memory_order_relaxed);
    }

    enum class Step { Worked, Idle, Done };

    // A share's work: filing and drawing until the batch is finished and
    // every band has drawn every chunk.
    void Work(int share)
    {
        int cursor = share * bandCount_.load(std::memory_order_acquire) / threads_;
        // The caller waits longer before sleeping: its frame waits for it.
        const auto spin = share == 0 ? 4 * kIdleSpin : kIdleSpin;
        bool idle = false;
        std::chrono::steady_clock::time_point idleSince;
        for (;;) {
            Step step = TryWork(share, cursor);
            if (step == Step::Done) {
                break;
            }
            if (step == Step::Worked) {
                idle = false;
                continue;
            }
            auto now = std::chrono::steady_clock::now();
            if (!idle) {
                idle = true;
                idleSince = now;
            }
            if (now - idleSince < spin) {
                for (int i = 0; i < kPausesPerScan; ++i) {
                    SpinPause();
                }
                continue;
            }
            // Once every chunk is handed over, a worker with nothing to take
            // leaves rather than sleeps: the threads holding bands draw what
            // is left of them and the caller stays to the end, so nothing is
            // stranded, while a sleeper would hold the finish up until the
            // system woke it.
            if (share != 0 && closed_.load(std::memory_order_acquire)) {
                break;
            }
            if (WaitForWork(share, cursor) == Step::Done) {
                break;
            }
        }
        if (share != 0) {
            g_byWorkers.fetch_add(t_counts.spans, std::memory_order_relaxed);
        }
        PublishPixelCounts();
    }

    // Takes one piece of work and does it.
    Step TryWork(int share, int& cursor)
    {
        if (FileNext()) {
            return Step::Worked;
        }
        // Read first: once closed, every chunk is handed over.
        bool closed = closed_.load(std::memory_order_acquire);
        uint32_t published = published_.load(std::memory_order_acquire);
        int bands = bandCount_.load(std::memory_order_acquire);
        // A thread's own bands, its share of the rows, come before the
        // others': their pixels are still in its cache from the batches and
        // frames before, where another core's would have to be fetched.
        int homeBegin = share * bands / threads_, homeEnd = (share + 1) * bands / threads_;
        bool allDrawn = true;
        int chosen = -1;
        bool chosenHome = false;
        int64_t most = -1;
        for (int i = 0; i < bands; ++i) {
            int band = (cursor + i) % bands;
            BandState& s = bands_[band];
            uint32_t drawn = s.drawn.load(std::memory_order_acquire);
            // A run's band shades once the run is closed and its depth kept.
            bool toShade = owned_ && !s.shaded.load(std::memory_order_acquire);
            if (drawn >= published && !toShade) {
                continue;
            }
            allDrawn = false;
            if (s.busy.load(std::memory_order_relaxed)) {
                continue;
            }
            if (drawn < published ? !chunks_[drawn]->filed.load(std::memory_order_acquire) : !closed) {
                continue;
            }
            // Of its own bands, or failing them the others: while draws
            // are queued, the next band along; once every chunk is handed
            // over, the band with most to draw, so the last bands drawn
            // are short ones.
            bool home = band >= homeBegin && band < homeEnd;
            if (chosenHome && !home) {
                continue;
            }
            int64_t pending = s.pending.load(std::memory_order_relaxed);
            if (chosen < 0 || home != chosenHome || (closed && pending > most)) {
                chosen = band;
                chosenHome = home;
                most = pending;
                if (!closed && home) {
                    break;
                }
            }
        }
        if (chosen >= 0) {
            if (!bands_[chosen].busy.exchange(true, std::memory_order_acquire)) {
                DrawBand(chosen);
                cursor = chosen + 1;
            }
            return Step::Worked;
        }
        return closed && allDrawn ? Step::Done : Step::Idle;
    }

    // Waits for others to make work or finish theirs.
    Step WaitForWork(int share, int& cursor)
    {
        sleepers_.fetch_add(1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        uint32_t seen = progress_.load(std::memory_order_relaxed);
        Step step = TryWork(share, cursor);
        if (step == Step::Idle) {
            progress_.wait(seen, std::memory_order_relaxed);
        }
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
        return step;
    }

    // Wakes the sleepers after a change that may give them work: one
    // seen by a sleeper's look for work or the sleeper seen here.
    void Signal()
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (sleepers_.load(std::memory_order_relaxed) > 0) {
            progress_.fetch_add(1, std::memory_order_relaxed);
            progress_.notify_all();
        }
    }

    bool FileNext()
    {
        uint32_t chunk = nextToFile_.load(std::memory_order_relaxed);
        while (chunk < published_.load(std::memory_order_acquire)) {
            if (nextToFile_.compare_exchange_weak(chunk, chunk + 1, std::memory_order_relaxed)) {
                File(*chunks_[chunk]);
                return true;
            }
        }
        return false;
    }

    int BandOf(int64_t row) const { return static_cast<int>((row - origin_) / bandRows_); }

    void File(Chunk& c)
    {
        c.walks.clear();
        for (uint32_t index = 0; index < c.calls.size(); ++index) {
            ChunkCall& call = c.calls[index];
            call.state = MakeCall(call.target, call.setup);
            if (owned_) {
                call.state.z = static_cast<size_t>(ZMode::Owned);
            }
            for (uint32_t i = call.first; i < call.first + call.count; ++i) {
                const D3DTLVERTEX* v = c.vertices.data() + 3 * i;
                PrepareTriangle(call.state, v[0], v[1], v[2], [&c, index](const Walk& w) {
                    c.walks.push_back(w);
                    c.walks.back().call = index;
                });
            }
        }
        c.bands = 0;
        for (const Walk& w : c.walks) {
            c.bands = std::max(c.bands, BandOf(w.yEnd - 1) + 1);
        }
        c.lists.Make(c.walks, origin_, bandRows_, static_cast<size_t>(c.bands),
                     [&c](const Walk& w) -> const ClipRect& { return c.calls[w.call].target.clip; });
        // A run's bands keep depth now and shade later.
        const int64_t passes = owned_ ? 2 : 1;
        if (owned_) {
            c.passed.assign(c.lists.order.size(), 0);
        }
        const std::vector<int64_t>& cost = c.lists.cost;
        for (size_t band = 0; band < cost.size(); ++band) {
            if (cost[band] != 0) {
                bands_[band].pending.fetch_add(passes * cost[band], std::memory_order_relaxed);
            }
        }
        c.filed.store(true, std::memory_order_release);
        Signal();
    }

    // Draws the band's next chunks, as far as they are filed; the caller
    // has marked it busy.
    void DrawBand(int band)
    {
        if (owned_) {
            DrawRunBand(band);
            return;
        }
        BandState& s = bands_[band];
        int64_t first = origin_ + int64_t{band} * bandRows_;
        int64_t end = first + bandRows_;
        // A fill's table is kept while the call stays the same.
        FlatFill flat;
        uint32_t flatSerial = 0;
        uint32_t k = s.drawn.load(std::memory_order_relaxed);
        if (fill_ && k == 0) {
            fillOf_.Rows(first, end);
        }
        int64_t drawnCost = 0;
        for (; k < published_.load(std::memory_order_acquire) &&
               chunks_[k]->filed.load(std::memory_order_acquire);
             ++k) {
            const Chunk& c = *chunks_[k];
            if (band >= c.bands) {
                continue;
            }
            const BandLists& lists = c.lists;
            drawnCost += lists.cost[static_cast<size_t>(band)];
            for (uint32_t i = lists.start[static_cast<size_t>(band)];
                 i < lists.start[static_cast<size_t>(band) + 1]; ++i) {
                const Walk& w = c.walks[lists.order[i]];
                const ChunkCall& call = c.calls[w.call];
                if (call.serial != flatSerial) {
                    flat.Forget();
                    flatSerial = call.serial;
                }
                WalkRows(call.state, w, first, end, flat);
            }
        }
        s.pending.fetch_sub(drawnCost, std::memory_order_relaxed);
        s.drawn.store(k, std::memory_order_release);
        s.busy.store(false, std::memory_order_release);
        Signal();
    }

    // The owner number of a run's walk: each chunk has numbers of its own.
    float OwnerOf(uint32_t chunk, uint32_t walk) const
    {
        return ownerBase_ + static_cast<float>(chunk * kOwnersPerChunk) + static_cast<float>(walk);
    }

    // A run's band: the depth of its next chunks, as far as they are filed,
    // and once the run is closed and every chunk's depth kept, the shading
    // of every chunk. The caller has marked it busy.
    void DrawRunBand(int band)
    {
        BandState& s = bands_[band];
        int64_t first = origin_ + int64_t{band} * bandRows_;
        int64_t end = first + bandRows_;
        // Read first: once closed, every chunk is handed over.
        bool closed = closed_.load(std::memory_order_acquire);
        uint32_t published = published_.load(std::memory_order_acquire);
        uint32_t k = s.drawn.load(std::memory_order_relaxed);
        if (fill_ && k == 0) {
            fillOf_.Rows(first, end);
        }
        auto b = static_cast<size_t>(band);
        int64_t keptCost = 0;
        for (; k < published && chunks_[k]->filed.load(std::memory_order_acquire); ++k) {
            Chunk& c = *chunks_[k];
            if (band >= c.bands) {
                continue;
            }
            keptCost += c.lists.cost[b];
            for (uint32_t i = c.lists.start[b]; i < c.lists.start[b + 1]; ++i) {
                uint32_t index = c.lists.order[i];
                const Walk& w = c.walks[index];
                c.passed[i] =
                    KeepDepth(c.calls[w.call].state, w, OwnerOf(k, index), first, end, owners_) ? 1 : 0;
            }
        }
        if (closed && k == published) {
            for (uint32_t j = 0; j < k; ++j) {
                const Chunk& c = *chunks_[j];
                if (band >= c.bands) {
                    continue;
                }
                for (uint32_t i = c.lists.start[b]; i < c.lists.start[b + 1]; ++i) {
                    if (c.passed[i]) {
                        uint32_t index = c.lists.order[i];
                        const Walk& w = c.walks[index];
                        ShadeOwned(c.calls[w.call].state, w, OwnerOf(j, index), first, end, owners_);
                    }
                }
            }
            s.pending.store(0, std::memory_order_relaxed);
            s.shaded.store(true, std::memory_order_release);
        } else {
            s.pending.fetch_sub(keptCost, std::memory_order_relaxed);
        }
        s.drawn.store(k, std::memory_order_release);
        s.busy.store(false, std::memory_order_release);
        Signal();
    }

    // An idle thread looks for work kPausesPerScan pauses apart, for
    // kIdleSpin before it sleeps. Waking a sleeper takes a system call at
    // best and, on a virtual machine whose idle processors halt, from a
    // tenth of a millisecond to several (measured: a median of 0.9 ms after
    // 3 ms asleep), longer than a frame's drawing on many threads; the
    // chunks of a batch come closer together than this.
    static constexpr std::chrono::microseconds kIdleSpin{250};
    static constexpr int kPausesPerScan = 16;

    // Each group below has cache lines of its own, so that what one side
    // writes often does not keep taking lines from the others.

    // The queueing side, under the drawing lock.
    uint32_t used_ = 0;  // chunks holding triangles, the last one being filled
    Chunk* filling_ = nullptr;
    Target lastTarget_{};
    uint32_t serial_ = 0;
    int64_t pixels_ = 0;  // at least, until it reaches kThreadedPixels
    bool sharing_ = false;
    WorkerPool* pool_ = nullptr;
    const std::function<void(int)> job_;

    // Set when a batch opens (the band count also as it grows), read by
    // every thread.
    alignas(64) std::vector<std::unique_ptr<Chunk>> chunks_;  // kMaxChunks slots, made when first used
    int threads_ = 1;
    int origin_ = 0;  // the first band's first row
    int bandRows_ = 16;
    std::atomic<int> bandCount_{0};
    // A depth fill before the draws (FillDepthFirst).
    bool fill_ = false;
    DepthFill fillOf_;
    // Whether the batch holds a run (JoinsRun), its owners and the first
    // owner number it takes; while it has not started, what it covers.
    bool owned_ = false;
    OwnerBuffer owners_;
    float ownerBase_ = 0;
    Coverage coverage_;

    // Set by the queueing side as it hands chunks over.
    alignas(64) std::atomic<uint32_t> published_{0};  // chunks handed over
    std::atomic<bool> closed_{false};                 // every chunk is handed over

    // Taken by the drawing threads.
    alignas(64) std::atomic<uint32_t> nextToFile_{0};
    // Sleepers wait for `progress_` to change.
    std::atomic<int> sleepers_{0};
    std::atomic<uint32_t> progress_{0};
    alignas(64) std::array<BandState, kMaxBands> bands_;
};

struct Threads {
    std::mutex mutex;
    int wanted = 0;  // 0: not yet read from the environment
    // The pool of the count wanted, once made: read without the lock by
    // every draw.
    std::atomic<WorkerPool*> current{nullptr};
    // A pool for each count asked for, kept once made: a benchmark that
    // compares counts frame by frame starts no threads while it times.
    std::array<std::unique_ptr<WorkerPool>, kMaxThreads + 1> pools;
    // One batch at a time is queued and shared out.
    std::mutex drawing;
    SharedBatch batch;  // guarded by `drawing`
};

Threads& TheThreads()
{
    // Never destroyed: the workers must outlive every device drawing at exit.
    static Threads* threads = new Threads;
    return *threads;
}

WorkerPool& Pool()
{
    Threads& t = TheThreads();
    if (WorkerPool* current = t.current.load(std::memory_order_acquire)) {
        return *current;
    }
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.wanted == 0) {
        t.wanted = ThreadsFromEnvironment();
    }
    std::unique_ptr<WorkerPool>& pool = t.pools[static_cast<size_t>(t.wanted)];
    if (!pool) {
        pool = std::make_unique<WorkerPool>(t.wanted);
    }
    t.current.store(pool.get(), std::memory_order_release);
    return *pool;
}

bool SameSurfaces(const Target& a, const Target& b)
{
    return a.color == b.color && a.colorPitch == b.colorPitch && a.depth == b.depth &&
           a.depthPitch == b.depthPitch;
}

// Draws what the batch holds.
void FinishBatch()
{
    Threads& t = TheThreads();
    std::lock_guard<std::mutex> lock(t.drawing);
    t.batch.Finish();
}

// Draws at once (one thread) or queued with the batch's (more); a draw that
// joins a run of opaque draws is queued on any thread count.
void QueueNow(const Target& target, const Setup& setup, const D3DTLVERTEX* vertices, size_t count)
{
    bool owned = JoinsRun(target, setup);
    if (!owned && ThreadCount() <= 1) {
        FinishBatch();
        DrawOnThisThread(MakeCall(target, setup), vertices, count / 3);
        return;
    }
    Threads& t = TheThreads();
    std::lock_guard<std::mutex> lock(t.drawing);
    if (!t.batch.Empty() && !SameSurfaces(t.batch.LastTarget(), target)) {
        t.batch.Finish();
    }
    t.batch.Add(target, setup, vertices, count / 3, owned);
}

// Wakes the drawing threads ahead of the draws of a frame, unless a batch
// is being drawn (they are awake then).
void WakeWorkers()
{
    Threads& t = TheThreads();
    std::lock_guard<std::mutex> lock(t.drawing);
    if (t.batch.Empty()) {
        Pool().Wake();
    }
}

// Draws what the batch holds, then sets the depth of the target's clip
// rectangle to `depth` ahead of the draws that follow (a whole view's
// depth, which the drawing threads share band by band).
void FinishAndFillDepth(const Target& target, float depth)
{
    FinishBatch();
    Threads& t = TheThreads();
    std::lock_guard<std::mutex> lock(t.drawing);
    t.batch.FillDepthFirst(target, depth);
}

// A backdrop held back until the opaque world in front of it is drawn.
//
// A view's frame draws a backdrop over the whole view (a depth test that
// always passes, depth written, one depth, no blending), maybe more over it
// that neither tests nor writes depth (a cloud grid), then the opaque world
// in front, which hides most of it. Those first draws are held. When the
// first draw of the world comes (no blending, depth tested and written,
// every vertex nearer than the backdrop's depth) and the backdrop covers
// the whole clip rectangle, the depth is set to the backdrop's there, as
// drawing it would have set it, and the world is drawn: it reads none of
// the held draws' colours and every pixel it colours takes a nearer depth.
// The first other draw, or anything that reads or finishes the surfaces,
// first draws the held ones in their order where the depth still holds the
// backdrop's: the pixels the world left, each as the held draws had left
// it. Until the world comes, nothing is out of order: the held draws are
// drawn as they came. The pixels are those of drawing in order.
struct HeldDraw {
    Setup setup;
    std::vector<D3DTLVERTEX> vertices;
    bool backdrop;  // writes the backdrop's depth (else neither tests nor writes it)
};

struct HeldBackdrop {
    std::mutex mutex;
    std::vector<HeldDraw> draws;  // none: nothing is held
    // Whether `draws` holds any, read without the lock: most draws of a
    // frame come while nothing is held.
    std::atomic<bool> any{false};
    Target target;
    float depth = 0;          // the backdrop's
    bool worldDrawn = false;  // the depth holds the backdrop's, and the world is drawn over it
};

HeldBackdrop& TheHeldBackdrop()
{
    static HeldBackdrop* held = new HeldBackdrop;
    return *held;
}

// Vertices this much nearer than the backdrop give no pixel its depth: far
// more than a span's steps can round away.
constexpr float kHeldDepthMargin = 1.0f / 1024;

bool SameClip(const ClipRect& a, const ClipRect& b)
{
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// The depth a draw of one depth throughout writes; false when it has more.
bool OneDepthOf(const D3DTLVERTEX* vertices, size_t count, float& depth)
{
    depth = ClampDepth(vertices[0].sz);
    for (size_t i = 1; i < count; ++i) {
        if (ClampDepth(vertices[i].sz) != depth) {
            return false;
        }
    }
    return depth > kHeldDepthMargin && depth <= 1.0f;
}

// A backdrop: every pixel written, colour and depth, whatever lies there;
// shaded from a texture (one of flat colour is a fill, no cheaper later).
bool IsBackdrop(const Target& target, const Setup& setup)
{
    return target.depth && setup.zTest && setup.zFunc == D3DCMP_ALWAYS && setup.zWrite && !setup.blend &&
           setup.texture.argb && !setup.texture.keyed;
}

// Drawn over a backdrop without reading or writing depth.
bool IsOverBackdrop(const Setup& setup)
{
    return !setup.zTest || (setup.zFunc == D3DCMP_ALWAYS && !setup.zWrite);
}

// Of the world in front of the held draws.
bool IsInFront(const HeldBackdrop& held, const Target& target, const Setup& setup,
               const D3DTLVERTEX* vertices, size_t count)
{
    if (!SameSurfaces(held.target, target) || !setup.zTest || !setup.zWrite || setup.blend) {
        return false;
    }
    const float nearer = held.depth - kHeldDepthMargin;
    for (size_t i = 0; i < count; ++i) {
        if (!(vertices[i].sz < nearer)) {
            return false;
        }
    }
    return true;
}

// Whether two triangles are the halves of a rectangle round the clip
// rectangle, which they then cover: each holds three of its corners, the
// corner one lacks opposite the one the other lacks.
bool HalvesRound(const ClipRect& clip, const D3DTLVERTEX* a, const D3DTLVERTEX* b)
{
    const D3DTLVERTEX* corners[6] = {a, a + 1, a + 2, b, b + 1, b + 2};
    float x0 = a->sx, x1 = x0, y0 = a->sy, y1 = y0;
    for (const D3DTLVERTEX* v : corners) {
        x0 = std::min(x0, v->sx);
        x1 = std::max(x1, v->sx);
        y0 = std::min(y0, v->sy);
        y1 = std::max(y1, v->sy);
    }
    if (!(x0 <= static_cast<float>(clip.x0) && x1 >= static_cast<float>(clip.x1) &&
          y0 <= static_cast<float>(clip.y0) && y1 >= static_cast<float>(clip.y1))) {
        return false;
    }
    unsigned missing[2];
    for (int t = 0; t < 2; ++t) {
        unsigned seen = 0;
        for (int k = 0; k < 3; ++k) {
            const D3DTLVERTEX& v = *corners[3 * t + k];
            bool left = v.sx == x0, top = v.sy == y0;
            if ((!left && v.sx != x1) || (!top && v.sy != y1)) {
                return false;
            }
            seen |= 1u << ((left ? 0 : 1) + (top ? 0 : 2));
        }
        if (__builtin_popcount(seen) != 3) {
            return false;
        }
        missing[t] = static_cast<unsigned>(__builtin_ctz(~seen & 15u));
    }
    return (missing[0] ^ missing[1]) == 3;
}

// Whether the held backdrop covers the whole clip rectangle: two of its
// triangles are halves of a rectangle round it.
bool CoversClip(const HeldBackdrop& held)
{
    std::vector<const D3DTLVERTEX*> triangles;
    for (const HeldDraw& draw : held.draws) {
        for (size_t i = 0; draw.backdrop && i < draw.vertices.size(); i += 3) {
            triangles.push_back(&draw.vertices[i]);
        }
    }
    for (size_t i = 0; i < triangles.size(); ++i) {
        for (size_t j = i + 1; j < triangles.size(); ++j) {
            if (HalvesRound(held.target.clip, triangles[i], triangles[j])) {
                return true;
            }
        }
    }
    return false;
}

// Draws the held draws: in their order as they came, or, once the world is
// drawn, where the depth still holds the backdrop's.
void DrawHeld()
{
    HeldBackdrop& held = TheHeldBackdrop();
    if (!held.any.load(std::memory_order_acquire)) {
        return;
    }
    std::vector<HeldDraw> draws;
    Target target;
    bool behind;
    float depth;
    {
        std::lock_guard<std::mutex> lock(held.mutex);
        draws.swap(held.draws);
        held.any.store(false, std::memory_order_release);
        target = held.target;
        behind = held.worldDrawn;
        depth = held.depth;
        held.worldDrawn = false;
    }
    for (HeldDraw& draw : draws) {
        if (behind) {
            for (D3DTLVERTEX& v : draw.vertices) {
                v.sz = depth;
            }
            draw.setup.zTest = true;
            draw.setup.zFunc = D3DCMP_EQUAL;
            draw.setup.zWrite = false;
        }
        QueueNow(target, draw.setup, draw.vertices.data(), draw.vertices.size());
    }
}

// Holds the draw, or draws what is held before it when it may not wait
// behind them; true when it is held or drawn.
bool HeldOrInFront(const Target& target, const Setup& setup, const D3DTLVERTEX* vertices, size_t count)
{
    HeldBackdrop& held = TheHeldBackdrop();
    if (!held.any.load(std::memory_order_acquire) && !IsBackdrop(target, setup)) {
        return false;
    }
    std::unique_lock<std::mutex> lock(held.mutex);
    if (held.draws.empty()) {
        float depth = 0;
        if (!IsBackdrop(target, setup) || !OneDepthOf(vertices, count, depth)) {
            return false;
        }
        held.target = target;
        held.depth = depth;
        held.worldDrawn = false;
        held.draws.push_back(HeldDraw{setup, {vertices, vertices + count}, true});
        held.any.store(true, std::memory_order_release);
        // The world comes next, drawn on every thread.
        WakeWorkers();
        return true;
    }
    if (IsInFront(held, target, setup, vertices, count)) {
        if (!held.worldDrawn) {
            if (!CoversClip(held)) {
                lock.unlock();
                DrawHeld();
                return false;
            }
            // The backdrop's depth, as drawing it would have left it.
            FinishAndFillDepth(target, held.depth);
            held.worldDrawn = true;
        }
        lock.unlock();
        QueueNow(target, setup, vertices, count);
        return true;
    }
    float depth = 0;
    bool joins =
        !held.worldDrawn && SameSurfaces(held.target, target) && SameClip(held.target.clip, target.clip);
    if (joins && IsBackdrop(target, setup) && OneDepthOf(vertices, count, depth) && depth == held.depth) {
        held.draws.push_back(HeldDraw{setup, {vertices, vertices + count}, true});
        return true;
    }
    if (joins && IsOverBackdrop(setup)) {
        held.draws.push_back(HeldDraw{setup, {vertices, vertices + count}, false});
        return true;
    }
    lock.unlock();
    DrawHeld();
    return false;
}

// A call whose every triangle leaves the target as it is is dropped whole,
// so it neither ends a run of opaque draws nor lets go of a held backdrop.
bool CallChangesNothing(const Target& target, const Setup& setup, const D3DTLVERTEX* vertices, size_t count)
{
    return AddsNothing(setup, setup.zTest && target.depth && setup.zWrite, IsTextured(setup))
        .Of(vertices, count);
}

}  // namespace

void DrawTriangle(const Target& target, const Setup& setup, const D3DTLVERTEX& a, const D3DTLVERTEX& b,
                  const D3DTLVERTEX& c)
{
    const D3DTLVERTEX vertices[3] = {a, b, c};
    const ClipRect& clip = target.clip;
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) {
        return;
    }
    FinishQueued();
    DrawOnThisThread(MakeCall(target, setup), vertices, 1);
}

void DrawTriangles(const Target& target, const Setup& setup, const D3DTLVERTEX* vertices, size_t count)
{
    const ClipRect& clip = target.clip;
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) {
        return;
    }
    size_t triangles = count / 3;
    if (triangles == 0 || CallChangesNothing(target, setup, vertices, triangles * 3)) {
        return;
    }
    DrawHeld();
    if (ThreadCount() <= 1) {
        FinishBatch();
        DrawOnThisThread(MakeCall(target, setup), vertices, triangles);
        return;
    }
    Threads& t = TheThreads();
    std::lock_guard<std::mutex> lock(t.drawing);
    t.batch.Finish();
    t.batch.Add(target, setup, vertices, triangles, false);
    t.batch.Finish();
}

void QueueTriangles(const Target& target, const Setup& setup, const D3DTLVERTEX* vertices, size_t count)
{
    const ClipRect& clip = target.clip;
    count -= count % 3;
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1 || count == 0 ||
        CallChangesNothing(target, setup, vertices, count)) {
        return;
    }
    if (!HeldOrInFront(target, setup, vertices, count)) {
        QueueNow(target, setup, vertices, count);
    }
}

void FinishQueued()
{
    DrawHeld();
    FinishBatch();
}

SpanWidth FastestSpanWidth()
{
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2") ? SpanWidth::Avx2 : SpanWidth::Sse2;
#else
    return SpanWidth::Sse2;
#endif
}

namespace {
std::atomic<int> g_spanWidth{-1};  // -1: not chosen yet
}  // namespace

SpanWidth CurrentSpanWidth()
{
    int width = g_spanWidth.load(std::memory_order_relaxed);
    if (width < 0) {
        width = static_cast<int>(FastestSpanWidth());
        g_spanWidth.store(width, std::memory_order_relaxed);
    }
    return static_cast<SpanWidth>(width);
}

void SetSpanWidth(SpanWidth width)
{
    SpanWidth fastest = FastestSpanWidth();
    g_spanWidth.store(static_cast<int>(width > fastest ? fastest : width), std::memory_order_relaxed);
}

LitTexels FindLitTexels(const uint32_t* argb, const uint8_t* keyed, int width, int height)
{
    LitTexels lit;
    if (width <= 0 || height <= 0) {
        return lit;
    }
    lit = {width, height, -1, -1};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if ((argb[i] & 0xFFFFFF) != 0 && !(keyed && keyed[i])) {
                lit = {std::min(lit.x0, x), std::min(lit.y0, y), std::max(lit.x1, x), std::max(lit.y1, y)};
            }
        }
    }
    return lit;
}

PixelCounts TakePixelCounts()
{
    return {g_spanPixels.exchange(0, std::memory_order_relaxed),
            g_keyedFiltered.exchange(0, std::memory_order_relaxed),
            g_oneByOne.exchange(0, std::memory_order_relaxed),
            g_byWorkers.exchange(0, std::memory_order_relaxed),
            g_rowMixed.exchange(0, std::memory_order_relaxed),
            g_dark.exchange(0, std::memory_order_relaxed)};
}

int CoreCount()
{
    cpu_set_t cores;
    int count = 0;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
        count = CPU_COUNT(&cores);
    } else {
        count = static_cast<int>(std::thread::hardware_concurrency());
    }
    return std::clamp(count, 1, kMaxThreads);
}

int ThreadCount()
{
    return Pool().Threads();
}

void SetThreadCount(int threads)
{
    FinishQueued();
    Threads& t = TheThreads();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.wanted = std::clamp(threads, 1, kMaxThreads);
    t.current.store(nullptr, std::memory_order_release);
}

}  // namespace host::raster
