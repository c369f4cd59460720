/*
 * Loads a track's or a front-end scene's sky backdrop pictures and scrolling grid textures into
 * per-slot tables, then draws them as full-screen overlays into the open frame list.
 * InitScreenOverlays fills the slots at set-up, either from a per-track table or from common bank
 * entries. At draw time DrawOverlaySlot maps a backdrop picture across the screen from the
 * camera's heading, pitch and roll, or else falls back to a flat colour fill, and records which in
 * g_BackdropDrawn. DrawOverlayGrid reads that flag to pick its height and render mode, so a slot's
 * backdrop must be drawn before its grid in the same frame.
 */
#include "present/frame/screen_overlays.h"

#include <algorithm>
#include <cmath>

#include "common/scalar_math.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/resource_bank.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/text/overlay_matrices.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "race/viewports.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "render/menu_scene_flag.h"

// Backdrop pictures by slot, null where a slot has none or its picture failed to load.
const uint8_t* g_OverlayGraphics[kOverlaySlots] = {};
// InitScreenOverlays loads only the first two grid slots; the rest stay null.
const uint8_t* g_OverlayGridTextures[kOverlaySlots] = {};
// Frame counts per step of each grid's texture scroll; values below 1 are read as 1.
int32_t g_OverlayGridSpeed[kOverlaySlots] = {2, 2, 2, 2};
// 1 when the last DrawOverlaySlot drew a backdrop, 0 when it fell back to the tint.
int32_t g_BackdropDrawn = 0;
// Nonzero selects the depth-compared render modes of the backdrop and grid, unless their `on`
// argument is set.
int32_t g_DepthCompareOn = 1;

namespace {

// A slot's resource: a track-bank entry, none, or slot 0's picture again.
constexpr int8_t kNone = -1;
// Copies slot 0's pointer, so slot 0 must be filled first; LoadSlots walks the slots in order.
constexpr int8_t kSameAsFirst = -2;
constexpr int8_t S = static_cast<int8_t>(kSkyBackdropEntry);

// One track's entries: a bank entry for each backdrop slot and each of the two grid slots, or
// kNone, or kSameAsFirst.
struct OverlayRow {
    int8_t backdrop[kOverlaySlots];
    int8_t grid[2];
};

// By track 0..12; tracks 13 to 18 have only the first grid.
constexpr OverlayRow kTrackOverlays[13] = {
    {{S, 2, 3, kNone}, {5, kNone}},                        // 0
    {{S, kNone, kNone, kNone}, {5, kNone}},                // 1
    {{S, kSameAsFirst, kNone, kNone}, {5, kSameAsFirst}},  // 2
    {{S, 2, kNone, kNone}, {5, kNone}},                    // 3
    {{S, kNone, kNone, kNone}, {5, kNone}},                // 4
    {{S, kNone, kNone, kNone}, {5, kNone}},                // 5
    {{S, kNone, 3, kNone}, {5, kNone}},                    // 6
    {{S, kNone, kNone, kNone}, {5, kSameAsFirst}},         // 7
    {{kNone, 2, kNone, kNone}, {5, 6}},                    // 8
    {{S, 2, 3, kNone}, {5, kNone}},                        // 9
    {{S, kSameAsFirst, kNone, kNone}, {5, kSameAsFirst}},  // 10
    {{S, kNone, kNone, kNone}, {5, kNone}},                // 11
    {{S, 2, 3, 4}, {5, 6}},                                // 12
};
// Used for any track number outside 0..12 that is below 19, negatives included; only the first
// grid is loaded.
constexpr OverlayRow kLaterTracks = {{kNone, kNone, kNone, kNone}, {5, kNone}};
// A front-end scene, and tracks from 19 on, take common entries 9 to 12 and
// 13, 14.
constexpr int32_t kFirstCommonSkyTrack = 19;
// Backdrop slot i takes common entry 9 + i.
constexpr uint32_t kSceneBackdrops = 9;
// Grid slot i takes common entry 13 + i.
constexpr uint32_t kSceneGrids = 13;

// Returns the pointer the bank gives for id, or null when the bank has none or its entry holds
// fewer than `bytes`.
const uint8_t* LoadPicture(ResourceId id, uint32_t bytes, const char* what)
{
    void* data = GetResourceSource(id);
    if (data == nullptr)
        return nullptr;
    // mended: the picture's size comes from the bank; one too small to hold
    // its texels is left out rather than read past.
    if (GetResourceSize(id) < bytes) {
        DebugPrintf("overlay: %s 0x%x smaller than %u bytes; slot left empty\n", what, id, bytes);
        return nullptr;
    }
    return static_cast<const uint8_t*>(data);
}

// A kNone entry leaves the slot as it was, which is null after InitScreenOverlays' reset; a failed
// load also leaves null.
void LoadSlots(const int8_t* entries, int count, const uint8_t** slots, int bank, uint32_t bytes,
               const char* what)
{
    for (int i = 0; i < count; ++i) {
        if (entries[i] == kSameAsFirst)
            slots[i] = slots[0];
        else if (entries[i] >= 0)
            slots[i] = LoadPicture(MakeResourceId(bank, static_cast<uint32_t>(entries[i])), bytes, what);
    }
}

// Packs the colour as RGBA8888 with red in the top byte; only the low byte of a is kept, so 256
// gives alpha 0.
uint32_t Rgba(const uint8_t c[3], uint32_t a)
{
    return static_cast<uint32_t>(c[0]) << 24 | static_cast<uint32_t>(c[1]) << 16 |
           static_cast<uint32_t>(c[2]) << 8 | (a & 0xFF);
}

// Texture coordinates in 1/32-texel steps, saturated at the int16 range: 3.5 texels gives 112.
int16_t Coordinate(float texels)
{
    return static_cast<int16_t>(std::clamp(texels * 32.0f, -32767.0f, 32767.0f));
}

float Length3(const float v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// A zero vector is left zero rather than divided by its length.
void Unit(float v[3])
{
    const float l = Length3(v);
    if (l > 0.0f)
        for (int k = 0; k < 3; ++k)
            v[k] /= l;
}

// The parts of a vector across the heading h (unit, level): v - h (h·v).
void Across(float v[3], const float h[3])
{
    const float along = Dot3(h, v);
    for (int k = 0; k < 3; ++k)
        v[k] -= h[k] * along;
    Unit(v);
}

// Room asked for before a draw appends anything; each draw's commands fit within it.
constexpr int kBackdropCommands = 36;
constexpr int kGridCommands = 64;

}  // namespace

// Resets every slot and speed before loading, so pointers from an earlier track are never kept. A
// nonzero menuScene is stored in g_MenuSceneFlag and takes the common bank's set.
void InitScreenOverlays(int32_t menuScene)
{
    g_MenuSceneFlag = static_cast<uint32_t>(menuScene);
    for (int i = 0; i < kOverlaySlots; ++i) {
        g_OverlayGraphics[i] = nullptr;
        g_OverlayGridTextures[i] = nullptr;
        g_OverlayGridSpeed[i] = 2;
    }
    InitOverlayMatrices();
    // Front-end scenes and tracks from 19 on load all four backdrops and both grids from the
    // common bank; missing or short entries stay null.
    if (menuScene != 0 || g_TrackNumber >= kFirstCommonSkyTrack) {
        for (int i = 0; i < kOverlaySlots; ++i)
            g_OverlayGraphics[i] =
                LoadPicture(MakeResourceId(kCommonBankSlot, kSceneBackdrops + i), kBackdropBytes, "backdrop");
        for (int i = 0; i < 2; ++i)
            g_OverlayGridTextures[i] =
                LoadPicture(MakeResourceId(kCommonBankSlot, kSceneGrids + i), kGridBytes, "grid");
        return;
    }
    const OverlayRow& row =
        g_TrackNumber >= 0 && g_TrackNumber < 13 ? kTrackOverlays[g_TrackNumber] : kLaterTracks;
    // Each track's pictures come from bank 1 + track number; track 4, for example, loads the sky
    // entry into slot 0 and grid entry 5 from bank 5.
    const int bank = 1 + g_TrackNumber;
    LoadSlots(row.backdrop, kOverlaySlots, g_OverlayGraphics, bank, kBackdropBytes, "backdrop");
    LoadSlots(row.grid, 2, g_OverlayGridTextures, bank, kGridBytes, "grid");
}

// With on nonzero, covers the whole screen in the colour at full alpha and then switches its
// presets back off; with on 0, or without room, appends nothing.
void FillScreenTint(const uint8_t colour[3], uint32_t on)
{
    if (on == 0 || !FrameListHasRoom(16))
        return;
    AppendGbi(dl::SetPrimColor(Rgba(colour, 255)));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::NoTexture(true));
    AppendGbi(dl::RenderPreset(kPresetConstantDepth, 0xFF));
    AppendGbi(dl::ClearZBuffer(16383));
    AppendGbi(dl::RenderMode(0));
    // The design screen scaled to the real one, as every 2D draw is.
    AppendGbi(dl::TexRect(0, 0, static_cast<uint32_t>(320.0f * 4.0f * g_ScreenScaleX),
                          static_cast<uint32_t>(240.0f * 4.0f * g_ScreenScaleY)));
    AppendGbi(dl::TexRectOrigin(0, 0));
    AppendGbi(dl::TexRectStep(0, 0));
    AppendGbi(dl::NoTexture(false));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
    AppendGbi(dl::RenderPreset(kPresetConstantDepth, 0));
    AppendGbi(dl::RenderMode(0));
    AppendGbi(dl::PipeSync());
}

// Gives s and t for the backdrop quad's corners (top-left, top-right, bottom-right, bottom-left).
// A view steeper than d.y = 0.9 upward leaves every coordinate 0; one steeper downward sets every
// t to 1024 (32 texels) with s left at 0.
BackdropMapping MapBackdrop(const float eye[3], const float target[3], const float up[3], float fov,
                            int32_t alpha)
{
    BackdropMapping m{};
    m.alpha = alpha;
    float d[3];
    Sub3(target, eye, d);
    Unit(d);
    if (d[1] > 0.9f)
        return m;
    if (d[1] < -0.9f) {
        for (int16_t& t : m.t)
            t = 1024;
        return m;
    }
    // A quarter turn spans the picture once.
    auto h = static_cast<float>(ArcTan2(d[2] * 65536.0, d[0] * 65536.0) * 128.0 / M_PI);
    // The heading wraps into 0..64 texels; a heading of -10 becomes 54.
    while (h < 0.0f)
        h += 64.0f;
    while (h > 64.0f)
        h -= 64.0f;
    // Pitch moves the picture vertically: a level view gives t = 20, and d.y = 0.5 gives 4.
    const float t = 20.0f - d[1] * 32.0f;
    float u[3], r[3];
    Copy3(up, u);
    Unit(u);
    CrossProduct(d, u, r);
    // The heading is flattened; u and r then lose their parts along it, so a and b carry only the
    // roll.
    d[1] = 0.0f;
    Unit(d);
    Across(u, d);
    Across(r, d);
    // A level camera with up (0,1,0) has u.y = 1 and r.y = 0, so a = b = 1 before the
    // field-of-view scale.
    float a = u[1] + r[1], b = u[1] - r[1];
    // Within 64 degrees of 180 the backdrop fades: fov 148 gives off = 32 and half the alpha, and
    // at 180 it vanishes.
    const float off = std::fabs(fov - 180.0f);
    if (off < 64.0f)
        m.alpha = static_cast<int32_t>(static_cast<float>(alpha) * off / 64.0f);
    // fov 60 gives k = 1; above 180, k turns negative and mirrors the mapping.
    const float k = fov < 180.0f ? fov / 60.0f : (fov - 360.0f) / 60.0f;
    a *= k;
    b *= k;
    // With a = b = 1, a heading h and t = 20, the corners span s from h-32 to h+32 and t from 4 to
    // 36, a 64 by 32 texel window.
    const float s[4] = {h - 32.0f * a, h + 32.0f * b, h + 32.0f * a, h - 32.0f * b};
    const float tt[4] = {t - 16.0f * b, t - 16.0f * a, t + 16.0f * b, t + 16.0f * a};
    for (int i = 0; i < 4; ++i) {
        m.s[i] = Coordinate(s[i]);
        m.t[i] = Coordinate(tt[i]);
    }
    return m;
}

// Three render modes follow from `on` set, depth compare on, or neither; only the depth-compare
// case sets the constant-depth preset to 0xFA instead of 0xFF.
void DrawOverlayBackdrop(const uint8_t* graphic, int32_t alpha, const ViewCamera& camera, float fov,
                         const uint8_t colour[3], int32_t fade, uint32_t on)
{
    // The vertices come from the frame pool; a failed take or too little list room leaves the
    // frame without a backdrop.
    auto* v = static_cast<Vtx*>(FramePoolTake(4 * sizeof(Vtx)));
    if (v == nullptr || !FrameListHasRoom(kBackdropCommands))
        return;
    const BackdropMapping m = MapBackdrop(camera.eye, camera.target, camera.up, fov, alpha);
    // Corners in design-screen units, in the order MapBackdrop fills s and t.
    static constexpr int16_t kCorners[4][2] = {{0, 0}, {320, 0}, {320, 240}, {0, 240}};
    for (int i = 0; i < 4; ++i) {
        v[i] = Vtx{};
        v[i].x = kCorners[i][0];
        v[i].y = kCorners[i][1];
        v[i].s = m.s[i];
        v[i].t = m.t[i];
        v[i].rgba[0] = v[i].rgba[1] = v[i].rgba[2] = v[i].rgba[3] = 255;
    }
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::Matrix(console::ToConsole(&g_OverlayProjMtx), kMtxProjection | kMtxLoad));
    AppendGbi(dl::Matrix(console::ToConsole(&g_OverlayViewMtx), kMtxLoad));
    AppendGbi(dl::ClearGeometryMode(0x001F3205));
    AppendGbi(dl::SetGeometryMode(kGeomZBuffer | kGeomShade));
    if (on != 0) {
        AppendGbi(dl::RenderMode(0x0F0A2220));
        AppendGbi(dl::RenderPreset(kPresetConstantDepth, 0xFF));
    } else if (g_DepthCompareOn != 0) {
        AppendGbi(dl::RenderMode(0x00552210));
        AppendGbi(dl::RenderPreset(kPresetConstantDepth, 0xFA));
    } else {
        AppendGbi(dl::RenderMode(0x0F0A4000));
        AppendGbi(dl::RenderPreset(kPresetConstantDepth, 0xFF));
    }
    AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleOne));
    AppendGbi(dl::SetOtherModeL(kModeDepthSource, kDepthSourcePrimitive));
    // fade 0..255 dims the mapped alpha: alpha 200 with fade 51 gives 200 - 40 = 160, clamped to
    // 0..255.
    const int32_t a = m.alpha - m.alpha * fade / 255;
    AppendGbi(dl::SetPrimColor(Rgba(colour, static_cast<uint32_t>(std::clamp(a, 0, 255)))));
    AppendGbi(dl::SetBlendColor(0));
    AppendGbi(dl::SetOtherModeH(kModeTlut, 0));
    AppendGbi(dl::SetOtherModeH(kModeTextureConvert, kTextureConvertFiltered));
    AppendGbi(dl::SetOtherModeH(kModeTextureFilter, kTextureFilterBilerp));
    AppendGbi(dl::SetOtherModeH(kModeTexturePersp, kTexturePerspOn));
    AppendGbi(dl::Texture(0xFFFF, 0xFFFF));
    AppendGbi(dl::SetTexture(console::ToConsole(graphic), kBackdropWidth, kBackdropHeight, 2, 0, 0, 2));
    // mended: the design's "presets 4 off, 1 on, 2 off, 6 off" leave the
    // colour modes on, scaling the whole world drawn after the sky; the reset
    // preset switches them off.
    AppendGbi(dl::RenderPreset(kPresetAutoReset, 1));
    AppendGbi(dl::RenderPreset(kPresetOpaque, 1));
    AppendGbi(dl::RenderPreset(kPresetPrimFog, 1));
    AppendGbi(dl::RenderPreset(kPresetConstantDepth, 0xFF));
    AppendGbi(dl::Vertices(console::ToConsole(v), 4));
    AppendGbi(dl::Tri2(0, 1, 2, 0, 2, 3));
    AppendGbi(dl::PipeSync());
    // Restores culling, smooth shading, the half texture scale, the depth source and the presets
    // the quad changed, for what is drawn after it.
    AppendGbi(dl::SetGeometryMode(kGeomCullBack | kGeomSmooth));
    AppendGbi(dl::Texture(0x8000, 0x8000));
    AppendGbi(dl::SetOtherModeL(kModeDepthSource, 0));
    AppendGbi(dl::RenderPreset(kPresetPrimFog, 0));
    AppendGbi(dl::RenderPreset(kPresetConstantDepth, 0));
}

void DrawOverlaySlot(int32_t slot, int32_t alpha, const ViewCamera& camera, float fov,
                     const uint8_t colour[3], int32_t fade, uint32_t on)
{
    // A negative slot becomes 0 and a negative alpha 255; a slot at or past kOverlaySlots has no
    // picture and falls back to the tint.
    if (slot < 0)
        slot = 0;
    if (alpha < 0)
        alpha = 255;
    const uint8_t* graphic = slot < kOverlaySlots ? g_OverlayGraphics[slot] : nullptr;
    // The backdrop needs at most two players, an alpha of at least 1, a loaded picture and bit 0x4
    // of g_RaceCheatFlags clear; otherwise the flat tint is used, which draws nothing when on is
    // 0.
    if (g_NumPlayers <= 2 && alpha >= 1 && graphic != nullptr && (g_RaceCheatFlags & 0x4) == 0) {
        DrawOverlayBackdrop(graphic, alpha, camera, fov, colour, fade, on);
        g_BackdropDrawn = 1;
        return;
    }
    FillScreenTint(colour, on);
    g_BackdropDrawn = 0;
}

// Draws the grid texture as a 4 by 4 field of quads on a level plane; the fov and fade arguments
// are not used.
void DrawOverlayGrid(int32_t slot, int32_t alpha, const ViewCamera& camera, float, const uint8_t colour[3],
                     int32_t, uint32_t on)
{
    if (slot < 0)
        slot = 0;
    if (alpha < 0)
        alpha = 255;
    const uint8_t* texture = slot < kOverlaySlots ? g_OverlayGridTextures[slot] : nullptr;
    if (alpha < 1 || texture == nullptr || !FrameListHasRoom(kGridCommands))
        return;
    // 64 vertices, four for each quad, so each row of four quads is one 16-vertex load.
    auto* v = static_cast<Vtx*>(FramePoolTake(64 * sizeof(Vtx)));
    if (v == nullptr)
        return;
    // The plane sits at 512 over a backdrop and at 256 without one, following the last
    // DrawOverlaySlot.
    const int16_t h = g_BackdropDrawn != 0 ? 512 : 256;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const int corner[4][2] = {{i, j}, {i, j + 1}, {i + 1, j + 1}, {i + 1, j}};
            for (int c = 0; c < 4; ++c) {
                Vtx& out = v[16 * j + 4 * i + c];
                out = Vtx{};
                // x and z span -2048..2048 in steps of 1024; s and t step 4096, which is 128
                // texels, per cell.
                out.x = static_cast<int16_t>((corner[c][0] - 2) * 1024);
                out.y = h;
                out.z = static_cast<int16_t>((corner[c][1] - 2) * 1024);
                out.s = static_cast<int16_t>(corner[c][0] * 4096);
                out.t = static_cast<int16_t>(corner[c][1] * 4096);
                // Shade falls off toward the edge: a reach of 0 or 1024 gives 255, 1536 gives 127,
                // and 2048 gives 0 because 511 - 512 clamps.
                const int reach = std::max(std::abs(out.x), std::abs(out.z));
                const auto level = static_cast<uint8_t>(std::clamp(511 - reach / 4, 0, 255));
                out.rgba[0] = out.rgba[1] = out.rgba[2] = level;
                out.rgba[3] = 255;
            }
        }
    }
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleTwo));
    AppendGbi(dl::ClearGeometryMode(0x001F3205));
    AppendGbi(dl::SetGeometryMode(kGeomZBuffer | kGeomShade | kGeomSmooth));
    // Clip ratios are widened while the grid is drawn and set back to 6 afterwards.
    AppendGbi(dl::ClipRatio(kClipNegX, 1));
    AppendGbi(dl::ClipRatio(kClipNegY, 1));
    AppendGbi(dl::ClipRatio(kClipPosX, 0xFFFF));
    AppendGbi(dl::ClipRatio(kClipPosY, 0xFFFF));
    AppendGbi(dl::SetOtherModeH(kModeTlut, 0));
    AppendGbi(dl::SetOtherModeH(kModeTextureConvert, kTextureConvertFiltered));
    AppendGbi(dl::SetOtherModeH(kModeTextureFilter, kTextureFilterBilerp));
    AppendGbi(dl::SetOtherModeH(kModeTexturePersp, kTexturePerspOn));
    AppendGbi(dl::Texture(0x8000, 0x8000));
    AppendGbi(dl::SetOtherModeH(kModeColourDither, 0x80));
    AppendGbi(dl::SetBlendColor(0));
    AppendGbi(dl::SetPrimColor(Rgba(colour, 255)));
    AppendGbi(dl::Matrix(console::ToConsole(&g_OverlayViewMtx), kMtxLoad));
    AppendGbi(dl::SetOtherModeL(kModeDepthSource, kDepthSourcePrimitive));
    AppendGbi(dl::SetPrimDepth(0xFFF0, 0));
    const bool compare = g_DepthCompareOn != 0 && on == 0;
    if (g_BackdropDrawn != 0)
        AppendGbi(dl::RenderMode(compare ? 0x0C184A50 : 0x0C184240));
    else
        AppendGbi(dl::RenderMode(compare ? 0x0C192210 : 0x0F0A4000));
    AppendGbi(dl::SetTextureTinted(console::ToConsole(texture), kGridSide, kGridSide, 2));
    // The scroll offset: with speed 2 at frame 300, s = 150, 150 & 127 = 22, so the offset is 44;
    // the offset repeats every 128 steps.
    const auto s = static_cast<uint32_t>(g_FrameCounter / std::max(g_OverlayGridSpeed[slot], 1));
    AppendGbi(dl::TexOffset((s & 127) << 1, 0));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::RenderPreset(kPresetModulate, 1));
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
    for (int row = 0; row < 4; ++row) {
        AppendGbi(dl::Vertices(console::ToConsole(&v[16 * row]), 16));
        // Quad k of the loaded row uses vertices 4k..4k+3, split into two triangles.
        for (uint32_t k = 0; k < 4; ++k)
            AppendGbi(dl::Tri2(4 * k, 4 * k + 1, 4 * k + 2, 4 * k, 4 * k + 2, 4 * k + 3));
    }
    // Restores the clipping, depth source, dither and culling for later draws.
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::ClipRatio(kClipNegX, 6));
    AppendGbi(dl::ClipRatio(kClipNegY, 6));
    AppendGbi(dl::ClipRatio(kClipPosX, 65530));
    AppendGbi(dl::ClipRatio(kClipPosY, 65530));
    AppendGbi(dl::SetOtherModeL(kModeDepthSource, 0));
    AppendGbi(dl::SetOtherModeH(kModeColourDither, 0x40));
    AppendGbi(dl::SetGeometryMode(kGeomCullBack));
    // mended: as for the backdrop, the colour modes the grid's "preset 4
    // off, 1 on, 6 off" leave on go off through the reset preset.
    AppendGbi(dl::RenderPreset(kPresetAutoReset, 1));
    AppendGbi(dl::RenderPreset(kPresetOpaque, 1));
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
}
