// The track missile: runs along the track lane by lane toward the
// best-placed human rider, locks on once it has caught up and bursts in a
// large blast beside that rider.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/interpolation.h"
#include "common/random.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "sound/sound_calls.h"
#include "weapons/projectile_common.h"
#include "weapons/projectiles.h"
#include "weapons/projectiles_internal.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_bodies.h"
#include "world/effects/blasts.h"
#include "world/effects/rider_particle_burst.h"

namespace {

constexpr float kTopSpeed = 110.0f;
constexpr int32_t kTrackMissileModelSlot = 13;
constexpr float kBurstRange2 = 12100.0f;    // 110 units
constexpr float kLockRange2 = 16777216.0f;  // 4096 units
constexpr int32_t kLockAhead = 100;
constexpr int32_t kLockBehind = -2000;
constexpr float kAimPullBack = 200.0f;       // the aim's height above the lane in flight
constexpr float kAimLaunchPullBack = 50.0f;  // and at launch

int32_t Lane(const TrackTracker& t)
{
    return t.lane & 1;
}

// The best-placed rider that is not computer-driven; rider 0 when none is.
BikeRecord* ChooseTarget()
{
    for (int32_t place = 1; place <= g_NumBikes; ++place)
        for (int32_t i = 0; i < g_NumBikes; ++i)
            if (g_Bikes[i].racePosition == place && g_Bikes[i].playerIndex < g_NumPlayers)
                return &g_Bikes[i];
    return &g_Bikes[0];
}

void SnapAim(TrackMissilePayload* p)
{
    const int lane = Lane(p->tracker);
    Copy3(p->tracker.centre[lane], p->aim);
    Copy3(p->tracker.forward[lane], p->laneDirection);
}

// The tracker's update hands back the lane's gravity; the aim is pulled back
// against it, so it rides that far above the lane's centre and the missile
// flies clear of the road. A lane without gravity leaves the aim on the lane.
void PullAimBack(TrackMissilePayload* p, const float gravity[3], float distance)
{
    float down[3];
    Copy3(gravity, down);
    if (Dot3(down, down) == 0.0f)
        return;
    Normalise3InPlace(down);
    for (int i = 0; i < 3; ++i)
        p->aim[i] -= distance * down[i];
}

// Locks on when the missile has caught up in the target's section, else
// changes to the lane the target is on.
void FollowTarget(SpecialObject* object, TrackMissilePayload* p, const BikeRecord* target)
{
    const TrackTracker& mine = p->tracker;
    const TrackTracker& theirs = target->tracker;
    const int16_t targetSection = theirs.node[Lane(theirs)];
    if (mine.node[Lane(mine)] == targetSection) {
        const auto ahead =
            static_cast<int16_t>(static_cast<uint32_t>(mine.progress - theirs.progress) & 0xFFFF);
        float d[3];
        Sub3(target->backPoint, object->position, d);
        if (p->state == kHoming && ahead > kLockBehind && ahead < kLockAhead && Dot3(d, d) < kLockRange2)
            p->locked = 1;
        return;
    }
    const int other = Lane(mine) ^ 1;
    if (mine.node[other] != -1 && mine.node[other] == targetSection) {
        p->tracker.lane = static_cast<uint16_t>(other);
        SnapAim(p);
    }
}

void StepAim(SpecialObject* object, TrackMissilePayload* p)
{
    const float turn = 4.0f * p->speed + 128.0f;
    float far[3];
    Sub3(p->aim, object->position, far);
    float step = p->speed;
    const float limit = LerpF4096(1024.0f, 512.0f, 6.0f * turn);
    if (Dot3(far, far) > limit * limit)
        step *= 0.5f;
    for (int i = 0; i < 3; ++i)
        p->aim[i] += p->laneDirection[i] * step;
    float gravity[3];
    TrackTrackerUpdateHeading(&p->tracker, p->aim, gravity, p->laneDirection);
    SnapAim(p);
    PullAimBack(p, gravity, kAimPullBack);
}

// One tick; true when the missile has burst.
bool Tick(SpecialObject* object, TrackMissilePayload* p, const BikeRecord* target)
{
    FollowTarget(object, p, target);
    StepAim(object, p);
    float wanted[3];
    Sub3(p->locked != 0 ? target->backPoint : p->aim, object->position, wanted);
    Normalise3InPlace(wanted);
    const float turn = p->locked != 0 ? 4096.0f : 4.0f * p->speed + 128.0f;
    for (int i = 0; i < 3; ++i) {
        p->heading[i] = LerpF4096(p->heading[i], wanted[i], std::min(turn, 4096.0f));
        object->position[i] += p->heading[i] * p->speed;
    }
    if (p->state != kHoming)
        return false;
    float d[3];
    Sub3(target->backPoint, object->position, d);
    if (Dot3(d, d) >= kBurstRange2)
        return false;
    float normal[3];
    TrackNormal(p->tracker, normal);
    const float placement[6] = {object->position[0], object->position[1], object->position[2],
                                -normal[0],          -normal[1],          -normal[2]};
    CreateLargeBlast(nullptr, placement, p->heading, normal);
    p->state = kDone;
    return true;
}

void SetExhaust(TrackMissilePayload* p, int32_t life)
{
    // mended: an exhaust burst that could not be made, or has gone, leaves no
    // record to keep alive; its life counter is written only while it lives.
    if (SpecialObject* exhaust = ResolveSpecialObject(p->exhaust); exhaust != nullptr)
        SpecialObjectPayload<RiderBurstPayload>(exhaust)->life = life;
}

// What the inset's camera follows the missile by: its heading and its place
// on the track.
bool TrackMissileCameraInfo(const SpecialObject* object, SpecialObjectCameraInfo* info)
{
    const auto* p = SpecialObjectPayload<TrackMissilePayload>(const_cast<SpecialObject*>(object));
    Copy3(p->heading, info->direction);
    info->sections[0] = static_cast<int16_t>(p->tracker.marker);
    info->sections[1] = static_cast<int16_t>(p->tracker.node[0]);
    info->sections[2] = static_cast<int16_t>(p->tracker.node[1]);
    return true;
}

}  // namespace

SpecialObject* SpawnTrackMissileObject(BikeRecord* bike, const float position[3])
{
    SpecialObject* object = AllocSpecialObject(static_cast<uint16_t>(bike->heldWeapon));
    if (object == nullptr)
        return nullptr;
    auto* p = SpecialObjectPayload<TrackMissilePayload>(object);
    *p = TrackMissilePayload{};
    object->flags |= kObjectDeferredList;
    object->update = UpdateTrackMissileObject;
    object->draw = DrawTrackMissileObject;
    object->radius = 200.0f;
    Copy3(position, object->position);
    Copy3(bike->forward, p->heading);
    p->owner = bike;
    PlayBikeSoundEx(bike, 61, 0.66f, 0x10000);
    p->tracker = bike->tracker;
    p->speed = std::sqrt(Dot3(bike->motion, bike->motion)) + 50.0f;
    SnapAim(p);
    float gravity[3] = {0, 0, 0};
    for (int k = 0; k < 8; ++k) {
        for (int i = 0; i < 3; ++i)
            p->aim[i] += p->laneDirection[i] * p->speed;
        TrackTrackerUpdate(&p->tracker, p->aim, gravity);
        SnapAim(p);
    }
    p->speed -= 40.0f;
    PullAimBack(p, gravity, kAimLaunchPullBack);
    DynamicLight& light = p->light;
    light.colour[0] = light.colour[1] = light.colour[2] = 255;
    Copy3(position, light.position);
    light.limit = 250000.0f;
    Copy3(bike->forward, light.direction);
    light.spread = 0.7f;
    light.kind = kLightPoint;
    // Without the heading the inset's camera sits straight above the missile
    // looking down its own up vector and draws one flat colour.
    SetSpecialObjectCameraQuery(object->kind, TrackMissileCameraInfo);
    PostObjectCameraEvent(bike, object, &p->tracker);
    p->state = kArming;
    p->countdown = 10;
    p->exhaustSource = BurstSource{object, &p->tracker, &p->speed};
    p->exhaust = SpecialObjectRefOf(SpawnRiderParticleBurst(nullptr, &p->exhaustSource, 2));
    return object;
}

void UpdateTrackMissileObject(SpecialObject* object, SpecialObject*)
{
    auto* p = SpecialObjectPayload<TrackMissilePayload>(object);
    if (p->state == kDone) {
        SetExhaust(p, 0);
        if (p->travelSound != 0)
            SoundStop(p->travelSound);
        p->travelSound = 0;
        g_SpecialObjectKill = 1;
        return;
    }
    if (p->state == kArming && --p->countdown <= 0)
        p->state = kHoming;
    if (p->state == kHoming)
        SetExhaust(p, 100);
    const BikeRecord* target = ChooseTarget();
    float from[3];
    Copy3(object->position, from);
    for (int32_t k = 0; k < g_FrameTicks; ++k)
        if (Tick(object, p, target))
            return;
    float motion[3];
    for (int i = 0; i < 3; ++i)
        motion[i] = p->heading[i] * p->speed * static_cast<float>(g_FrameTicks);
    CollisionHit hit{};
    CollideSweptSphere(from, object->position, 50, &hit);
    for (int i = 0; i < 3; ++i)
        motion[i] += hit.push[i];
    if (Dot3(motion, motion) == 0.0f)
        Set3(motion, 0.1f, 0, 0);
    Normalise3InPlace(motion);
    Copy3(motion, p->heading);
    p->roll = Dot3(p->heading, p->tracker.side[Lane(p->tracker)]) * 90.0f;
    p->speed = std::min(kTopSpeed, p->speed + static_cast<float>(g_FrameTicks) * 0.05f);
    ComputeSpecialObjectViewMask(object);
    if (object->viewMask != 0) {
        float up[3];
        const float* g = p->tracker.gravity[Lane(p->tracker)];
        Set3(up, -g[0], -g[1], -g[2]);
        Mtx basis, roll, size, turn;
        AlignBasis(&basis, p->heading[0], p->heading[1], p->heading[2], up[0], up[1], up[2]);
        MatMul(MakeRotZ(&roll, p->roll), &basis, &p->body);
        // mended: the flame's turn was drawn from the race's random numbers
        // only while the missile was seen, so the views changed the race; it
        // comes from the tick and the missile's owner now.
        const int32_t angle = DrawNoise(static_cast<uint32_t>(g_FrameCounter),
                                        static_cast<uint32_t>(p->owner->playerIndex), 360);
        MakeScale(&size, 2.0f, 2.0f, 2.0f);
        MatMul(MakeRotZ(&turn, static_cast<float>(angle)), &size, &turn);
        OffsetMatrix(&turn, &turn, 0, 0, 13.56f);
        MatMul(&turn, &p->body, &p->flame);
    }
    Copy3(object->position, p->light.position);
    Copy3(p->heading, p->light.direction);
    RegisterDynamicLight(&p->light);
    float velocity[3];
    for (int i = 0; i < 3; ++i)
        velocity[i] = p->heading[i] * p->speed;
    UpdateLoopSound3D(object->position, velocity, 62, 1.0f, 0x10000, &p->travelSound);
    if (target->playerIndex < g_NumPlayers && g_FrameCounter % 25 < g_FrameTicks) {
        float pitch = 1.0f;
        int32_t volume = 0, pan = 0, extra = 0;
        if (ComputeSound3D(object->position[0], object->position[1], object->position[2], 0, 0, 0, &pitch,
                           &volume, &pan, &extra, target->camera))
            SoundPlay(10, 1.0f, std::min(2 * volume, 0x10000), pan, extra);
    }
}

void DrawTrackMissileObject(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    auto* p = SpecialObjectPayload<TrackMissilePayload>(object);
    auto* dl = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    object->deferredList = console::ToConsole(dl);
    AppendProjectileModel(&dl, *camera, object->position, p->body, kTrackMissileModelSlot, parity);
    // A glow on the body that shows it from afar, facing the camera; then the
    // flame behind it, turned, doubled and set back as its matrix says.
    AppendGbi(&dl, dl::Call(console::ToConsole(EffectSetupList())));
    AppendGbi(&dl, dl::Call(console::ToConsole(EffectGlowTexList())));
    // Both in their primitive colours, faded by their vertices.
    AppendGbi(&dl, dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(&dl, dl::RenderPreset(kPresetModulate, 1));
    Mtx basis;
    AlignBasis(&basis, camera->eye[0] - camera->target[0], camera->eye[1] - camera->target[1],
               camera->eye[2] - camera->target[2], camera->up[0], camera->up[1], camera->up[2]);
    float offset[3];
    Sub3(object->position, camera->eye, offset);
    for (int i = 0; i < 3; ++i)
        basis.m[12 + i] = p->body.m[12 + i];
    const uint32_t glow = NextWeaponMatrix(basis, offset, parity);
    if (glow != 0) {
        AppendGbi(&dl, dl::Matrix(glow, kMtxLoad));
        AppendGbi(&dl, dl::SetPrimColor(0xFFFFFF60u));
        AppendGbi(&dl, dl::Call(console::ToConsole(EffectGlowQuadList())));
    }
    // The flame is drawn with its own matrix: its turn and size show.
    const uint32_t flame = NextWeaponMatrix(p->flame, offset, parity);
    if (flame != 0) {
        AppendGbi(&dl, dl::Matrix(flame, kMtxLoad));
        AppendGbi(&dl, dl::SetPrimColor(0x40C0FFFFu));
        AppendGbi(&dl, dl::Call(WeaponSpriteQuadList()));
    }
    // The auto-reset preset turns the primitive-colour and modulate modes off.
    AppendGbi(&dl, dl::RenderPreset(kPresetAutoReset, 1));
    AppendGbi(&dl, dl::End());
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(dl);
}
