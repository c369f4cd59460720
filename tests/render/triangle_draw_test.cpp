// Triangles, near-plane clipping, culling, rectangles, the overlay pass, fog
// and the depth clear, through the recorder and the stand-in's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/float_matrix.h"
#include "tests/render/gbi_rig.h"

namespace {

using gbi::Diagonal;
using gbi::Identity;
using gbi::InRam;
using gbi::List;
using gbi::PerspectiveW;
using gbi::Rgb565;
using gbi::Rig;
using gbi::V;

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0x00FF00FF;

// A slot of the texture cache filled as a texture build would fill it.
void InstallDrawSlot(int32_t slot, const TextureKey& key, uint32_t handle, uint32_t width, uint32_t height)
{
    TextureCacheSlot& s = g_TextureCache[slot];
    s = {};
    s.used = true;
    s.key = key;
    s.handle = handle;
    s.width = width;
    s.height = height;
    s.inverseWidth = 1.0f / static_cast<float>(width);
    s.inverseHeight = 1.0f / static_cast<float>(height);
}

// A perspective scene in which clip w equals the vertex z.
List& PerspectiveScene(List& list)
{
    Mtx projection = PerspectiveW();
    projection.m[10] = 0.5f;
    list.Scene().Matrix(projection, kMtxProjection | kMtxLoad).Matrix(Identity(), kMtxLoad);
    return list;
}

TEST(TriangleDraw, NearerTriangleWinsInEitherOrder)
{
    const std::vector<Vtx> nearRed = {V(-50, -50, -100, kRed), V(50, -50, -100, kRed), V(0, 50, -100, kRed)};
    const std::vector<Vtx> farGreen = {V(-50, -40, 100, kGreen), V(50, -40, 100, kGreen),
                                       V(0, 60, 100, kGreen)};
    struct Case {
        bool redFirst;
        uint32_t mode;
        uint16_t want;
    };
    const Case cases[] = {
        {true, 0x30, Rgb565(255, 0, 0)},
        {false, 0x30, Rgb565(255, 0, 0)},
        {true, 0x20, Rgb565(0, 255, 0)},  // no Z compare: the last one wins
    };
    for (const Case& c : cases) {
        Rig rig;
        List list;
        list.Scene().RenderMode(c.mode);
        list.Vertices(c.redFirst ? nearRed : farGreen).Tri1(0, 1, 2);
        list.Vertices(c.redFirst ? farGreen : nearRed).Tri1(0, 1, 2).End();
        rig.Run(list);
        EXPECT_EQ(rig.Pixel(320, 240), c.want) << "red first " << c.redFirst << " mode " << c.mode;
        EXPECT_EQ(rig.Pixel(20, 20), 0);
    }
}

TEST(TriangleDraw, NearClippingCutsBehindVerticesIntoPieces)
{
    struct Case {
        const char* behind;
        int mask;
        size_t draws;
    };
    const Case cases[] = {
        {"a", 1, 2}, {"b", 2, 2}, {"c", 4, 2}, {"a b", 3, 1}, {"a c", 5, 1}, {"b c", 6, 1}, {"all", 7, 0},
    };
    const Vtx front[3] = {V(-50, -50, 100), V(50, -50, 100), V(0, 50, 100)};
    const Vtx back[3] = {V(-50, -50, -100), V(50, -50, -100), V(0, 50, -100)};
    for (const Case& c : cases) {
        Rig rig;
        std::vector<Vtx> v;
        for (int i = 0; i < 3; ++i)
            v.push_back((c.mask >> i) & 1 ? back[i] : front[i]);
        List list;
        PerspectiveScene(list).SetGeometry(kGeomCullBack | kGeomCullFront).Vertices(v).Tri1(0, 1, 2).End();
        rig.Run(list);
        SCOPED_TRACE(c.behind);
        auto draws = rig.Draws();
        ASSERT_EQ(draws.size(), c.draws);
        int cut = 0;
        for (const D3DRecordedCall* d : draws) {
            EXPECT_EQ(d->flags, 0u);  // the cut vertices lie far off screen
            for (const D3DTLVERTEX& t : d->vertices)
                cut += std::fabs(t.rhw - 1.0f / kNearW) < 1.0f ? 1 : 0;
        }
        // One cut vertex is shared by both pieces of a one-behind triangle.
        EXPECT_EQ(cut, c.draws == 2 ? 3 : c.draws == 1 ? 2 : 0);
        // The cull flags are back after the pieces.
        EXPECT_EQ(g_Gbi.cullBack, 1u);
        EXPECT_EQ(g_Gbi.cullFront, 1u);
    }
}

TEST(TriangleDraw, TriangleReachingBehindTheEyeCoversTheRightRegion)
{
    // a behind the eye, b and c in front below the centre: the visible part
    // runs from b-c down to the bottom of the screen.
    Rig rig;
    List list;
    PerspectiveScene(list).Vertices({V(0, 0, -100), V(-50, -50, 100), V(50, -50, 100)}).Tri1(0, 1, 2).End();
    rig.Run(list);
    EXPECT_NE(rig.Pixel(320, 470), 0);
    EXPECT_NE(rig.Pixel(320, 365), 0);
    EXPECT_EQ(rig.Pixel(320, 300), 0);
    EXPECT_EQ(rig.Pixel(50, 400), 0);
}

TEST(TriangleDraw, NothingNearerThanScreenDepthZeroIsDrawnUnlessTheDepthIsConstant)
{
    // w is the distance ahead, and the viewport maps the plane 50 ahead of
    // the eye to screen depth 0 (the near plane z = -w lies farther, at
    // about 300). Every vertex is in front of the eye; those at 20 lie
    // nearer than depth 0.
    Mtx projection = PerspectiveW();
    projection.m[14] = -50.0f * (639.75f + 127.75f) / 127.75f;
    const Vtx beyond[3] = {V(-50, -50, 200), V(50, -50, 200), V(0, 50, 200)};
    const Vtx nearer[3] = {V(-5, -5, 20), V(5, -5, 20), V(0, 5, 20)};
    struct Case {
        const char* what;
        int mask;  // the vertices nearer than depth 0
        uint32_t constantDepth;
        size_t draws;
    };
    const Case cases[] = {
        {"a nearer", 1, 0, 2},
        {"b and c nearer", 6, 0, 1},
        {"all nearer", 7, 0, 0},
        {"none nearer", 0, 0, 1},
        {"all nearer, constant depth", 7, 128, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        std::vector<Vtx> v;
        for (int i = 0; i < 3; ++i)
            v.push_back((c.mask >> i) & 1 ? nearer[i] : beyond[i]);
        List list;
        list.Scene().Matrix(projection, kMtxProjection | kMtxLoad).Matrix(Identity(), kMtxLoad);
        if (c.constantDepth)
            list.Preset(kPresetConstantDepth, c.constantDepth);
        list.Vertices(v).Tri1(0, 1, 2).End();
        rig.Run(list);
        auto draws = rig.Draws();
        ASSERT_EQ(draws.size(), c.draws);
        for (const D3DRecordedCall* d : draws)
            for (const D3DTLVERTEX& t : d->vertices)
                EXPECT_GE(t.sz, -1e-5f);
    }
}

TEST(TriangleDraw, LitCutVerticesBlendTheShadedEnds)
{
    // a (behind) faces the light, b and c face away: a cut vertex halfway
    // along an edge takes the mean of the two lit colours.
    Rig rig;
    alignas(16) const uint8_t light0[16] = {200, 200, 200, 0, 0, 0, 0, 0, 0, 0, 127, 0};
    alignas(16) const uint8_t ambient[16] = {20, 20, 20, 0};
    const uint32_t towards = 0x00007FFF, away = 0x000081FF;
    List list;
    PerspectiveScene(list)
        .SetGeometry(kGeomLighting)
        .LightCount(1)
        .Cmd(dl::MoveMem(MoveMemLight(0), InRam(light0, 16)))
        .Cmd(dl::MoveMem(MoveMemLight(1), InRam(ambient, 16)))
        .Vertices({V(0, 0, -100, towards), V(-50, -50, 100, away), V(50, -50, 100, away)})
        .Tri1(0, 1, 2)
        .End();
    rig.Run(list);
    auto draws = rig.Draws();
    ASSERT_EQ(draws.size(), 2u);
    const D3DTLVERTEX& cut = draws[0]->vertices[0];  // cut(b -> a), half way
    ASSERT_NEAR(cut.rhw, 1.0f / kNearW, 1.0f);
    int red = static_cast<int>((cut.color >> 16) & 0xFF);
    EXPECT_NEAR(red, (20 + 218) / 2, 1);
    EXPECT_EQ(draws[0]->vertices[1].color & 0xFFFFFF, 0x141414u);  // b: ambient only
}

TEST(TriangleDraw, FarOnlyTrianglesAreDrawnAndCullingKeepsFrontFaces)
{
    Rig rig;
    List far;
    far.Scene().Vertices({V(-10, -10, 300), V(10, -10, 300), V(0, 10, 300)}).Tri1(0, 1, 2).End();
    rig.Run(far);
    EXPECT_EQ(rig.Draws().size(), 1u);

    // Screen-space cross product: (0,0),(20,0),(0,20) in design units is
    // positive (front), the reverse order negative (back).
    struct Case {
        uint32_t cull;
        bool front, back;
    };
    const Case cases[] = {
        {kGeomCullBack | kGeomCullFront, true, false},  // cull-back wins
        {kGeomCullFront, false, true},
        {0, true, true},
    };
    for (const Case& c : cases) {
        rig.recorder.Clear();
        List list;
        list.Scene().SetGeometry(c.cull).Vertices({V(0, 0, 0), V(20, 0, 0), V(0, 20, 0)});
        list.Tri1(0, 1, 2).Tri1(0, 2, 1).End();
        rig.Run(list);
        size_t want = (c.front ? 1 : 0) + (c.back ? 1 : 0);
        EXPECT_EQ(rig.Draws().size(), want) << std::hex << c.cull;
    }
}

TEST(TriangleDraw, DeviceVerticesCarryDepthColourFogAndClipFlag)
{
    Rig rig;
    List list;
    list.Scene()
        .Scissor(0, 0, 160, 240)
        .Cmd(dl::Texture(0x8000, 0x8000))
        .Vertices({V(-100, -10, 0, 0x10203040, 32, 64), V(-90, -10, 0, 0x10203040), V(-95, 10, 0, 0x10203040),
                   V(150, 0, 0)})
        .Tri1(0, 1, 2)
        .Tri1(0, 1, 3)
        .Preset(kPresetConstantDepth, 51)
        .Preset(kPresetAlphaAsFog, 1)
        .Tri1(0, 1, 2)
        .End();
    rig.Run(list);
    auto draws = rig.Draws();
    ASSERT_EQ(draws.size(), 3u);
    const D3DTLVERTEX& v = draws[0]->vertices[0];
    EXPECT_FLOAT_EQ(v.sx, 120.0f);
    EXPECT_FLOAT_EQ(v.sy, 260.0f);
    EXPECT_FLOAT_EQ(v.sz, 639.75f / 1024);
    EXPECT_FLOAT_EQ(v.rhw, 1.0f);
    EXPECT_EQ(v.color, 0x40102030u);
    EXPECT_EQ(v.specular, 0xFF000000u);
    EXPECT_FLOAT_EQ(v.tu, 0.5f / 32);  // s 32 x 1/64 texels of a 32-texel extent
    EXPECT_FLOAT_EQ(v.tv, 1.0f / 32);
    EXPECT_EQ(draws[0]->flags, static_cast<DWORD>(D3DDP_DONOTCLIP));
    EXPECT_EQ(draws[1]->flags, 0u);  // vertex 3 lies right of the scissor
    const D3DTLVERTEX& constant = draws[2]->vertices[0];
    EXPECT_FLOAT_EQ(constant.sz, 0.2f);
    EXPECT_FLOAT_EQ(constant.rhw, 0.2f);
    EXPECT_EQ(constant.specular, static_cast<D3DCOLOR>(255 - 0x40) << 24);
}

TEST(TriangleDraw, FogAtTheFarAndNearEnds)
{
    struct Case {
        uint32_t menu;
        int16_t w;
        uint16_t want;
    };
    const uint16_t fog = Rgb565(0, 0, 255);
    const uint16_t white = 0xFFFF;
    const Case cases[] = {
        {0, 1200, fog},   // race: index 276, full fog
        {0, 10, white},   // race: index 2, no fog
        {1, 64, white},   // menu: index 1
        {1, 16320, fog},  // menu: index 255
    };
    for (const Case& c : cases) {
        Rig rig;
        g_MenuSceneFlag = c.menu;
        int16_t h = static_cast<int16_t>(c.w / 2);
        List list;
        PerspectiveScene(list)
            .SetGeometry(kGeomFog)
            .FogColour(0x0000FFFF)
            .RenderMode(0xC8000030)
            .Vertices({V(static_cast<int16_t>(-h), static_cast<int16_t>(-h), c.w),
                       V(h, static_cast<int16_t>(-h), c.w), V(0, h, c.w)})
            .Tri1(0, 1, 2)
            .End();
        rig.Run(list);
        EXPECT_EQ(rig.Pixel(320, 240), c.want) << "menu " << c.menu << " w " << c.w;
    }
}

TEST(TriangleDraw, TexRectMapsTheTextureAndRestoresBlending)
{
    Rig rig;
    List list;
    list.Scene().Prim(0x204060FF).TexRect(10, 20, 30, 40, 0, 0, 0, 0).End();
    rig.Run(list);
    auto draws = rig.Draws();
    ASSERT_EQ(draws.size(), 2u);
    // Lower-right corner first with (1, 1); upper-left with (0, 0).
    const D3DTLVERTEX& lr = draws[0]->vertices[0];
    const D3DTLVERTEX& ul = draws[0]->vertices[2];
    EXPECT_FLOAT_EQ(lr.sx, 60.0f);
    EXPECT_FLOAT_EQ(lr.sy, 80.0f);
    EXPECT_FLOAT_EQ(lr.tu, 1.0f);
    EXPECT_FLOAT_EQ(lr.tv, 1.0f);
    EXPECT_FLOAT_EQ(ul.sx, 20.0f);
    EXPECT_FLOAT_EQ(ul.sy, 40.0f);
    EXPECT_FLOAT_EQ(ul.tu, 0.0f);
    EXPECT_FLOAT_EQ(ul.tv, 0.0f);
    EXPECT_FLOAT_EQ(lr.sz, 0.1f);
    EXPECT_FLOAT_EQ(lr.rhw, 0.9f);
    EXPECT_EQ(lr.color, 0xFF204060u);
    EXPECT_EQ(draws[0]->flags, static_cast<DWORD>(D3DDP_DONOTCLIP));
    // Opaque primitive alpha turns blending off for the rectangle; the blend
    // states are put back afterwards.
    EXPECT_EQ(rig.StateValues(D3DRENDERSTATE_ALPHABLENDENABLE), (std::vector<DWORD>{1, 0}));
    EXPECT_EQ(rig.StateValues(D3DRENDERSTATE_SRCBLEND),
              (std::vector<DWORD>{D3DBLEND_SRCALPHA, D3DBLEND_ONE}));
    EXPECT_EQ(rig.Device(D3DRENDERSTATE_DESTBLEND), static_cast<DWORD>(D3DBLEND_ZERO));
    EXPECT_NE(rig.Pixel(40, 60), 0);

    // With steps: texels over the extent less one (32 with no texture);
    // a one-texel texture spans a unit instead of dividing by zero.
    struct Case {
        uint32_t width;
        float tu1;
    };
    const Case cases[] = {{0, 20.0f / 31}, {1, 20.0f}};
    for (const Case& c : cases) {
        rig.recorder.Clear();
        if (c.width) {
            const GbiCommand texture = dl::SetTexture(0x00345678, c.width, c.width);
            InstallDrawSlot(1, gbi::CommandKey(texture), 0, c.width, c.width);
            List select;
            select.Cmd(texture).End();
            rig.Run(select);
        }
        List steps;
        steps.TexRect(0, 0, 20, 20, 0, 0, 1024, 1024).End();
        rig.Run(steps);
        auto d = rig.Draws();
        ASSERT_EQ(d.size(), 2u);
        EXPECT_FLOAT_EQ(d[0]->vertices[0].tu, c.tu1) << c.width;
        EXPECT_TRUE(std::isfinite(d[0]->vertices[0].tv));
    }
}

// Under the modulate preset a rectangle's primitive colour is multiplied by
// itself, channel by channel (alpha too).
TEST(TriangleDraw, QuirkTheModulatePresetSquaresTheRectangleColour)
{
    struct Case {
        bool modulate;
        D3DCOLOR colour;
    };
    const Case cases[] = {{false, 0xFF804020}, {true, 0xFE401004}};
    for (const Case& c : cases) {
        Rig rig;
        List list;
        list.Scene();
        if (c.modulate)
            list.Preset(kPresetModulate, 1);
        list.Prim(0x804020FF).TexRect(0, 0, 10, 10, 0, 0, 0, 0).End();
        rig.Run(list);
        auto draws = rig.Draws();
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0]->vertices[0].color, c.colour) << c.modulate;
    }
}

TEST(TriangleDraw, ConstantDepthGivesRectanglesTheirRhw)
{
    Rig rig;
    List list;
    list.Scene().Preset(kPresetConstantDepth, 51).Prim(0x80808080).TexRect(0, 0, 10, 10, 0, 0, 0, 0).End();
    rig.Run(list);
    auto draws = rig.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_FLOAT_EQ(draws[0]->vertices[0].sz, 0.1f);
    EXPECT_FLOAT_EQ(draws[0]->vertices[0].rhw, 0.2f);
    // A render-mode command (shift 3) resets the constant depth.
    List reset;
    reset.RenderMode(0x30).End();
    rig.Run(reset);
    EXPECT_EQ(g_Presets.constantDepth, 0.0f);
}

TEST(TriangleDraw, PaletteTextureThroughTexRectKeysItsTransparentQuadrant)
{
    Rig rig;
    g_TexturePixelLayout = {11, 5, 0, 31, 63, 31, 1};
    // Five-bit green widened to six, and blue 1 so that black-free green is
    // not the colour key.
    const uint16_t kPaletteGreen = 62 << 5 | 1;
    const uint16_t palette[16] = {0, 0xF801, 0x07C1, 0x003F};
    const console::Addr tlut = InRam(palette, 16);
    // Four uniform 8 x 8 quadrants of 4-bit indices: red, green / blue, key.
    std::vector<uint8_t> texels(16 * 16 / 2);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; x += 2) {
            uint8_t index = y < 8 ? (x < 8 ? 1 : 2) : (x < 8 ? 3 : 0);
            texels[static_cast<size_t>(y * 8 + x / 2)] = static_cast<uint8_t>(index << 4 | index);
        }
    }
    const console::Addr texelAddress = InRam(texels);

    // The first selection misses: the palette is converted for the texel
    // converter and the texture is built from it into the first free slot.
    List first;
    const GbiCommand select = dl::SetTexture(texelAddress, 16, 16);
    first.Scene().Cmd(dl::SetOtherModeH(kModeTlut, kTlutRgba16)).Cmd(dl::SetTlut16(tlut)).Cmd(select).End();
    rig.Run(first);
    EXPECT_EQ(g_ConvertedTlut[0], 0);
    EXPECT_EQ(g_ConvertedTlut[1], Rgb565(255, 0, 0));
    EXPECT_EQ(g_ConvertedTlut[2], kPaletteGreen);
    EXPECT_EQ(g_ConvertedTlut[3], Rgb565(0, 0, 255));
    EXPECT_EQ(g_TlutAddress, tlut);
    EXPECT_EQ(g_CurrentTexture.slot, 1);
    EXPECT_EQ(g_TextureCache[1].key, gbi::CommandKey(select, kTlutRgba16, tlut));

    const uint16_t background = Rgb565(64, 64, 64);
    rig.Fill(background);
    List draw;
    draw.Cmd(select).Prim(0xFFFFFFFF).TexRect(0, 0, 64, 64, 0, 0, 256, 256).End();
    rig.Run(draw);
    EXPECT_EQ(g_CurrentTexture.slot, 1);
    EXPECT_EQ(rig.Pixel(30, 30), Rgb565(255, 0, 0));
    EXPECT_EQ(rig.Pixel(90, 30), kPaletteGreen);
    EXPECT_EQ(rig.Pixel(30, 90), Rgb565(0, 0, 255));
    EXPECT_EQ(rig.Pixel(90, 90), background);
}

TEST(TriangleDraw, TwoPassAddsTheOverlayTextureAndRestoresStates)
{
    Rig rig;
    const GbiCommand base = dl::SetTexture(0x00200000, 32, 32), overlay = dl::SetTexture(0x00300000, 32, 32);
    InstallDrawSlot(1, gbi::CommandKey(base), 77, 32, 32);
    InstallDrawSlot(2, gbi::CommandKey(overlay), 88, 32, 32);
    g_TextureCache[2].uOffset = 0.25f;
    List list;
    list.Scene()
        .Cmd(overlay)
        .Preset(kPresetTwoPass, 1)  // the overlay is slot 2
        .Cmd(base)
        .Vertices({V(-10, -10, 0), V(10, -10, 0), V(0, 10, 0)})
        .Tri2(0, 1, 2, 0, 1, 2)
        .Tri1(0, 1, 2)
        .End();
    rig.Run(list);
    auto draws = rig.Draws();
    ASSERT_EQ(draws.size(), 5u);  // two passes for each G_TRI2 triangle, one for G_TRI1
    EXPECT_FLOAT_EQ(draws[1]->vertices[0].tu - draws[0]->vertices[0].tu, 0.25f);
    EXPECT_EQ(rig.StateValues(D3DRENDERSTATE_TEXTUREHANDLE), (std::vector<DWORD>{88, 77, 88, 77, 88, 77}));
    EXPECT_EQ(rig.Device(D3DRENDERSTATE_ZFUNC), static_cast<DWORD>(D3DCMP_LESS));
    EXPECT_EQ(rig.Device(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(rig.Device(D3DRENDERSTATE_TEXTUREHANDLE), 77u);
    EXPECT_EQ(rig.StateValues(D3DRENDERSTATE_ZFUNC).back(), static_cast<DWORD>(D3DCMP_LESS));

    // An overlay taken with no current texture draws its pass untextured.
    rig.recorder.Clear();
    g_Presets.overlaySlot = -1;
    List again;
    again.Tri2(0, 1, 2, 0, 1, 2).End();
    rig.Run(again);
    EXPECT_EQ(rig.Draws().size(), 4u);
    EXPECT_EQ(rig.StateValues(D3DRENDERSTATE_TEXTUREHANDLE).front(), 0u);
}

TEST(TriangleDraw, QuirkTheDepthClearSetsTheWholeDepthBufferAndBlacksTheFrame)
{
    struct Case {
        uint32_t depth;
        bool drawn;
    };
    const Case cases[] = {{0, false}, {0x3FFF, true}};
    for (const Case& c : cases) {
        Rig rig;
        rig.Fill(Rgb565(0, 0, 255));
        List list;
        list.Scene().Cmd(dl::ClearZBuffer(c.depth));
        list.Vertices({V(-50, -50, 0, kRed), V(50, -50, 0, kRed), V(0, 50, 0, kRed)}).Tri1(0, 1, 2).End();
        rig.Run(list);
        EXPECT_FLOAT_EQ(rig.Depth(600, 10), static_cast<float>(c.depth) / 16384);
        // Its colour is drawn too: with blending off the frame turns black.
        EXPECT_EQ(rig.Pixel(600, 10), 0);
        EXPECT_EQ(rig.Pixel(320, 240), c.drawn ? Rgb565(255, 0, 0) : 0) << c.depth;
        EXPECT_EQ(rig.Device(D3DRENDERSTATE_ZFUNC), static_cast<DWORD>(D3DCMP_LESS));
        EXPECT_EQ(rig.Device(D3DRENDERSTATE_ZWRITEENABLE), 1u);
    }

    Rig headless(640, 480, false);
    List list;
    list.Cmd(dl::ClearZBuffer(0)).End();
    headless.Run(list);
    EXPECT_EQ(g_DisplayListStats.renderStateChanges, 0u);
}

}  // namespace

namespace {

// A floor strip under the eye of a game projection (near 40), from `nearZ`
// to 4000 ahead, 400 wide and 100 below the eye; returns the covered pixels.
std::vector<uint16_t> FloorStrip(int16_t nearZ)
{
    Mtx projection;
    MatPerspective(&projection, nullptr, 60.0f, 4.0f / 3.0f, 40.0f, 6000.0f, 0.2f);
    Mtx view;
    MatLookAt(&view, 0, 0, 0, 0, 0, -1, 0, 1, 0);
    Rig rig;
    List list;
    list.Scene().Matrix(projection, kMtxProjection | kMtxLoad).Matrix(view, kMtxLoad);
    list.Vertices({V(-200, -100, static_cast<int16_t>(-nearZ)), V(200, -100, static_cast<int16_t>(-nearZ)),
                   V(200, -100, -4000), V(-200, -100, -4000)})
        .Tri2(0, 1, 2, 0, 2, 3)
        .End();
    rig.Run(list);
    return rig.Pixels();
}

}  // namespace

TEST(TriangleDraw, AFloorReachingBehindTheEyeCoversWhatItsFrontPartWouldExtended)
{
    // The strip from 300 ahead, and the same strip reaching 1000 behind the
    // eye: the second covers every pixel of the first, and below the first's
    // near edge only the first's side edges carried on (a wedge), never a
    // pixel outside them.
    const std::vector<uint16_t> front = FloorStrip(300);
    const std::vector<uint16_t> through = FloorStrip(-1000);
    const int width = 640, height = 480;
    int frontBottom = 0;
    for (int i = 0; i < width * height; ++i) {
        if (front[static_cast<size_t>(i)] != 0) {
            ASSERT_NE(through[static_cast<size_t>(i)], 0) << "pixel " << i % width << ", " << i / width;
            frontBottom = std::max(frontBottom, i / width);
        }
    }
    ASSERT_GT(frontBottom, 240);
    // The floor's side edges x = ±200 at y = -100 project to screen lines
    // through the centre; a pixel well outside them is never floor.
    for (int y = frontBottom + 1; y < height; ++y) {
        const float slope = 200.0f / 100.0f;  // |x| / |y| of the edge, from the centre
        const int halfSpan = static_cast<int>(slope * static_cast<float>(y - height / 2));
        for (int x : {width / 2 - halfSpan - 4, width / 2 + halfSpan + 4})
            if (x >= 0 && x < width) {
                EXPECT_EQ(through[static_cast<size_t>(y * width + x)], 0) << x << ", " << y;
            }
    }
}
