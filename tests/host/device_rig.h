// The device rig of the stand-in's own tests: 64 x 48, a Z-buffer unless
// asked otherwise, the clip-space viewport. Culling starts off so that tests
// can wind their triangles either way.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/d3d.h"
#include "tools/testdata/device_rig.h"

namespace rig {

constexpr uint16_t Rgb565(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

// A 5-6-5 pixel widened to 8-bit channels the way the rasteriser does.
struct Rgb {
    int r, g, b;
};
inline Rgb Expand(uint16_t p)
{
    int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return {(r * 255 + 15) / 31, (g * 255 + 31) / 63, (b * 255 + 15) / 31};
}

inline D3DTLVERTEX Vertex(float x, float y, float z = 0.5f, D3DCOLOR color = 0xFFFFFFFF, float tu = 0.0f,
                          float tv = 0.0f, float rhw = 1.0f, D3DCOLOR specular = 0xFF000000)
{
    return {x, y, z, rhw, color, specular, tu, tv};
}

// Two triangles covering the rectangle x0..x1, y0..y1, texture coordinates
// u0..u1 and v0..v1 across it.
inline std::vector<D3DTLVERTEX> Quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR color,
                                     float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1)
{
    D3DTLVERTEX a = Vertex(x0, y0, z, color, u0, v0), b = Vertex(x1, y0, z, color, u1, v0);
    D3DTLVERTEX c = Vertex(x1, y1, z, color, u1, v1), d = Vertex(x0, y1, z, color, u0, v1);
    return {a, b, c, a, c, d};
}

// The shared rig in a 64 x 48 mode, each step checked.
struct DeviceRig : Device {
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    // With `openGl`, the OpenGL driver's device (host::MakeGlContext first).
    explicit DeviceRig(bool withZBuffer = true, bool openGl = false)
    {
        EXPECT_STREQ(Open({kWidth, kHeight, withZBuffer, ViewportSpace::Clip, openGl}), nullptr);
        State(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    }

    void State(D3DRENDERSTATETYPE state, DWORD value)
    {
        EXPECT_EQ(device->SetRenderState(state, value), D3D_OK);
    }

    void SetViewport(DWORD x, DWORD y, DWORD w, DWORD h) { EXPECT_TRUE(Device::SetViewport(x, y, w, h)); }

    void Draw(std::vector<D3DTLVERTEX> vertices)
    {
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, vertices.data(),
                                        static_cast<DWORD>(vertices.size()), 0),
                  D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }

    void Fill(uint16_t color) { EXPECT_TRUE(Device::Fill(color)); }
    void FillDepth(float z) { ASSERT_TRUE(Device::FillDepth(z)); }

    // Reads the back buffer (or the Z-buffer as floats) row by row.
    std::vector<uint16_t> Pixels() { return Read<uint16_t>(back); }
    std::vector<float> Depths() { return Read<float>(zbuffer); }
    uint16_t Pixel(int x, int y) { return Pixels()[static_cast<size_t>(y * kWidth + x)]; }
    float Depth(int x, int y) { return Depths()[static_cast<size_t>(y * kWidth + x)]; }

    template <typename T> static std::vector<T> Read(IDirectDrawSurface* surface)
    {
        std::vector<T> out = Device::Read<T>(surface);
        EXPECT_FALSE(out.empty());
        return out;
    }

    // A texture surface of the given 16-bit format filled with `texels`
    // (rows packed), with the source colour key 0 when `keyBlack`; returns
    // its handle.
    D3DTEXTUREHANDLE MakeTexture(int w, int h, const std::vector<uint16_t>& texels, bool keyBlack = true,
                                 const DDPIXELFORMAT* format = nullptr)
    {
        D3DTEXTUREHANDLE handle = Device::MakeTexture(w, h, texels.data(), keyBlack, format);
        EXPECT_NE(handle, 0u);
        return handle;
    }
};

}  // namespace rig
