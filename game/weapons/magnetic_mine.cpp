// The magnetic mine: falls from the launcher's barrels onto the track,
// unfolds its two halves to the track's edges, holds a field between them
// that marks every bike driving through (the rider dynamics push a marked
// bike), then folds up and is gone.
#include <algorithm>
#include <cmath>

#include "common/interpolation.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/collision_mesh.h"
#include "race/object_pool.h"
#include "race/race_order.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/track_geometry.h"
#include "race/track_node_lighting.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "sound/sound_calls.h"
#include "weapons/body_rig.h"
#include "weapons/magnetic_mine.h"
#include "weapons/projectile_common.h"
#include "weapons/projectiles.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"
#include "weapons/weapon_types.h"

namespace {

constexpr uint16_t kMineKind = 29;
constexpr int32_t kModelSlot = 27;
constexpr float kLostReach = 3072.0f;
constexpr float kUnfoldStep = 4096.0f / 60.0f;
constexpr float kFoldStep = 4096.0f / 30.0f;
constexpr int16_t kActiveTicks = 1000;
constexpr int32_t kSoundLaunch = 51;
constexpr int32_t kSoundOpen = 52;
constexpr int32_t kSoundHum = 73;
constexpr float kFieldOffset[2][3] = {{22.6983f, 16.7782f, 0.015181f}, {-22.5333f, 16.7782f, 0.015181f}};
// The two lanes' points are compared this far above the road, so that the
// road under them is not taken for a wall between the lanes.
constexpr float kLaneGapLift = 50.0f;

void Kill(SpecialObject* object)
{
    object->update = KillSpecialObject;
}

// mended: the mine clears only the marks it made, and only while they are
// still its own, so a second mine's field keeps the bikes it holds.
void ClearMarks(MagneticMinePayload* p)
{
    for (int i = 0; i < g_NumBikes && i < kMaxBikes; ++i) {
        BikeRecord& b = g_Bikes[i];
        if ((p->marked & (1u << i)) == 0 || b.barrierActive == 0)
            continue;
        if (std::equal(&b.barrierEnds[0][0], &b.barrierEnds[0][0] + 6, &p->markedEnds[0][0]))
            b.barrierActive = 0;
    }
    p->marked = 0;
}

void StopHum(MagneticMinePayload* p)
{
    for (uint32_t& id : p->hum)
        if (id != 0) {
            SoundStop(id);
            id = 0;
        }
}

void Remove(SpecialObject* object, MagneticMinePayload* p)
{
    ClearMarks(p);
    StopHum(p);
    Kill(object);
}

void Fall(SpecialObject* object, MagneticMinePayload* p)
{
    float from[3];
    Copy3(object->position, from);
    const auto ticks = static_cast<float>(g_FrameTicks);
    for (int i = 0; i < 3; ++i) {
        const float step = ticks * p->velocity[i];
        object->position[i] += step;
        p->points[0][i] += step;
        p->points[1][i] += step;
        p->velocity[i] -= ticks * p->gravity[i];
    }
    CollisionHit hit{};
    hit.topType = -1;
    CollideSweptSphere(from, object->position, 1, &hit);
    if (hit.topType < 0) {
        TrackTracker* tracker = PlaceTracker(p->place);
        float gravity[3];
        TrackTrackerUpdate(tracker, object->position, gravity);
        SavePlace(*tracker, &p->place);
        float away[3];
        Sub3(object->position, tracker->centre[tracker->lane & 1], away);
        if (OffTrack(*tracker) || Dot3(away, away) > kLostReach * kLostReach)
            Remove(object, p);
        return;
    }
    if (hit.topType == kSurfaceRayStop) {
        Remove(object, p);
        return;
    }
    p->landed = 1;
    p->state = kMineUnfolding;
    // On a moving piece the halves open in its frame, so that it carries them.
    CollisionMesh* piece = MovingPiece(hit.mesh);
    p->surface.set(piece);
    if (piece != nullptr) {
        for (float* point : {p->starts[0], p->starts[1], p->targets[0], p->targets[1]}) {
            float world[3];
            Copy3(point, world);
            TransformPoint(&piece->worldToInstance, world, point);
        }
    }
}

// Landed on a moving piece: the halves' world points from their places in
// its frame, and the mine between them.
void Carry(SpecialObject* object, MagneticMinePayload* p)
{
    const CollisionMesh* piece = p->surface.get();
    if (piece == nullptr || p->state == kMineFalling)
        return;
    for (int k = 0; k < 2; ++k) {
        float local[3];
        for (int i = 0; i < 3; ++i)
            local[i] = p->state == kMineUnfolding ? LerpF4096(p->starts[k][i], p->targets[k][i], p->scale)
                                                  : p->targets[k][i];
        TransformPoint(&piece->instanceToWorld, local, p->points[k]);
    }
    for (int i = 0; i < 3; ++i)
        object->position[i] = (p->points[0][i] + p->points[1][i]) / 2.0f;
}

// Marks the bikes between the two halves, within the field's width across
// the lane and its span along it.
void Field(MagneticMinePayload* p)
{
    float f[3];
    Sub3(p->points[0], p->points[1], f);
    const float span = std::sqrt(Dot3(f, f));
    if (!(span > 0.0f))
        return;
    for (float& c : f)
        c /= span;
    BikeRecord* buckets[2] = {ProximityBucket(p->place.progress), ProximityBucketNext(p->place.progress)};
    for (BikeRecord* first : buckets) {
        for (BikeRecord* b = first; b != nullptr; b = b->bucketNext) {
            float r[3];
            Sub3(b->position, p->points[0], r);
            const float across = Dot3(r, p->side), along = Dot3(r, p->laneDirection);
            if (across < 0.0f || across > p->fieldWidth || along < -span / 2.0f || along >= span)
                continue;
            b->barrierActive = 1;
            Copy3(f, b->barrierPush);
            Copy3(p->points[0], b->barrierEnds[0]);
            Copy3(p->points[1], b->barrierEnds[1]);
            const auto index = static_cast<uint32_t>(b - g_Bikes);
            if (index < 32)
                p->marked |= 1u << index;
            Copy3(p->points[0], p->markedEnds[0]);
            Copy3(p->points[1], p->markedEnds[1]);
        }
    }
}

void Step(SpecialObject* object, MagneticMinePayload* p)
{
    const auto ticks = static_cast<float>(g_FrameTicks);
    switch (p->state) {
    case kMineFalling:
        Fall(object, p);
        if (object->update != UpdateMineProjectile)
            return;
        break;
    case kMineUnfolding:
        // The steps are not whole numbers: the last one is let reach the
        // end, so the halves open in 60 ticks as the sounds expect.
        p->scale = p->scale + kUnfoldStep * ticks > 4095.5f ? 4096.0f : p->scale + kUnfoldStep * ticks;
        if (p->scale >= 4096.0f) {
            p->state = kMineActive;
            for (const float* at : p->targets)
                PlaySoundNearestListener(kSoundOpen, at[0], at[1], at[2], 0x10000);
        }
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 3; ++i)
                p->points[k][i] = LerpF4096(p->starts[k][i], p->targets[k][i], p->scale);
        break;
    case kMineActive:
        p->activeTicks = static_cast<int16_t>(p->activeTicks - g_FrameTicks);
        if (p->activeTicks < 1)
            p->state = kMineFolding;
        break;
    case kMineFolding:
        p->scale = p->scale - kFoldStep * ticks < 0.5f ? 0.0f : p->scale - kFoldStep * ticks;
        if (p->scale <= 0.0f) {
            Remove(object, p);
            return;
        }
        p->bodySize = LerpF4096(3.0f, 0.1f, p->scale);
        p->fieldSize = LerpF4096(p->fullSize, 0.1f, p->scale);
        break;
    default:
        break;
    }
    Carry(object, p);
    if (p->state >= kMineUnfolding && p->state <= kMineFolding && p->scale < 4096.0f) {
        p->bodySize = LerpF4096(1.0f, 3.0f, p->scale);
        p->fieldSize = LerpF4096(0.01f, p->fullSize, p->scale);
    }
    p->spin[0] = static_cast<int16_t>(p->spin[0] + 8);
    p->spin[1] = static_cast<int16_t>(p->spin[1] + 12);
    if (p->state == kMineActive)
        Field(p);
}

void Hum(const SpecialObject* object, MagneticMinePayload* p)
{
    if (object->update != UpdateMineProjectile || p->state == kMineFalling) {
        StopHum(p);
        return;
    }
    static constexpr float kStill[3] = {0, 0, 0};
    const auto volume = static_cast<int32_t>(p->scale * 65536.0f / 4096.0f);
    for (int k = 0; k < 2; ++k)
        UpdateLoopSound3D(p->points[k], kStill, kSoundHum, 1.0f, volume, &p->hum[k]);
}

// The track's widths either side of the launch lane at the mine: across the
// other lane as well when the two lanes are open to each other (no wall
// between their points), so that the halves reach the outer edges.
void DeployWidths(const TrackTracker& t, const float position[3], const float side[3], float* a, float* b)
{
    *a = t.extent2;
    *b = t.extent1;
    const int lane = t.lane & 1, other = lane ^ 1;
    TrackSection* sections = TrackSections();
    if (sections == nullptr || t.node[other] < 0 ||
        static_cast<uint32_t>(t.node[other]) >= TrackSectionCount())
        return;
    float from[3], to[3], up[3];
    Copy3(t.gravity[lane], up);
    SafeNormalise3(&up[0], &up[1], &up[2]);
    for (int i = 0; i < 3; ++i) {
        from[i] = t.centre[lane][i] - up[i] * kLaneGapLift;
        to[i] = t.centre[other][i] - up[i] * kLaneGapLift;
    }
    CollisionHit hit{};
    hit.topType = -1;
    CollideSweptSphere(from, to, 1, &hit);
    if (hit.topType >= 0)
        return;
    // A copy of the tracker laid on the other lane at the mine measures it.
    TrackTracker copy = t;
    const int32_t node = t.node[other];
    const int32_t next = TrackNodeNext(sections, node);
    const int32_t after = next >= 0 ? TrackNodeNext(sections, next) : -1;
    if (next < 0 || after < 0)
        return;
    TrackSegmentLocate(&copy, position, &sections[node], &sections[next], &sections[after], other, 0);
    float edge[2][3];
    for (int i = 0; i < 3; ++i) {
        edge[0][i] = copy.centre[other][i] - copy.extent2 * copy.side[other][i] - position[i];
        edge[1][i] = copy.centre[other][i] + copy.extent1 * copy.side[other][i] - position[i];
    }
    for (const float* e : edge) {
        const float across = Dot3(e, side);
        *a = std::max(*a, -across);
        *b = std::max(*b, across);
    }
}

// The light block takes the track's colour where the mine is dropped, for
// both frame parities.
void LightFromTrack(ObjectLights* lights, const TrackTracker& t)
{
    InitObjectLights(lights);
    TrackNodeLights(lights, &t);
    const uint32_t now = g_FrameParity & 1;
    lights->parity[now ^ 1].ambient = lights->parity[now].ambient;
}

}  // namespace

SpecialObject* SpawnProjectile29(BikeRecord* bike, const float point1[3], const float point2[3])
{
    SpecialObject* object = AllocSpecialObject(kMineKind);
    if (object == nullptr)
        return nullptr;
    auto* p = SpecialObjectPayload<MagneticMinePayload>(object);
    *p = MagneticMinePayload{};
    object->flags |= kObjectDeferredList | 2;
    object->update = UpdateMineProjectile;
    object->draw = DrawMineProjectile;
    object->radius = 200.0f;
    Copy3(point1, p->starts[0]);
    Copy3(point2, p->starts[1]);
    Copy3(point1, p->points[0]);
    Copy3(point2, p->points[1]);
    for (int i = 0; i < 3; ++i)
        object->position[i] = (point1[i] + point2[i]) / 2.0f;
    const TrackTracker& t = bike->tracker;
    const int lane = t.lane & 1;
    Copy3(t.gravity[lane], p->velocity);
    SafeNormalise3(&p->velocity[0], &p->velocity[1], &p->velocity[2]);
    for (int i = 0; i < 3; ++i)
        p->gravity[i] = -p->velocity[i];
    Copy3(t.side[lane], p->side);
    Copy3(t.forward[lane], p->laneDirection);
    // The field reaches the track's two edges across the launch point.
    float a = 0.0f, b = 0.0f;
    DeployWidths(t, object->position, p->side, &a, &b);
    for (int i = 0; i < 3; ++i) {
        p->targets[0][i] = object->position[i] - a * p->side[i];
        p->targets[1][i] = object->position[i] + b * p->side[i];
    }
    p->fieldWidth = a + b;
    p->fullSize = (a + b) / 2.0f * 0.8f / 90.0f;
    p->bodySize = 1.0f;
    p->fieldSize = 0.1f;
    p->activeTicks = kActiveTicks;
    p->state = kMineFalling;
    SavePlace(t, &p->place);
    LightFromTrack(&p->lights, t);
    // The inset films the mine itself, not the dropper's place on the track.
    PostObjectCameraEvent(bike, object, nullptr);
    PlayBikeSound(bike, kSoundLaunch);
    return object;
}

void UpdateMineProjectile(SpecialObject* object, SpecialObject*)
{
    auto* p = SpecialObjectPayload<MagneticMinePayload>(object);
    Step(object, p);
    Hum(object, p);
    if (object->update != UpdateMineProjectile)
        return;
    ComputeSpecialObjectViewMask(object);
    if (object->viewMask == 0)
        return;
    float up[3];
    Copy3(p->gravity, up);
    Mtx basis, size;
    AlignBasis(&basis, p->laneDirection[0], p->laneDirection[1], p->laneDirection[2], up[0], up[1], up[2]);
    MakeScale(&size, p->bodySize, p->bodySize, p->bodySize);
    MatMul(&size, &basis, &p->body);
    for (int k = 0; k < 2; ++k) {
        MakeScale(&size, p->fieldSize, p->fieldSize, p->fieldSize);
        OffsetMatrix(&size, &size, kFieldOffset[k][0], kFieldOffset[k][1], kFieldOffset[k][2]);
        MatMul(&size, &basis, &p->field[k]);
    }
}

void DrawMineProjectile(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    auto* p = SpecialObjectPayload<MagneticMinePayload>(object);
    auto* dl = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    object->deferredList = console::ToConsole(dl);
    ComputeObjectLights(&p->lights, object->position[0], object->position[1], object->position[2]);
    AppendLightLoads(&dl, &p->lights.parity[parity & 1]);
    if (g_ObjectSetupDL != nullptr)
        *dl++ = dl::Call(console::ToConsole(g_ObjectSetupDL));
    // The two halves at their points, then the field pieces once landed.
    for (int k = 0; k < 2; ++k) {
        const uint32_t list = WeaponModelPart(kModelSlot, 1 + k);
        float offset[3];
        Sub3(p->points[k], camera->eye, offset);
        const uint32_t slot = list != 0 ? NextWeaponMatrix(p->body, offset, parity) : 0;
        if (slot == 0)
            continue;
        *dl++ = dl::Matrix(slot, kMtxLoad);
        *dl++ = dl::Call(list);
    }
    if (p->landed != 0) {
        float offset[3];
        Sub3(object->position, camera->eye, offset);
        for (int k = 0; k < 2; ++k) {
            const uint32_t list = WeaponModelPart(kModelSlot, 3 + k);
            const uint32_t slot = list != 0 ? NextWeaponMatrix(p->field[k], offset, parity) : 0;
            if (slot == 0)
                continue;
            *dl++ = dl::Matrix(slot, kMtxLoad);
            *dl++ = dl::Call(list);
        }
    }
    *dl++ = dl::End();
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(dl);
}
