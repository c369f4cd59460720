// The Direct3D device that tests and benchmarks draw with: a DirectDraw
// object in a display mode of the rig's size with a one-buffer flip chain, an
// optional 32-bit Z-buffer on the back buffer, the RGB device (or the OpenGL
// driver's device) and one
// viewport over the whole back buffer. It uses no test framework, so the
// benchmarks share it; Open names the step that failed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/d3d.h"

namespace rig {

// Where the viewport puts its clip space: Clip maps x -1 ... 1 and y 1 ... -1
// across the viewport (vertices already in screen pixels are not moved by
// it), Screen maps clip coordinates 0 ... size to the same pixels.
enum class ViewportSpace { Clip, Screen };

struct DeviceOptions {
    int width = 64;
    int height = 48;
    bool zbuffer = true;
    ViewportSpace space = ViewportSpace::Clip;
    bool openGl = false;  // the OpenGL driver's hardware device instead of the RGB device
};

class Device {
public:
    Device() = default;
    ~Device() { Close(); }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Null when the device is ready, else the step that failed (what was
    // made so far is released by Close).
    const char* Open(const DeviceOptions& options)
    {
        options_ = options;
        auto w = static_cast<DWORD>(options.width), h = static_cast<DWORD>(options.height);
        host::AddDisplayMode(w, h);
        GUID driver = GUID_OpenGlDriver;
        if (DirectDrawCreate(options.openGl ? &driver : nullptr, &dd) != DD_OK)
            return "DirectDrawCreate";
        if (dd->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd2)) != DD_OK)
            return "IDirectDraw2";
        if (dd->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&d3d)) != DD_OK)
            return "IDirect3D2";
        if (dd2->SetCooperativeLevel(reinterpret_cast<HWND>(1), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK)
            return "SetCooperativeLevel";
        if (dd2->SetDisplayMode(w, h, 16, 0, 0) != DD_OK)
            return "SetDisplayMode";

        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
        desc.dwBackBufferCount = 1;
        if (dd2->CreateSurface(&desc, &primary) != DD_OK)
            return "primary surface";
        DDSCAPS backCaps{DDSCAPS_BACKBUFFER};
        if (primary->GetAttachedSurface(&backCaps, &back) != DD_OK)
            return "back buffer";

        if (options.zbuffer) {
            DDSURFACEDESC z{};
            z.dwSize = sizeof z;
            z.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
            z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
            z.dwWidth = w;
            z.dwHeight = h;
            z.dwZBufferBitDepth = 32;
            if (dd2->CreateSurface(&z, &zbuffer) != DD_OK)
                return "Z-buffer";
            if (back->AddAttachedSurface(zbuffer) != DD_OK)
                return "Z-buffer attachment";
        }
        if (d3d->CreateDevice(options.openGl ? IID_IDirect3DHALDevice : IID_IDirect3DRGBDevice, back,
                              &device) != D3D_OK)
            return "CreateDevice";
        if (d3d->CreateViewport(&viewport) != D3D_OK)
            return "CreateViewport";
        if (device->AddViewport(viewport) != D3D_OK)
            return "AddViewport";
        if (!SetViewport(0, 0, w, h))
            return "SetViewport2";
        if (device->SetCurrentViewport(viewport) != D3D_OK)
            return "SetCurrentViewport";
        return nullptr;
    }

    void Close()
    {
        for (IDirectDrawSurface* t : textures)
            t->Release();
        textures.clear();
        Release(viewport);
        Release(device);
        if (zbuffer && back)
            back->DeleteAttachedSurface(0, zbuffer);
        Release(zbuffer);
        Release(back);
        Release(primary);
        Release(d3d);
        Release(dd2);
        Release(dd);
    }

    bool SetViewport(DWORD x, DWORD y, DWORD w, DWORD h)
    {
        D3DVIEWPORT2 vp{sizeof(D3DVIEWPORT2), x, y, w, h, -1.0f, 1.0f, 2.0f, 2.0f, 0.0f, 1.0f};
        if (options_.space == ViewportSpace::Screen) {
            vp.dvClipX = 0;
            vp.dvClipY = 0;
            vp.dvClipWidth = static_cast<float>(w);
            vp.dvClipHeight = static_cast<float>(h);
        }
        return viewport->SetViewport2(&vp) == D3D_OK;
    }

    bool Fill(uint16_t colour)
    {
        DDBLTFX fx{sizeof(DDBLTFX), colour};
        return back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx) == DD_OK;
    }

    bool FillDepth(float z)
    {
        return EachRow(zbuffer, 0, [z](uint8_t* row, DWORD width) {
            auto* p = reinterpret_cast<float*>(row);
            std::fill(p, p + width, z);
        });
    }

    // A surface's pixels, rows packed, top row first.
    template <typename T> static std::vector<T> Read(IDirectDrawSurface* surface)
    {
        std::vector<T> out;
        EachRow(surface, DDLOCK_READONLY, [&out](uint8_t* row, DWORD width) {
            const auto* p = reinterpret_cast<const T*>(row);
            out.insert(out.end(), p, p + width);
        });
        return out;
    }

    // One pixel of a surface; T{} when it cannot be read.
    template <typename T> static T ReadAt(IDirectDrawSurface* surface, int x, int y)
    {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        T value{};
        if (!surface || surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK)
            return value;
        if (x >= 0 && y >= 0 && static_cast<DWORD>(x) < desc.dwWidth && static_cast<DWORD>(y) < desc.dwHeight)
            std::memcpy(&value, static_cast<const uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * sizeof(T),
                        sizeof(T));
        surface->Unlock(nullptr);
        return value;
    }

    // A w x h texture of 16-bit texels (rows packed) in the device's texture
    // format, or `format` when given; with `keyBlack` texel 0 is its source
    // colour key. Returns its handle, 0 when any step fails. The rig releases
    // the surface.
    D3DTEXTUREHANDLE MakeTexture(int w, int h, const uint16_t* texels, bool keyBlack = true,
                                 const DDPIXELFORMAT* format = nullptr)
    {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (format ? DDSD_PIXELFORMAT : 0);
        desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY;
        desc.dwWidth = static_cast<DWORD>(w);
        desc.dwHeight = static_cast<DWORD>(h);
        if (format)
            desc.ddpfPixelFormat = *format;
        IDirectDrawSurface* surface = nullptr;
        if (dd2->CreateSurface(&desc, &surface) != DD_OK || !surface)
            return 0;
        textures.push_back(surface);
        int y = 0;
        bool ok = EachRow(surface, 0, [&](uint8_t* row, DWORD) {
            std::memcpy(row, texels + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 2);
            ++y;
        });
        DDCOLORKEY key{0, 0};
        if (!ok || (keyBlack && surface->SetColorKey(DDCKEY_SRCBLT, &key) != DD_OK))
            return 0;
        IDirect3DTexture2* texture = nullptr;
        if (surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)) != DD_OK)
            return 0;
        D3DTEXTUREHANDLE handle = 0;
        if (texture->GetHandle(device, &handle) != D3D_OK)
            handle = 0;
        texture->Release();
        return handle;
    }

    int width() const { return options_.width; }
    int height() const { return options_.height; }

    IDirectDraw* dd = nullptr;
    IDirectDraw2* dd2 = nullptr;
    IDirect3D2* d3d = nullptr;
    IDirectDrawSurface* primary = nullptr;
    IDirectDrawSurface* back = nullptr;
    IDirectDrawSurface* zbuffer = nullptr;
    IDirect3DDevice2* device = nullptr;
    IDirect3DViewport2* viewport = nullptr;
    std::vector<IDirectDrawSurface*> textures;

private:
    template <typename T> static void Release(T*& object)
    {
        if (object)
            object->Release();
        object = nullptr;
    }

    // Calls row(start, width) for each row of the locked surface.
    template <typename F> static bool EachRow(IDirectDrawSurface* surface, DWORD lockFlags, F row)
    {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        if (!surface || surface->Lock(nullptr, &desc, DDLOCK_WAIT | lockFlags, nullptr) != DD_OK)
            return false;
        for (DWORD y = 0; y < desc.dwHeight; ++y)
            row(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch, desc.dwWidth);
        surface->Unlock(nullptr);
        return true;
    }

    DeviceOptions options_;
};

}  // namespace rig
