// The software rasteriser filling the screen with textured, fogged,
// Z-tested triangles; items processed are pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "host/d3d.h"

namespace {

// A device on a flip chain with a Z-buffer in the given display mode, with
// the render states the game's scenes use: bilinear, perspective-correct,
// colour-keyed textures, vertex fog, Z test and write.
class Scene {
public:
    Scene(int width, int height) : width_(width), height_(height)
    {
        host::AddDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height));
        DirectDrawCreate(nullptr, &dd_);
        dd_->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd2_));
        dd_->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&d3d_));
        dd2_->SetCooperativeLevel(reinterpret_cast<HWND>(1), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
        dd2_->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height), 16, 0, 0);

        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
        desc.dwBackBufferCount = 1;
        dd2_->CreateSurface(&desc, &primary_);
        DDSCAPS backCaps{DDSCAPS_BACKBUFFER};
        primary_->GetAttachedSurface(&backCaps, &back_);

        DDSURFACEDESC z{};
        z.dwSize = sizeof(z);
        z.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
        z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
        z.dwWidth = static_cast<DWORD>(width);
        z.dwHeight = static_cast<DWORD>(height);
        z.dwZBufferBitDepth = 32;
        dd2_->CreateSurface(&z, &zbuffer_);
        back_->AddAttachedSurface(zbuffer_);
        // Everything drawn is nearer than the cleared depth, and every pass
        // draws at the same depth, so each pass shades every pixel again.
        DDSURFACEDESC locked{};
        locked.dwSize = sizeof(locked);
        zbuffer_->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<float*>(static_cast<char*>(locked.lpSurface) + y * locked.lPitch);
            std::fill(row, row + width, 1.0f);
        }
        zbuffer_->Unlock(nullptr);

        d3d_->CreateDevice(IID_IDirect3DRGBDevice, back_, &device_);
        d3d_->CreateViewport(&viewport_);
        device_->AddViewport(viewport_);
        D3DVIEWPORT2 vp{sizeof(D3DVIEWPORT2),
                        0,
                        0,
                        static_cast<DWORD>(width),
                        static_cast<DWORD>(height),
                        -1,
                        1,
                        2,
                        2,
                        0,
                        1};
        viewport_->SetViewport2(&vp);
        device_->SetCurrentViewport(viewport_);

        MakeTexture();
        const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
            {D3DRENDERSTATE_TEXTUREHANDLE, texture_},
            {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1},
            {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR},
            {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR},
            {D3DRENDERSTATE_COLORKEYENABLE, 1},
            {D3DRENDERSTATE_FOGENABLE, 1},
            {D3DRENDERSTATE_FOGCOLOR, 0x406080},
            {D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL},
            {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
        };
        for (auto [state, value] : states) {
            device_->SetRenderState(state, value);
        }
    }

    ~Scene()
    {
        texture_surface_->Release();
        viewport_->Release();
        device_->Release();
        back_->DeleteAttachedSurface(0, zbuffer_);
        zbuffer_->Release();
        back_->Release();
        primary_->Release();
        d3d_->Release();
        dd2_->Release();
        dd_->Release();
    }

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Triangles of `tile` pixels a side covering the screen; the depth
    // and 1/w fall from left to right like a floor seen at an angle.
    std::vector<D3DTLVERTEX> Tiles(int tile) const
    {
        std::vector<D3DTLVERTEX> v;
        auto corner = [this](int x, int y) {
            float t = static_cast<float>(x) / static_cast<float>(width_);
            float rhw = 1.0f - 0.75f * t;
            return D3DTLVERTEX{static_cast<float>(x),
                               static_cast<float>(y),
                               0.25f + 0.5f * t,
                               rhw,
                               0xFFFFFFFF,
                               static_cast<D3DCOLOR>(255 - static_cast<int>(t * 200)) << 24,
                               static_cast<float>(x) / 32.0f,
                               static_cast<float>(y) / 32.0f};
        };
        for (int y = 0; y < height_; y += tile) {
            for (int x = 0; x < width_; x += tile) {
                int x1 = std::min(x + tile, width_), y1 = std::min(y + tile, height_);
                D3DTLVERTEX a = corner(x, y), b = corner(x1, y), c = corner(x1, y1), d = corner(x, y1);
                v.insert(v.end(), {a, b, c, a, c, d});
            }
        }
        return v;
    }

    void Draw(std::vector<D3DTLVERTEX>& vertices)
    {
        device_->BeginScene();
        device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, vertices.data(),
                               static_cast<DWORD>(vertices.size()), D3DDP_DONOTCLIP);
        device_->EndScene();
    }

    int64_t Pixels() const { return int64_t{width_} * height_; }

private:
    void MakeTexture()
    {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        desc.dwWidth = 64;
        desc.dwHeight = 64;
        dd2_->CreateSurface(&desc, &texture_surface_);
        DDSURFACEDESC locked{};
        locked.dwSize = sizeof(locked);
        texture_surface_->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
        for (int y = 0; y < 64; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(static_cast<char*>(locked.lpSurface) + y * locked.lPitch);
            for (int x = 0; x < 64; ++x) {
                row[x] = static_cast<uint16_t>(((x ^ y) & 8) ? 0xFFFF : (x * 977 + y * 131) | 1);
            }
        }
        texture_surface_->Unlock(nullptr);
        DDCOLORKEY key{0, 0};
        texture_surface_->SetColorKey(DDCKEY_SRCBLT, &key);
        IDirect3DTexture2* texture = nullptr;
        texture_surface_->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture));
        texture->GetHandle(device_, &texture_);
        texture->Release();
    }

    int width_, height_;
    IDirectDraw* dd_ = nullptr;
    IDirectDraw2* dd2_ = nullptr;
    IDirect3D2* d3d_ = nullptr;
    IDirectDrawSurface* primary_ = nullptr;
    IDirectDrawSurface* back_ = nullptr;
    IDirectDrawSurface* zbuffer_ = nullptr;
    IDirectDrawSurface* texture_surface_ = nullptr;
    IDirect3DDevice2* device_ = nullptr;
    IDirect3DViewport2* viewport_ = nullptr;
    D3DTEXTUREHANDLE texture_ = 0;
};

// Arguments: width, height, tile size (the screen's width for two big
// triangles).
void BM_RasterFill(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<D3DTLVERTEX> vertices = scene.Tiles(static_cast<int>(state.range(2)));
    for (auto _ : state) {
        scene.Draw(vertices);
    }
    state.SetItemsProcessed(state.iterations() * scene.Pixels());
    state.counters["triangles"] = static_cast<double>(vertices.size() / 3);
}
BENCHMARK(BM_RasterFill)
    ->ArgNames({"width", "height", "tile"})
    ->Args({640, 480, 640})
    ->Args({640, 480, 16})
    ->Args({1920, 1080, 1920})
    ->Args({1920, 1080, 16})
    ->Unit(benchmark::kMillisecond);

}  // namespace
