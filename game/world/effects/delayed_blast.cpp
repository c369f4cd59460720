#include "world/effects/delayed_blast.h"

#include <cmath>

#include "common/vector_math.h"
#include "console/debug_print.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/track_node_lighting.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "weapons/shots.h"
#include "weapons/weapon_resources.h"
#include "weapons/weapon_types.h"
#include "world/effects/blasts.h"
#include "world/effects/effect_helpers.h"
#include "world/objects/object_drawing.h"

namespace {

constexpr uint16_t kBombKind = TimedBomb;
constexpr float kWalkStep = 100.0f;
constexpr int kWalkSteps = 10;
constexpr float kDropReach = 200.0f;
constexpr float kRestLift = 18.547226f;
constexpr float kLandLift = 27.820839f;
constexpr float kMuzzleLift = 11.914634f;
constexpr float kMuzzleTip[3] = {-0.002417f, 11.914330f, 32.293858f};
constexpr float kReach = 3072.0f;
constexpr float kBodyScale = 1.5f;
constexpr float kFlashScale = 0.3f;  // of the shared 100-unit glow quad

TrackTracker Tracker(const DelayedBlastObject& d)
{
    TrackTracker t{};
    t.marker = -1;
    t.lane = static_cast<uint16_t>(d.lane & 1);
    t.node[0] = static_cast<int16_t>(d.node[0]);
    t.node[1] = static_cast<int16_t>(d.node[1]);
    t.progress = d.progress;
    return t;
}

void SavePlace(DelayedBlastObject* d, const TrackTracker& t)
{
    d->lane = t.lane;
    d->node[0] = t.node[0];
    d->node[1] = t.node[1];
    d->progress = t.progress;
}

// The lane's way up: against its gravity, straight up where it has none.
void LaneUp(const TrackTracker& t, float out[3])
{
    const float* g = t.gravity[t.lane & 1];
    Set3(out, -g[0], -g[1], -g[2]);
    fx::UnitOr(out, 0, 1, 0);
}

bool Solid(const CollisionHit& hit)
{
    return hit.triangle >= 0;
}

void Fire(DelayedBlastObject* d, const float position[3])
{
    ShotLaunch shot{};
    for (int i = 0; i < 3; ++i) {
        d->muzzle[i] = position[i] + d->normal[i] * kMuzzleLift;
        shot.direction[i] = d->sweep[i] - d->muzzle[i];
    }
    Copy3(d->normal, shot.upSeed);
    Copy3(d->muzzle, shot.position);
    shot.lane = d->lane;
    shot.nodeA = d->node[0];
    shot.nodeB = d->node[1];
    shot.progress = d->progress;
    shot.owner = d->spawner != nullptr ? d->spawner->playerIndex : -1;
    // A full shot pool refuses the shot; the sweep goes on.
    FireShot(&shot, d->muzzle, 5, 0);
}

void Sweep(DelayedBlastObject* d, const float position[3])
{
    if (d->flash > 0)
        --d->flash;
    for (int i = 0; i < 3; ++i)
        d->sweep[i] += d->sweepVelocity[i];
    d->sweepProgress += kDelayedBlastSweepSpeed;
    if (d->sweepProgress >= d->sweepLength) {
        d->side ^= 1;
        Copy3(d->ends[d->side], d->sweep);
        d->sweepProgress = 0.0f;
        for (float& v : d->sweepVelocity)
            v = -v;
    }
    if (--d->fireCountdown <= 0) {
        d->fireCountdown = kDelayedBlastFireTicks;
        d->flash = 3;
        Fire(d, position);
    }
}

void Fly(SpecialObject* object, DelayedBlastObject* d)
{
    const auto ticks = static_cast<float>(g_FrameTicks);
    float from[3];
    Copy3(object->position, from);
    for (int i = 0; i < 3; ++i)
        object->position[i] += ticks * d->velocity[i];
    TrackTracker t = Tracker(*d);
    float pull[3] = {0, 0, 0};
    TrackTrackerUpdate(&t, object->position, pull);
    for (int i = 0; i < 3; ++i)
        d->velocity[i] += ticks * pull[i];
    float to[3];
    Copy3(object->position, to);
    CollisionHit hit{};
    CollideSweptSphere(from, to, 1, &hit);
    if (Solid(hit)) {
        if (hit.topType == kSurfaceRoad) {
            d->attached = 1;
            DebugPrintf("weapon: bomb clings to the road at tick %d\n", static_cast<int>(g_FrameCounter));
            LaneUp(t, d->normal);
            Copy3(t.forward[t.lane & 1], d->direction);
            for (int i = 0; i < 3; ++i)
                object->position[i] = to[i] + d->normal[i] * kLandLift;
        } else if (hit.topType == kSurfaceRayStop) {
            object->update = KillSpecialObject;
        }
    } else {
        float away[3];
        Sub3(object->position, t.centre[t.lane & 1], away);
        if (Dot3(away, away) > kReach * kReach)
            object->update = KillSpecialObject;
    }
    SavePlace(d, t);
}

}  // namespace

SpecialObject* SpawnDelayedBlastObject(BikeRecord* spawner, const float position[3])
{
    if (spawner == nullptr)
        return nullptr;
    SpecialObject* object = AllocSpecialObject(kBombKind);
    if (object == nullptr)
        return nullptr;
    object->update = UpdateDelayedBlastObject;
    object->draw = DrawDelayedBlastObject;
    object->flags |= kObjectDeferredList;
    object->radius = 100.0f;
    Copy3(position, object->position);
    auto* d = SpecialObjectPayload<DelayedBlastObject>(object);
    *d = DelayedBlastObject{};
    d->spawner = spawner;
    TrackTracker t = spawner->tracker;
    SavePlace(d, t);
    float up[3];
    LaneUp(t, up);
    // It sets off along the lane vector, down onto the road.
    Copy3(t.gravity[t.lane & 1], d->velocity);
    // The body's normal is the lane vector negated: the lane's way up.
    Copy3(up, d->normal);
    Copy3(t.forward[t.lane & 1], d->direction);

    // The sweep spans the lane a thousand units back.
    float point[3];
    Copy3(t.centre[t.lane & 1], point);
    for (int step = 0; step < kWalkSteps; ++step) {
        const float* forward = t.forward[t.lane & 1];
        for (int i = 0; i < 3; ++i)
            point[i] -= kWalkStep * forward[i];
        float pull[3];
        TrackTrackerUpdate(&t, point, pull);
        Copy3(t.centre[t.lane & 1], point);
    }
    const int lane = t.lane & 1;
    for (int i = 0; i < 3; ++i) {
        d->ends[0][i] = t.centre[lane][i] + t.side[lane][i] * t.extent1;
        d->ends[1][i] = t.centre[lane][i] - t.side[lane][i] * t.extent2;
    }
    float across[3], toA[3], toB[3];
    Sub3(d->ends[0], d->ends[1], across);
    d->sweepLength = std::sqrt(Dot3(across, across));
    Sub3(position, d->ends[0], toA);
    Sub3(position, d->ends[1], toB);
    d->side = Dot3(toA, toA) >= Dot3(toB, toB) ? 1 : 0;
    Copy3(d->ends[d->side], d->sweep);
    const float sign = d->side == 1 ? 1.0f : -1.0f;
    const float length = d->sweepLength > 0.0f ? d->sweepLength : 1.0f;
    for (int i = 0; i < 3; ++i)
        d->sweepVelocity[i] = sign * across[i] / length * kDelayedBlastSweepSpeed;
    d->fireCountdown = kDelayedBlastFireTicks;
    d->life = kDelayedBlastLife;

    // mended: the design sweeps "to (spawn position - lane vector x 200)",
    // against the lane vector, and puts the bomb "at the hit point moved
    // 18.547226 along the lane vector": under a roof, hanging, its normal
    // (the lane's way up) and its muzzle pointing into the roof, where every
    // bomb that lands stands on its surface lifted along its normal. It
    // sweeps down onto the road below and stands on it, lifted along the
    // normal; with nothing within reach it flies as the design says.
    float below[3];
    for (int i = 0; i < 3; ++i)
        below[i] = position[i] - up[i] * kDropReach;
    CollisionHit hit{};
    CollideSweptSphere(position, below, 1, &hit);
    if (Solid(hit)) {
        for (int i = 0; i < 3; ++i)
            object->position[i] = below[i] + up[i] * kRestLift;
        d->attached = 1;
    }
    Copy3(object->position, d->mirror);

    InitObjectLights(&d->lights);
    TrackNodeLights(&d->lights, &spawner->tracker);
    PostObjectCameraEvent(spawner, object, nullptr);
    DebugPrintf("weapon: rider %d sets a bomb at tick %d%s\n", static_cast<int>(spawner - g_Bikes),
                static_cast<int>(g_FrameCounter), d->attached ? ", clinging to the road" : "");
    PlayBikeSound(spawner, 51);
    return object;
}

void UpdateDelayedBlastObject(SpecialObject* object, SpecialObject*)
{
    auto* d = SpecialObjectPayload<DelayedBlastObject>(object);
    if (d->attached != 0) {
        for (int32_t tick = 0; tick < g_FrameTicks; ++tick)
            Sweep(d, object->position);
    } else {
        Fly(object, d);
    }
    d->life -= g_FrameTicks;
    if (d->life < 1) {
        object->update = KillSpecialObject;
        CreateMediumBlast(nullptr, object->position, d->direction, d->normal);
    }
    ComputeSpecialObjectViewMask(object);
    if (object->viewMask == 0)
        return;
    Mtx basis, size;
    AlignBasis(&basis, d->normal[0], d->normal[1], d->normal[2], d->direction[0], d->direction[1],
               d->direction[2]);
    MakeScale(&size, kBodyScale, kBodyScale, kBodyScale);
    MatMul(&size, &basis, &d->body);
    float aim[3];
    Sub3(d->sweep, object->position, aim);
    AlignBasis(&d->head, aim[0], aim[1], aim[2], d->normal[0], d->normal[1], d->normal[2]);
    if (d->flash > 0) {
        TransformPoint(&d->head, kMuzzleTip, d->muzzle);
        for (int i = 0; i < 3; ++i)
            d->muzzle[i] += object->position[i];
    }
    Copy3(object->position, d->mirror);
}

void DrawDelayedBlastObject(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    using fx::Addr;
    auto* d = SpecialObjectPayload<DelayedBlastObject>(object);
    ComputeObjectLights(&d->lights, object->position[0], object->position[1], object->position[2]);
    AppendObjectLights(d->lights, parity);
    if (g_ObjectSetupDL != nullptr)
        AppendGbi(dl::Call(Addr(g_ObjectSetupDL)));
    const Mtx* matrices[2] = {&d->body, &d->head};
    for (int part = 0; part < 2; ++part) {
        const uint32_t list = WeaponModelPart(kTimedBombModelSlot, part);
        if (list == 0)
            continue;
        Mtx placed;
        OffsetMatrixCopy(matrices[part], &placed, object->position[0], object->position[1],
                         object->position[2]);
        if (!AppendObjectMatrix(placed, camera, parity, kMtxLoad))
            break;
        AppendGbi(dl::Call(list));
    }

    auto* dl = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    object->deferredList = Addr(dl);
    if (d->flash > 0 && g_MatrixPool != nullptr && g_MatrixCount < kMatrixPoolSlots) {
        Mtx basis, size;
        AlignBasis(&basis, camera->eye[0] - camera->target[0], camera->eye[1] - camera->target[1],
                   camera->eye[2] - camera->target[2], camera->up[0], camera->up[1], camera->up[2]);
        MakeScale(&size, kFlashScale, kFlashScale, kFlashScale);
        Mtx* slot = &g_MatrixPool[g_MatrixCount++].parity[parity & 1];
        MatMul(&size, &basis, slot);
        for (int i = 0; i < 3; ++i)
            slot->m[12 + i] = d->muzzle[i] - camera->eye[i];
        fx::Put(&dl, dl::Call(Addr(EffectSetupList())));
        fx::Put(&dl, dl::Call(Addr(EffectGlowTexList())));
        fx::Put(&dl, dl::Matrix(Addr(slot), kMtxLoad));
        fx::Put(&dl, dl::SetPrimColor(0x00FFFFFFu));
        fx::Put(&dl, dl::Call(Addr(EffectGlowQuadList())));
        fx::Put(&dl, dl::RenderPreset(kPresetAutoReset, 1));
    }
    fx::Put(&dl, dl::End());
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(dl);
}
