// The span loops that shade several pixels at once must draw exactly the
// pixels and depths of the one-pixel loop, in every state they serve.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/raster.h"

namespace {

using host::raster::SpanWidth;

constexpr int kWidth = 157;
constexpr int kHeight = 96;

struct Frame {
    std::vector<uint16_t> color;
    std::vector<float> depth;

    Frame() : color(kWidth * kHeight), depth(kWidth * kHeight)
    {
        std::mt19937 rng(41);
        for (uint16_t& c : color) {
            c = static_cast<uint16_t>(rng());
        }
        // Few distinct depths, so equal depths occur.
        for (float& d : depth) {
            d = static_cast<float>(rng() % 8) / 8.0f;
        }
    }

    host::raster::Target Of()
    {
        host::raster::Target t;
        t.color = color.data();
        t.colorPitch = kWidth;
        t.depth = depth.data();
        t.depthPitch = kWidth;
        t.clip = {1, 0, kWidth - 2, kHeight};
        return t;
    }
};

// Wide and narrow triangles at depths that meet the buffer's exactly, with
// 1/w varying, texture coordinates far out on some, colours and fog
// reaching past their ends on others.
std::vector<D3DTLVERTEX> Triangles(uint32_t seed)
{
    std::mt19937 rng(seed);
    auto unit = [&] { return static_cast<float>(rng() % 4096) / 4096.0f; };
    std::vector<D3DTLVERTEX> v;
    for (int i = 0; i < 48; ++i) {
        float reach = i % 5 == 0 ? 2.5f : (i % 2 ? 1.0f : 0.2f);
        float cx = unit() * kWidth, cy = unit() * kHeight;
        // Beyond the lanes' reach, and near its end.
        float farOut = i % 6 == 1 ? 60000.0f : (i % 6 == 4 ? 1000.0f : 0.0f);
        float flatZ = static_cast<float>(rng() % 8) / 8.0f;
        for (int k = 0; k < 3; ++k) {
            v.push_back(D3DTLVERTEX{
                cx + (unit() - 0.5f) * kWidth * reach, cy + (unit() - 0.5f) * kHeight * reach,
                i % 3 == 0 ? flatZ : unit() * 1.2f - 0.1f, 0.1f + unit() * 2.0f, static_cast<D3DCOLOR>(rng()),
                static_cast<D3DCOLOR>(rng()), unit() * 4.0f - 1.0f + farOut, unit() * 4.0f - 1.0f - farOut});
        }
    }
    return v;
}

TEST(RasterSpanWidth, WideSpansDrawTheOnePixelSpansPixels)
{
    // 16 x 8 wraps by masking; 12 x 5 and 41 x 3 by division.
    std::vector<uint32_t> texels(16 * 8);
    std::vector<uint8_t> keyed(texels.size());
    std::mt19937 rng(5);
    for (size_t i = 0; i < texels.size(); ++i) {
        texels[i] = static_cast<uint32_t>(rng());
        keyed[i] = i % 7 == 0;
    }
    struct Case {
        const char* name;
        int texWidth, texHeight;
        bool keyed, alpha, linear, clampU, clampV, perspective, fog, blend;
        DWORD srcBlend, destBlend;
        bool zTest, zWrite;
        DWORD zFunc;
    };
    const Case cases[] = {
        {"Gouraud, no Z", 0, 0, false, false, false, false, false, true, false, false, D3DBLEND_ONE,
         D3DBLEND_ZERO, false, true, D3DCMP_ALWAYS},
        {"bilinear keyed fogged, Z", 16, 8, true, false, true, false, false, true, true, false, D3DBLEND_ONE,
         D3DBLEND_ZERO, true, true, D3DCMP_LESSEQUAL},
        {"bilinear clamped, alpha blended, Z test only", 16, 8, false, true, true, true, true, true, false,
         true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, false, D3DCMP_GREATER},
        {"point keyed, added, fogged, equal", 16, 8, true, true, false, false, true, true, true, true,
         D3DBLEND_ONE, D3DBLEND_ONE, true, true, D3DCMP_EQUAL},
        {"point affine, dest by alpha, not equal", 16, 8, false, false, false, true, false, false, false,
         true, D3DBLEND_ZERO, D3DBLEND_SRCALPHA, true, true, D3DCMP_NOTEQUAL},
        {"bilinear wrapped by division", 12, 5, true, true, true, false, false, true, true, false,
         D3DBLEND_ONE, D3DBLEND_ZERO, true, true, D3DCMP_LESS},
        {"point wrapped by division, blended", 41, 3, false, false, false, false, false, true, false, true,
         D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, false, D3DCMP_LESSEQUAL},
        {"Gouraud fogged blended, greater or equal", 0, 0, false, false, false, false, false, true, true,
         true, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, true, true, D3DCMP_GREATEREQUAL},
    };
    std::vector<D3DTLVERTEX> v = Triangles(17);
    SpanWidth fastest = host::raster::FastestSpanWidth();
    int before = host::raster::ThreadCount();
    host::raster::SetThreadCount(1);
    for (const Case& c : cases) {
        host::raster::Setup s;
        if (c.texWidth > 0) {
            s.texture = {texels.data(), c.keyed ? keyed.data() : nullptr, c.texWidth, c.texHeight, c.alpha};
        }
        s.linearMag = s.linearMin = c.linear;
        s.clampU = c.clampU;
        s.clampV = c.clampV;
        s.perspective = c.perspective;
        s.fog = c.fog;
        s.fogColor = 0x5090D0;
        s.blend = c.blend;
        s.srcBlend = c.srcBlend;
        s.destBlend = c.destBlend;
        s.zTest = c.zTest;
        s.zWrite = c.zWrite;
        s.zFunc = c.zFunc;

        host::raster::SetSpanWidth(SpanWidth::OnePixel);
        Frame want;
        host::raster::DrawTriangles(want.Of(), s, v.data(), v.size());
        ASSERT_NE(want.color, Frame().color) << c.name << ": nothing drawn";
        for (SpanWidth width : {SpanWidth::Sse2, SpanWidth::Avx2}) {
            if (width > fastest) {
                continue;
            }
            host::raster::SetSpanWidth(width);
            Frame got;
            host::raster::DrawTriangles(got.Of(), s, v.data(), v.size());
            EXPECT_EQ(got.color, want.color) << c.name << ", width " << static_cast<int>(width);
            EXPECT_EQ(got.depth, want.depth) << c.name << ", width " << static_cast<int>(width);
        }
    }
    host::raster::SetSpanWidth(fastest);
    host::raster::SetThreadCount(before);
}

}  // namespace
