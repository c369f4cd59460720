// The software rasteriser filling the screen with textured, fogged,
// Z-tested triangles; items processed are pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/d3d.h"
#include "tools/testdata/device_rig.h"

namespace {

// A device on a flip chain with a Z-buffer in the given display mode, with
// the render states the game's scenes use: bilinear, perspective-correct,
// colour-keyed textures, vertex fog, Z test and write.
class Scene {
public:
    Scene(int width, int height) : width_(width), height_(height)
    {
        if (const char* failure = rig_.Open({width, height, true, rig::ViewportSpace::Clip})) {
            std::fprintf(stderr, "raster bench: %s failed\n", failure);
            std::abort();
        }
        // Everything drawn is nearer than the cleared depth, and every pass
        // draws at the same depth, so each pass shades every pixel again.
        rig_.FillDepth(1.0f);
        device_ = rig_.device;

        std::vector<uint16_t> texels(64 * 64);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x)
                texels[y * 64 + x] = static_cast<uint16_t>(((x ^ y) & 8) ? 0xFFFF : (x * 977 + y * 131) | 1);
        }
        const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
            {D3DRENDERSTATE_TEXTUREHANDLE, rig_.MakeTexture(64, 64, texels.data())},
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
    int width_, height_;
    rig::Device rig_;
    IDirect3DDevice2* device_ = nullptr;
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
