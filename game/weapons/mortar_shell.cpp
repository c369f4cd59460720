// Mortar shells: lobbed fast, pulled along by the track, bursting in a small
// blast when they hit something; a twisting trail follows them.
#include <cmath>

#include "common/random.h"
#include "common/vector_math.h"
#include "frontend/rumble.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/object_pool.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"
#include "sound/positional_sounds.h"
#include "weapons/projectile_common.h"
#include "weapons/projectiles.h"
#include "weapons/projectiles_internal.h"
#include "weapons/ribbon_trail.h"
#include "world/effects/blasts.h"

namespace {

// kLife counts Fly calls before a shell ends. The first kHoldOff flights skip the collision sweep.
// kTrailStep is how far the trail slides back on each update.
constexpr int16_t kLife = 200;
constexpr int16_t kHoldOff = 3;
constexpr float kTrailStep = 70.0f;

// Moves the shell by velocity × frame ticks and sweeps a radius-10 sphere from its old to its new
// position. It then adds 1.4 × the track normal to the velocity on each call, whatever the tick
// count. Off track the shell ends, unless g_PlacedStartMode is set. Finally it rebuilds up to be
// perpendicular to the flight.
void Fly(SpecialObject* object, ShellPayload* p)
{
    float from[3];
    Copy3(object->position, from);
    for (int i = 0; i < 3; ++i)
        object->position[i] += static_cast<float>(g_FrameTicks) * p->velocity[i];
    CollisionHit hit{};
    // A topType of -1 means no hit, which also holds while collision is held off.
    hit.topType = -1;
    if (p->holdOff == 0)
        CollideSweptSphere(from, object->position, 10, &hit);
    else
        --p->holdOff;
    TrackTracker* tracker = PlaceTracker(p->place);
    float gravity[3];
    TrackTrackerUpdate(tracker, object->position, gravity);
    SavePlace(*tracker, &p->place);
    if (OffTrack(*tracker) && g_PlacedStartMode == 0) {
        p->life = 0;
    } else {
        float t[3];
        TrackNormal(*tracker, t);
        for (int i = 0; i < 3; ++i) {
            t[i] *= 0.7f;
            p->velocity[i] += 2.0f * t[i];
        }
        // Collision is checked only after the track test. An off-track shell ends without a blast.
        if (hit.topType >= 0) {
            CreateSmallBlast(nullptr, object->position, p->velocity, t);
            p->life = 0;
        }
    }
    // At life 0 the state flips, and UpdateMortarShell kills the object on its next call.
    if (p->life == 0)
        p->state = 1;
    else
        --p->life;
    float d[3];
    Copy3(p->velocity, d);
    Normalise3InPlace(d);
    float across[3];
    CrossProduct(d, p->up, across);
    CrossProduct(across, d, p->up);
}

}  // namespace

// Returns silently when the pool has no free object. The velocity is 40 along the barrel plus the
// bike's speed along its forward axis: at speed 30, that is 40 + 30.
void SpawnMortarShell(BikeRecord* bike, const float position[3], const float direction[3])
{
    SpecialObject* object = AllocSpecialObject(static_cast<uint16_t>(bike->heldWeapon));
    if (object == nullptr)
        return;
    auto* p = SpecialObjectPayload<ShellPayload>(object);
    *p = ShellPayload{};
    object->flags |= kObjectDeferredList;
    object->update = UpdateMortarShell;
    object->draw = DrawMortarShell;
    object->radius = 100.0f;
    Copy3(position, object->position);
    p->launchSpeed = std::sqrt(Dot3(bike->motion, bike->motion));
    for (int i = 0; i < 3; ++i)
        p->velocity[i] = direction[i] * 40.0f + bike->forward[i] * p->launchSpeed;
    p->life = kLife;
    p->holdOff = kHoldOff;
    Copy3(bike->up, p->up);
    static constexpr float kHead[3] = {0, 0, 0};
    StartRibbonTrail(&p->trail, kHead, 40.0f, 40.0f / 13.0f, -10.0f);
    SavePlace(bike->tracker, &p->place);
    PlayBikeSound(bike, 51);
    RumbleSet(bike, 8, 0);
}

void UpdateMortarShell(SpecialObject* object, SpecialObject*)
{
    auto* p = SpecialObjectPayload<ShellPayload>(object);
    float d[3];
    Copy3(p->velocity, d);
    Normalise3InPlace(d);
    float side[3];
    CrossProduct(p->velocity, p->up, side);
    Normalise3InPlace(side);
    if (p->state == 0)
        Fly(object, p);
    else
        g_SpecialObjectKill = 1;
    // The trail's points are kept relative to the shell: the head is at the
    // shell and the older points fall back along the flight.
    static constexpr float kHead[3] = {0, 0, 0};
    // Every trail point slides back 70 along the flight, because the points are kept relative to
    // the moving head.
    for (int i = 0; i < kTrailPoints; ++i)
        for (int c = 0; c < 3; ++c)
            p->trail.points[i][c] -= kTrailStep * d[c];
    StepRibbonTrail(&p->trail, kHead, p->up, side);
    ComputeSpecialObjectViewMask(object);
    // The orientation is aligned only when a view sees the shell.
    if (object->viewMask != 0)
        AlignBasis(&p->orientation, p->velocity[0], p->velocity[1], p->velocity[2], p->up[0], p->up[1],
                   p->up[2]);
}

void DrawMortarShell(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    auto* p = SpecialObjectPayload<ShellPayload>(object);
    DrawTrailedObject(camera, object, &p->trail, parity, 0xC0FFC0FFu, false);
}
