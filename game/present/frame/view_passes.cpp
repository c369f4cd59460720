// The world pass and the object pass of one race view.
#include <algorithm>
#include <cmath>

#include "common/float_matrix.h"
#include "common/random.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/view_layouts.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "present/frame/screen_overlays.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/challenge_mode.h"
#include "race/game_manager.h"
#include "race/ghost.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/start_sequence.h"
#include "race/track_geometry.h"
#include "race/viewports.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "world/objects/bike_lights.h"
#include "world/objects/lens_flares.h"
#include "world/scenes/track_anims.h"

namespace {

constexpr uint32_t kNoFogWord = 0x3200CF00;
constexpr uint32_t kRenderModeOpaqueFog = 0xC8103078;
constexpr uint32_t kRenderModeOpaque = 0x0C183078;

CONSOLE_STATIC GbiCommand g_PostOverlayDL[] = {
    dl::PipeSync(),
    dl::SetOtherModeH(kModeTexturePersp, kTexturePerspOn),
    dl::SetOtherModeH(kModeAlphaDither, 0),
    dl::PipeSync(),
    dl::End(),
};

CONSOLE_STATIC GbiCommand g_WorldSetupDL[] = {
    dl::PipeSync(),
    dl::ClearGeometryMode(0x001F3205),
    dl::SetGeometryMode(kGeomZBuffer | kGeomShade | kGeomSmooth | kGeomFog),
    dl::SetOtherModeH(kModeTextureConvert, kTextureConvertFiltered),
    dl::SetOtherModeH(kModeTextureFilter, kTextureFilterBilerp),
    dl::SetOtherModeH(kModeCycleType, kCycleTwo),
    dl::SetEnvColor(0x000E00FF),
    dl::SetOtherModeH(kModeColourDither, 0x40),
    dl::SetPrimColor(0x00640480),
    dl::SetBlendColor(0x00000001),
    dl::SetOtherModeL(kModeAlphaCompare, 0),
    dl::SetOtherModeH(kModeTlut, 0x8000),
    dl::Texture(0x8000, 0x8000),
    dl::PipeSync(),
    dl::End(),
};

// What every object draw calls first: back faces culled, or front faces in a
// mirrored view.
CONSOLE_STATIC GbiCommand g_objectSetupDL[2][4] = {
    {dl::PipeSync(), dl::ClearGeometryMode(kGeomCullFront | kGeomCullBack),
     dl::SetGeometryMode(kGeomCullBack), dl::End()},
    {dl::PipeSync(), dl::ClearGeometryMode(kGeomCullFront | kGeomCullBack),
     dl::SetGeometryMode(kGeomCullFront), dl::End()},
};

// Room a pass needs for its own commands besides the groups.
constexpr int kPassHeadCommands = 40;
constexpr int kStartLightCommands = 100;  // two towers with their lamps and eight grid markers
constexpr int kGroupCommands = 2;
// World groups leave the rest of the pool to the object pass.
constexpr int32_t kWorldMatrixBudget = kObjectMatrixBudget;

void SetObjectSetup(const ViewCamera& cam)
{
    g_ObjectSetupDL = g_objectSetupDL[cam.mirrored != 0 ? 1 : 0];
}

uint32_t Rgba(const uint8_t c[3], uint32_t a)
{
    return static_cast<uint32_t>(c[0]) << 24 | static_cast<uint32_t>(c[1]) << 16 |
           static_cast<uint32_t>(c[2]) << 8 | a;
}

// Turns v about the unit of `axis` by `degrees`.
void RollAbout(const float axis[3], float degrees, float v[3])
{
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (!(length > 0.0f))
        return;
    const float k[3] = {axis[0] / length, axis[1] / length, axis[2] / length};
    const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    const float kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    const float cross[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    for (int i = 0; i < 3; ++i)
        v[i] = v[i] * c + cross[i] * s + k[i] * kv * (1.0f - c);
}

int32_t FarOf(const ViewCamera& cam, float farScale)
{
    auto far = static_cast<int32_t>(static_cast<float>(cam.farDistance) * farScale);
    if (g_RaceCheatFlags & 0x1)
        far /= 2;
    return far;
}

// A piece marked for the debug tint shows its translucent groups red.
constexpr uint32_t kDebugTintMarker = 99;
constexpr int kTintedGroupCommands = 13;

void TintedGroupStart()
{
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::SetPrimColor(0xFF000080));
    AppendGbi(dl::RenderPreset(kPresetModulate, 0));
    AppendGbi(dl::RenderPreset(kPresetEnvColour, 0));
    AppendGbi(dl::RenderPreset(kPresetDebugTint, 1));
}

void TintedGroupEnd()
{
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::SetPrimColor(0xFFFFFF18));
    AppendGbi(dl::RenderPreset(kPresetModulate, 0));
    AppendGbi(dl::RenderPreset(kPresetEnvColour, 0));
}

// Draws every group of a piece table the view sees; false once the pool is
// full. The translucent groups follow the opaque ones in each piece's table.
bool DrawGroups(const ViewCamera& cam, const float d[3], int32_t far, bool translucent)
{
    for (TrackPieceNode* node = g_TrackPieces; node != nullptr; node = node->next.get()) {
        TrackPieceRecord* piece = node->record.get();
        if (piece == nullptr || !piece->groups)
            continue;
        TrackGroupRecord* groups = piece->groups.get();
        uint32_t first = translucent ? piece->groupCount : 0;
        uint32_t count = translucent ? piece->translucentCount : piece->groupCount;
        const bool tinted = translucent && piece->marker == kDebugTintMarker;
        if (translucent)
            g_DebugTintCounter = tinted ? 1 : 0;
        for (uint32_t i = first; i < first + count; ++i) {
            const TrackGroupRecord& group = groups[i];
            if (!TrackGroupVisible(group, cam.eye, d, far))
                continue;
            if (!FrameListHasRoom(kGroupCommands + (tinted ? kTintedGroupCommands : 0))) {
                DebugPrintf("view: display list full, groups left out\n");
                return false;
            }
            // mended: the groups' matrices are counted against the pool; a
            // dense view stops drawing groups instead of writing past it.
            Mtx* slot = TakeMatrixSlot(kWorldMatrixBudget);
            if (slot == nullptr) {
                DebugPrintf("view: matrix pool full, groups left out\n");
                return false;
            }
            g_RaceFrameDraws.groupMatrix(slot, &group, piece, &cam);
            if (tinted)
                TintedGroupStart();
            AppendGbi(dl::Matrix(console::ToConsole(slot), kMtxLoad));
            AppendGbi(dl::Call(group.displayList));
            if (tinted)
                TintedGroupEnd();
        }
        if (tinted) {
            AppendGbi(dl::ClearGeometryMode(0x13000));
            // mended: the tint's colour modes would stay on every later draw;
            // the reset preset switches them all off and lets the end of the
            // list clear them.
            AppendGbi(dl::RenderPreset(kPresetAutoReset, 1));
        }
    }
    return true;
}

bool LoadViewProjection(const ViewCamera& cam)
{
    Mtx* slot = TakeMatrixSlot();
    if (slot == nullptr)
        return false;
    *slot = cam.viewProjection[g_FrameParity];
    AppendGbi(dl::Matrix(console::ToConsole(slot), kMtxProjection | kMtxLoad));
    return true;
}

CONSOLE_STATIC Mtx g_IdentityMtx;

// The track's scrolling and flickering textures move with the race clock.
void AnimateTrackLists()
{
    int32_t c = g_FrameCounter;
    if (g_TexScrollDL != nullptr)
        g_TexScrollDL[0] =
            dl::TexOffset(static_cast<uint32_t>(c / 4) & 0xFFF, static_cast<uint32_t>(c / 4) & 0xFFF);
    if (g_TileScrollDL != nullptr)
        g_TileScrollDL[0] = dl::SetTileSize(0, static_cast<uint32_t>(2 * c) & 0xFFF, 0, 0, 0);
    if (g_TileNoiseDL != nullptr) {
        // mended: drawing never steps the race. The noise is three draws of
        // "Random(256)", but this runs once per view of each drawn frame, and
        // frames are drawn as the frame rate allows, not once per tick: drawn
        // from the race's sequence, it would make the race depend on how often
        // it was drawn. It comes from the frame drawn now instead.
        const auto frame = static_cast<uint32_t>(g_RenderFrameCount);
        const auto s = static_cast<uint32_t>(DrawNoise(frame, 0, 256));
        const auto t = static_cast<uint32_t>(DrawNoise(frame, 1, 256));
        g_TileNoiseDL[0] = dl::SetTileSize(0, s, t, 0, 0);
        g_TileNoiseDL[1] = dl::SetEnvColor(static_cast<uint32_t>(DrawNoise(frame, 2, 256)));
    }
}

}  // namespace

GbiCommand* g_ObjectSetupDL = g_objectSetupDL[0];

void FogColourOfCamera(const ViewCamera& cam, uint8_t out[3])
{
    const int32_t w = std::clamp(cam.fogWhitening, 0, 255);
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<uint8_t>(cam.fogColour[i] * (255 - w) / 255 + w);
}

uint32_t FogWordForStart(int32_t fogStart)
{
    int32_t n = 995 - (995 - fogStart) / 16;
    // mended: fog starts from about 1075 on made the divisor 1000 - n zero or
    // negative; fog that starts that far away is no fog at all.
    if (n >= 1000)
        return kNoFogWord;
    int32_t divisor = 1000 - n;
    auto multiplier = static_cast<uint32_t>(128000 / divisor);
    auto offset = static_cast<uint32_t>((500 - n) * 256 / divisor);
    return multiplier << 16 | (offset & 0xFFFF);
}

bool TrackGroupVisible(const TrackGroupRecord& group, const float eye[3], const float d[3], int32_t far)
{
    float lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = static_cast<float>(group.corner1[i]) - eye[i];
        hi[i] = static_cast<float>(group.corner2[i]) - eye[i];
        if (!(lo[i] < static_cast<float>(far)) || !(hi[i] > static_cast<float>(-far)))
            return false;
    }
    for (int corner = 0; corner < 8; ++corner) {
        float c[3] = {(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1],
                      (corner & 4) ? hi[2] : lo[2]};
        if (d[0] * c[0] + d[1] * c[1] + d[2] * c[2] >= 0.0f)
            return true;
    }
    return false;
}

ViewTint g_ViewTint = {};

void SetViewTint(uint8_t r, uint8_t g, uint8_t b, uint32_t level)
{
    g_ViewTint = {r, g, b, level};
}

void RenderViewWorld(int32_t view, float farScale, float fieldOfView)
{
    g_ViewTint.level = 0;
    ViewCamera& cam = g_ViewCameras[view];
    if (!FrameListHasRoom(kPassHeadCommands))
        return;
    cam.farFactor = farScale;
    // mended: the object passes cull by the camera's range scale, which
    // nothing wrote, so every object drawn by its view mask stayed unseen;
    // it is the far factor this pass draws the view with.
    cam.rangeScale = farScale;
    SetObjectSetup(cam);

    uint8_t fog[3];
    FogColourOfCamera(cam, fog);

    float fov = fieldOfView;
    if (cam.fixedLens == 0) {
        float z = cam.zoom;
        if (cam.mode != 4) {
            z = cam.zoom * 0.25f;
            if (const BikeRecord* bike = cam.followedBike) {
                z *= std::sqrt(bike->velocity[0] * bike->velocity[0] + bike->velocity[1] * bike->velocity[1] +
                               bike->velocity[2] * bike->velocity[2]);
                // reading: the flame scale that widens the view is the
                // boost level, the value the camera reads of its rider.
                z += bike->boostLevel * 25.0f;
            } else {
                z = 0.0f;
            }
        }
        fov += (g_RaceCheatFlags & 0x20) ? 5.0f * z : z;
    }
    fov = std::clamp(fov, 10.0f, 350.0f);
    cam.effectiveFov = fov;

    // The camera's bytes are unsigned: its strengths run to 255.
    DrawOverlaySlot(cam.backdropSlot, cam.backdropAlpha, cam, fov, fog, cam.fogWhitening, 1);
    AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleOne));
    AppendGbi(dl::Call(console::ToConsole(g_PostOverlayDL)));

    int32_t far = FarOf(cam, farScale);
    const ViewLayout& layout = g_ViewLayouts[std::clamp(view, 0, kMaxViewLayouts - 1)];
    float aspect = 2.1111111f, near = 100.0f;
    if (cam.fixedLens == 0) {
        aspect =
            layout.height > 0 ? static_cast<float>(layout.width) / static_cast<float>(layout.height) : 1.0f;
        near = 40.0f;
    }
    Mtx perspective;
    uint16_t norm = 0;
    MatPerspective(&perspective, &norm, fov, aspect, near, static_cast<float>(std::max(far, 1)), 0.2f);
    AppendGbi(dl::PerspNormalise(norm));
    cam.perspNorm = norm;

    MatRotate(&g_IdentityMtx, 0.0f, 0.0f, 1.0f, 0.0f);

    float d[3] = {cam.target[0] - cam.eye[0], cam.target[1] - cam.eye[1], cam.target[2] - cam.eye[2]};
    float up[3] = {cam.up[0], cam.up[1], cam.up[2]};
    if (g_RaceCheatFlags & 0x10)
        RollAbout(d, -static_cast<float>(g_FrameCounter), up);
    Mtx look, unit, combined;
    MatLookAt(&look, 0, 0, 0, d[0], d[1], d[2], up[0], up[1], up[2]);
    MatScale(&unit, 1.0f, 1.0f, 1.0f);
    MatCatL(&look, &unit, &combined);
    MatCatL(&combined, &perspective, &cam.viewProjection[g_FrameParity]);
    if (!LoadViewProjection(cam))
        return;
    DrawOverlayGrid(cam.gridSlot, cam.gridAlpha, cam, fov, fog, cam.fogWhitening, 1);

    if (cam.nearValue > 990) {
        AppendGbi(dl::MoveWord(kMoveWordFog, 0, kNoFogWord));
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::RenderMode(kRenderModeOpaque));
    } else {
        AppendGbi(dl::MoveWord(kMoveWordFog, 0, FogWordForStart(cam.nearValue)));
        AppendGbi(dl::RenderMode(kRenderModeOpaqueFog));
    }
    AppendGbi(dl::SetFogColor(Rgba(fog, 0xFF)));
    AnimateTrackLists();
    if (!LoadViewProjection(cam))
        return;
    AppendGbi(dl::Matrix(console::ToConsole(&g_IdentityMtx), kMtxLoad));
    AppendGbi(dl::Call(console::ToConsole(g_WorldSetupDL)));
    AppendGbi(dl::SetGeometryMode(cam.mirrored != 0 ? kGeomCullFront : kGeomCullBack));
    if (g_RaceCheatFlags & 0x1) {
        // The coarse look: point-sampled, a flat blend, the near world only.
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::SetOtherModeH(kModeTextureFilter, 0));
        AppendGbi(dl::RenderMode(0x0C193078));
        AppendGbi(dl::SetBlendColor(0x10101010));
        AppendGbi(dl::SetOtherModeL(kModeAlphaCompare, 1));
        far /= 2;
    }

    DrawGroups(cam, d, far, false);
    if (FrameListHasRoom(1))
        AppendGbi(dl::PipeSync());
    g_ObjectSetupDL = g_objectSetupDL[0];
}

namespace {

// A bike's level of detail below 830, from 830 up to 2700 and from 2700 on:
// through a fixed-lens camera, in a single view, and in split views.
enum BikeLodTable { kLodFixedLens, kLodOneView, kLodSplit };
constexpr int32_t g_BikeLodTables[3][3] = {{2, 3, 3}, {0, 2, 3}, {1, 2, 3}};

}  // namespace

const int32_t* BikeLevelsOfDetail(const ViewCamera& cam)
{
    BikeLodTable which = kLodSplit;
    if (cam.fixedLens != 0)
        which = kLodFixedLens;
    else if (g_NumViews == 1)
        which = kLodOneView;
    return g_BikeLodTables[which];
}

namespace {

int32_t LevelOfDetail(const ViewCamera& cam, float dist)
{
    if (g_PlacedStartMode != 0)
        return dist < 1630 ? 0 : dist < 2200 ? 1 : dist < 3100 ? 2 : 3;
    return BikeLevelsOfDetail(cam)[dist < 830 ? 0 : dist < 2700 ? 1 : 2];
}

void DrawRiders(ViewCamera& cam, int32_t far)
{
    for (int32_t i = 0; i < g_NumBikes; ++i) {
        BikeRecord& bike = g_Bikes[i];
        int32_t state = bike.raceState;
        // The hide level is not read: a bike the re-placement holds is drawn
        // inside its shell.
        if (bike.outOfBuckets == 1 || state < 0 || state == 2 || state == 3 || state >= 5)
            continue;
        // The draw distance is measured from the front point.
        float d[3] = {bike.frontPoint[0] - cam.eye[0], bike.frontPoint[1] - cam.eye[1],
                      bike.frontPoint[2] - cam.eye[2]};
        float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (!(dist < static_cast<float>(far)))
            continue;
        bool own = cam.followedBike == &bike;
        int32_t lod = LevelOfDetail(cam, dist);
        Lights7* lights = &bike.lights.parity[g_FrameParity];
        // A model without bike parts is a rider character's; a placed
        // start's character is drawn fainter, whoever's view it is in.
        const bool character = bike.model && bike.model->displayLists[0] == 0;
        const bool placedRider = bike.modelKind == 1;
        int32_t fade = own || (placedRider && character) ? bike.fadeLevel * 3 / 4 : bike.fadeLevel;
        auto* draw = character     ? g_RaceFrameDraws.riderModel
                     : placedRider ? g_RaceFrameDraws.vehicleRider
                                   : g_RaceFrameDraws.bikeModel;
        if (!(own && cam.mode == 1))
            draw(&bike, &cam, fade, lights, lod);
        if (own)
            g_RaceFrameDraws.ownBikeFlames(&bike, &cam);
    }
}

// The wash over the view's rectangle, in screen quarter-pixels.
void DrawViewTint(int32_t view)
{
    constexpr int kTintCommands = 11;
    if (g_ViewTint.level == 0 || view < 0 || view >= kMaxViewLayouts || !FrameListHasRoom(kTintCommands))
        return;
    const ViewLayout& l = g_ViewLayouts[view];
    auto sx = [](int32_t x) { return static_cast<uint32_t>(static_cast<float>(x) * 4.0f * g_ScreenScaleX); };
    auto sy = [](int32_t y) { return static_cast<uint32_t>(static_cast<float>(y) * 4.0f * g_ScreenScaleY); };
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleOne));
    AppendGbi(dl::SetOtherModeH(kModeColourDither, 0x40));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::RenderMode(0x00504340));
    AppendGbi(dl::SetPrimColor(static_cast<uint32_t>(g_ViewTint.r) << 24 |
                               static_cast<uint32_t>(g_ViewTint.g) << 16 |
                               static_cast<uint32_t>(g_ViewTint.b) << 8 | (g_ViewTint.level & 0xFF)));
    AppendGbi(dl::TexRect(sx(l.x), sy(l.y), sx(l.x + l.width), sy(l.y + l.height)));
    AppendGbi(dl::TexRectOrigin(0, 0));
    AppendGbi(dl::TexRectStep(0, 0));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleTwo));
}

}  // namespace

void RenderViewObjects(int32_t view, float farScale)
{
    ViewCamera& cam = g_ViewCameras[view];
    if (!FrameListHasRoom(kPassHeadCommands))
        return;
    SetObjectSetup(cam);
    // mended: the colour modes the previous view's HUD left on (its
    // environment colour among them) darkened every rider of the next view;
    // the pass starts with none.
    AppendGbi(dl::RenderPreset(kPresetAutoReset, 1));
    AppendGbi(dl::Call(console::ToConsole(g_PostOverlayDL)));
    int32_t far = FarOf(cam, farScale);

    uint8_t fog[3];
    FogColourOfCamera(cam, fog);
    AppendGbi(dl::MoveWord(kMoveWordFog, 0, FogWordForStart(cam.nearValue)));
    AppendGbi(dl::SetFogColor(Rgba(fog, 255)));
    AppendGbi(dl::SetOtherModeL(kModeAlphaCompare, 0));
    AppendGbi(dl::SetOtherModeH(kModeTlut, 0x8000));
    AppendGbi(dl::Texture(0x8000, 0x8000));
    AppendGbi(dl::PerspNormalise(cam.perspNorm));
    if (!LoadViewProjection(cam))
        return;
    AppendGbi(dl::Call(console::ToConsole(g_WorldSetupDL)));
    AppendGbi(dl::SetGeometryMode(cam.mirrored != 0 ? kGeomCullFront : kGeomCullBack));

    DrawRiders(cam, far);
    DrawChallengeTargets(&cam);
    DrawGhost(&cam);
    if (cam.fixedLens == 0 && g_PlacedStartMode == 0 && FrameListHasRoom(kStartLightCommands))
        DrawStartLights(&cam);
    if (FrameListHasRoom(1))
        AppendGbi(dl::PipeSync());
    TrackAnimsDrawView(&cam);
    DrawWorldObjects(view, g_FrameParity);
    RenderViewTranslucentTrack(view, farScale);
    DrawRiderTags(view);
    DrawLensFlares(view);
    if (cam.followedBike != nullptr)
        DrawBikeViewFlash(static_cast<uint32_t>(cam.followedBike - g_Bikes));
    DrawViewTint(view);
    g_ObjectSetupDL = g_objectSetupDL[0];
}

void RenderViewTranslucentTrack(int32_t view, float farScale)
{
    ViewCamera& cam = g_ViewCameras[view];
    if (!FrameListHasRoom(kPassHeadCommands))
        return;
    AppendGbi(dl::Call(console::ToConsole(g_PostOverlayDL)));
    AppendGbi(dl::Call(console::ToConsole(g_objectSetupDL[cam.mirrored != 0 ? 1 : 0])));
    AppendGbi(dl::Call(console::ToConsole(g_WorldSetupDL)));
    const auto far = static_cast<int32_t>(static_cast<float>(cam.farDistance) * farScale);
    const bool hiRes = g_HiResMode != 0;
    if (cam.nearValue > 990) {
        AppendGbi(dl::MoveWord(kMoveWordFog, 0, kNoFogWord));
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::RenderMode(hiRes ? 0x0C184A50 : 0x0C1849D8));
    } else {
        AppendGbi(dl::MoveWord(kMoveWordFog, 0, FogWordForStart(cam.nearValue)));
        AppendGbi(dl::RenderMode(hiRes ? 0xC8104A50 : 0xC81049D8));
    }
    AppendGbi(dl::SetOtherModeH(kModeAlphaDither, 0x30));
    AppendGbi(dl::SetOtherModeH(kModeColourDither, 0xC0));
    AppendGbi(dl::PipeSync());
    const float d[3] = {cam.target[0] - cam.eye[0], cam.target[1] - cam.eye[1], cam.target[2] - cam.eye[2]};
    DrawGroups(cam, d, far, true);
}

namespace {

void BorderSetup()
{
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleFill));
    AppendGbi(dl::RenderMode(0x0F0A4000));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetFillColor(0x00010001));
}

struct Fill {
    int32_t ulx, uly, lrx, lry;
};

void Borders(std::initializer_list<Fill> fills)
{
    if (!FrameListHasRoom(5 + static_cast<int>(fills.size())))
        return;
    BorderSetup();
    // The corners go in as 10.2 pixels, ten bits of whole pixels each.
    const auto quarters = [](int32_t pixels) { return (static_cast<uint32_t>(pixels) & 0x3FF) * 4; };
    for (const Fill& f : fills)
        AppendGbi(dl::FillRect(quarters(f.ulx), quarters(f.uly), quarters(f.lrx), quarters(f.lry)));
}

}  // namespace

void FillBordersStacked()
{
    int32_t w = g_ScreenWidth, h = g_ScreenHeight;
    Borders({{0, h / 2 - 1, w, h / 2}});
}

void FillBordersSideBySide()
{
    int32_t w = g_ScreenWidth, h = g_ScreenHeight;
    Borders({{w / 2 - 1, 0, w / 2, h}});
}

void FillBordersQuarters()
{
    int32_t w = g_ScreenWidth, h = g_ScreenHeight;
    Borders({{0, h / 2 - 1, w, h / 2}, {w / 2 - 1, 0, w / 2, h}});
}

void FillBordersThreeQuarters()
{
    int32_t w = g_ScreenWidth, h = g_ScreenHeight;
    Borders({{0, h / 2 - 1, w / 2, h / 2}, {w / 2 - 1, 0, w / 2, h / 2}, {w / 2 - 1, h / 2 - 1, w, h}});
}

void FillBordersTopHalf()
{
    int32_t w = g_ScreenWidth, h = g_ScreenHeight;
    Borders({{0, h / 2 - 1, w, h / 2}, {w / 2 - 1, h / 2, w / 2, h}});
}

void FillBordersLeftHalf()
{
    int32_t w = g_ScreenWidth, h = g_ScreenHeight;
    Borders({{w / 2, h / 2 - 1, w, h / 2}, {w / 2 - 1, 0, w / 2, h}});
}
