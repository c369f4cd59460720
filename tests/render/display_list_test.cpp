// The command loop: segments, nesting and culling, the mode commands, the
// render-state cache, the scissor and viewport, and lists that reach out of
// bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/render/gbi_rig.h"

namespace {

using gbi::Diagonal;
using gbi::Identity;
using gbi::InRam;
using gbi::List;
using gbi::Rig;
using gbi::V;

// Distinct colour words set by Prim and Env commands, so a test can tell which commands ran.
constexpr uint32_t kMarkA = 0x11223344;
constexpr uint32_t kMarkB = 0x55667788;

// Packs the prim colour back into one RGBA word with red in the top byte; for example, kMarkA
// round-trips as r 0x11, g 0x22, b 0x33, a 0x44.
uint32_t PrimWord()
{
    const RgbaColour& c = g_Gbi.primColour;
    return static_cast<uint32_t>(c.r) << 24 | c.g << 16 | c.b << 8 | c.a;
}
// Same packing for the environment colour.
uint32_t EnvWord()
{
    const RgbaColour& c = g_Gbi.envColour;
    return static_cast<uint32_t>(c.r) << 24 | c.g << 16 | c.b << 8 | c.a;
}

TEST(DisplayList, SegmentedAddressesResolveThroughTheTable)
{
    Rig rig(640, 480, false);
    alignas(16) static uint8_t image[4096];
    // Maps the static buffer as the image window so that both address forms below reach its bytes.
    console::MapWindow(console::kImageWindow, image, sizeof image);
    // Bits 24-27 of a segmented operand pick the segment and the low 24 bits add to its base:
    // 0x05000010 gives 0x00123400 + 0x10.
    SetSegmentBase(5, 0x00123400);
    struct Case {
        uint32_t operand, resolved;
    };
    const Case cases[] = {
        {0x10000040, 0x10000040},  // segment bits 0: plain, bits 28-31 kept
        {0x05000010, 0x00123410},  // segment 5 base + offset
        {0xF5000010, 0x00123410},  // bits 28-31 of a segmented operand are ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveSegmented(c.operand), c.resolved) << std::hex << c.operand;

    // The same vertices reached through segment 5 and as a plain window-1
    // address load the same records.
    const Vtx quad[4] = {V(-10, -10, 0), V(10, -10, 0), V(10, 10, 0), V(-10, 10, 0)};
    std::memcpy(image + 64, quad, sizeof quad);
    List list;
    // The list repoints segment 5 at 0x10000000, so 0x05000040 and the plain 0x10000040 name the
    // same 64-byte offset into image. The second load fills vertex slots 4 to 7.
    list.Scene().Segment(5, 0x10000000).VerticesAt(0x05000040, 4, 0).VerticesAt(0x10000040, 4, 4).End();
    rig.Run(list);
    EXPECT_EQ(g_Gbi.segments[5], 0x10000000u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_Geometry.vertices[i].clipX, g_Geometry.vertices[i + 4].clipX);
        EXPECT_EQ(g_Geometry.vertices[i].clipY, g_Geometry.vertices[i + 4].clipY);
    }
    EXPECT_FLOAT_EQ(g_Geometry.vertices[1].clipX, 10.0f / 160);
    console::UnmapWindow(console::kImageWindow);
}

TEST(DisplayList, MoveWordSetsSegmentsAndTheLightCount)
{
    Rig rig(640, 480, false);
    struct Case {
        uint32_t w0, w1;
        uint32_t segment1;
        int32_t lights;
    };
    // These are G_MOVEWORD cases. Index 6 with offset 4 sets segment 1 (offset / 4). Index 2 sets
    // the light count from w1: a low part of 0x60 (3 << 5) gives 2, and 0x100 (8 << 5) gives 7.
    // Index 0 changes neither.
    const Case cases[] = {
        {0xBC000406, 0x00ABC000, 0x00ABC000, 0},  // segment 1 (offset 4)
        {0xBC000002, 0x80000060, 0, 2},           // (3 << 5) - 1
        {0xBC000002, 0x80000100, 0, 7},           // seven lights and the ambient
        {0xBC000000, 0x80000060, 0, 0},           // index 0: nothing
    };
    for (const Case& c : cases) {
        // Reset between cases so each expectation sees only its own command.
        g_Gbi.segments[1] = 0;
        g_Geometry.lightCount = 0;
        List list;
        list.Cmd(c.w0, c.w1).End();
        rig.Run(list);
        EXPECT_EQ(g_Gbi.segments[1], c.segment1) << std::hex << c.w0;
        EXPECT_EQ(g_Geometry.lightCount, c.lights) << std::hex << c.w0;
    }
}

TEST(DisplayList, NestedListsReturnAndCullDlEndsOnlyTheInnerList)
{
    Rig rig;
    // Eight vertices beyond x = w: the inner list is culled after loading
    // them, before its colour command.
    List inner;
    // All eight vertices lie at x = 400, past the clip edge, so G_CULLDL over 0..7 finds the whole
    // box outside.
    std::vector<Vtx> box;
    for (int i = 0; i < 8; ++i)
        box.push_back(V(400, static_cast<int16_t>(i), 0));
    inner.Vertices(box).Cmd(dl::CullDl(0, 8)).Env(kMarkB).End();
    List plain;
    plain.Prim(kMarkA).End();
    List outer;
    // The outer list goes on after the culled inner list returns. The plain list's prim colour and
    // the outer env colour land, while the culled list's kMarkB never does.
    outer.Scene().Call(inner.addr()).Call(plain.addr()).Env(0x01020304).End();
    rig.Run(outer);
    EXPECT_EQ(g_DisplayListStats.culledLists, 1u);
    EXPECT_EQ(PrimWord(), kMarkA);
    EXPECT_EQ(EnvWord(), 0x01020304u);

    // In view, G_CULLDL does nothing.
    std::vector<Vtx> inside(8, V(0, 0, 0));
    List kept;
    kept.Scene().Vertices(inside).Cmd(dl::CullDl(0, 8)).Env(kMarkB).End();
    rig.Run(kept);
    // Still 1: the in-view box isn't culled, and the env colour after the cull command is applied.
    EXPECT_EQ(g_DisplayListStats.culledLists, 1u);
    EXPECT_EQ(EnvWord(), kMarkB);
}

TEST(DisplayList, EndOfListClearsTheColourModesOnlyUnderAutoReset)
{
    Rig rig(640, 480, false);
    List empty;
    empty.End();

    // With autoReset on, even an empty list's end clears all four colour modes.
    g_Presets.autoReset = 1;
    g_Presets.primColourMode = g_Presets.envColourMode = g_Presets.premultiplyMode = g_Presets.modulateMode =
        true;
    rig.Run(empty);
    EXPECT_FALSE(g_Presets.primColourMode || g_Presets.envColourMode || g_Presets.premultiplyMode ||
                 g_Presets.modulateMode);

    // Preset 9 sets auto-reset; preset 2 after it clears the flag again, so
    // the next list end leaves the environment mode on.
    List list;
    list.Preset(kPresetAutoReset, 1).Preset(kPresetEnvColour, 1).End();
    rig.Run(list);
    EXPECT_TRUE(g_Presets.envColourMode);
    EXPECT_EQ(g_Presets.autoReset, 0u);
}

TEST(DisplayList, RenderModeSetsDepthAndBlendStates)
{
    struct Case {
        uint32_t mode;
        bool constantAlpha;
        DWORD zWrite, zFunc, blend;
        float decal;
    };
    // Blend state after the mode; the constant-alpha run starts from preset
    // 0 (blend 1, source alpha / inverse source alpha).
    const Case cases[] = {
        {0x030, false, 1, D3DCMP_LESS, 0, 0.0f},   {0x430, false, 1, D3DCMP_LESS, 0, 0.0f},
        {0x830, false, 0, D3DCMP_LESS, 1, 0.0f},   {0xC30, false, 1, D3DCMP_GREATEREQUAL, 0, 0.3f},
        {0x020, false, 1, D3DCMP_ALWAYS, 0, 0.0f},  // no Z compare
        {0x010, false, 0, D3DCMP_LESS, 0, 0.0f},    // no Z update
        {0x830, true, 0, D3DCMP_LESS, 1, 0.0f},     // blending left alone
        {0x030, true, 1, D3DCMP_LESS, 1, 0.0f},
    };
    // A fresh Rig per case, so one case's cache and device states don't carry into the next.
    for (const Case& c : cases) {
        Rig rig;
        List list;
        if (c.constantAlpha)
            list.Preset(kPresetConstantAlpha, 128);
        // Each case's own mode comes after 0x830 and 0x030, so it starts from blending set then
        // cleared.
        list.RenderMode(0x830).RenderMode(0x030).RenderMode(c.mode).End();
        rig.Run(list);
        SCOPED_TRACE(testing::Message() << std::hex << c.mode << " constant alpha " << c.constantAlpha);
        EXPECT_EQ(rig.Device(D3DRENDERSTATE_ZWRITEENABLE), c.zWrite);
        EXPECT_EQ(rig.Device(D3DRENDERSTATE_ZFUNC), c.zFunc);
        EXPECT_EQ(rig.Device(D3DRENDERSTATE_ALPHABLENDENABLE), c.blend);
        // Under the constant-alpha preset, the destination blend stays inverse source alpha;
        // otherwise the render modes leave it at ONE.
        DWORD destBlend = c.constantAlpha ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE;
        EXPECT_EQ(rig.Device(D3DRENDERSTATE_DESTBLEND), destBlend);
        EXPECT_FLOAT_EQ(g_Gbi.decalDepthBias, c.decal);
    }
}

TEST(DisplayList, RenderModeFogBlenderDrivesFogAndItsColour)
{
    Rig rig;
    List list;
    // The fog colour is set first. The mode's fog blender turns fog on, and the device fog colour
    // takes the RGB part, 0x102030, with alpha 0x40 dropped.
    list.FogColour(0x10203040).RenderMode(0xC8000030).End();
    rig.Run(list);
    EXPECT_EQ(g_Gbi.fog, 1u);
    EXPECT_EQ(rig.Device(D3DRENDERSTATE_FOGCOLOR), 0x102030u);

    List off;
    // A mode without the fog blender turns fog off and sets the fog colour back to white,
    // 0xFFFFFF.
    off.RenderMode(0x08000030).End();
    rig.Run(off);
    EXPECT_EQ(g_Gbi.fog, 0u);
    EXPECT_EQ(rig.Device(D3DRENDERSTATE_FOGCOLOR), 0xFFFFFFu);
}

TEST(DisplayList, GeometryFlagsFollowOnlyChangedBits)
{
    Rig rig(640, 480, false);
    List list;
    // 0x00100000 isn't kept in geometryMode; only the fog and cull-back flags are.
    list.SetGeometry(kGeomFog | kGeomCullBack | 0x00100000).End();
    rig.Run(list);
    EXPECT_EQ(g_Gbi.geometryMode, kGeomFog | kGeomCullBack);
    EXPECT_EQ(g_Gbi.fog, 1u);
    EXPECT_EQ(g_Gbi.cullBack, 1u);

    // A render mode turns fog off; setting the already set bit again does
    // not turn it back on.
    List again;
    // RenderMode 0x30 has no fog blender, so it clears fog. SetGeometry(kGeomFog) then finds the
    // bit already set and, acting only on changed bits, leaves fog off.
    again.RenderMode(0x30).SetGeometry(kGeomFog).End();
    rig.Run(again);
    EXPECT_EQ(g_Gbi.fog, 0u);

    List clear;
    // Clearing cull-back and lighting leaves fog as the only bit.
    clear.ClearGeometry(kGeomCullBack | kGeomLighting).End();
    rig.Run(clear);
    EXPECT_EQ(g_Gbi.cullBack, 0u);
    EXPECT_EQ(g_Gbi.lighting, 0u);
    EXPECT_EQ(g_Gbi.geometryMode, kGeomFog);
}

TEST(DisplayList, RenderStateCacheSkipsUnchangedValues)
{
    Rig rig;
    SetRenderStateChecked(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATER);
    // The identical second set hits the cache and makes no device call.
    SetRenderStateChecked(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATER);
    // The cache was primed from the device: a value the device already has
    // makes no call either.
    SetRenderStateChecked(D3DRENDERSTATE_COLORKEYENABLE, 1);
    // State 50 lies outside what the cache tracks. The set makes no device call, and the get below
    // leaves value as it was.
    SetRenderStateChecked(50, 7);
    EXPECT_EQ(rig.StateValues(D3DRENDERSTATE_ZFUNC), std::vector<DWORD>{D3DCMP_GREATER});
    EXPECT_EQ(rig.States().size(), 1u);
    EXPECT_EQ(g_DisplayListStats.renderStateChanges, 1u);

    uint32_t value = 99;
    GetRenderStateChecked(D3DRENDERSTATE_ZFUNC, &value);
    EXPECT_EQ(value, static_cast<uint32_t>(D3DCMP_GREATER));
    GetRenderStateChecked(50, &value);
    EXPECT_EQ(value, static_cast<uint32_t>(D3DCMP_GREATER));
}

TEST(DisplayList, RenderStatesWithoutADeviceChangeNothing)
{
    // In this rig the state calls reach no device, so the get writes 0 and no change is counted.
    Rig rig(640, 480, false);
    SetRenderStateChecked(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATER);
    uint32_t value = 99;
    GetRenderStateChecked(D3DRENDERSTATE_ZFUNC, &value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(g_DisplayListStats.renderStateChanges, 0u);
}

// G_TEXTURE takes its scales and, when the low byte of the scale word is
// zero (as in the game's usual 0x80008000), unbinds the texture too.
TEST(DisplayList, QuirkATextureScaleWithAZeroLowByteUnbindsTheTexture)
{
    struct Case {
        uint32_t scales;
        std::vector<DWORD> handles;  // TEXTUREHANDLE values set
    };
    // Only 0x80008000, whose low byte is zero, writes texture handle 0. 0xFFFFFFFF and 0x80008001
    // leave handle 7 alone.
    const Case cases[] = {{0x80008000, {0}}, {0xFFFFFFFF, {}}, {0x80008001, {}}};
    for (const Case& c : cases) {
        Rig rig;
        ASSERT_EQ(g_D3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, 7), D3D_OK);
        // Cleared after handle 7 is set, so only the list's own state changes are compared.
        rig.recorder.Clear();
        List list;
        list.Cmd(0xBB000000, c.scales).End();
        rig.Run(list);
        EXPECT_EQ(rig.StateValues(D3DRENDERSTATE_TEXTUREHANDLE), c.handles) << std::hex << c.scales;
    }
}

TEST(DisplayList, ScissorScalesToTheDisplayAndSkipsARepeat)
{
    struct Case {
        int width, height;
        uint32_t x0, y0, x1, y1;
        DWORD x, y, w, h;
    };
    // Scissor coordinates are in a 320 x 240 frame scaled to the display. At 800 x 600 the factor
    // is 2.5, so (10, 20)-(170, 140) becomes x 25, y 50, 400 x 300.
    const Case cases[] = {
        {640, 480, 0, 0, 320, 240, 0, 0, 640, 480},
        {800, 600, 10, 20, 170, 140, 25, 50, 400, 300},
    };
    for (const Case& c : cases) {
        Rig rig(c.width, c.height);
        List list;
        // The same scissor twice gives one viewport call, because the repeat is skipped.
        list.Scissor(c.x0, c.y0, c.x1, c.y1).Scissor(c.x0, c.y0, c.x1, c.y1).End();
        rig.Run(list);
        auto calls = rig.recorder.Of(D3DRecordedCall::Kind::Viewport);
        ASSERT_EQ(calls.size(), 1u);
        const D3DVIEWPORT2& vp = calls[0]->viewport;
        // 44 is sizeof(D3DVIEWPORT2): five DWORDs and six floats.
        EXPECT_EQ(vp.dwSize, 44u);
        EXPECT_EQ(vp.dwX, c.x);
        EXPECT_EQ(vp.dwY, c.y);
        EXPECT_EQ(vp.dwWidth, c.w);
        EXPECT_EQ(vp.dwHeight, c.h);
        EXPECT_FLOAT_EQ(vp.dvClipWidth, static_cast<float>(c.w));
        EXPECT_FLOAT_EQ(vp.dvMaxZ, 1.0f);
        EXPECT_FLOAT_EQ(g_Gbi.clipX1, static_cast<float>(c.x + c.w));
    }
}

TEST(DisplayList, ViewportRecordScalesToTheDisplay)
{
    struct Case {
        int width, height;
        float scale[3], translation[3];
    };
    // Only x and y follow the display size: 320 x 240 at 640 x 480 and 400 x 300 at 800 x 600. The
    // z values come out the same in both cases.
    const Case cases[] = {
        {640, 480, {320, 240, 127.75f}, {320, 240, 639.75f}},
        {800, 600, {400, 300, 127.75f}, {400, 300, 639.75f}},
    };
    for (const Case& c : cases) {
        Rig rig(c.width, c.height, false);
        List list;
        list.Viewport(640, 480, 511, 640, 480, 511).End();
        rig.Run(list);
        const GeometryState& g = g_Geometry;
        EXPECT_FLOAT_EQ(g.viewScaleX, c.scale[0]);
        EXPECT_FLOAT_EQ(g.viewScaleY, c.scale[1]);
        EXPECT_FLOAT_EQ(g.viewScaleZ, c.scale[2]);
        EXPECT_FLOAT_EQ(g.viewTransX, c.translation[0]);
        EXPECT_FLOAT_EQ(g.viewTransY, c.translation[1]);
        EXPECT_FLOAT_EQ(g.viewTransZ, c.translation[2]);
    }
}

TEST(DisplayList, OffCentreViewportLandsOnItsBox)
{
    // The top-right quarter of the frame: design x 160..320, y 0..120.
    Rig rig;
    List list;
    // In quarter units, a scale of 320 x 240 and a translation of 960 x 240 give design x 160..320
    // and y 0..120. The ±160 x ±120 quad fills that box, which at 640 x 480 is screen x 320..640
    // and y 0..240.
    list.Scene()
        .Viewport(320, 240, 511, 960, 240, 511)
        .Vertices({V(-160, -120, 0), V(160, -120, 0), V(160, 120, 0), V(-160, 120, 0)})
        .Tri2(0, 1, 2, 0, 2, 3)
        .End();
    rig.Run(list);
    auto draws = rig.Draws();
    ASSERT_EQ(draws.size(), 2u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const D3DRecordedCall* d : draws) {
        for (const D3DTLVERTEX& v : d->vertices) {
            minX = std::min(minX, v.sx);
            maxX = std::max(maxX, v.sx);
            minY = std::min(minY, v.sy);
            maxY = std::max(maxY, v.sy);
        }
    }
    EXPECT_FLOAT_EQ(minX, 320.0f);
    EXPECT_FLOAT_EQ(maxX, 640.0f);
    EXPECT_FLOAT_EQ(minY, 0.0f);
    EXPECT_FLOAT_EQ(maxY, 240.0f);
    // A pixel inside the box is drawn, and one in the left half stays clear.
    EXPECT_NE(rig.Pixel(480, 120), 0);
    EXPECT_EQ(rig.Pixel(160, 120), 0);
}

TEST(DisplayList, OutOfBoundsCommandsEndTheirListAndDrawingGoesOn)
{
    Rig rig(640, 480, false);
    const Vtx one = V(0, 0, 0);
    const console::Addr vertex = InRam(&one);
    const Mtx identity = Identity();
    struct Case {
        const char* what;
        uint32_t w0, w1;
    };
    // Each bad command sits first in an inner list followed by kMarkA. The inner list stops there,
    // so prim stays 0, while the outer list's kMarkB still lands and stoppedLists rises by one.
    const Case cases[] = {
        {"segment 16", 0xBC004006, 0x1000},
        {"segment -1", 0xBC00FC06, 0x1000},
        {"light count 8", 0xBC000002, 0x80000120},
        {"light count -1", 0xBC000002, 0x80000010},
        {"G_VTX entries 30 to 33", 0x04000000 | 60 << 16 | 4 << 10 | 63, vertex},
        {"G_VTX address outside memory", 0x0400043F, 0x07000000},
        {"G_VTX address before RAM", 0x0400043F, 0x00000010},
        {"G_TRI1 vertex 40", 0xBF000000, 80 << 16 | 2 << 8 | 4},
        {"G_TRI1 vertex -1", 0xBF000000, 0xFE << 16 | 2 << 8 | 4},
        {"G_TRI2 vertex 32", 0xB1000000 | 64, 0},
        {"G_MODIFYVTX vertex 32", 0xB2140040, 0},
        {"G_MTX address outside memory", 0x01020040, 0x30000000},
        {"G_MOVEMEM address outside memory", 0x03860010, 0x30000010},
        {"G_DL address outside memory", 0x06000000, 0x60000000},
        {"G_SETTLUT16 address outside memory", 0xAD000000, 0x50000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Gbi.primColour = {};
        g_Gbi.envColour = {};
        uint32_t stopped = g_DisplayListStats.stoppedLists;
        List inner;
        inner.Cmd(c.w0, c.w1).Prim(kMarkA).End();
        List outer;
        outer.Call(inner.addr()).Env(kMarkB).End();
        rig.Run(outer);
        EXPECT_EQ(PrimWord(), 0u);
        EXPECT_EQ(EnvWord(), kMarkB);
        EXPECT_EQ(g_DisplayListStats.stoppedLists, stopped + 1);
    }

    // Pushing past the tenth modelview level.
    List pushes;
    // The tenth push goes past the modelview stack. The list stops at depth 9, before kMarkA.
    for (int i = 0; i < 10; ++i)
        pushes.Matrix(identity, kMtxPush);
    pushes.Prim(kMarkA).End();
    rig.Run(pushes);
    EXPECT_EQ(g_Geometry.depth, 9);
    EXPECT_NE(PrimWord(), kMarkA);
}

TEST(DisplayList, AListCallingItselfTwiceStopsOnceAndTheOutermostGoesOn)
{
    Rig rig(640, 480, false);
    List twice;
    // Calls to itself go down to the nesting limit. Only one stop is counted, and the outermost
    // list still reaches its Env.
    twice.Call(twice.addr()).Call(twice.addr()).End();
    List outer;
    outer.Call(twice.addr()).Env(kMarkB).End();
    const uint32_t stopped = g_DisplayListStats.stoppedLists;
    rig.Run(outer);
    EXPECT_EQ(g_DisplayListStats.stoppedLists, stopped + 1);
    EXPECT_EQ(EnvWord(), kMarkB);
}

// Six levels, each calling the next 64 times: over two billion commands,
// which would hold the frame for minutes. The run ends after its limit, the
// commands after the calls included, and the next run goes on as usual.
TEST(DisplayList, ListsCallingEachOtherOverAndOverEndTheWholeRun)
{
    Rig rig(640, 480, false);
    std::vector<List> levels(6);
    levels[5].Env(kMarkA).End();
    // Levels are filled from 4 down to 0, each calling level + 1 64 times. Level 5's two commands
    // would run 64^5 = 1,073,741,824 times.
    for (int level = 4; level >= 0; --level) {
        for (int i = 0; i < 64; ++i)
            levels[level].Call(levels[level + 1].addr());
        if (level == 0)
            levels[level].Prim(kMarkB);
        levels[level].End();
    }
    g_Gbi.primColour = {};
    const uint32_t stopped = g_DisplayListStats.stoppedLists;
    const uint32_t before = g_DisplayListStats.commands;
    rig.Run(levels[0]);
    EXPECT_EQ(g_DisplayListStats.stoppedLists, stopped + 1);
    // At most 2^21 commands ran before the limit ended the whole run, and level 0's Prim after its
    // calls was never reached.
    EXPECT_LE(g_DisplayListStats.commands - before, 1u << 21);
    EXPECT_NE(PrimWord(), kMarkB);

    List plain;
    plain.Prim(kMarkB).End();
    // The limit is per run: a fresh list runs as usual and adds no stop.
    rig.Run(plain);
    EXPECT_EQ(PrimWord(), kMarkB);
    EXPECT_EQ(g_DisplayListStats.stoppedLists, stopped + 1);
}

TEST(DisplayList, SelfCallingListAndMissingEndStopSafely)
{
    Rig rig(640, 480, false);
    // A list that calls itself ends at the nesting limit, and so does every
    // list of that chain but the outermost.
    List self;
    self.Call(self.addr()).End();
    uint32_t stopped = g_DisplayListStats.stoppedLists;
    rig.Run(self);
    EXPECT_EQ(g_DisplayListStats.stoppedLists, stopped + 1);

    // A list that runs to the end of its window without G_ENDDL.
    alignas(16) static GbiCommand tail[4] = {dl::SetPrimColor(kMarkA), {0, 0}, {0, 0}, {0, 0}};
    // Window 3 holds the tail buffer, so 0x30000000 reaches its prim command. The zero commands
    // after it don't end the list, which runs to the window's end.
    console::MapWindow(3, tail, sizeof tail);
    List outer;
    outer.Call(0x30000000).Env(kMarkB).End();
    rig.Run(outer);
    EXPECT_EQ(PrimWord(), kMarkA);
    EXPECT_EQ(EnvWord(), kMarkB);
    // The tail's prim colour takes effect before the window end stops the list, and the outer list
    // goes on.
    EXPECT_EQ(g_DisplayListStats.stoppedLists, stopped + 2);
    console::UnmapWindow(3);

    // A G_TEXRECT cut off by the end of its memory.
    alignas(16) static GbiCommand cut[2] = {dl::TexRect(0, 0, 0, 0), dl::TexRectOrigin(0, 0)};
    // The texture rectangle's words reach the window's end with the command incomplete, so the
    // list is stopped once more.
    console::MapWindow(3, cut, sizeof cut);
    rig.Run(outer);
    EXPECT_EQ(g_DisplayListStats.stoppedLists, stopped + 3);
    console::UnmapWindow(3);
}

}  // namespace

// Colour image widths of 192, 320 and 448 each map to the full display. A scissor of the frame's
// width and 3/4 of it (for example 448 x 336) gives clip edges of 0..640 and 0..480.
TEST(DisplayList, EachFrameIsMappedByTheWidthItsColourImageStates)
{
    // The full-frame scissor of a 192-, 320- and 448-wide frame covers the
    // whole display once, whatever the frame's width.
    for (uint32_t width : {192u, 320u, 448u}) {
        Rig rig(640, 480);
        List list;
        list.Cmd(dl::SetColourImage(0, 2, width, 0)).Scissor(0, 0, width, width * 240 / 320).End();
        rig.Run(list);
        EXPECT_FLOAT_EQ(g_Gbi.clipX0, 0.0f) << width;
        EXPECT_FLOAT_EQ(g_Gbi.clipX1, 640.0f) << width;
        EXPECT_FLOAT_EQ(g_Gbi.clipY1, 480.0f) << width;
    }
}
