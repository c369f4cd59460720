// The OpenGL device against the software device: the same triangles under
// the same states give the same pictures and depths within a small
// tolerance, and the surfaces' memory follows what OpenGL drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "tests/host/device_rig.h"
#include "tests/host/opengl_or_skip.h"

namespace {

using rig::DeviceRig;
using rig::Quad;
using rig::Vertex;

// Pixels whose channels differ by more than `tolerance` (8-bit), and depths
// further apart than 1e-5.
struct Difference {
    int pixels = 0;
    int depths = 0;
};

Difference Compare(DeviceRig& soft, DeviceRig& gl, int tolerance)
{
    Difference d;
    std::vector<uint16_t> a = soft.Pixels(), b = gl.Pixels();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        rig::Rgb x = rig::Expand(a[i]), y = rig::Expand(b[i]);
        int worst = std::max({std::abs(x.r - y.r), std::abs(x.g - y.g), std::abs(x.b - y.b)});
        d.pixels += worst > tolerance ? 1 : 0;
    }
    if (soft.zbuffer && gl.zbuffer) {
        std::vector<float> za = soft.Depths(), zb = gl.Depths();
        for (size_t i = 0; i < za.size() && i < zb.size(); ++i)
            d.depths += std::abs(za[i] - zb[i]) > 1e-5f ? 1 : 0;
    }
    return d;
}

// A 16 x 16 texture: a checkerboard of two colours with a black (keyed)
// cross through it; in 4-4-4-4 the alpha runs across it.
std::vector<uint16_t> Texels(bool withAlpha)
{
    std::vector<uint16_t> t(16 * 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint16_t c = ((x ^ y) & 4) ? rig::Rgb565(250, 200, 40) : rig::Rgb565(30, 120, 220);
            if (withAlpha)
                c = static_cast<uint16_t>(((x ^ y) & 4 ? 0x0F80 : 0x03AF) | (x << 12));
            t[static_cast<size_t>(y * 16 + x)] = (x == 7 || y == 9) ? 0 : c;
        }
    }
    return t;
}

// A floor seen at an angle: depth and 1/w fall from left to right, colour
// and fog run across it, the texture repeats twice.
std::vector<D3DTLVERTEX> Floor(float x0, float x1, D3DCOLOR left = 0xFFFF4020, D3DCOLOR right = 0xFF20C0FF)
{
    auto corner = [&](float x, float y, float u, float v, D3DCOLOR colour) {
        float t = (x - x0) / (x1 - x0);
        D3DTLVERTEX c = Vertex(x, y, 0.2f + 0.6f * t, colour, u, v, 1.0f - 0.7f * t);
        c.specular = static_cast<D3DCOLOR>(255 - static_cast<int>(180 * t)) << 24;
        return c;
    };
    D3DTLVERTEX a = corner(x0, 2, 0, 0, left), b = corner(x1, 5, 2, 0, right);
    D3DTLVERTEX c = corner(x1, 43, 2, 2, right), d = corner(x0, 46, 0, 2, left);
    return {a, b, c, a, c, d};
}

struct DeviceCase {
    const char* name;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> states;
    int texture;  // 0 none, 1 keyed 5-6-5, 2 4-4-4-4 with alpha
    std::function<void(DeviceRig&)> draw;
};

TEST(GlDevice, DrawsWhatTheSoftwareDeviceDrawsUnderEachStateCombination)
{
    QUARNEL_OPENGL_OR_SKIP();
    auto floor = [](DeviceRig& r) { r.Draw(Floor(3, 61)); };
    const DDPIXELFORMAT argb4444 = {
        sizeof(DDPIXELFORMAT), DDPF_RGB | DDPF_ALPHAPIXELS, 0, {16}, 0x0F00, 0x00F0, 0x000F, 0xF000};
    const DeviceCase cases[] = {
        {"Gouraud, Z written", {}, 0, floor},
        {"bilinear keyed, fogged, perspective",
         {{D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR},
          {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR},
          {D3DRENDERSTATE_COLORKEYENABLE, 1},
          {D3DRENDERSTATE_FOGENABLE, 1},
          {D3DRENDERSTATE_FOGCOLOR, 0x406080},
          {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1}},
         1,
         floor},
        {"point keyed, affine, clamped",
         {{D3DRENDERSTATE_COLORKEYENABLE, 1}, {D3DRENDERSTATE_TEXTUREADDRESSU, D3DTADDRESS_CLAMP}},
         1,
         floor},
        {"the key off draws the keyed texels", {{D3DRENDERSTATE_COLORKEYENABLE, 0}}, 1, floor},
        {"texture alpha blended over the background",
         {{D3DRENDERSTATE_ALPHABLENDENABLE, 1},
          {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
          {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA},
          {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1}},
         2,
         floor},
        {"added, tested but not written",
         {{D3DRENDERSTATE_ALPHABLENDENABLE, 1},
          {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE},
          {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE},
          {D3DRENDERSTATE_ZWRITEENABLE, 0}},
         0,
         floor},
        {"depth GREATER passes only behind the stored depth",
         {{D3DRENDERSTATE_ZFUNC, D3DCMP_GREATER}},
         0,
         [](DeviceRig& r) {
             r.FillDepth(0.5f);
             r.Draw(Floor(3, 61));
         }},
        {"a second pass at the same depth with EQUAL",
         {{D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL}},
         0,
         [](DeviceRig& r) {
             r.Draw(Floor(3, 61));
             r.State(D3DRENDERSTATE_ZFUNC, D3DCMP_EQUAL);
             r.Draw(Floor(3, 61, 0xFF00FF00, 0xFF00FF00));
         }},
        {"culling counter-clockwise keeps the clockwise triangle",
         {{D3DRENDERSTATE_CULLMODE, D3DCULL_CCW}},
         0,
         [](DeviceRig& r) {
             r.Draw({Vertex(4, 4, 0.5f, 0xFFFF0000), Vertex(30, 4, 0.5f, 0xFFFF0000),
                     Vertex(4, 30, 0.5f, 0xFFFF0000)});
             r.Draw({Vertex(34, 4, 0.5f, 0xFF00FF00), Vertex(34, 30, 0.5f, 0xFF00FF00),
                     Vertex(60, 4, 0.5f, 0xFF00FF00)});
         }},
        {"the viewport clips, depth past one is clamped",
         {},
         0,
         [](DeviceRig& r) {
             r.SetViewport(10, 6, 30, 20);
             r.Draw(Quad(-20, -20, 90, 90, 1.5f, 0xFF8040C0));
         }},
        {"a colour fill between draws shows where the second draw leaves it",
         {},
         0,
         [](DeviceRig& r) {
             r.Draw(Quad(0, 0, 64, 48, 0.5f, 0xFFFF0000));
             r.Fill(rig::Rgb565(0, 0, 255));
             r.Draw(Quad(8, 8, 24, 24, 0.4f, 0xFF00FF00));
         }},
    };
    for (const DeviceCase& c : cases) {
        DeviceRig soft, gl(true, true);
        for (DeviceRig* r : {&soft, &gl}) {
            r->Fill(rig::Rgb565(60, 90, 30));
            r->FillDepth(1.0f);
            for (auto [state, value] : c.states)
                r->State(state, value);
            if (c.texture) {
                D3DTEXTUREHANDLE t = c.texture == 1 ? r->MakeTexture(16, 16, Texels(false))
                                                    : r->MakeTexture(16, 16, Texels(true), true, &argb4444);
                r->State(D3DRENDERSTATE_TEXTUREHANDLE, t);
            }
            c.draw(*r);
        }
        Difference d = Compare(soft, gl, 24);
        // Edges may fall on the other side of a pixel centre, and filters
        // differ by a rounding: a few pixels, never an area.
        EXPECT_LE(d.pixels, 64 * 48 / 50) << c.name;
        EXPECT_LE(d.depths, 64 * 48 / 50) << c.name;
    }
}

TEST(GlDevice, SurfaceMemoryFollowsTheDrawsThroughLocksAndFlips)
{
    QUARNEL_OPENGL_OR_SKIP();
    DeviceRig gl(true, true);
    gl.Fill(0);
    gl.FillDepth(1.0f);
    gl.Draw(Quad(0, 0, 32, 48, 0.25f, 0xFFFF0000));
    // Read back on the lock, colour and depth.
    EXPECT_EQ(gl.Pixel(10, 10), rig::Rgb565(255, 0, 0));
    EXPECT_EQ(gl.Pixel(40, 10), 0);
    EXPECT_FLOAT_EQ(gl.Depth(10, 10), 0.25f);
    EXPECT_FLOAT_EQ(gl.Depth(40, 10), 1.0f);
    // Depth written through the lock is what the next draw tests against.
    gl.FillDepth(0.1f);
    gl.Draw(Quad(0, 0, 64, 48, 0.25f, 0xFF00FF00));
    EXPECT_EQ(gl.Pixel(10, 10), rig::Rgb565(255, 0, 0));
    // The flip shows the frame: the front buffer holds it afterwards.
    gl.Draw(Quad(0, 0, 64, 48, 0.05f, 0xFF0000FF));
    ASSERT_EQ(gl.primary->Flip(nullptr, 0), DD_OK);
    EXPECT_EQ(rig::Device::ReadAt<uint16_t>(gl.primary, 5, 5), rig::Rgb565(0, 0, 255));
    EXPECT_EQ(gl.Pixel(10, 10), 0);  // the back buffer has what the front showed: nothing yet
    // What the back buffer's memory holds now is what the next draw adds to.
    gl.FillDepth(1.0f);
    gl.Draw(Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFF));
    EXPECT_EQ(gl.Pixel(20, 20), 0);
    EXPECT_EQ(gl.Pixel(4, 4), 0xFFFF);
}

}  // namespace
