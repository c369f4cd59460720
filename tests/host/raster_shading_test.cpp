// Colour of covered pixels: depth test, blending, fog and Gouraud shading.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/raster.h"
#include "tests/host/device_rig.h"

namespace {

using rig::DeviceRig;
using rig::Quad;
using rig::Vertex;

// Opaque vertex colours, and the 565 pixels they leave when drawn with no blending or fog.
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kBlue = 0xFF0000FF;
constexpr uint16_t kRed565 = rig::Rgb565(255, 0, 0);
constexpr uint16_t kBlue565 = rig::Rgb565(0, 0, 255);

void ExpectNear(uint16_t pixel, rig::Rgb want, const char* what)
{
    rig::Rgb got = rig::Expand(pixel);
    // One step of a five-bit channel.
    EXPECT_LE(std::abs(got.r - want.r), 8) << what;
    // Green has six bits in 565, so its step is 4 rather than 8.
    EXPECT_LE(std::abs(got.g - want.g), 4) << what;
    EXPECT_LE(std::abs(got.b - want.b), 8) << what;
}

// Each case draws a red quad at depth 0.25 and a blue one at 0.75 over the same square, in the
// order nearFirst picks, on a depth buffer cleared to 1.0, then reads colour and depth at the
// centre. With "greater", neither 0.75 nor 0.25 is greater than 1.0, so both fail, the pixel stays
// 0 and the depth stays 1.0.
TEST(RasterShading, DepthDecidesWhichQuadShowsWhicheverIsDrawnFirst)
{
    struct Case {
        const char* name;
        DWORD zEnable;
        DWORD zFunc;
        DWORD zWrite;
        bool nearFirst;
        uint16_t want;
        float depthAfter;
    };
    const Case cases[] = {
        {"less, near first", 1, D3DCMP_LESS, 1, true, kRed565, 0.25f},
        {"less, far first", 1, D3DCMP_LESS, 1, false, kRed565, 0.25f},
        {"lessequal, far first", 1, D3DCMP_LESSEQUAL, 1, false, kRed565, 0.25f},
        {"always: the last drawn", 1, D3DCMP_ALWAYS, 1, true, kBlue565, 0.75f},
        {"no Z writes: the near quad left no depth", 1, D3DCMP_LESS, 0, true, kBlue565, 1.0f},
        {"greater", 1, D3DCMP_GREATER, 1, false, 0, 1.0f},
        {"Z disabled: the last drawn", 0, D3DCMP_LESS, 1, false, kRed565, 1.0f},
    };
    for (const Case& c : cases) {
        DeviceRig r;
        r.Fill(0);
        r.FillDepth(1.0f);
        r.State(D3DRENDERSTATE_ZENABLE, c.zEnable);
        r.State(D3DRENDERSTATE_ZFUNC, c.zFunc);
        r.State(D3DRENDERSTATE_ZWRITEENABLE, c.zWrite);
        auto nearQuad = Quad(0, 0, 16, 16, 0.25f, kRed);
        auto farQuad = Quad(0, 0, 16, 16, 0.75f, kBlue);
        r.Draw(c.nearFirst ? nearQuad : farQuad);
        r.Draw(c.nearFirst ? farQuad : nearQuad);
        EXPECT_EQ(r.Pixel(8, 8), c.want) << c.name;
        EXPECT_FLOAT_EQ(r.Depth(8, 8), c.depthAfter) << c.name;
    }
}

// 1.05 passes GREATEREQUAL against 0.9, the pixel is drawn, and the depth stored is 1.0.
TEST(RasterShading, DepthBeyondOneIsClampedNotDropped)
{
    DeviceRig r;
    r.Fill(0);
    r.FillDepth(0.9f);
    r.State(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL);
    r.Draw(Quad(0, 0, 8, 8, 1.05f, kRed));
    EXPECT_EQ(r.Pixel(4, 4), kRed565);
    EXPECT_FLOAT_EQ(r.Depth(4, 4), 1.0f);
}

TEST(RasterShading, BlendFactorsMixSourceAndDestination)
{
    struct Case {
        const char* name;
        DWORD enable;
        DWORD src;
        DWORD dest;
        rig::Rgb want;
    };
    // A red source of alpha 128 over a grey of 64.
    const Case cases[] = {
        {"off", 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, {255, 0, 0}},
        {"source alpha over", 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, {128 + 32, 32, 32}},
        {"source alpha added", 1, D3DBLEND_SRCALPHA, D3DBLEND_ONE, {128 + 64, 64, 64}},
        {"one one", 1, D3DBLEND_ONE, D3DBLEND_ONE, {255, 64, 64}},
        {"defaults", 1, D3DBLEND_ONE, D3DBLEND_ZERO, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        DeviceRig r;
        r.Fill(rig::Rgb565(64, 64, 64));
        r.State(D3DRENDERSTATE_ZENABLE, 0);
        r.State(D3DRENDERSTATE_ALPHABLENDENABLE, c.enable);
        r.State(D3DRENDERSTATE_SRCBLEND, c.src);
        r.State(D3DRENDERSTATE_DESTBLEND, c.dest);
        // Source alpha 0x80 is 128, so "source alpha over" gives red of about 255·128/255 +
        // 64·127/255 ≈ 128 + 32 and green and blue of about 32. "one one" saturates red at 255.
        r.Draw(Quad(0, 0, 8, 8, 0.5f, 0x80FF0000));
        ExpectNear(r.Pixel(4, 4), c.want, c.name);
    }
}

// A source of alpha 0 blended over the destination, or black added to it,
// leaves every pixel as it was, so its pixels are never shaded; writing
// depth still draws them, and so does fog that adds a colour.
TEST(RasterShading, ABlendThatChangesNothingIsNotShadedUnlessItWritesDepth)
{
    const uint16_t grey = rig::Rgb565(64, 64, 64);
    struct Case {
        const char* name;
        D3DCOLOR color;
        DWORD dest;
        DWORD fogColor;  // with fog on at a factor of `fog`; 0xFFFFFFFF: fog off
        uint8_t fog;
        bool changes;
    };
    // A fog factor of 255 leaves the black source black, so it still adds nothing. A factor of 100
    // mixes blue into it, so adding it changes the pixel. Black over the inverse alpha replaces
    // the grey.
    const Case cases[] = {
        {"clear over the inverse alpha", 0x00FFFFFF, D3DBLEND_INVSRCALPHA, 0xFFFFFFFF, 0, false},
        {"clear added", 0x00FFFFFF, D3DBLEND_ONE, 0xFFFFFFFF, 0, false},
        {"black added", 0xFF000000, D3DBLEND_ONE, 0xFFFFFFFF, 0, false},
        {"black added, black fog", 0xFF000000, D3DBLEND_ONE, 0x000000, 100, false},
        {"black added, fog at 255", 0xFF000000, D3DBLEND_ONE, 0x0000FF, 255, false},
        {"black added, blue fog", 0xFF000000, D3DBLEND_ONE, 0x0000FF, 100, true},
        {"black over the inverse alpha", 0xFF000000, D3DBLEND_INVSRCALPHA, 0xFFFFFFFF, 0, true},
    };
    for (const Case& c : cases) {
        for (DWORD zWrite : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", Z writes " << zWrite);
            DeviceRig r;
            r.Fill(grey);
            r.FillDepth(1.0f);
            r.State(D3DRENDERSTATE_ZWRITEENABLE, zWrite);
            r.State(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
            r.State(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
            r.State(D3DRENDERSTATE_DESTBLEND, c.dest);
            // 0xFFFFFFFF in fogColor marks fog off. Only its RGB part is sent as the fog colour.
            r.State(D3DRENDERSTATE_FOGENABLE, c.fogColor != 0xFFFFFFFF);
            r.State(D3DRENDERSTATE_FOGCOLOR, c.fogColor & 0xFFFFFF);
            std::vector<D3DTLVERTEX> quad = Quad(0, 0, 8, 8, 0.5f, c.color);
            // The specular alpha carries the fog factor, the same at every corner.
            for (D3DTLVERTEX& v : quad) {
                v.specular = static_cast<D3DCOLOR>(c.fog) << 24;
            }
            // This count is taken and thrown away, so the count read after the draw covers only
            // this quad.
            host::raster::TakePixelCounts();
            r.Draw(quad);
            EXPECT_EQ(r.Pixel(4, 4) != grey, c.changes);
            EXPECT_FLOAT_EQ(r.Depth(4, 4), zWrite ? 0.5f : 1.0f);
            // The 8 × 8 quad gives 64 when its pixels are shaded, either because the blend changes
            // them or because depth is written. It gives 0 when they are passed over.
            EXPECT_EQ(host::raster::TakePixelCounts().spans, c.changes || zWrite ? 64 : 0);
        }
    }
}

// The specular alpha is the fog factor. 255 keeps the red vertex colour and 0 gives the blue fog
// colour. 128 gives about red 255·128/255 = 128 and blue 255·127/255 = 127. With fog off, the
// factor is ignored.
TEST(RasterShading, VertexFogMixesTowardsTheFogColourBySpecularAlpha)
{
    struct Case {
        DWORD enable;
        DWORD fogAlpha;
        rig::Rgb want;
    };
    // Red vertices, blue fog.
    const Case cases[] = {
        {1, 255, {255, 0, 0}},
        {1, 0, {0, 0, 255}},
        {1, 128, {128, 0, 127}},
        {0, 0, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        DeviceRig r;
        r.Fill(0);
        r.State(D3DRENDERSTATE_ZENABLE, 0);
        r.State(D3DRENDERSTATE_FOGENABLE, c.enable);
        r.State(D3DRENDERSTATE_FOGCOLOR, 0x0000FF);
        D3DCOLOR specular = c.fogAlpha << 24;
        D3DTLVERTEX a = Vertex(0, 0, 0.5f, kRed, 0, 0, 1, specular);
        D3DTLVERTEX b = Vertex(8, 0, 0.5f, kRed, 0, 0, 1, specular);
        D3DTLVERTEX d = Vertex(0, 8, 0.5f, kRed, 0, 0, 1, specular);
        r.Draw({a, b, d});
        // Pixel (2, 2) lies inside the triangle with corners (0,0), (8,0) and (0,8), where every
        // corner carries the same colour and factor.
        ExpectNear(r.Pixel(2, 2), c.want, c.enable ? "fog on" : "fog off");
    }
}

TEST(RasterShading, GouraudColourRunsAcrossTheTriangle)
{
    DeviceRig r;
    r.Fill(0);
    r.State(D3DRENDERSTATE_ZENABLE, 0);
    D3DCOLOR black = 0xFF000000, white = 0xFFFFFFFF;
    // Two triangles make a 32 × 8 rectangle, black along its left edge and white along its right.
    r.Draw({Vertex(0, 0, 0.5f, black), Vertex(32, 0, 0.5f, white), Vertex(32, 8, 0.5f, white),
            Vertex(0, 0, 0.5f, black), Vertex(32, 8, 0.5f, white), Vertex(0, 8, 0.5f, black)});
    std::vector<uint16_t> pixels = r.Pixels();
    int previous = -1;
    // Along row 4, red must never fall from one pixel to the next.
    for (int x = 0; x < 32; ++x) {
        int red = rig::Expand(pixels[static_cast<size_t>(4 * DeviceRig::kWidth + x)]).r;
        EXPECT_GE(red, previous) << x;
        previous = red;
    }
    ExpectNear(r.Pixel(0, 4), {0, 0, 0}, "left end");
    // At x = 16, 16/32 of 255 is about 128. At x = 31, 31/32 of 255 is about 247. Both are checked
    // to within one step.
    ExpectNear(r.Pixel(16, 4), {128, 128, 128}, "middle");
    ExpectNear(r.Pixel(31, 4), {247, 247, 247}, "right end");
}

}  // namespace
