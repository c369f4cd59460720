/*
 * The thrown bomb's life on the special-object pool. Spawning copies the thrower's track place,
 * walks a copy of the tracker ten 100-unit steps back to set the two sweep ends, and hangs the
 * bomb at once if a roof lies within 200 units up the lane vector; otherwise Fly moves it each
 * frame until it meets road and clings. While attached, Sweep runs once per tick to move the aim
 * point and fire, and Carried/Turned map the stored place, normal and direction back to world,
 * since they stay in a moving piece's frame. Update builds the body and head matrices that Draw
 * uses, and a medium blast ends it when life runs out.
 */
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
#include "race/collision_mesh.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/track_geometry.h"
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

// Rebuilds a tracker from the place saved in the payload: marker -1, the lane cut to bit 0,
// everything else zero until TrackTrackerUpdate fills it.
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

// Counterpart of Tracker: stores the tracker's place back so the next frame resumes from it.
void SavePlace(DelayedBlastObject* d, const TrackTracker& t)
{
    d->lane = t.lane;
    d->node[0] = t.node[0];
    d->node[1] = t.node[1];
    d->progress = t.progress;
}

// The lane's plane normal: the side vector across the lane direction (the
// lane's way up).
void LaneNormal(const TrackTracker& t, float out[3])
{
    const int lane = t.lane & 1;
    CrossProduct(t.side[lane], t.forward[lane], out);
    // A zero or non-finite cross product falls back to world up (0, 1, 0).
    fx::UnitOr(out, 0, 1, 0);
}

// A vector through a matrix without its translation.
void Turn(const Mtx& m, const float in[3], float out[3])
{
    TransformPoint(&m, in, out);
    // TransformPoint adds the translation in elements 12 to 14; taking it off leaves only the
    // rotation.
    for (int i = 0; i < 3; ++i)
        out[i] -= m.m[12 + i];
}

// A point of the bomb's frame where the piece it clings to has carried it.
void Carried(const DelayedBlastObject& d, const float in[3], float out[3])
{
    if (d.surface != nullptr)
        TransformPoint(&d.surface->instanceToWorld, in, out);
    else
        Copy3(in, out);
}

// A vector of the bomb's frame as the piece it clings to has turned it.
void Turned(const DelayedBlastObject& d, const float in[3], float out[3])
{
    if (d.surface != nullptr)
        Turn(d.surface->instanceToWorld, in, out);
    else
        Copy3(in, out);
}

// Clings at a world point with world normal and direction: on a moving piece
// the three go into the piece's frame, so that it carries them.
void Cling(DelayedBlastObject* d, CollisionMesh* piece, const float at[3])
{
    // The caller must already have set d->normal and d->direction in world space, because on a
    // moving piece they are turned into its frame here.
    d->attached = 1;
    d->surface = piece;
    if (piece == nullptr) {
        Copy3(at, d->place);
        return;
    }
    TransformPoint(&piece->worldToInstance, at, d->place);
    float normal[3], direction[3];
    // Turned into temporaries first, so Turn never writes into the vector it is reading.
    Turn(piece->worldToInstance, d->normal, normal);
    Turn(piece->worldToInstance, d->direction, direction);
    Copy3(normal, d->normal);
    Copy3(direction, d->direction);
}

bool Solid(const CollisionHit& hit)
{
    // A negative triangle index means the sweep met nothing.
    return hit.triangle >= 0;
}

// The muzzle sits kMuzzleLift above the clinging place along the world normal; the shot's
// direction runs from there to the sweep point, not normalised here. A bomb with no spawner fires
// with owner -1.
void Fire(DelayedBlastObject* d)
{
    ShotLaunch shot{};
    float at[3], normal[3], target[3];
    Carried(*d, d->place, at);
    Turned(*d, d->normal, normal);
    Carried(*d, d->sweep, target);
    for (int i = 0; i < 3; ++i) {
        d->muzzle[i] = at[i] + normal[i] * kMuzzleLift;
        shot.direction[i] = target[i] - d->muzzle[i];
    }
    Copy3(normal, shot.upSeed);
    Copy3(d->muzzle, shot.position);
    shot.lane = d->lane;
    shot.nodeA = d->node[0];
    shot.nodeB = d->node[1];
    shot.progress = d->progress;
    shot.owner = d->spawner != nullptr ? d->spawner->playerIndex : -1;
    // A full shot pool refuses the shot; the sweep goes on.
    FireShot(&shot, d->muzzle, 5, 0);
}

// One tick of the attached bomb. The aim point moves by sweepVelocity while sweepProgress grows 20
// per tick; e.g. with sweepLength 300 it reaches the far end after 15 ticks, snaps exactly onto it
// and turns back. Every fifth tick fires and sets flash to 3, so the flash shows for three of
// every five ticks.
void Sweep(DelayedBlastObject* d)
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
        Fire(d);
    }
}

// Moves by velocity times the frame's ticks, then adds the tracker's pull to the velocity. Road
// under the swept step makes it cling; a ray-stop surface kills it; with no hit, straying more
// than 3072 units from the lane centre (compared squared) kills it.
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
            CollisionMesh* piece = MovingPiece(hit.mesh);
            DebugPrintf("weapon: bomb clings to the %s at tick %d, at %.0f %.0f %.0f\n",
                        piece != nullptr ? "moving piece" : "road", static_cast<int>(g_FrameCounter),
                        static_cast<double>(to[0]), static_cast<double>(to[1]), static_cast<double>(to[2]));
            // Normal and direction come from the lane where it lands and are set before Cling so a
            // moving piece takes them into its frame.
            LaneNormal(t, d->normal);
            Copy3(t.forward[t.lane & 1], d->direction);
            float at[3];
            for (int i = 0; i < 3; ++i)
                at[i] = to[i] + d->normal[i] * kLandLift;
            Cling(d, piece, at);
            // The position is rederived from the stored place so it agrees with what Carried gives
            // on later frames.
            Carried(*d, d->place, object->position);
        } else if (hit.topType == kSurfaceRayStop) {
            object->update = KillSpecialObject;
        }
    } else {
        float away[3];
        Sub3(object->position, t.centre[t.lane & 1], away);
        if (Dot3(away, away) > kReach * kReach)
            object->update = KillSpecialObject;
    }
    // Saved whatever the outcome, so the next Fly starts from this frame's track place.
    SavePlace(d, t);
}

}  // namespace

// Returns null without allocating when there is no spawner.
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
    // A copy, so walking back along the lane leaves the bike's own tracker untouched.
    TrackTracker t = spawner->tracker;
    SavePlace(d, t);
    const float* laneVector = t.gravity[t.lane & 1];
    // It sets off along the lane vector, down onto the road, standing on the
    // lane vector negated.
    Copy3(laneVector, d->velocity);
    Set3(d->normal, -laneVector[0], -laneVector[1], -laneVector[2]);
    Copy3(t.forward[t.lane & 1], d->direction);
    Copy3(position, d->place);

    // The sweep spans the lane a thousand units back.
    float point[3];
    Copy3(t.centre[t.lane & 1], point);
    // Each step moves 100 units back along the current forward, then the tracker snaps the point
    // to the lane centre it finds there.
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
        // The ends lie extent1 to one side of the centre and extent2 to the other, along the
        // lane's side vector.
        d->ends[0][i] = t.centre[lane][i] + t.side[lane][i] * t.extent1;
        d->ends[1][i] = t.centre[lane][i] - t.side[lane][i] * t.extent2;
    }
    float across[3], toA[3], toB[3];
    Sub3(d->ends[0], d->ends[1], across);
    d->sweepLength = std::sqrt(Dot3(across, across));
    Sub3(position, d->ends[0], toA);
    Sub3(position, d->ends[1], toB);
    // Starts at the end nearer the drop point (ties start at ends[1]) and moves toward the other;
    // the sign makes sweepVelocity point from ends[side] to ends[side ^ 1].
    d->side = Dot3(toA, toA) >= Dot3(toB, toB) ? 1 : 0;
    Copy3(d->ends[d->side], d->sweep);
    const float sign = d->side == 1 ? 1.0f : -1.0f;
    // A zero-length sweep divides by 1 instead; across is zero then, so the aim point stays put.
    const float length = d->sweepLength > 0.0f ? d->sweepLength : 1.0f;
    for (int i = 0; i < 3; ++i)
        d->sweepVelocity[i] = sign * across[i] / length * kDelayedBlastSweepSpeed;
    d->fireCountdown = kDelayedBlastFireTicks;
    d->life = kDelayedBlastLife;

    // Up against the lane vector: under a roof within reach it hangs there.
    float above[3], hung[3];
    for (int i = 0; i < 3; ++i)
        above[i] = position[i] - laneVector[i] * kDropReach;
    CollisionHit hit{};
    CollideSweptSphere(position, above, 1, &hit);
    if (Solid(hit)) {
        // mended: a hanging bomb turns its normal (and so its muzzle and
        // body) away from the roof it hangs under, along the lane vector;
        // standing on the lane's way up it pointed both into the roof.
        Copy3(laneVector, d->normal);
        // The hang point lies on the upward sweep, kRestLift short of its 200-unit end, back
        // toward the road.
        for (int i = 0; i < 3; ++i)
            hung[i] = above[i] + laneVector[i] * kRestLift;
        Cling(d, MovingPiece(hit.mesh), hung);
        Carried(*d, d->place, object->position);
    }
    // Set on every path, whether the bomb hangs or is still falling.
    Copy3(object->position, d->mirror);

    InitObjectLights(&d->lights);
    TrackNodeLights(&d->lights, &spawner->tracker);
    PostObjectCameraEvent(spawner, object, nullptr);
    const char* hanging = d->attached == 0 ? ""
                                           : (d->surface != nullptr ? ", hanging under a roof that moves"
                                                                    : ", hanging under a roof");
    // The rider number is the spawner's index in g_Bikes.
    DebugPrintf("weapon: rider %d sets a bomb at tick %d%s\n", static_cast<int>(spawner - g_Bikes),
                static_cast<int>(g_FrameCounter), hanging);
    PlayBikeSound(spawner, 51);
    return object;
}

// Sweeping once per tick keeps the firing rate in ticks whatever a frame's length. At 2 ticks a
// frame, 600 life lasts 300 frames; the blast then takes the world-space normal and direction and
// spares nobody.
void UpdateDelayedBlastObject(SpecialObject* object, SpecialObject*)
{
    auto* d = SpecialObjectPayload<DelayedBlastObject>(object);
    if (d->attached != 0) {
        for (int32_t tick = 0; tick < g_FrameTicks; ++tick)
            Sweep(d);
        Carried(*d, d->place, object->position);
        // Where a moving piece has carried it, now and then.
        if (d->surface != nullptr && d->life % 32 < g_FrameTicks)
            DebugPrintf("weapon: bomb carried to %.1f %.1f %.1f at tick %d\n",
                        static_cast<double>(object->position[0]), static_cast<double>(object->position[1]),
                        static_cast<double>(object->position[2]), static_cast<int>(g_FrameCounter));
    } else {
        Fly(object, d);
    }
    float normal[3], direction[3];
    Turned(*d, d->normal, normal);
    Turned(*d, d->direction, direction);
    d->life -= g_FrameTicks;
    if (d->life < 1) {
        object->update = KillSpecialObject;
        CreateMediumBlast(nullptr, object->position, direction, normal);
    }
    // The matrices and muzzle are only rebuilt while some view sees the bomb.
    ComputeSpecialObjectViewMask(object);
    if (object->viewMask == 0)
        return;
    Mtx basis, size;
    AlignBasis(&basis, normal[0], normal[1], normal[2], direction[0], direction[1], direction[2]);
    MakeScale(&size, kBodyScale, kBodyScale, kBodyScale);
    // Uniform 1.5 scale before the basis; the position is added later at draw time.
    MatMul(&size, &basis, &d->body);
    float aim[3], target[3];
    Carried(*d, d->sweep, target);
    Sub3(target, object->position, aim);
    // The head aims at the sweep point, with the clinging normal as its up.
    AlignBasis(&d->head, aim[0], aim[1], aim[2], normal[0], normal[1], normal[2]);
    if (d->flash > 0) {
        // The muzzle tip goes through the head's rotation only; the bomb's position is added
        // after, putting the flash at the barrel.
        TransformPoint(&d->head, kMuzzleTip, d->muzzle);
        for (int i = 0; i < 3; ++i)
            d->muzzle[i] += object->position[i];
    }
    Copy3(object->position, d->mirror);
}

// Lights first, then each of the two model parts with its own matrix; a part without a list is
// skipped, and a refused matrix stops the remaining parts.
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

    // The flash list is written straight into the frame pool and recorded as the deferred list; it
    // always gets its End, so a frame without a flash leaves an empty list.
    auto* dl = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    object->deferredList = Addr(dl);
    // A flash needs a free slot in the matrix pool; without one it is skipped for this frame.
    if (d->flash > 0 && g_MatrixPool != nullptr && g_MatrixCount < kMatrixPoolSlots) {
        Mtx basis, size;
        // A billboard: its basis faces from the target to the eye with the camera's up.
        AlignBasis(&basis, camera->eye[0] - camera->target[0], camera->eye[1] - camera->target[1],
                   camera->eye[2] - camera->target[2], camera->up[0], camera->up[1], camera->up[2]);
        MakeScale(&size, kFlashScale, kFlashScale, kFlashScale);
        Mtx* slot = &g_MatrixPool[g_MatrixCount++].parity[parity & 1];
        MatMul(&size, &basis, slot);
        for (int i = 0; i < 3; ++i)
            slot->m[12 + i] = d->muzzle[i] - camera->eye[i];
        fx::Put(&dl, dl::Call(Addr(EffectSetupList())));
        fx::Put(&dl, dl::Call(Addr(EffectGlowTexList())));
        // The flash lists: a glow in the flash's cyan, faded to its corners.
        fx::Put(&dl, dl::RenderPreset(kPresetPrimColour, 1));
        fx::Put(&dl, dl::RenderPreset(kPresetModulate, 1));
        fx::Put(&dl, dl::Matrix(Addr(slot), kMtxLoad));
        fx::Put(&dl, dl::SetPrimColor(0x00FFFFFFu));
        fx::Put(&dl, dl::Call(Addr(EffectGlowQuadList())));
        fx::Put(&dl, dl::RenderPreset(kPresetAutoReset, 1));
    }
    fx::Put(&dl, dl::End());
    // Moves the pool past the list just written so later writers do not overwrite it.
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(dl);
}
