// The missiles of the salvo pod (a forward fan), the homing rack (bike
// seekers) and the rear pod (track riders weaving behind the bike). One
// object serves all three; its kind, the weapon type, picks the behaviour.
#include <cmath>

#include "common/random.h"
#include "common/sine_table.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "present/lighting/dynamic_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/object_pool.h"
#include "race/race_order.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"
#include "sound/positional_sounds.h"
#include "sound/sound_calls.h"
#include "weapons/projectile_common.h"
#include "weapons/projectiles.h"
#include "weapons/projectiles_internal.h"
#include "weapons/ribbon_trail.h"
#include "weapons/weapon_types.h"
#include "world/effects/blasts.h"

namespace {

constexpr int16_t kBurst = kMissileBurst;
constexpr float kSpeed = 150.0f;
constexpr int32_t kMissileModelSlot = 28;
constexpr int16_t kLife = 600;
constexpr int16_t kSearchTime = 120;
constexpr float kRearLift = 100.0f;
constexpr float kRearBob = 50.0f;
constexpr float kRearSwing = 0.8f;

bool IsSalvo(int32_t kind)
{
    return kind >= MissileSalvo2 && kind <= MissileSalvo6;
}
bool IsHoming(int32_t kind)
{
    return kind >= HomingMissile1 && kind <= HomingMissile5;
}
bool IsRear(int32_t kind)
{
    return kind == RearMissile2 || kind == RearMissile4;
}

// The fan of the salvo pod: weights on the forward and side directions.
constexpr int32_t kFan[6][2] = {{32766, 286},  {32766, -286}, {32736, -1429},
                                {32756, -858}, {32736, 1429}, {32756, 858}};
constexpr uint16_t kRearRolls[4] = {0, 2048, 1024, 3072};

// A missile's blast spares the rider who fired it.
void Burst(SpecialObject* object, MissilePayload* p, bool small)
{
    float facing[3];
    Copy3(p->velocity, facing);
    Normalise3InPlace(facing);
    if (small)
        CreateSmallBlast(p->owner, object->position, facing, p->up);
    else
        CreateMediumBlast(p->owner, object->position, facing, p->up);
    p->kind = kBurst;
    p->life = p->trail.length;
}

bool BucketNear(BikeRecord* first, const SpecialObject* object, const MissilePayload* p, float reach2)
{
    for (BikeRecord* b = first; b != nullptr; b = b->bucketNext) {
        if (b == p->owner || b->outOfBuckets == 1)
            continue;
        float d[3];
        Sub3(b->position, object->position, d);
        if (Dot3(d, d) < reach2)
            return true;
    }
    return false;
}

// mended: "any bike of the owner's proximity bucket or its neighbour" is
// looked for in the missile's own bucket (by its own progress) and its
// neighbour; by the owner's, a missile fired at a rider a bucket or more
// ahead (the homing kinds look 4096 ahead) never burst beside it.
bool BikeNear(const SpecialObject* object, const MissilePayload* p)
{
    const float reach = g_PlacedStartMode != 0 ? 160.0f : 80.0f;
    const float reach2 = reach * reach;
    return BucketNear(ProximityBucket(p->place.progress), object, p, reach2) ||
           BucketNear(ProximityNeighbourBucket(p->place.progress), object, p, reach2);
}

void Search(SpecialObject* object, MissilePayload* p)
{
    float v[3];
    Copy3(p->velocity, v);
    Normalise3InPlace(v);
    float best = 4096.0f;
    for (int32_t i = 0; i < g_NumBikes; ++i) {
        BikeRecord* b = &g_Bikes[i];
        if (b == p->owner || b->finishMarker == 255 || b->outOfBuckets == 1 || b->raceState == kRaceStateOut)
            continue;
        float d[3];
        Sub3(b->position, object->position, d);
        const float along = Dot3(d, v);
        const float length = std::sqrt(Dot3(d, d));
        if (along <= 0.0f || along >= best || length <= 0.0f || along / length <= 0.8f)
            continue;
        best = along;
        p->target = b;
        p->search = kSearchTime;
    }
}

void Steer(SpecialObject* object, MissilePayload* p)
{
    float d[3];
    Sub3(p->target->position, object->position, d);
    SafeNormalise3(&d[0], &d[1], &d[2]);
    float v[3];
    Copy3(p->velocity, v);
    Normalise3InPlace(v);
    const float c = Dot3(d, v);
    if (c < 0.6f || p->target->outOfBuckets == 1) {
        p->target = nullptr;
        return;
    }
    float s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = d[i] / c - v[i];
    const float length = std::sqrt(Dot3(s, s));
    if (length > 0.05f)
        for (float& x : s)
            x *= 0.05f / length;
    for (int i = 0; i < 3; ++i)
        p->velocity[i] += kSpeed * s[i];
}

void RideTrack(SpecialObject* object, MissilePayload* p, const TrackTracker& tracker)
{
    const int lane = tracker.lane & 1;
    Copy3(tracker.centre[lane], object->position);
    for (int i = 0; i < 3; ++i)
        p->velocity[i] = tracker.forward[lane][i] * p->rearSpeed;
    // The weave: the swing follows the cosine of the 12-bit roll taken as a
    // whole turn, across the lane's width on that side; the bob follows the
    // sine of the roll taken as half a turn, so it only ever lifts. The
    // missile so rides 100 to 150 above the lane and its 50-unit sphere
    // never meets a flat road.
    const auto swingAngle = static_cast<uint16_t>(p->roll << 4);
    const auto bobAngle = static_cast<uint16_t>(p->roll << 3);
    const float width = p->roll < 2048 ? tracker.extent2 : tracker.extent1;
    const float bob = kRearBob * SinS(bobAngle) / 32768.0f;
    const float swing = kRearSwing * width * CosS(swingAngle) / 32768.0f;
    for (int i = 0; i < 3; ++i)
        object->position[i] += p->up[i] * (kRearLift + bob) + tracker.side[lane][i] * swing;
    p->roll = static_cast<uint16_t>((p->roll + 32) & 0xFFF);
}

// One tick of a missile; false once it has been removed.
bool Tick(SpecialObject* object, MissilePayload* p)
{
    const bool live = p->kind != kBurst;
    CollisionHit hit{};
    hit.topType = -1;
    if (live) {
        float from[3];
        Copy3(object->position, from);
        for (int i = 0; i < 3; ++i)
            object->position[i] += p->velocity[i];
        CollideSweptSphere(from, object->position, 50, &hit);
        for (int i = 0; i < 3; ++i)
            p->velocity[i] += hit.push[i];
        if (Dot3(p->velocity, p->velocity) == 0.0f)
            Set3(p->velocity, 0.1f, 0, 0);
        Normalise3InPlace(p->velocity);
        for (float& x : p->velocity)
            x *= kSpeed;
        TrackTracker* tracker = PlaceTracker(p->place);
        float heading[3], gravity[3];
        const float sign = IsRear(p->kind) ? -1.0f : 1.0f;
        for (int i = 0; i < 3; ++i)
            heading[i] = sign * p->velocity[i];
        TrackTrackerUpdateHeading(tracker, object->position, gravity, heading);
        SavePlace(*tracker, &p->place);
        const bool hitNow = hit.topType >= 0 && p->holdOff == 0;
        if (OffTrack(*tracker) && g_PlacedStartMode == 0) {
            Burst(object, p, false);
        } else {
            float t[3];
            TrackNormal(*tracker, t);
            const int lane = tracker->lane & 1;
            const float pull = std::sqrt(Dot3(tracker->gravity[lane], tracker->gravity[lane]));
            for (int i = 0; i < 3; ++i) {
                t[i] *= pull;
                p->velocity[i] += 2.0f * t[i];
            }
            if (IsSalvo(p->kind)) {
                p->trailFlag = 1;
                if (hitNow)
                    Burst(object, p, true);
                else
                    // mended: "with no hit, velocity -= 20 x t", where t is
                    // the lane's gravity itself (the track normal scaled by
                    // the lane vector's length), the gravity every bike rides
                    // by. Against the pull of 2 x t that turns the fan up by
                    // 18 x t a tick: at a bike's gravity of 0.7 it climbs some
                    // 900 units in the 2,000 the computer riders fire it across
                    // ("A with 500 < d < 2000"), far above the 80 within
                    // which a bike makes it burst, and no gravity a bike can
                    // ride on keeps it down. The lift cancels the pull: the
                    // fan flies level at every strength.
                    for (int i = 0; i < 3; ++i)
                        p->velocity[i] -= 2.0f * t[i];
            } else if (IsHoming(p->kind) && p->target == nullptr) {
                if (p->search > 0) {
                    p->search = static_cast<int16_t>(p->search - g_FrameTicks);
                    Search(object, p);
                } else if (hitNow) {
                    Burst(object, p, false);
                }
            } else if (IsHoming(p->kind)) {
                Steer(object, p);
            } else if (IsRear(p->kind)) {
                p->trailFlag = 1;
                if (hitNow)
                    Burst(object, p, false);
                else
                    RideTrack(object, p, *tracker);
            }
        }
    } else {
        p->trailFlag = 1;
    }
    if (p->holdOff > 0)
        --p->holdOff;
    if (p->kind != kBurst && BikeNear(object, p))
        Burst(object, p, IsSalvo(p->kind));
    if (p->life < 1) {
        if (p->kind == kBurst) {
            if (p->travelSound != 0)
                SoundStop(p->travelSound);
            p->travelSound = 0;
            g_SpecialObjectKill = 1;
            return false;
        }
        Burst(object, p, IsSalvo(p->kind));
    } else {
        --p->life;
    }
    if (IsHoming(p->kind))
        p->trailFlag = static_cast<int16_t>(p->trailFlag ^ 1);
    if (p->trailFlag != 0) {
        float side[3];
        CrossProduct(p->up, p->velocity, side);
        Normalise3InPlace(side);
        StepRibbonTrail(&p->trail, object->position, p->up, side);
        // A shake of 10 units across the flight.
        const auto angle = static_cast<uint16_t>(Random(16) * 4096);
        float* head = p->trail.points[p->trail.index];
        for (int i = 0; i < 3; ++i)
            head[i] += 10.0f * (p->up[i] * SinS(angle) + side[i] * CosS(angle)) / 32768.0f;
    }
    return true;
}

}  // namespace

SpecialObject* SpawnSalvoMissile(BikeRecord* bike, const float point[3], int32_t, int32_t roll, int32_t first)
{
    const int32_t kind = bike->heldWeapon;
    // Only the three missile launchers fire missiles; any other held weapon
    // would give a missile of no behaviour.
    if (kind < MissileSalvo2 || kind > RearMissile4)
        return nullptr;
    SpecialObject* object = AllocSpecialObject(static_cast<uint16_t>(kind));
    if (object == nullptr)
        return nullptr;
    auto* p = SpecialObjectPayload<MissilePayload>(object);
    *p = MissilePayload{};
    object->flags |= kObjectDeferredList | kObjectNoFacingTest;
    object->update = UpdateSalvoMissile;
    object->draw = DrawSalvoMissile;
    object->radius = 200.0f;
    Copy3(point, object->position);
    p->owner = bike;
    p->ownerBit = 1u << ((bike - g_Bikes) & 31);
    p->kind = static_cast<int16_t>(kind);
    p->life = kLife;
    p->holdOff = 4;
    float pitch = 1.0f;
    if (IsSalvo(kind)) {
        StartRibbonTrail(&p->trail, point, 40.0f, 40.0f / 3.0f, -40.0f / 7.0f);
        p->trailFlag = 1;
        pitch = 1.3f;
    } else {
        StartRibbonTrail(&p->trail, point, 50.0f, 50.0f / 4.0f, -50.0f / 13.0f);
    }
    if (IsHoming(kind))
        p->search = kSearchTime;
    if (IsRear(kind)) {
        p->trailFlag = 1;
        p->holdOff = 2;
        const int lane = bike->tracker.lane & 1;
        p->rearSpeed = Dot3(bike->forward, bike->tracker.forward[lane]) >= 0.0f ? 70 : -70;
        pitch = 0.9f;
    }
    for (int i = 0; i < 3; ++i)
        p->velocity[i] = bike->forward[i] * kSpeed;
    Copy3(bike->up, p->up);
    p->roll = static_cast<uint16_t>(roll & 0xFFF);
    p->carriesSound = first != 0 ? 1 : 0;
    if (first != 0)
        PlayBikeSoundEx(bike, 61, pitch, 0x10000);
    SavePlace(bike->tracker, &p->place);
    DynamicLight& light = p->light;
    light.colour[0] = 255;
    light.colour[1] = 160;
    light.colour[2] = 64;
    light.limit = 1000000.0f;
    light.spread = 0.5f;
    light.kind = 1;
    if (IsRear(kind))
        PostObjectCameraEvent(bike, object, &bike->tracker);
    DebugPrintf("weapon: rider %d launches a missile of type %d at tick %d\n",
                static_cast<int>(bike - g_Bikes), static_cast<int>(kind), static_cast<int>(g_FrameCounter));
    return object;
}

void FireMissileSalvo(BikeRecord* bike, const float (*points)[3], int32_t variant)
{
    const int first = variant == 5 ? 2 : 0;
    const int last = variant == 4 ? 1 : 5;
    float saved[3];
    Copy3(bike->forward, saved);
    for (int i = first; i <= last; ++i) {
        for (int c = 0; c < 3; ++c)
            bike->forward[c] = (saved[c] * kFan[i][0] + bike->side[c] * kFan[i][1]) / 32768.0f;
        Normalise3InPlace(bike->forward);
        SpawnSalvoMissile(bike, points[i], 0, 0, i == first ? 1 : 0);
    }
    Copy3(saved, bike->forward);
}

void FireRearSalvo(BikeRecord* bike, const float (*points)[3], int32_t n)
{
    float saved[3];
    Copy3(bike->forward, saved);
    for (int c = 0; c < 3; ++c)
        bike->forward[c] = -saved[c];
    for (int32_t i = 0; i < n && i < 4; ++i)
        SpawnSalvoMissile(bike, points[i], 0, kRearRolls[i], i == 0 ? 1 : 0);
    Copy3(saved, bike->forward);
}

void UpdateSalvoMissile(SpecialObject* object, SpecialObject*)
{
    auto* p = SpecialObjectPayload<MissilePayload>(object);
    for (int32_t k = 0; k < g_FrameTicks; ++k)
        if (!Tick(object, p))
            return;
    if (p->kind != kBurst && p->carriesSound != 0)
        UpdateLoopSound3D(object->position, p->velocity, 62, 1.0f, 0x10000, &p->travelSound);
    Copy3(object->position, p->light.position);
    Copy3(p->velocity, p->light.direction);
    Normalise3InPlace(p->light.direction);
    RegisterDynamicLight(&p->light);
    ComputeSpecialObjectViewMask(object);
}

void DrawSalvoMissile(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    auto* p = SpecialObjectPayload<MissilePayload>(object);
    // The trail shows each group in its own colour; a burst missile leaves
    // only its fading trail.
    const uint32_t colour = IsSalvo(p->kind) ? 0xFFC080FFu : (IsRear(p->kind) ? 0x80FFC0FFu : 0xFF80FFFFu);
    if (p->kind == kBurst) {
        DrawTrailedObject(camera, object, &p->trail, parity, colour, true);
        return;
    }
    Mtx body;
    AlignBasis(&body, p->velocity[0], p->velocity[1], p->velocity[2], p->up[0], p->up[1], p->up[2]);
    DrawTrailedObject(camera, object, &p->trail, parity, colour, true, &body, kMissileModelSlot);
}
