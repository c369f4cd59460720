// Opaque draws queued in a row are drawn depth first and then shaded once
// per pixel: the pixels, colour and depth, must be exactly those of drawing
// every call in its order, whatever the compare functions, ties of equal
// depth and the draws that break the row.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "host/raster.h"
#include "host/raster_queue.h"

namespace raster_visibility_test {

using host::raster::Setup;
using host::raster::Target;

constexpr int kWidth = 96;
constexpr int kHeight = 64;

struct Frame {
    std::vector<uint16_t> color = std::vector<uint16_t>(kWidth * kHeight, 0x1234);
    std::vector<float> depth = std::vector<float>(kWidth * kHeight, 1.0f);

    Target Of(const host::raster::ClipRect& clip = {0, 0, kWidth, kHeight})
    {
        Target t;
        t.color = color.data();
        t.colorPitch = kWidth;
        t.depth = depth.data();
        t.depthPitch = kWidth;
        t.clip = clip;
        return t;
    }
};

struct Call {
    Setup setup;
    std::vector<D3DTLVERTEX> vertices;
    bool other = false;   // into the other frame
    bool narrow = false;  // within a smaller clip rectangle
    bool alone = false;   // drawn at once rather than queued
    bool slides = false;  // one colour, fog and second texture coordinate throughout
};

// Draws of random triangles: mostly opaque ones that test and write depth
// under every compare function, with few depths so that ties are common
// (the same triangle again in another colour among them), textured or not,
// fogged or not; among them draws that may not join a row: blended, keyed,
// always passing, writing no depth, into another frame or drawn at once.
// With `longRows`, calls of more triangles and few draws that break a row,
// so that a row holds many hundreds of triangles.
struct Scene {
    std::vector<uint32_t> texels = std::vector<uint32_t>(16 * 8);
    std::vector<uint8_t> keyed = std::vector<uint8_t>(16 * 8);
    std::vector<Call> calls;

    explicit Scene(unsigned seed, bool longRows = false)
    {
        std::mt19937 rng(seed);
        auto below = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
        for (size_t i = 0; i < texels.size(); ++i) {
            texels[i] = static_cast<uint32_t>(rng());
            keyed[i] = i % 7 == 0;
        }
        const DWORD compares[] = {D3DCMP_LESS,         D3DCMP_LESSEQUAL, D3DCMP_LESS,  D3DCMP_LESSEQUAL,
                                  D3DCMP_GREATEREQUAL, D3DCMP_GREATER,   D3DCMP_EQUAL, D3DCMP_NOTEQUAL};
        const float depths[] = {0.25f, 0.5f, 0.5f, 0.75f, 1.0f, -0.0f, 1.5f};
        for (int n = 0; n < 90; ++n) {
            Call call;
            Setup& s = call.setup;
            s.zTest = true;
            s.zFunc = compares[below(8)];
            if (below(3) != 0) {
                s.texture.argb = texels.data();
                s.texture.width = 16;
                s.texture.height = 8;
                s.texture.hasAlpha = below(2) == 0;
                s.linearMag = below(2) == 0;
                s.linearMin = below(2) == 0;
                s.clampU = below(3) == 0;
                s.perspective = below(4) != 0;
            }
            s.fog = below(2) == 0;
            s.fogColor = 0x305070;
            switch (below(longRows ? 240 : 18)) {
            case 0:
                s.blend = true;
                s.srcBlend = D3DBLEND_SRCALPHA;
                s.destBlend = D3DBLEND_INVSRCALPHA;
                break;
            case 1:
                s.texture.argb = texels.data();
                s.texture.width = 16;
                s.texture.height = 8;
                s.texture.keyed = keyed.data();
                break;
            case 2:
                s.zFunc = D3DCMP_ALWAYS;
                break;
            case 3:
                s.zWrite = false;
                break;
            case 4:
                call.other = true;
                break;
            case 5:
                call.narrow = true;
                break;
            case 6:
                call.alone = true;
                break;
            case 7:
                // A filtered texture that only slides along the row (the
                // menus' backdrops have a loop of their own).
                s.texture.argb = texels.data();
                s.texture.width = 16;
                s.texture.height = 8;
                s.linearMag = s.linearMin = true;
                s.perspective = false;
                call.slides = true;
                break;
            default:
                break;
            }
            for (unsigned t = 1 + below(longRows ? 30 : 4); t > 0; --t) {
                if (!call.vertices.empty() && below(4) == 0) {
                    // The same triangle again in another colour: a tie at every pixel.
                    size_t at = call.vertices.size() - 3;
                    for (size_t k = 0; k < 3; ++k) {
                        D3DTLVERTEX v = call.vertices[at + k];
                        v.color = static_cast<D3DCOLOR>(rng()) | 0xFF000000;
                        call.vertices.push_back(v);
                    }
                    continue;
                }
                float x = static_cast<float>(below(kWidth + 40)) - 20.0f;
                float y = static_cast<float>(below(kHeight + 40)) - 20.0f;
                bool sloped = below(3) == 0;
                for (int k = 0; k < 3; ++k) {
                    D3DTLVERTEX v{};
                    v.sx = x + static_cast<float>(below(600)) / 10.0f - 20.0f;
                    v.sy = y + static_cast<float>(below(400)) / 10.0f - 10.0f;
                    v.sz = depths[sloped ? below(7) : static_cast<unsigned>(n % 5)];
                    v.rhw = 0.5f + static_cast<float>(below(100)) / 50.0f;
                    v.color = static_cast<D3DCOLOR>(rng());
                    v.specular = static_cast<D3DCOLOR>(rng());
                    v.tu = static_cast<float>(below(64)) / 16.0f;
                    v.tv = static_cast<float>(below(64)) / 16.0f;
                    if (call.slides) {
                        v.color = 0xFFC08040;
                        v.specular = 0xFF000000;
                        v.tv = 0.3f;
                    }
                    call.vertices.push_back(v);
                }
            }
            calls.push_back(std::move(call));
        }
    }
};

TEST(RasterVisibility, QueuedOpaqueRowsAreTheFramesDrawnInOrder)
{
    const host::raster::ClipRect narrow{9, 5, kWidth - 13, kHeight - 7};
    int threadsBefore = host::raster::ThreadCount();
    host::raster::SpanWidth widthBefore = host::raster::CurrentSpanWidth();
    for (host::raster::SpanWidth width :
         {host::raster::SpanWidth::OnePixel, host::raster::FastestSpanWidth()}) {
        host::raster::SetSpanWidth(width);
        for (int threads : {1, 2, 3}) {
            host::raster::SetThreadCount(threads);
            for (unsigned seed = 1; seed <= 16; ++seed) {
                bool longRows = seed > 12;
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", threads " << threads << ", width "
                                                << static_cast<int>(width));
                Scene scene(seed, longRows);
                Frame inOrder[2], queued[2];
                for (const Call& call : scene.calls) {
                    Target t = inOrder[call.other].Of();
                    if (call.narrow) {
                        t.clip = narrow;
                    }
                    host::raster::DrawTriangles(t, call.setup, call.vertices.data(), call.vertices.size());
                }
                for (size_t i = 0; i < scene.calls.size(); ++i) {
                    const Call& call = scene.calls[i];
                    // Now and then the drawing threads catch up with the
                    // caller, as they do between the draws of a frame.
                    if (longRows && threads > 1 && i % 8 == 7) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    Target t = queued[call.other].Of();
                    if (call.narrow) {
                        t.clip = narrow;
                    }
                    if (call.alone) {
                        host::raster::DrawTriangles(t, call.setup, call.vertices.data(),
                                                    call.vertices.size());
                    } else {
                        host::raster::QueueTriangles(t, call.setup, call.vertices.data(),
                                                     call.vertices.size());
                    }
                }
                host::raster::FinishQueued();
                for (int f = 0; f < 2; ++f) {
                    ASSERT_EQ(queued[f].color, inOrder[f].color) << "frame " << f;
                    ASSERT_EQ(queued[f].depth, inOrder[f].depth) << "frame " << f;
                }
            }
        }
    }
    host::raster::SetSpanWidth(widthBefore);
    host::raster::SetThreadCount(threadsBefore);
}

}  // namespace raster_visibility_test
