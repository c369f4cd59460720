// A small Direct3D set-up for tests: a DirectDraw object in a 64 x 48
// display mode with a flip chain, a 32-bit Z-buffer, the RGB device and one
// viewport over the whole back buffer. Culling starts off so that tests can
// wind their triangles either way.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/d3d.h"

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

struct DeviceRig {
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    IDirectDraw* dd = nullptr;
    IDirectDraw2* dd2 = nullptr;
    IDirect3D2* d3d = nullptr;
    IDirectDrawSurface* primary = nullptr;
    IDirectDrawSurface* back = nullptr;
    IDirectDrawSurface* zbuffer = nullptr;
    IDirect3DDevice2* device = nullptr;
    IDirect3DViewport2* viewport = nullptr;
    std::vector<IDirectDrawSurface*> textures;

    explicit DeviceRig(bool withZBuffer = true)
    {
        host::AddDisplayMode(kWidth, kHeight);
        EXPECT_EQ(DirectDrawCreate(nullptr, &dd), DD_OK);
        EXPECT_EQ(dd->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd2)), DD_OK);
        EXPECT_EQ(dd->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&d3d)), DD_OK);
        EXPECT_EQ(dd2->SetCooperativeLevel(reinterpret_cast<HWND>(1), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
                  DD_OK);
        EXPECT_EQ(dd2->SetDisplayMode(kWidth, kHeight, 16, 0, 0), DD_OK);

        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
        desc.dwBackBufferCount = 1;
        EXPECT_EQ(dd2->CreateSurface(&desc, &primary), DD_OK);
        DDSCAPS backCaps{DDSCAPS_BACKBUFFER};
        EXPECT_EQ(primary->GetAttachedSurface(&backCaps, &back), DD_OK);

        if (withZBuffer) {
            DDSURFACEDESC z{};
            z.dwSize = sizeof(z);
            z.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
            z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
            z.dwWidth = kWidth;
            z.dwHeight = kHeight;
            z.dwZBufferBitDepth = 32;
            EXPECT_EQ(dd2->CreateSurface(&z, &zbuffer), DD_OK);
            EXPECT_EQ(back->AddAttachedSurface(zbuffer), DD_OK);
        }
        EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DRGBDevice, back, &device), D3D_OK);
        EXPECT_EQ(d3d->CreateViewport(&viewport), D3D_OK);
        EXPECT_EQ(device->AddViewport(viewport), D3D_OK);
        SetViewport(0, 0, kWidth, kHeight);
        EXPECT_EQ(device->SetCurrentViewport(viewport), D3D_OK);
        State(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    }

    ~DeviceRig()
    {
        for (IDirectDrawSurface* t : textures) {
            t->Release();
        }
        viewport->Release();
        device->Release();
        if (zbuffer) {
            back->DeleteAttachedSurface(0, zbuffer);
            zbuffer->Release();
        }
        back->Release();
        primary->Release();
        d3d->Release();
        dd2->Release();
        dd->Release();
    }

    DeviceRig(const DeviceRig&) = delete;
    DeviceRig& operator=(const DeviceRig&) = delete;

    void State(D3DRENDERSTATETYPE state, DWORD value)
    {
        EXPECT_EQ(device->SetRenderState(state, value), D3D_OK);
    }

    void SetViewport(DWORD x, DWORD y, DWORD w, DWORD h)
    {
        D3DVIEWPORT2 vp{sizeof(D3DVIEWPORT2), x, y, w, h, -1.0f, 1.0f, 2.0f, 2.0f, 0.0f, 1.0f};
        EXPECT_EQ(viewport->SetViewport2(&vp), D3D_OK);
    }

    void Draw(std::vector<D3DTLVERTEX> vertices)
    {
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, vertices.data(),
                                        static_cast<DWORD>(vertices.size()), 0),
                  D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }

    void Fill(uint16_t color)
    {
        DDBLTFX fx{sizeof(DDBLTFX), color};
        EXPECT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    }

    void FillDepth(float z)
    {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        ASSERT_EQ(zbuffer->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        for (DWORD y = 0; y < desc.dwHeight; ++y) {
            auto* row = reinterpret_cast<float*>(static_cast<char*>(desc.lpSurface) + y * desc.lPitch);
            std::fill(row, row + desc.dwWidth, z);
        }
        zbuffer->Unlock(nullptr);
    }

    // Reads the back buffer (or the Z-buffer as floats) row by row.
    std::vector<uint16_t> Pixels() { return Read<uint16_t>(back); }
    std::vector<float> Depths() { return Read<float>(zbuffer); }
    uint16_t Pixel(int x, int y) { return Pixels()[static_cast<size_t>(y * kWidth + x)]; }
    float Depth(int x, int y) { return Depths()[static_cast<size_t>(y * kWidth + x)]; }

    template <typename T> static std::vector<T> Read(IDirectDrawSurface* surface)
    {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        std::vector<T> out;
        EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
        for (DWORD y = 0; y < desc.dwHeight; ++y) {
            auto* row =
                reinterpret_cast<const T*>(static_cast<const char*>(desc.lpSurface) + y * desc.lPitch);
            out.insert(out.end(), row, row + desc.dwWidth);
        }
        surface->Unlock(nullptr);
        return out;
    }

    // A texture surface of the given 16-bit format filled with `texels`
    // (rows packed), with the source colour key 0 when `keyBlack`; returns
    // its handle.
    D3DTEXTUREHANDLE MakeTexture(int w, int h, const std::vector<uint16_t>& texels, bool keyBlack = true,
                                 const DDPIXELFORMAT* format = nullptr)
    {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (format ? DDSD_PIXELFORMAT : 0);
        desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY;
        desc.dwWidth = static_cast<DWORD>(w);
        desc.dwHeight = static_cast<DWORD>(h);
        if (format) {
            desc.ddpfPixelFormat = *format;
        }
        IDirectDrawSurface* surface = nullptr;
        EXPECT_EQ(dd2->CreateSurface(&desc, &surface), DD_OK);
        if (!surface) {
            return 0;
        }
        textures.push_back(surface);
        DDSURFACEDESC locked{};
        locked.dwSize = sizeof(locked);
        EXPECT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(static_cast<char*>(locked.lpSurface) + y * locked.lPitch);
            std::copy(texels.begin() + y * w, texels.begin() + (y + 1) * w, row);
        }
        surface->Unlock(nullptr);
        if (keyBlack) {
            DDCOLORKEY key{0, 0};
            EXPECT_EQ(surface->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        }
        IDirect3DTexture2* texture = nullptr;
        EXPECT_EQ(surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)), DD_OK);
        D3DTEXTUREHANDLE handle = 0;
        EXPECT_EQ(texture->GetHandle(device, &handle), D3D_OK);
        texture->Release();
        return handle;
    }
};

}  // namespace rig
