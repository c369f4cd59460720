// The span loops that shade several pixels at once must draw exactly the
// pixels and depths of the one-pixel loop, in every state they serve.
#include <gtest/gtest.h>

#include <optional>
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

// Random texels, one in `keyEvery` keyed.
struct Texels {
    std::vector<uint32_t> argb;
    std::vector<uint8_t> keyed;
};
Texels RandomTexels(size_t count, uint32_t seed, size_t keyEvery)
{
    Texels t{std::vector<uint32_t>(count), std::vector<uint8_t>(count)};
    std::mt19937 rng(seed);
    for (size_t i = 0; i < count; ++i) {
        t.argb[i] = static_cast<uint32_t>(rng());
        t.keyed[i] = i % keyEvery == 0;
    }
    return t;
}

// Draws `v` with `s` in the one-pixel width, then in each wider one the
// processor has: the same pixels and depths. With `rowMixed`, whether the
// wide widths take the loop of a texture stretched along the row (the
// one-pixel width never does).
void ExpectWideWidthsDrawTheOnePixelPixels(const host::raster::Setup& s, const std::vector<D3DTLVERTEX>& v,
                                           const char* name, std::optional<bool> rowMixed = std::nullopt)
{
    host::raster::SetSpanWidth(SpanWidth::OnePixel);
    host::raster::TakePixelCounts();
    Frame want;
    host::raster::DrawTriangles(want.Of(), s, v.data(), v.size());
    ASSERT_NE(want.color, Frame().color) << name << ": nothing drawn";
    EXPECT_EQ(host::raster::TakePixelCounts().rowMixed, 0) << name << ": the reference";
    for (SpanWidth width : {SpanWidth::Sse2, SpanWidth::Avx2}) {
        if (width > host::raster::FastestSpanWidth()) {
            continue;
        }
        host::raster::SetSpanWidth(width);
        Frame got;
        host::raster::DrawTriangles(got.Of(), s, v.data(), v.size());
        EXPECT_EQ(got.color, want.color) << name << ", width " << static_cast<int>(width);
        EXPECT_EQ(got.depth, want.depth) << name << ", width " << static_cast<int>(width);
        if (rowMixed) {
            EXPECT_EQ(host::raster::TakePixelCounts().rowMixed > 0, *rowMixed)
                << name << ", width " << static_cast<int>(width);
        }
    }
}

TEST(RasterSpanWidth, WideSpansDrawTheOnePixelSpansPixels)
{
    // 16 x 8 wraps by masking; 12 x 5 and 41 x 3 by division.
    const Texels tex = RandomTexels(16 * 8, 5, 7);
    const std::vector<uint32_t>& texels = tex.argb;
    const std::vector<uint8_t>& keyed = tex.keyed;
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
            s.texture = {
                texels.data(), c.keyed ? keyed.data() : nullptr, c.texWidth, c.texHeight, c.alpha, {}};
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

        ExpectWideWidthsDrawTheOnePixelPixels(s, v, c.name);
    }
    host::raster::SetSpanWidth(fastest);
    host::raster::SetThreadCount(before);
}

// A screen-aligned quad from x0 to x1 over the rows, its texture
// coordinates running from (u0, v0) to (u1, v1), one depth, one 1/w, one
// colour and one fog factor throughout: as a menu's backdrop.
void Quad(std::vector<D3DTLVERTEX>& v, float x0, float x1, float u0, float u1, float v0, float v1, float rhw,
          D3DCOLOR color, uint8_t fog)
{
    const D3DCOLOR specular = static_cast<D3DCOLOR>(fog) << 24;
    auto at = [&](float x, float y, float u, float t) {
        v.push_back(D3DTLVERTEX{x, y, 0.75f, rhw, color, specular, u, t});
    };
    at(x0, -0.5f, u0, v0);
    at(x1, -0.5f, u1, v0);
    at(x1, kHeight + 0.5f, u1, v1);
    at(x0, -0.5f, u0, v0);
    at(x1, kHeight + 0.5f, u1, v1);
    at(x0, kHeight + 0.5f, u0, v1);
}

// The loops made for the states the menus draw most (fog that leaves colours
// as they are; a bilinear texture stretched along the row, as a backdrop).
TEST(RasterSpanWidth, MenuStatesDrawTheOnePixelSpansPixels)
{
    // 16 x 8 wraps by masking, 12 x 5 by division; 64 x 4 is wider than
    // half the narrow quad's rows.
    const Texels tex = RandomTexels(64 * 8, 9, 5);
    const std::vector<uint32_t>& texels = tex.argb;
    const std::vector<uint8_t>& keyed = tex.keyed;
    std::vector<D3DTLVERTEX> backdrop, narrow, tinted;
    // Magnified, reaching past the texture's ends, with a 1/w of 1 and of 2.
    Quad(backdrop, 0.0f, kWidth, 0.6f, 3.35f, -0.2f, 1.4f, 1.0f, 0xFFFFFFFF, 95);
    Quad(backdrop, 20.0f, 90.0f, -0.3f, 0.7f, 0.1f, 0.9f, 2.0f, 0xFFFFFFFF, 200);
    Quad(narrow, 40.0f, 60.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF, 95);
    Quad(tinted, -10.5f, kWidth + 3.0f, 0.2f, 1.7f, 0.9f, 0.3f, 0.5f, 0x80C04020, 255);
    // Fog that changes nothing: the factor 255 at every corner.
    std::vector<D3DTLVERTEX> clearFog = Triangles(29);
    for (D3DTLVERTEX& corner : clearFog) {
        corner.specular |= 0xFF000000u;
    }

    struct Case {
        const char* name;
        const std::vector<D3DTLVERTEX>* vertices;
        int texWidth, texHeight;
        bool keyed, clampU, clampV, fog, blend, zTest, zWrite;
        DWORD zFunc;
        bool rowMixed;  // the loop of a texture stretched along the row serves it
    };
    const Case cases[] = {
        {"backdrop, fogged, Z always written", &backdrop, 16, 8, false, false, true, true, false, true, true,
         D3DCMP_ALWAYS, true},
        {"backdrop behind the world: Z equal, not written", &backdrop, 16, 8, false, false, false, true,
         false, true, false, D3DCMP_EQUAL, true},
        {"backdrop wrapped by division, no Z", &backdrop, 12, 5, false, false, false, false, false, false,
         true, D3DCMP_ALWAYS, true},
        {"tinted, clamped, clear fog, Z less", &tinted, 12, 5, false, true, true, true, false, true, true,
         D3DCMP_LESS, true},
        {"narrow rows of a wide texture", &narrow, 64, 4, false, false, false, true, false, true, true,
         D3DCMP_LESSEQUAL, false},
        {"keyed: not stretched", &backdrop, 16, 8, true, false, false, true, false, true, true, D3DCMP_ALWAYS,
         false},
        {"blended: not stretched", &backdrop, 16, 8, false, false, false, true, true, true, false,
         D3DCMP_EQUAL, false},
        {"clear fog, blended glows", &clearFog, 16, 8, false, false, false, true, true, true, false,
         D3DCMP_LESSEQUAL, false},
        {"clear fog, untextured", &clearFog, 0, 0, false, false, false, true, false, true, true,
         D3DCMP_LESSEQUAL, false},
    };
    const SpanWidth fastest = host::raster::FastestSpanWidth();
    const int before = host::raster::ThreadCount();
    host::raster::SetThreadCount(1);
    for (const Case& c : cases) {
        host::raster::Setup s;
        if (c.texWidth > 0) {
            s.texture = {texels.data(), c.keyed ? keyed.data() : nullptr, c.texWidth, c.texHeight, false, {}};
        }
        s.linearMag = s.linearMin = true;
        s.clampU = c.clampU;
        s.clampV = c.clampV;
        s.fog = c.fog;
        s.fogColor = 0x3070B0;
        s.blend = c.blend;
        s.srcBlend = D3DBLEND_SRCALPHA;
        s.destBlend = D3DBLEND_ONE;
        s.zTest = c.zTest;
        s.zWrite = c.zWrite;
        s.zFunc = c.zFunc;

        ExpectWideWidthsDrawTheOnePixelPixels(s, *c.vertices, c.name, c.rowMixed);
    }
    host::raster::SetSpanWidth(fastest);
    host::raster::SetThreadCount(before);
}

// A texture lit only inside a box: random texels there, black outside but
// for some keyed texels of other colours (passed over when keyed).
struct LitInBox {
    std::vector<uint32_t> argb;
    std::vector<uint8_t> keyed;
    int width, height;
    host::raster::LitTexels box;
};
LitInBox LitTexels(int w, int h, host::raster::LitTexels box, uint32_t seed)
{
    LitInBox t{std::vector<uint32_t>(static_cast<size_t>(w * h)),
               std::vector<uint8_t>(static_cast<size_t>(w * h)), w, h, box};
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            size_t i = static_cast<size_t>(y * w + x);
            bool inside = x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1;
            t.keyed[i] = !inside && rng() % 4 == 0;
            // Black outside may still carry alpha.
            t.argb[i] = inside || t.keyed[i] ? static_cast<uint32_t>(rng())
                                             : static_cast<uint32_t>(rng()) & 0xFF000000;
        }
    }
    return t;
}

// Pixels over the black outside a texture's lit box are passed over before
// the texture is read where they would add nothing, and drawn as before
// where they would not: the same pixels as the one-pixel loop, which reads
// every texel.
TEST(RasterSpanWidth, PixelsThatWouldAddOnlyBlackArePassedOver)
{
    const LitInBox wide = LitTexels(16, 8, {5, 2, 9, 4}, 3);
    const LitInBox odd = LitTexels(12, 5, {4, 1, 6, 2}, 4);
    struct Case {
        const char* name;
        const LitInBox* tex;
        bool keyed, linear, clamp, perspective, fog;
        uint32_t fogColor;
        DWORD srcBlend, destBlend;
        bool zTest, zWrite;
        bool passesOver;
    };
    const Case cases[] = {
        {"bilinear wrapped, added", &wide, false, true, false, true, false, 0, D3DBLEND_SRCALPHA,
         D3DBLEND_ONE, true, false, true},
        {"point keyed, black fog", &wide, true, false, false, true, true, 0, D3DBLEND_ONE, D3DBLEND_ONE, true,
         false, true},
        {"bilinear keyed clamped, affine, no Z", &wide, true, true, true, false, false, 0, D3DBLEND_SRCALPHA,
         D3DBLEND_ONE, false, false, true},
        {"bilinear keyed wrapped by division", &odd, true, true, false, true, false, 0, D3DBLEND_SRCALPHA,
         D3DBLEND_ONE, true, false, true},
        {"point wrapped by division", &odd, false, false, false, true, false, 0, D3DBLEND_ONE, D3DBLEND_ONE,
         true, false, true},
        // Black would still change these.
        {"coloured fog", &wide, false, true, false, true, true, 0x5090D0, D3DBLEND_SRCALPHA, D3DBLEND_ONE,
         true, false, false},
        {"writes depth", &wide, false, true, false, true, false, 0, D3DBLEND_SRCALPHA, D3DBLEND_ONE, true,
         true, false},
        {"over the inverse alpha", &wide, false, true, false, true, false, 0, D3DBLEND_SRCALPHA,
         D3DBLEND_INVSRCALPHA, true, false, false},
    };
    SpanWidth fastest = host::raster::FastestSpanWidth();
    int before = host::raster::ThreadCount();
    host::raster::SetThreadCount(1);
    for (uint32_t seed : {17u, 23u}) {
        std::vector<D3DTLVERTEX> v = Triangles(seed);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            host::raster::Setup s;
            s.texture = {c.tex->argb.data(),
                         c.keyed ? c.tex->keyed.data() : nullptr,
                         c.tex->width,
                         c.tex->height,
                         true,
                         {}};
            std::vector<uint32_t> unkeyed;
            if (!c.keyed) {
                // Drawn, the keyed texels would light the outside.
                unkeyed = c.tex->argb;
                for (size_t i = 0; i < unkeyed.size(); ++i) {
                    unkeyed[i] &= c.tex->keyed[i] ? 0xFF000000 : 0xFFFFFFFF;
                }
                s.texture.argb = unkeyed.data();
            }
            s.texture.lit =
                host::raster::FindLitTexels(s.texture.argb, s.texture.keyed, c.tex->width, c.tex->height);
            const host::raster::LitTexels& box = c.tex->box;
            EXPECT_EQ(
                std::vector<int>({s.texture.lit.x0, s.texture.lit.y0, s.texture.lit.x1, s.texture.lit.y1}),
                std::vector<int>({box.x0, box.y0, box.x1, box.y1}));
            s.linearMag = s.linearMin = c.linear;
            s.clampU = s.clampV = c.clamp;
            s.perspective = c.perspective;
            s.fog = c.fog;
            s.fogColor = c.fogColor;
            s.blend = true;
            s.srcBlend = c.srcBlend;
            s.destBlend = c.destBlend;
            s.zTest = c.zTest;
            s.zWrite = c.zWrite;
            s.zFunc = D3DCMP_LESSEQUAL;
            ExpectWideWidthsDrawTheOnePixelPixels(s, v, c.name);
            if (fastest > SpanWidth::OnePixel) {
                EXPECT_EQ(host::raster::TakePixelCounts().dark > 0, c.passesOver);
            }
        }
    }
    host::raster::SetSpanWidth(fastest);
    host::raster::SetThreadCount(before);
}

// A keyed filter on its boundaries: a quad magnifying a striped, keyed
// texture four times, so pixels fall a quarter, half and three quarters of
// a texel between centres and keyed texels weigh exactly half the filter.
TEST(RasterSpanWidth, KeyedFiltersDropAndMixAlikeInEveryWidth)
{
    const int tw = 16, th = 8;
    std::vector<uint32_t> texels(tw * th);
    std::vector<uint8_t> keyed(texels.size());
    std::mt19937 rng(9);
    for (size_t i = 0; i < texels.size(); ++i) {
        texels[i] = static_cast<uint32_t>(rng());
        keyed[i] = (i % tw) % 2 == 0 || rng() % 5 == 0;
    }
    host::raster::Setup s;
    s.texture = {texels.data(), keyed.data(), tw, th, true, {}};
    s.linearMag = s.linearMin = true;
    s.perspective = false;
    auto corner = [](float x, float y, float u, float v) {
        return D3DTLVERTEX{x, y, 0.5f, 1.0f, 0xFFFFFFFF, 0xFF000000, u, v};
    };
    const float x0 = 3, y0 = 2, x1 = x0 + 4 * tw, y1 = y0 + 4 * th;
    const std::vector<D3DTLVERTEX> v = {corner(x0, y0, 0, 0), corner(x1, y0, 1, 0), corner(x1, y1, 1, 1),
                                        corner(x0, y0, 0, 0), corner(x1, y1, 1, 1), corner(x0, y1, 0, 1)};
    SpanWidth fastest = host::raster::FastestSpanWidth();
    int before = host::raster::ThreadCount();
    host::raster::SetThreadCount(1);
    host::raster::SetSpanWidth(SpanWidth::OnePixel);
    Frame want;
    host::raster::DrawTriangles(want.Of(), s, v.data(), v.size());
    // Some pixels were dropped, and some drawn from their unkeyed texels.
    Frame blank;
    int drawn = 0, kept = 0;
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y) {
        for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
            size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
            (want.color[i] == blank.color[i] ? kept : drawn) += 1;
        }
    }
    EXPECT_GT(drawn, 0);
    EXPECT_GT(kept, 0);
    for (SpanWidth width : {SpanWidth::Sse2, SpanWidth::Avx2}) {
        if (width > fastest) {
            continue;
        }
        host::raster::SetSpanWidth(width);
        Frame got;
        host::raster::DrawTriangles(got.Of(), s, v.data(), v.size());
        EXPECT_EQ(got.color, want.color) << "width " << static_cast<int>(width);
        EXPECT_EQ(got.depth, want.depth) << "width " << static_cast<int>(width);
    }
    host::raster::SetSpanWidth(fastest);
    host::raster::SetThreadCount(before);
}

}  // namespace
