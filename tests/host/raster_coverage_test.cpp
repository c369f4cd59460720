// Which pixels a triangle covers: the fill rule, clipping and culling.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/host/device_rig.h"

namespace {

using rig::DeviceRig;
using rig::Vertex;

constexpr uint16_t kOnce = rig::Rgb565(32, 32, 32);
constexpr D3DCOLOR kStep = 0xFF202020;

// Draws with additive blending of a dim grey, so that the level of each
// pixel counts how many triangles covered it.
void AdditiveCount(DeviceRig& r)
{
    r.Fill(0);
    r.State(D3DRENDERSTATE_ZENABLE, 0);
    r.State(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    r.State(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    r.State(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
}

int Coverage(uint16_t pixel)
{
    return (pixel >> 11) / 4;  // red 32 per cover is 4 in five bits
}

TEST(RasterCoverage, SharedDiagonalDrawsEachPixelOnce)
{
    DeviceRig r;
    AdditiveCount(r);
    r.Draw({Vertex(0, 0, 0.5f, kStep), Vertex(4, 0, 0.5f, kStep), Vertex(0, 4, 0.5f, kStep)});
    // Pixel centres on the diagonal belong to the triangle to its right.
    std::vector<uint16_t> first = r.Pixels();
    r.Draw({Vertex(4, 0, 0.5f, kStep), Vertex(4, 4, 0.5f, kStep), Vertex(0, 4, 0.5f, kStep)});
    std::vector<uint16_t> both = r.Pixels();
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            size_t i = static_cast<size_t>(y * DeviceRig::kWidth + x);
            bool inFirst = x + y < 4;
            bool inSquare = x < 4 && y < 4;
            EXPECT_EQ(first[i], inFirst ? kOnce : 0) << x << "," << y;
            EXPECT_EQ(both[i], inSquare ? kOnce : 0) << x << "," << y;
        }
    }
}

TEST(RasterCoverage, JitteredMeshHasNoGapsAndNoOverlaps)
{
    DeviceRig r;
    AdditiveCount(r);
    // A 7 x 6 grid of points moved off the pixel grid by up to 2.5 pixels,
    // cut into triangles both ways.
    constexpr int kCols = 7, kRows = 6;
    constexpr float kSpacing = 8.0f;
    uint32_t seed = 12345;
    auto jitter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f - 0.5f) * 5.0f;
    };
    float px[kRows][kCols], py[kRows][kCols];
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kCols; ++i) {
            bool edge = i == 0 || j == 0 || i == kCols - 1 || j == kRows - 1;
            px[j][i] = 4.0f + i * kSpacing + (edge ? 0.0f : jitter());
            py[j][i] = 3.0f + j * kSpacing + (edge ? 0.0f : jitter());
        }
    }
    std::vector<D3DTLVERTEX> mesh;
    for (int j = 0; j + 1 < kRows; ++j) {
        for (int i = 0; i + 1 < kCols; ++i) {
            D3DTLVERTEX a = Vertex(px[j][i], py[j][i], 0.5f, kStep);
            D3DTLVERTEX b = Vertex(px[j][i + 1], py[j][i + 1], 0.5f, kStep);
            D3DTLVERTEX c = Vertex(px[j + 1][i + 1], py[j + 1][i + 1], 0.5f, kStep);
            D3DTLVERTEX d = Vertex(px[j + 1][i], py[j + 1][i], 0.5f, kStep);
            if ((i + j) % 2) {
                mesh.insert(mesh.end(), {a, b, c, a, c, d});
            } else {
                mesh.insert(mesh.end(), {a, b, d, b, d, c});
            }
        }
    }
    r.Draw(mesh);
    std::vector<uint16_t> pixels = r.Pixels();
    for (int y = 0; y < DeviceRig::kHeight; ++y) {
        for (int x = 0; x < DeviceRig::kWidth; ++x) {
            bool inside = x >= 4 && x < 52 && y >= 3 && y < 43;
            EXPECT_EQ(Coverage(pixels[static_cast<size_t>(y * DeviceRig::kWidth + x)]), inside ? 1 : 0)
                << x << "," << y;
        }
    }
}

TEST(RasterCoverage, ViewportClipsAndFarCornersDrawOnlyTheirPart)
{
    struct Case {
        const char* name;
        float far;  // how far outside the screen the big triangle reaches
    };
    for (Case c : {Case{"near", 200.0f}, Case{"beyond the guard band", 3.0e7f}}) {
        DeviceRig r;
        r.Fill(0);
        r.State(D3DRENDERSTATE_ZENABLE, 0);
        r.SetViewport(8, 4, 16, 12);
        // Covers the whole screen: the right angle at (-10, -10).
        r.Draw({Vertex(-10, -10, 0.5f), Vertex(c.far, -10, 0.5f), Vertex(-10, c.far, 0.5f)});
        std::vector<uint16_t> pixels = r.Pixels();
        for (int y = 0; y < DeviceRig::kHeight; ++y) {
            for (int x = 0; x < DeviceRig::kWidth; ++x) {
                bool inside = x >= 8 && x < 24 && y >= 4 && y < 16;
                ASSERT_EQ(pixels[static_cast<size_t>(y * DeviceRig::kWidth + x)], inside ? 0xFFFF : 0)
                    << c.name << " " << x << "," << y;
            }
        }
    }
}

TEST(RasterCoverage, CullModeRemovesOneWinding)
{
    struct Case {
        DWORD cull;
        bool clockwiseDrawn;
        bool counterClockwiseDrawn;
    };
    for (Case c :
         {Case{D3DCULL_NONE, true, true}, Case{D3DCULL_CW, false, true}, Case{D3DCULL_CCW, true, false}}) {
        DeviceRig r;
        r.Fill(0);
        r.State(D3DRENDERSTATE_ZENABLE, 0);
        r.State(D3DRENDERSTATE_CULLMODE, c.cull);
        // On screen (y down) this one turns clockwise ...
        r.Draw({Vertex(0, 0), Vertex(10, 0), Vertex(0, 10)});
        // ... and this one counter-clockwise.
        r.Draw({Vertex(20, 0), Vertex(20, 10), Vertex(30, 0)});
        EXPECT_EQ(r.Pixel(2, 2) != 0, c.clockwiseDrawn) << c.cull;
        EXPECT_EQ(r.Pixel(22, 2) != 0, c.counterClockwiseDrawn) << c.cull;
    }
}

TEST(RasterCoverage, DegenerateAndBrokenTrianglesDrawNothing)
{
    DeviceRig r;
    r.Fill(0);
    r.State(D3DRENDERSTATE_ZENABLE, 0);
    float nan = std::nanf("");
    r.Draw({Vertex(0, 0), Vertex(10, 10), Vertex(20, 20),  // a line
            Vertex(0, 0), Vertex(nan, 0), Vertex(0, 10),   // not a number
            Vertex(0, 0), Vertex(INFINITY, 0), Vertex(0, 10)});
    for (uint16_t p : r.Pixels()) {
        ASSERT_EQ(p, 0);
    }
}

}  // namespace
