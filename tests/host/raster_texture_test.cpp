// Texturing: colour key, addressing, filtering, perspective and texture
// alpha.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/host/device_rig.h"

namespace {

using rig::DeviceRig;
using rig::Quad;
using rig::Rgb565;
using rig::Vertex;

constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kTexelRed = Rgb565(255, 0, 0);
constexpr uint16_t kGreen = Rgb565(0, 255, 0);
constexpr uint16_t kBackground = Rgb565(0, 0, 255);

// Clears colour to blue and depth to 1.0, so any pixel still blue at depth 1.0 was never written,
// then binds the handle with perspective on. The tests set further state after this call.
void Textured(DeviceRig& r, D3DTEXTUREHANDLE handle)
{
    r.Fill(kBackground);
    r.FillDepth(1.0f);
    r.State(D3DRENDERSTATE_TEXTUREHANDLE, handle);
    r.State(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
}

TEST(RasterTexture, KeyedTexelsLeaveColourAndDepthAlone)
{
    // Covers all four pairings of point or linear magnification with colour keying off and on.
    for (DWORD filter : {D3DFILTER_NEAREST, D3DFILTER_LINEAR}) {
        for (DWORD keying : {0u, 1u}) {
            DeviceRig r;
            // Black (the key) at the top right.
            D3DTEXTUREHANDLE t = r.MakeTexture(2, 2, {kWhite, 0, kWhite, kWhite});
            Textured(r, t);
            r.State(D3DRENDERSTATE_TEXTUREMAG, filter);
            r.State(D3DRENDERSTATE_TEXTUREADDRESSU, D3DTADDRESS_CLAMP);
            r.State(D3DRENDERSTATE_TEXTUREADDRESSV, D3DTADDRESS_CLAMP);
            r.State(D3DRENDERSTATE_COLORKEYENABLE, keying);
            r.Draw(Quad(0, 0, 16, 16, 0.5f, 0xFFFFFFFF));
            SCOPED_TRACE(testing::Message() << "filter " << filter << " keying " << keying);
            EXPECT_EQ(r.Pixel(3, 3), kWhite);
            // With keying off, the black texel is drawn as colour 0 at depth 0.5. With it on, both
            // the colour and the depth writes are skipped, so the pixel keeps blue and 1.0.
            EXPECT_EQ(r.Pixel(13, 2), keying ? kBackground : 0);
            EXPECT_FLOAT_EQ(r.Depth(13, 2), keying ? 1.0f : 0.5f);
            EXPECT_FLOAT_EQ(r.Depth(3, 3), 0.5f);
            if (keying) {
                // Next to the keyed texel: the filter leaves it out while it
                // weighs less than half (no dark fringe), and drops the pixel
                // once it weighs more.
                EXPECT_EQ(r.Pixel(7, 2), kWhite);
                // The quad spreads 2 texels over 16 pixels, so pixel 9 is already past the middle
                // at 8, and the keyed texel's weight there has passed one half.
                EXPECT_EQ(r.Pixel(9, 2), kBackground);
            }
        }
    }
}

// Each case gives the expected colour of every pixel column along row 1 for one addressing mode.
TEST(RasterTexture, ClampHoldsTheEdgeTexelWhereWrapRepeats)
{
    struct Case {
        DWORD address;
        uint16_t want[8];
    };
    const Case cases[] = {
        {D3DTADDRESS_WRAP, {kTexelRed, kTexelRed, kGreen, kGreen, kTexelRed, kTexelRed, kGreen, kGreen}},
        {D3DTADDRESS_CLAMP, {kTexelRed, kTexelRed, kGreen, kGreen, kGreen, kGreen, kGreen, kGreen}},
    };
    for (const Case& c : cases) {
        DeviceRig r;
        D3DTEXTUREHANDLE t = r.MakeTexture(2, 1, {kTexelRed, kGreen});
        Textured(r, t);
        r.State(D3DRENDERSTATE_TEXTUREADDRESSU, c.address);
        // u runs from 0 to 2 across eight pixels.
        r.Draw(Quad(0, 0, 8, 4, 0.5f, 0xFFFFFFFF, 0, 0, 2, 1));
        // u spans 0 to 2 over 8 pixels, so each texel covers two columns. Wrap repeats red and
        // green, and clamp holds green for every column past u = 1.
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(r.Pixel(x, 1), c.want[x]) << "address " << c.address << " x " << x;
        }
    }
}

TEST(RasterTexture, BilinearMixesTheFourNearestTexels)
{
    DeviceRig r;
    // The first texel has a 1 ORed into its low bit, so it is never 0, the black value the first
    // test keys on.
    const uint16_t texels[4] = {Rgb565(0, 0, 0) | 1, Rgb565(64, 64, 64), Rgb565(128, 128, 128),
                                Rgb565(255, 255, 255)};
    D3DTEXTUREHANDLE t = r.MakeTexture(2, 2, {texels[0], texels[1], texels[2], texels[3]}, false);
    Textured(r, t);
    r.State(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
    r.State(D3DRENDERSTATE_TEXTUREADDRESSU, D3DTADDRESS_CLAMP);
    r.State(D3DRENDERSTATE_TEXTUREADDRESSV, D3DTADDRESS_CLAMP);
    // 16 x 16 pixels over the 2 x 2 texels: texel centres at pixels 4 and 12.
    r.Draw(Quad(0, 0, 16, 16, 0.5f, 0xFFFFFFFF));

    auto red = [](uint16_t p) { return rig::Expand(p).r; };
    // At each texel centre the bilinear weights fall on one texel alone, so the exact texel value
    // must come back.
    EXPECT_EQ(r.Pixel(4, 4), texels[0]);
    EXPECT_EQ(r.Pixel(12, 4), texels[1]);
    EXPECT_EQ(r.Pixel(4, 12), texels[2]);
    EXPECT_EQ(r.Pixel(12, 12), texels[3]);
    // Pixel (8, 8) sits between all four centres, where each texel weighs a quarter. The tolerance
    // of 8 absorbs 5-bit colour rounding.
    int average = (red(texels[0]) + red(texels[1]) + red(texels[2]) + red(texels[3])) / 4;
    EXPECT_LE(std::abs(red(r.Pixel(8, 8)) - average), 8);
    int halfway = (red(texels[0]) + red(texels[1])) / 2;
    EXPECT_LE(std::abs(red(r.Pixel(8, 4)) - halfway), 8);
}

TEST(RasterTexture, CoordinatesFollowPerspectiveWhenAsked)
{
    // Eight texels of rising red; the right edge is four times as far away.
    std::vector<uint16_t> ramp;
    for (uint32_t i = 0; i < 8; ++i) {
        // The red field is the top five bits, so texel i holds red 4i + 1, giving 1, 5, … 29 with
        // no two alike.
        ramp.push_back(static_cast<uint16_t>((i * 4 + 1) << 11));
    }
    for (DWORD perspective : {1u, 0u}) {
        DeviceRig r;
        D3DTEXTUREHANDLE t = r.MakeTexture(8, 1, ramp, false);
        Textured(r, t);
        r.State(D3DRENDERSTATE_TEXTUREPERSPECTIVE, perspective);
        D3DTLVERTEX a = Vertex(0, 0, 0.5f, 0xFFFFFFFF, 0, 0, 1.0f);
        // The right-hand vertices carry 0.25 against 1.0 on the left in the last argument, the
        // weight the halfway value below is derived from.
        D3DTLVERTEX b = Vertex(32, 0, 0.5f, 0xFFFFFFFF, 1, 0, 0.25f);
        D3DTLVERTEX c = Vertex(32, 8, 0.5f, 0xFFFFFFFF, 1, 1, 0.25f);
        D3DTLVERTEX d = Vertex(0, 8, 0.5f, 0xFFFFFFFF, 0, 1, 1.0f);
        // Triangles a-b-c and a-c-d together cover the 32 x 8 rectangle.
        r.Draw({a, b, c, a, c, d});
        // Halfway across the screen u is 0.25 x 0.5 / (1 - 0.75 x 0.5) =
        // 0.2 (texel 1) with perspective, 0.5 (texel 4) without.
        uint16_t want = ramp[perspective ? 1 : 4];
        EXPECT_EQ(r.Pixel(16, 4), want) << "perspective " << perspective;
    }
}

TEST(RasterTexture, TextureAlphaReplacesVertexAlphaAndColourModulates)
{
    DeviceRig r;
    DDPIXELFORMAT argb4444{
        sizeof(DDPIXELFORMAT), DDPF_RGB | DDPF_ALPHAPIXELS, 0, {16}, 0x0F00, 0x00F0, 0x000F, 0xF000};
    // Opaque white and half-transparent white.
    D3DTEXTUREHANDLE t = r.MakeTexture(2, 1, {0xFFFF, 0x8FFF}, false, &argb4444);
    Textured(r, t);
    r.State(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    r.State(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    r.State(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The vertices say red and transparent.
    r.Draw(Quad(0, 0, 8, 4, 0.5f, 0x00FF0000));
    // The left texel is opaque white, so white modulated by the red vertex colour gives full red,
    // and the vertex alpha of 0 plays no part.
    EXPECT_EQ(r.Pixel(1, 1), kTexelRed);
    rig::Rgb mixed = rig::Expand(r.Pixel(6, 1));
    // Texel alpha 8/15 blends red 255 × 8/15 ≈ 136 over blue 255 × 7/15 ≈ 119.
    EXPECT_NEAR(mixed.r, 136, 8);  // 255 x 8/15 over blue
    EXPECT_EQ(mixed.g, 0);
    EXPECT_NEAR(mixed.b, 119, 8);
}

TEST(RasterTexture, StaleHandleDrawsUntextured)
{
    DeviceRig r;
    D3DTEXTUREHANDLE t = r.MakeTexture(1, 1, {kGreen}, false);
    // Releasing every surface the rig holds leaves t naming a freed texture. The draw must then
    // fall back to vertex colour alone.
    for (IDirectDrawSurface* s : r.textures) {
        s->Release();
    }
    r.textures.clear();
    Textured(r, t);
    r.Draw(Quad(0, 0, 4, 4, 0.5f, 0xFFFF0000));
    // The untextured quad shows its red vertex colour, the same 565 value as kTexelRed.
    EXPECT_EQ(r.Pixel(1, 1), kTexelRed);
}

}  // namespace
