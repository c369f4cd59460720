#include "world/effects/return_gates.h"

#include <algorithm>
#include <cmath>

#include "common/interpolation.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/bike_restart.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/race_order.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "sound/sound_calls.h"
#include "world/effects/blasts.h"
#include "world/effects/effect_helpers.h"
#include "world/effects/sparkles.h"
#include "world/effects/vertex_grid.h"
#include "world/objects/bike_lights.h"

namespace {

using fx::Addr;
using fx::Put;
using fx::UnitOr;

enum GateState : uint16_t {
    kFadeIn = 0,
    kRiding = 1,  // the second gate, following its rider until the first opens
    kArmed = 2,
    kOpen = 3,
    kFadeOut = 4,
};

constexpr float kFadeStep = 128.0f;  // per tick: 32 ticks from nothing to 4096
constexpr float kFull = 4096.0f;
constexpr int16_t kWarpFadeTicks = 32;
constexpr int32_t kGateSound = 52;
constexpr int32_t kWarpSound = 80;
constexpr int32_t kHumSample = 79;
constexpr float kPassDepth = 200.0f;
constexpr float kPassHeight = 200.0f;
constexpr float kWarpLift = 40.0f;
constexpr int kSparkles = 12;
constexpr int kDrawMatrices = 1 + kSparkles;
constexpr int kDrawCommands = 32 + 4 * kSparkles + kGateGridCommands;
constexpr int32_t kYellowFlash = 1;
// Depth compared, not written, blended.
constexpr uint32_t kGateRenderMode = 0xC41049D8;

struct GatePayload {
    TrackTracker tracker;
    ObjectLights lights;
    Vtx* grids[2];
    BikeRecord* owner;
    SpecialObject* partner;
    float width;  // the arch's width over its 180-unit model
    float fade;   // 0..4096
    uint32_t loopSound;
    uint16_t state;
    uint16_t role;  // 0 the first gate, 1 the second
    int16_t timer;  // ticks
};

CONSOLE_STATIC GbiCommand g_GateRenderDL[7];
CONSOLE_STATIC GbiCommand g_GateEmptyDL[1];
bool g_GateListsBuilt = false;

void BuildLists()
{
    if (g_GateListsBuilt)
        return;
    g_GateListsBuilt = true;
    GbiCommand* r = g_GateRenderDL;
    *r++ = dl::ClearGeometryMode(kGeomFog | kGeomLighting);
    *r++ = dl::Texture(0x8000, 0x8000);
    *r++ = dl::SetOtherModeH(kModeColourDither, 0x80);
    *r++ = dl::SetOtherModeH(kModeTlut, 0);
    *r++ = dl::RenderMode(kGateRenderMode);
    *r++ = dl::PipeSync();
    *r = dl::End();
    g_GateEmptyDL[0] = dl::End();
}

GatePayload* Gate(SpecialObject* object)
{
    return SpecialObjectPayload<GatePayload>(object);
}

int Lane(const TrackTracker& t)
{
    return t.lane & 1;
}

float WidthOf(const TrackTracker& t)
{
    return (t.extent1 + t.extent2) / 2.0f / 200.0f;
}

void Fill(SpecialObject* object, BikeRecord* bike, SpecialObject* partner, uint16_t state, uint16_t role)
{
    object->update = UpdateRiderSnapshotPair;
    object->draw = DrawRiderSnapshotPair;
    object->flags |= kObjectDeferredList;
    Copy3(bike->tracker.centre[Lane(bike->tracker)], object->position);
    GatePayload* g = Gate(object);
    *g = GatePayload{};
    g->partner = partner;
    g->owner = bike;
    g->lights = bike->lights;
    g->tracker = bike->tracker;
    g->state = state;
    g->role = role;
    g->width = WidthOf(g->tracker);
    g->grids[0] = g_GateGrids[0];
    g->grids[1] = g_GateGrids[1];
}

// True once the fade has run out: the gate is done.
bool FadeOut(GatePayload* g)
{
    g->fade -= kFadeStep * static_cast<float>(g_FrameTicks);
    if (g->fade > 0.0f)
        return false;
    g->fade = 0.0f;
    g->timer = 0;
    return true;
}

void FadeIn(GatePayload* g, uint16_t next)
{
    g->fade += kFadeStep * static_cast<float>(g_FrameTicks);
    if (g->fade >= kFull) {
        g->fade = kFull;
        g->state = next;
    }
}

void CountDown(GatePayload* g)
{
    g->timer = static_cast<int16_t>(g->timer - g_FrameTicks);
    if (g->timer < 1) {
        g->state = kFadeOut;
        g->fade = kFull;
    }
}

// Sends the bike back through the first gate.
void Warp(BikeRecord* bike, SpecialObject* gate, float a)
{
    GatePayload* g = Gate(gate);
    SpecialObject* first = g->partner;
    GatePayload* f = Gate(first);
    const TrackTracker& there = f->tracker;
    const int lane = Lane(there);
    PlayBikeSound(bike, kWarpSound);
    // mended: a gate on a section of no width scales nothing rather than
    // dividing by zero.
    const float offset = g->width > 0.0f ? a / g->width * f->width : 0.0f;
    const float speed = std::sqrt(Dot3(bike->motion, bike->motion));
    bike->lights = f->lights;

    const int32_t oldProgress = bike->tracker.progress;
    const int32_t progress = oldProgress - (g->tracker.progress - there.progress);
    bike->tracker = there;
    bike->tracker.progress = progress;
    // mended: the laps lost are those between the rider's own old and new
    // progress, so a rider on another lap than the gates' layer keeps its count.
    bike->lapsCounted -= static_cast<int16_t>((oldProgress >> 16) - (progress >> 16));

    // A lane without a lane vector counts as (0, 0.7, 0).
    float u[3], d[3];
    Copy3(there.gravity[lane], u);
    UnitOr(u, 0.0f, 0.7f, 0.0f);
    Copy3(there.forward[lane], d);
    UnitOr(d, 0.0f, 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) {
        bike->frontPoint[i] = there.centre[lane][i] - kWarpLift * u[i] + offset * there.side[lane][i];
        // mended: "back chassis point = front + D' x the chassis length" put
        // the back ahead of the front, the bike facing against the speed it
        // keeps "now along the first gate's lane direction" D'; the back
        // trails the front, so the bike faces the way it goes.
        bike->backPoint[i] = bike->frontPoint[i] - d[i] * bike->wheelbase;
        bike->position[i] = (bike->frontPoint[i] + bike->backPoint[i]) / 2.0f;
    }
    Copy3(bike->frontPoint, bike->frontPointPrev);
    Copy3(bike->backPoint, bike->backPointPrev);
    Copy3(bike->frontPoint, bike->frontBody);
    Copy3(bike->backPoint, bike->backBody);
    Copy3(bike->frontPoint, bike->axlePoints[0]);
    Copy3(bike->backPoint, bike->axlePoints[1]);
    for (float* v :
         {bike->velocity, bike->frontVelocity, bike->backVelocity, bike->velocityCopy, bike->motion}) {
        for (int i = 0; i < 3; ++i)
            v[i] = d[i] * speed;
    }
    for (float* v : {bike->axis, bike->heading, bike->wheelHeading, bike->forward})
        Copy3(d, v);
    bike->speed = speed;
    if (bike->camera != nullptr)
        UpdateCamera(bike->camera, 1);
    if ((g_RaceCheatFlags & kCheatHover) != 0)
        SnapBikeToTrack(bike);
    SetBikeViewFlash(bike, 1.0f, 1.0f, kYellowFlash);
    DebugPrintf("weapon: rider %d sent back through the gates at tick %d\n", static_cast<int>(bike - g_Bikes),
                static_cast<int>(g_FrameCounter));

    for (GatePayload* both : {g, f}) {
        both->state = kFadeOut;
        both->timer = kWarpFadeTicks;
    }
}

// The first human rider through the open second gate goes back; true when
// one went.
bool WarpTest(SpecialObject* gate)
{
    GatePayload* g = Gate(gate);
    const TrackTracker& t = g->tracker;
    const int lane = Lane(t);
    const float* p = t.centre[lane];
    const float* side = t.side[lane];
    const float* down = t.gravity[lane];
    const float* ahead = t.forward[lane];
    const float h = 100.0f * g->width;
    for (BikeRecord* list : {ProximityBucket(t.progress), ProximityNeighbourBucket(t.progress & 0xFFFF)}) {
        for (BikeRecord* bike = list; bike != nullptr; bike = bike->bucketNext) {
            // The gates are a human's trick: computer riders pass untouched.
            if (bike->raceState != kRaceStateHuman || bike->computerDriven != 0)
                continue;
            float d[3];
            Sub3(bike->position, p, d);
            const float a = Dot3(d, side), b = Dot3(d, down);
            if (!(a > -h && a < h && b > -kPassHeight && b < kPassHeight))
                continue;
            float rest[3];
            for (int i = 0; i < 3; ++i)
                rest[i] = d[i] - a * side[i] - b * down[i];
            const float along = Dot3(rest, ahead);
            if (along >= 0.0f && along < kPassDepth) {
                Warp(bike, gate, a);
                return true;
            }
        }
    }
    return false;
}

// The first gate opens: the second takes the rider's place of the moment.
void Open(GatePayload* first, BikeRecord* bike)
{
    bike->decoyMark = first->timer > 0 ? -1 : -2;
    first->state = kOpen;
    first->timer = kGateOpenTicks;
    GatePayload* second = Gate(first->partner);
    second->tracker = bike->tracker;
    second->state = kFadeIn;
    second->width = WidthOf(second->tracker);
    second->timer = kGateOpenTicks;
    second->fade = 0.0f;
    PlayBikeSound(bike, kGateSound);
}

// 0 within half the fog start, then rising to 255 at the far distance.
uint32_t DistanceFade(const ViewCamera* camera, const float p[3])
{
    if (camera->farDistance <= 0)
        return 0;
    float d[3];
    Sub3(p, camera->eye, d);
    const auto g =
        static_cast<int32_t>(std::sqrt(Dot3(d, d)) * 1000.0f / static_cast<float>(camera->farDistance));
    const int32_t n = camera->nearValue / 2;
    if (g <= n)
        return 0;
    // mended: a fog start at or past the far distance fades at once rather
    // than dividing by zero or less.
    if (n >= 1000)
        return 255;
    return static_cast<uint32_t>(std::min(255 * (g - n) / (1000 - n), 255));
}

uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return (r & 0xFF) << 24 | (g & 0xFF) << 16 | (b & 0xFF) << 8 | (a & 0xFF);
}

uint32_t TakeSlot(const Mtx& m, const float at[3], const float eye[3])
{
    Mtx* out = TakeMatrixSlot();
    OffsetMatrixCopy(&m, out, at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]);
    return Addr(out);
}

}  // namespace

uint32_t CreateRiderSnapshotPair(BikeRecord* bike)
{
    // mended: both objects are made sure of before either is taken, so a
    // pool with one record left is not left holding a gate never filled.
    if (g_FreeSpecialObjectCount < 2)
        return 0;
    SpecialObject* first = AllocSpecialObject(kFirstGateKind);
    SpecialObject* second = first != nullptr ? AllocSpecialObject(kSecondGateKind) : nullptr;
    if (second == nullptr) {
        if (first != nullptr)
            first->update = KillSpecialObject;
        return 0;
    }
    BuildLists();
    Fill(first, bike, second, kFadeIn, 0);
    Gate(first)->timer = kGateArmTicks;
    Fill(second, bike, first, kRiding, 1);
    bike->decoyMark = -1;
    DebugPrintf("weapon: rider %d sets return gates at tick %d\n", static_cast<int>(bike - g_Bikes),
                static_cast<int>(g_FrameCounter));
    return PlayBikeSound(bike, kGateSound);
}

void UpdateRiderSnapshotPair(SpecialObject* object, SpecialObject*)
{
    GatePayload* g = Gate(object);
    BikeRecord* bike = g->owner;
    bool done = false;
    if (g->state == kRiding)
        Copy3(bike->tracker.centre[Lane(bike->tracker)], object->position);
    const bool first = g->role == 0;
    switch (g->state) {
    case kFadeIn:
        FadeIn(g, first ? kArmed : kOpen);
        break;
    case kArmed:
        if (g->timer != 0)
            g->timer = static_cast<int16_t>(g->timer - g_FrameTicks);
        if (bike->decoyMark != -1 || g->timer <= 0)
            Open(g, bike);
        break;
    case kOpen:
        if (first || !WarpTest(object))
            CountDown(g);
        break;
    case kFadeOut:
        done = FadeOut(g);
        break;
    default:
        break;
    }
    float gravity[3];
    if (g->state != kRiding)
        Copy3(g->tracker.centre[Lane(g->tracker)], object->position);
    TrackTrackerUpdate(&g->tracker, object->position, gravity);
    if (done) {
        g_SpecialObjectKill = 1;
        if (g->loopSound != 0)
            SoundStop(g->loopSound);
        g->loopSound = 0;
    } else if (g->state != kRiding) {
        const float still[3] = {0.0f, 0.0f, 0.0f};
        UpdateLoopSound3DSmoothed(object->position, still, kHumSample, 1.0f,
                                  static_cast<int32_t>(g->fade * 12.0f), &g->loopSound);
    }
    ComputeSpecialObjectViewMask(object);
}

void DrawRiderSnapshotPair(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    GatePayload* g = Gate(object);
    BuildLists();
    auto* list = g->state == kRiding
                     ? nullptr
                     : static_cast<GbiCommand*>(FramePoolTake(kDrawCommands * sizeof(GbiCommand)));
    if (list == nullptr || g_MatrixPool == nullptr || g_MatrixCount + kDrawMatrices > kMatrixPoolSlots) {
        object->deferredList = Addr(g_GateEmptyDL);
        return;
    }
    object->deferredList = Addr(list);
    GbiCommand* dl = list;
    const int lane = Lane(g->tracker);
    const float* p = g->tracker.centre[lane];
    const float* down = g->tracker.gravity[lane];
    const float* ahead = g->tracker.forward[lane];

    g_GateGridRequest = 1;
    Put(&dl, dl::SetEnvColor(0x0040FFFF));
    Put(&dl, dl::Call(Addr(EffectSetupList())));
    Put(&dl, dl::Call(Addr(g_GateRenderDL)));
    // mended: the arch sets no colour mode, so its "G_SETPRIMCOLOR
    // 0xFFFFFF80" went unused and the arch took whatever modes the draw
    // before it left. The texture is tinted by the grid's levels and the
    // gate's colour.
    Put(&dl, dl::RenderPreset(kPresetModulate, 1));
    Put(&dl, dl::RenderPreset(kPresetPrimColour, 1));
    const float sx = LerpF4096(0.0f, g->width, g->fade);
    const float sy = LerpF4096(0.0f, 1.0f, g->fade);
    Mtx size, basis, arch;
    AlignBasis(&basis, ahead[0], ahead[1], ahead[2], -down[0], -down[1], -down[2]);
    MakeScale(&size, sx, sy, 2.0f);
    MatMul(&size, &basis, &arch);
    Put(&dl, dl::Matrix(TakeSlot(arch, p, camera->eye), kMtxLoad));

    const uint32_t texture = Addr(GateTexture());
    Put(&dl, dl::SetTextureTinted(texture, kGateTextureSize, kGateTextureSize));
    Put(&dl, dl::SetTextureTinted(texture, kGateTextureSize, kGateTextureSize));
    const int32_t f = g_FrameCounter;
    Put(&dl,
        dl::SetTileSize(0, static_cast<uint32_t>(f) & 0xFFF, static_cast<uint32_t>(f / 4) & 0xFFF, 0, 0));
    Put(&dl, dl::SetTileSize(1, static_cast<uint32_t>(-f) & 0xFFF, static_cast<uint32_t>(f / 4 + 64) & 0xFFF,
                             0, 0));
    const uint8_t* fog = camera->fogColour;
    Put(&dl, dl::SetPrimColor(0xFFFFFF80));
    Put(&dl, dl::SetFogColor(Rgba(fog[0], fog[1], fog[2], DistanceFade(camera, p))));
    Put(&dl, dl::PipeSync());
    dl = WriteGateGrid(dl, parity);
    Put(&dl, dl::PipeSync());
    Put(&dl, dl::SetFogColor(Rgba(fog[0], fog[1], fog[2], 255)));

    // Sparkles run over the arch: magenta on the first gate, yellow on the
    // second.
    const uint32_t colour = g->role == 0 ? 0xFF00FF00u : 0xFFFF0000u;
    Put(&dl, dl::Call(Addr(EffectSetupList())));
    Put(&dl, dl::Call(Addr(SparkleRenderList())));
    float l[3], c[3];
    Copy3(down, l);
    UnitOr(l, 0.0f, -1.0f, 0.0f);
    CrossProduct(l, ahead, c);
    UnitOr(c, 1.0f, 0.0f, 0.0f);
    Mtx grow, facing, sprite;
    MakeScale(&grow, 1.5f, 1.5f, 1.5f);
    for (int k = 0; k < kSparkles; ++k) {
        const float theta = static_cast<float>(k) * 3.14159265f / 6.0f + static_cast<float>(f) / 32.0f;
        const float s = std::sin(theta);
        if (!(s < 0.0f))
            continue;
        float at[3], toward[3], look[3];
        for (int i = 0; i < 3; ++i)
            at[i] = p[i] + l[i] * (s * 180.0f * sy) + c[i] * (std::cos(theta) * 90.0f * sx);
        // Brightest on the crown, fading in and out with the gate.
        const auto alpha = static_cast<uint32_t>(-s * 255.0f * g->fade / kFull);
        Put(&dl, dl::SetPrimColor(colour | std::min(alpha, 255u)));
        Sub3(camera->eye, camera->target, look);
        Sub3(at, camera->eye, toward);
        AlignBasis(&facing, look[0], look[1], look[2], toward[0], toward[1], toward[2]);
        MatMul(&grow, &facing, &sprite);
        Put(&dl, dl::Matrix(TakeSlot(sprite, at, camera->eye), kMtxLoad));
        Put(&dl, dl::Call(Addr(SparkleModel())));
        Put(&dl, dl::PipeSync());
    }
    Put(&dl, dl::PipeSync());
    Put(&dl, dl::RenderPreset(kPresetPremultiply, 0));
    Put(&dl, dl::RenderPreset(kPresetPrimColour, 0));
    Put(&dl, dl::RenderPreset(kPresetModulate, 0));
    Put(&dl, dl::End());
}
