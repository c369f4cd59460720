#include "present/frame/race_frame.h"

#include <algorithm>
#include <cmath>

#include "common/float_matrix.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/view_layouts.h"
#include "frontend/game_data.h"
#include "frontend/name_entry.h"
#include "present/characters/character_models.h"
#include "present/frame/game_frame.h"
#include "present/hud/hud_captions.h"
#include "present/hud/hud_drivers.h"
#include "present/lighting/object_lights.h"
#include "present/lighting/track_relight.h"
#include "present/models/bike_flames.h"
#include "present/models/bike_model_draw.h"
#include "present/models/character_rider_draw.h"
#include "present/models/rider_model_draw.h"
#include "race/bike_chassis.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/track_geometry.h"
#include "race/track_node_lighting.h"
#include "race/viewports.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "world/objects/transform_scripts.h"

uint32_t g_HudFade = 0;
int32_t g_ScreenOverlayLevel = 0;
MatrixSlot* g_SecondMatrixPool = nullptr;
MatrixSlot* g_MatrixPoolBase = nullptr;
int32_t g_SavedMatrixCount = 0;

namespace {

// The inset view's viewport records, one per frame parity.
CONSOLE_STATIC ConsoleViewport g_insetViewports[2] = {{{0, 0, 511, 0}, {0, 0, 511, 0}},
                                                      {{0, 0, 511, 0}, {0, 0, 511, 0}}};

void OwnFlames(BikeRecord* bike, ViewCamera* camera)
{
    DrawOwnBikeFlames(bike, camera);
}
// The bike's lights of this frame: the ambient of the track under it, then
// the placed and dynamic lights where the rider is lit.
void LightRider(BikeRecord* bike)
{
    if (bike->model == nullptr)
        return;
    TrackNodeLights(&bike->lights, &bike->tracker);
    ComputeObjectLights(&bike->lights, bike->position[0], bike->position[1], bike->position[2]);
}

// The animated texture scrolls with the wheels and changes frame with speed.
void DrawRaceBike(BikeRecord* bike, ViewCamera* camera, int32_t fade, Lights7* lights, int32_t lod)
{
    DrawBikeModel(bike, camera, fade, lights, -bike->wheelAngle / 256.0f, bike->forwardSpeed, lod,
                  bike->playerIndex);
}
// Drops this frame's skinned riders.
void Unskin()
{
    ClearCharacterDLCache();
}
void DrawRider(BikeRecord* bike, ViewCamera* camera, int32_t fade, Lights7* lights, int32_t lod)
{
    DrawRiderCharacter(bike, camera, fade, lights, lod);
}

// The chassis record holds the rider's three parts' points: each side's
// front and rear wheel points, then the front and rear axles. Its front and
// rear wheels' rolls (this tick's, the whole) pick and scroll the two
// animated textures.
void DrawVehicleRider(BikeRecord* bike, ViewCamera* camera, int32_t fade, Lights7* lights, int32_t lod)
{
    const std::ptrdiff_t index = bike - g_Bikes;
    const BikeChassis* chassis = index >= 0 && index < kMaxBikes ? &g_BikeChassis[index] : nullptr;
    // reading: a placed start's bike whose rider slot has no file rides its
    // bike model, the set-up's stand-in; it is drawn as that bike.
    if (chassis == nullptr || chassis->riderModel == nullptr) {
        DrawRaceBike(bike, camera, fade, lights, lod);
        return;
    }
    RiderVehicleRecord rider{};
    for (int i = 0; i < 6; ++i)
        Copy3(chassis->points[i], rider.points[i]);
    Copy3(chassis->up, rider.up);
    rider.model = chassis->riderModel;
    rider.textureA[0] = chassis->frontRoll;
    rider.textureA[1] = chassis->frontRollTotal;
    rider.textureB[0] = chassis->rearRoll;
    rider.textureB[1] = chassis->rearRollTotal;
    DrawRiderModel(&rider, camera, fade, lights, lod, bike->playerIndex);
}

// A group's vertices lie about its origin; a moving piece turns them by its
// script at the race's tick clock.
void ScriptedGroupMatrix(Mtx* out, const TrackGroupRecord* group, const TrackPieceRecord* piece,
                         const ViewCamera* camera)
{
    const TransformScript* script = TrackPieceScript(piece);
    EvalTransformScriptView(out, group->origin, camera->eye, script != nullptr ? *script : TransformScript{},
                            g_RaceTickCount);
}

}  // namespace

const RaceFrameDraws kDefaultRaceFrameDraws = {
    .viewWorld = RenderViewWorld,
    .viewObjects = RenderViewObjects,
    .hudOnePlayer = DrawHudForOneView,
    .hudTwoPlayer = DrawHudForHalfView,
    .hudMultiPlayer = DrawHudForQuarterView,
    .riderLights = LightRider,
    .relightTrack = RelightTrackForViews,
    .clearCharacterCache = Unskin,
    .screenOverlay = DrawScreenOverlay,
    .captions = DrawCaptions,
    .bikeModel = DrawRaceBike,
    .riderModel = DrawRider,
    .ownBikeFlames = OwnFlames,
    .groupMatrix = ScriptedGroupMatrix,
    .vehicleRider = DrawVehicleRider,
};
RaceFrameDraws g_RaceFrameDraws = kDefaultRaceFrameDraws;

void AllocSecondMatrixPool(int32_t views)
{
    if (views <= 2 || g_SecondMatrixPool != nullptr)
        return;
    g_SecondMatrixPool = static_cast<MatrixSlot*>(
        console::RamReserve(sizeof(MatrixSlot) * kMatrixPoolSlots, 16, "Second matrix pool"));
}

uint32_t HudFadeForFrame(int32_t c)
{
    if (c <= 480)
        return 0;
    if (c >= 660)
        return 255;
    return static_cast<uint32_t>((c - 480) * 255 / 180);
}

InsetRect InsetRectForScale(float scale)
{
    float s = std::clamp(scale, 0.0f, 1.0f);
    InsetRect r;
    r.w = std::trunc(76.0f * s * g_ScreenScaleX);
    r.h = std::trunc(36.0f * s * g_ScreenScaleY);
    r.x = std::trunc(121.0f * g_ScreenScaleX + (76.0f * g_ScreenScaleX - r.w) / 2.0f);
    r.y = std::trunc(192.0f * g_ScreenScaleY + (36.0f * g_ScreenScaleY - r.h) / 2.0f);
    return r;
}

void FillHudBox(int32_t* box, const ViewLayout& l)
{
    box[0] = l.x + (l.x == 0 ? 22 : 10);
    box[1] = l.x + l.width - (l.x + l.width >= 320 ? 22 : 10);
    box[2] = l.y + (l.y == 0 ? 16 : 4);
    box[3] = l.y + l.height - (l.y + l.height >= 240 ? 16 : 4);
}

namespace {

// Room a view's own commands need before its passes run; a frame too full
// for another view leaves the rest of the layout out.
constexpr int kViewEntryCommands = 8;

void EnterView(int32_t view, int entry)
{
    if (!FrameListHasRoom(kViewEntryCommands))
        return;
    GbiCommand* list = ViewportViewList(entry, g_ViewCameras[view].mirrored != 0);
    if (list != nullptr)
        AppendGbi(dl::Call(console::ToConsole(list)));
    AppendGbi(dl::PipeSync());
}

void CallFullScreenList()
{
    if (!FrameListHasRoom(1))
        return;
    GbiCommand* list = ViewportViewList(kViewportFull, false);
    if (list != nullptr)
        AppendGbi(dl::Call(console::ToConsole(list)));
}

// The full screen's viewport, then its view list; `listFirst` the other way
// round (layout 4's first view does).
void RestoreFullScreen(bool listFirst = false)
{
    if (!FrameListHasRoom(2))
        return;
    if (listFirst)
        CallFullScreenList();
    AppendGbi(dl::MoveMem(kMoveMemViewport, console::ToConsole(&g_FullScreenViewport)));
    if (!listFirst)
        CallFullScreenList();
}

bool HudShown(bool splitLayout)
{
    if ((g_RaceCheatFlags & 0x5000) != 0)
        return false;
    return !(splitLayout && g_GameMode == 14);
}

// One view of a split layout: where it lies, how far it sees and its HUD.
struct SplitView {
    int entry;
    float farScale;
    float fov;
    float placedFov;
    int hud;  // 0 two-view stacked, 1 two-view side by side, 2 multi-view
};

float ViewFov(const SplitView& v)
{
    return g_PlacedStartMode != 0 ? v.placedFov : v.fov;
}

void ViewHud(int32_t view, const SplitView& v)
{
    if (!HudShown(true))
        return;
    int32_t box[4];
    FillHudBox(box, g_ViewLayouts[view]);
    g_HudFade = HudFadeForFrame(g_FrameCounter);
    if (v.hud == 2)
        g_RaceFrameDraws.hudMultiPlayer(view, box);
    else
        g_RaceFrameDraws.hudTwoPlayer(view, box, v.hud);
}

void WorldPass(int32_t view, const SplitView& v, bool restoreAfter)
{
    EnterView(view, v.entry);
    g_RaceFrameDraws.viewWorld(view, v.farScale, ViewFov(v));
    if (restoreAfter && FrameListHasRoom(1))
        AppendGbi(dl::MoveMem(kMoveMemViewport, console::ToConsole(&g_FullScreenViewport)));
}

void ObjectPass(int32_t view, const SplitView& v, bool restoreListFirst = false)
{
    EnterView(view, v.entry);
    g_RaceFrameDraws.viewObjects(view, v.farScale);
    RestoreFullScreen(restoreListFirst);
    ViewHud(view, v);
}

void BothPasses(int32_t view, const SplitView& v)
{
    EnterView(view, v.entry);
    g_RaceFrameDraws.viewWorld(view, v.farScale, ViewFov(v));
    g_RaceFrameDraws.viewObjects(view, v.farScale);
    RestoreFullScreen();
    ViewHud(view, v);
}

bool UseSecondPool()
{
    // mended: without a second pool (two views set up, or a failed take)
    // the later views go on in the main pool rather than through a null one.
    if (g_SecondMatrixPool == nullptr)
        return false;
    g_SavedMatrixCount = g_MatrixCount;
    g_MatrixPoolBase = g_MatrixPool;
    g_MatrixPool = g_SecondMatrixPool;
    g_MatrixCount = 0;
    return true;
}

void EndLayout(void (*borders)(), bool secondPool)
{
    CallFullScreenList();
    if (FrameListHasRoom(1))
        AppendGbi(dl::PipeSync());
    borders();
    if (secondPool) {
        g_MatrixPool = g_MatrixPoolBase;
        g_MatrixCount = g_SavedMatrixCount;
    }
}

void DrawOneViewLayout()
{
    EnterView(0, kViewportFull);
    g_RaceFrameDraws.viewWorld(0, 1.0f, 60.0f);
    g_RaceFrameDraws.viewObjects(0, 1.0f);
    if (g_NumCameras > 1 && FrameListHasRoom(7)) {
        InsetRect r = InsetRectForScale(g_InsetScale);
        ConsoleViewport& vp = g_insetViewports[g_FrameParity];
        auto xScale = static_cast<int16_t>(2 * r.w);
        vp.scale[0] = g_ViewCameras[1].mirrored != 0 ? static_cast<int16_t>(-xScale) : xScale;
        vp.scale[1] = static_cast<int16_t>(2 * r.h);
        vp.translate[0] = static_cast<int16_t>(2 * r.w + 4 * r.x);
        vp.translate[1] = static_cast<int16_t>(2 * r.h + 4 * r.y);
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::MoveMem(kMoveMemViewport, console::ToConsole(&vp)));
        AppendGbi(dl::SetScissor(
            static_cast<uint32_t>(4 * r.x) & 0xFFF, static_cast<uint32_t>(4 * r.y) & 0xFFF,
            static_cast<uint32_t>(4 * (r.x + r.w)) & 0xFFF, static_cast<uint32_t>(4 * (r.y + r.h)) & 0xFFF));
        AppendGbi(dl::ClipRatio(kClipNegX, 6));
        AppendGbi(dl::ClipRatio(kClipNegY, 6));
        AppendGbi(dl::ClipRatio(kClipPosX, 0xFFFA));
        AppendGbi(dl::ClipRatio(kClipPosY, 0xFFFA));
        g_RaceFrameDraws.viewWorld(1, 0.67f, 25.0f);
        g_RaceFrameDraws.viewObjects(1, 0.67f);
    }
    CallFullScreenList();
    if (HudShown(false)) {
        g_HudFade = HudFadeForFrame(g_FrameCounter);
        g_RaceFrameDraws.hudOnePlayer();
    }
}

constexpr SplitView kHalfStacked[2] = {{kViewportTopHalf, 0.9f, 32, 28, 0},
                                       {kViewportBottomHalf, 0.9f, 32, 28, 0}};
constexpr SplitView kHalfSide[2] = {{kViewportLeftHalf, 0.9f, 65, 60, 1},
                                    {kViewportRightHalf, 0.9f, 65, 60, 1}};
constexpr SplitView kQuarters[4] = {{kViewportTopLeft, 0.6f, 40, 37, 2},
                                    {kViewportTopRight, 0.6f, 40, 37, 2},
                                    {kViewportBottomLeft, 0.6f, 40, 37, 2},
                                    {kViewportBottomRight, 0.6f, 40, 37, 2}};
constexpr SplitView kTopHalfThree[3] = {{kViewportTopHalf, 0.9f, 32, 28, 0},
                                        {kViewportBottomLeft, 0.6f, 40, 37, 2},
                                        {kViewportBottomRight, 0.6f, 40, 37, 2}};
constexpr SplitView kLeftHalfThree[3] = {{kViewportLeftHalf, 0.9f, 65, 60, 1},
                                         {kViewportTopRight, 0.6f, 40, 37, 2},
                                         {kViewportBottomRight, 0.6f, 40, 37, 2}};

// Two world passes, then the two object passes.
void PairOfViews(const SplitView* views, int32_t first, bool restoreAfterWorld,
                 bool firstRestoresListFirst = false)
{
    WorldPass(first, views[first], restoreAfterWorld);
    WorldPass(first + 1, views[first + 1], restoreAfterWorld);
    ObjectPass(first, views[first], firstRestoresListFirst);
    ObjectPass(first + 1, views[first + 1]);
}

void DrawLayout(int32_t layout)
{
    bool second = false;
    switch (layout) {
    case kLayoutOneViewWithInset:
        DrawOneViewLayout();
        return;
    case kLayoutStackedHalves:
        PairOfViews(kHalfStacked, 0, true);
        EndLayout(FillBordersStacked, false);
        return;
    case kLayoutSideBySideHalves:
        PairOfViews(kHalfSide, 0, false);
        EndLayout(FillBordersSideBySide, false);
        return;
    case kLayoutFourQuarters:
        PairOfViews(kQuarters, 0, false);
        second = UseSecondPool();
        PairOfViews(kQuarters, 2, false);
        EndLayout(FillBordersQuarters, second);
        return;
    case kLayoutThreeQuarters:
        PairOfViews(kQuarters, 0, false, true);
        second = UseSecondPool();
        BothPasses(2, kQuarters[2]);
        EndLayout(FillBordersThreeQuarters, second);
        return;
    case kLayoutTopHalfTwoQuarters:
        BothPasses(0, kTopHalfThree[0]);
        second = UseSecondPool();
        PairOfViews(kTopHalfThree, 1, false);
        EndLayout(FillBordersTopHalf, second);
        return;
    case kLayoutLeftHalfTwoQuarters:
        BothPasses(0, kLeftHalfThree[0]);
        second = UseSecondPool();
        PairOfViews(kLeftHalfThree, 1, false);
        EndLayout(FillBordersLeftHalf, second);
        return;
    default:
        return;
    }
}

}  // namespace

void RenderGameFrame()
{
    // A render message with no frame open (a race run without the game
    // manager) draws nothing. The game manager opens a fresh frame before
    // every render message it sends and closes it on the reply, so a race
    // never draws into a frame left from an earlier race or screen; only a
    // driver without the game manager, after something that opened a frame
    // and left it open, would.
    if (g_FrameListEnd == nullptr)
        return;
    ++g_RenderFrameCount;
    // The pause menu's fade is the overlay's level.
    g_ScreenOverlayLevel = g_PauseFade;
    for (int32_t i = 0; i < g_NumBikes; ++i)
        g_RaceFrameDraws.riderLights(&g_Bikes[i]);
    DrawLayout(g_ScreenLayout);
    if (g_RacePaused == 0)
        g_RaceFrameDraws.relightTrack();
    g_RaceFrameDraws.clearCharacterCache();
    if (g_ScreenOverlayLevel > 0 && g_ViewCameras[0].mode != 6)
        g_RaceFrameDraws.screenOverlay();
    if (g_GameMode == 14 && (g_CheatFlags & 0x4000) == 0)
        g_RaceFrameDraws.captions();
}
