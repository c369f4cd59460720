// The software rasteriser behind the Direct3D stand-in's DrawPrimitive.
//
// A triangle of pre-transformed vertices is cut into horizontal spans: edges
// are walked in fixed point (1/256 pixel), pixel centres lie at whole
// coordinates, and the top-left rule decides pixels whose centre lies on an
// edge, so neighbouring triangles never share a pixel. Attributes come from
// plane equations evaluated at each span start and stepped per pixel: depth,
// 1/w and texture coordinates x 1/w in float, colour, alpha and fog in
// 16.16 fixed point. Triangles that reach far outside the clip rectangle
// (vertices near the eye's plane give enormous screen coordinates) are first
// clipped in screen space to a band around it.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "host/d3d.h"

namespace host::raster {

// Pixels drawn: x0 <= x < x1, y0 <= y < y1.
struct ClipRect {
    int x0, y0, x1, y1;
};

struct Target {
    uint16_t* color = nullptr;  // 5-6-5
    ptrdiff_t colorPitch = 0;   // in pixels
    float* depth = nullptr;     // null: no Z-buffer
    ptrdiff_t depthPitch = 0;   // in pixels
    ClipRect clip{};
};

// The box holding a texture's drawn texels that are not black (keyed
// texels are not drawn), counted from 0 at the left and top, inclusive.
// The defaults say every texel may be lit.
struct LitTexels {
    int x0 = 0, y0 = 0;
    int x1 = INT_MAX, y1 = INT_MAX;
};

// The lit texels of a width x height texture of 0xAARRGGBB texels, those
// marked in `keyed` (when not null) left out.
LitTexels FindLitTexels(const uint32_t* argb, const uint8_t* keyed, int width, int height);

struct Texture {
    const uint32_t* argb = nullptr;  // null: untextured
    const uint8_t* keyed = nullptr;  // null: no colour keying
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    // Pixels whose filter reads only texels outside these add nothing to a
    // destination blended over ONE, and are passed over before the texture
    // is read.
    LitTexels lit;
};

struct Setup {
    Texture texture;
    bool clampU = false;
    bool clampV = false;
    bool linearMag = false;
    bool linearMin = false;
    bool perspective = true;
    bool zTest = false;  // false: Z neither compared nor written
    DWORD zFunc = D3DCMP_LESSEQUAL;
    bool zWrite = true;
    bool blend = false;
    DWORD srcBlend = D3DBLEND_ONE;
    DWORD destBlend = D3DBLEND_ZERO;
    bool fog = false;
    uint32_t fogColor = 0;  // 0x00RRGGBB
    DWORD cull = D3DCULL_NONE;
};

void DrawTriangle(const Target& target, const Setup& setup, const D3DTLVERTEX& a, const D3DTLVERTEX& b,
                  const D3DTLVERTEX& c);

// Draws `count` / 3 triangles in order. A batch of many pixels is shared
// out among the drawing threads by bands of rows; the pixels are exactly
// those of drawing it on one thread.
void DrawTriangles(const Target& target, const Setup& setup, const D3DTLVERTEX* vertices, size_t count);

// How many pixels a span loop shades at once: one, or eight in SSE2 or
// AVX2 lanes. Every width draws the same pixels. The default is the widest
// the processor runs; SetSpanWidth narrows it (tests and benchmarks), and a
// width the processor lacks falls back to the widest it has. The one-pixel
// width runs the general loops alone; the wider ones also take loops made
// for states the menus draw most (fog that leaves colours as they are, a
// bilinear texture stretched along the row), which draw the same pixels.
enum class SpanWidth { OnePixel, Sse2, Avx2 };
SpanWidth FastestSpanWidth();
SpanWidth CurrentSpanWidth();
void SetSpanWidth(SpanWidth width);

// Pixels the span loops were handed since the last call (those of fills
// included); of them, those whose filter met a keyed texel, those the
// eight-pixel loops left to the one-pixel path, those the worker threads
// drew (the rest the thread that queued them drew), those the loop of a
// texture stretched along the row shaded, and those passed over before the
// texture was read because they would add only black (Texture::lit). For
// benchmarks and tests.
struct PixelCounts {
    int64_t spans = 0;
    int64_t keyedFiltered = 0;
    int64_t oneByOne = 0;
    int64_t byWorkers = 0;
    int64_t rowMixed = 0;
    int64_t dark = 0;
};
PixelCounts TakePixelCounts();

inline constexpr int kMaxThreads = 64;

// The cores this process may run on (its CPU affinity, which `taskset`
// narrows), from 1 to kMaxThreads.
int CoreCount();

// The drawing threads, the caller included: QUARNEL_THREADS, else one per
// core of CoreCount. SetThreadCount overrides it (tests and benchmarks).
int ThreadCount();
void SetThreadCount(int threads);

}  // namespace host::raster
