// A backdrop queued before the opaque world is drawn after it, where the
// world left it: the pixels must be exactly those of drawing every call in
// its order.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/raster.h"
#include "host/raster_queue.h"

namespace {

using host::raster::Setup;
using host::raster::Target;

constexpr int kWidth = 96;
constexpr int kHeight = 64;

struct Call {
    Setup setup;
    std::vector<D3DTLVERTEX> vertices;
};

D3DTLVERTEX Corner(float x, float y, float z, D3DCOLOR colour = 0xFFFFFFFF)
{
    return D3DTLVERTEX{x, y, z, 1.0f, colour, 0xFF000000, x / 16.0f, y / 16.0f};
}

// What a frame draws: a backdrop over the view (two halves, one call
// each), a blended grid over it, the opaque world in front (colour-keyed
// texels, a tie of equal depths, a draw that writes no depth), then a
// blended pass and more world.
struct Scene {
    std::vector<uint32_t> texels = std::vector<uint32_t>(8 * 8);
    std::vector<uint8_t> keyed = std::vector<uint8_t>(8 * 8);
    std::vector<Call> calls;

    Setup Textured(bool key) const
    {
        Setup s;
        s.texture.argb = texels.data();
        s.texture.keyed = key ? keyed.data() : nullptr;
        s.texture.width = 8;
        s.texture.height = 8;
        s.texture.hasAlpha = true;
        s.zTest = true;
        s.fog = true;
        s.fogColor = 0x204060;
        return s;
    }

    // The backdrop's corners and depth, the world's nearest and farthest,
    // how many of its triangles come first and whether their texels are
    // keyed (unkeyed, they are drawn as one run of opaque draws).
    explicit Scene(float left, float right, float backdropZ, float worldZ, bool sameHalfTwice, int worldDraws,
                   bool keyedWorld)
    {
        std::mt19937 rng(7);
        for (size_t i = 0; i < texels.size(); ++i) {
            texels[i] = static_cast<uint32_t>(rng());
            keyed[i] = i % 5 == 0;
        }
        Setup backdrop = Textured(false);
        backdrop.zFunc = D3DCMP_ALWAYS;
        D3DTLVERTEX a = Corner(left, 0, backdropZ), b = Corner(right, 0, backdropZ),
                    c = Corner(right, kHeight, backdropZ), d = Corner(left, kHeight, backdropZ);
        calls.push_back({backdrop, {a, b, c}});
        calls.push_back({backdrop, sameHalfTwice ? std::vector<D3DTLVERTEX>{a, b, c} : std::vector{a, c, d}});
        Setup grid = Textured(true);
        grid.zFunc = D3DCMP_ALWAYS;
        grid.zWrite = false;
        grid.blend = true;
        grid.srcBlend = D3DBLEND_SRCALPHA;
        grid.destBlend = D3DBLEND_INVSRCALPHA;
        calls.push_back({grid, {Corner(10, 5, 0.5f), Corner(80, 8, 0.5f), Corner(40, 50, 0.5f)}});
        Setup world = Textured(keyedWorld);
        world.zFunc = D3DCMP_LESS;
        for (int i = 0; i < worldDraws; ++i) {
            float x = static_cast<float>(rng() % kWidth), y = static_cast<float>(rng() % kHeight);
            float z = 0.1f + static_cast<float>(rng() % 1000) / 1000.0f * (worldZ - 0.1f);
            D3DCOLOR colour = static_cast<D3DCOLOR>(rng()) | 0xFF000000;
            calls.push_back({world,
                             {Corner(x, y, z, colour), Corner(x + 30, y + 4, z, colour),
                              Corner(x + 6, y + 26, 0.1f, colour)}});
        }
        // A tie: the same depth again, drawn only where LESSEQUAL lets it.
        Setup tie = world;
        tie.zFunc = D3DCMP_LESSEQUAL;
        calls.push_back({tie, {calls.back().vertices[0], calls.back().vertices[2], Corner(0, 0, 0.1f)}});
        Setup noDepthWrite = world;
        noDepthWrite.zWrite = false;
        calls.push_back({noDepthWrite, {Corner(60, 30, 0.2f), Corner(90, 40, 0.2f), Corner(70, 60, 0.2f)}});
        Setup glass = grid;
        glass.zFunc = D3DCMP_LESSEQUAL;
        calls.push_back({glass, {Corner(0, 20, 0.3f), Corner(90, 25, 0.3f), Corner(30, 60, 0.3f)}});
        calls.push_back({world, {Corner(20, 10, 0.25f), Corner(70, 12, 0.25f), Corner(50, 40, 0.25f)}});
    }
};

struct Frame {
    std::vector<uint16_t> color = std::vector<uint16_t>(kWidth * kHeight, 0x1234);
    std::vector<float> depth = std::vector<float>(kWidth * kHeight, 1.0f);

    Target Of()
    {
        Target t;
        t.color = color.data();
        t.colorPitch = kWidth;
        t.depth = depth.data();
        t.depthPitch = kWidth;
        t.clip = {0, 0, kWidth, kHeight};
        return t;
    }
};

struct Case {
    const char* what;
    float left, right, backdropZ, worldZ;
    bool sameHalfTwice;
    int threads;
    int worldDraws = 24;  // the world's first triangles; hundreds are shared out by bands
    bool keyedWorld = true;
};

TEST(RasterBackdrop, QueuedFramesAreTheFramesDrawnInOrder)
{
    const Case cases[] = {
        {"the backdrop over the view, one thread", 0, kWidth, 1.0f, 0.9f, false, 1},
        {"the backdrop over the view, two threads", 0, kWidth, 1.0f, 0.9f, false, 2},
        {"a backdrop past the view's edges", -20, kWidth + 7, 0.99f, 0.9f, false, 1},
        {"a backdrop short of the right edge", 0, kWidth - 9, 0.99f, 0.9f, false, 1},
        {"one half drawn twice", 0, kWidth, 0.99f, 0.9f, true, 1},
        {"world as far as the backdrop", 0, kWidth, 1.0f, 1.0f, false, 1},
        {"world just short of the backdrop", 0, kWidth, 0.9f, 0.8999f, false, 2},
        {"world shared by bands", 0, kWidth, 1.0f, 0.9f, false, 3, 400},
        {"an unkeyed world, one thread", 0, kWidth, 0.99f, 0.9f, false, 1, 24, false},
        {"an unkeyed world, two threads", 0, kWidth, 0.99f, 0.9f, false, 2, 24, false},
        {"an unkeyed world shared by bands", 0, kWidth, 0.99f, 0.9f, false, 3, 400, false},
    };
    int threadsBefore = host::raster::ThreadCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::raster::SetThreadCount(c.threads);
        Scene scene(c.left, c.right, c.backdropZ, c.worldZ, c.sameHalfTwice, c.worldDraws, c.keyedWorld);
        Frame inOrder, queued;
        for (const Call& call : scene.calls) {
            host::raster::DrawTriangles(inOrder.Of(), call.setup, call.vertices.data(), call.vertices.size());
        }
        for (const Call& call : scene.calls) {
            host::raster::QueueTriangles(queued.Of(), call.setup, call.vertices.data(), call.vertices.size());
        }
        host::raster::FinishQueued();
        EXPECT_EQ(queued.color, inOrder.color);
        EXPECT_EQ(queued.depth, inOrder.depth);
    }
    host::raster::SetThreadCount(threadsBefore);
}

}  // namespace
