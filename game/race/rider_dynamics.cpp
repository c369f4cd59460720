/*
 * Advances one bike by the ticks that have piled up since its last run. Each bike is modelled as a
 * front and a back point, each with its own velocity, held a wheelbase apart. RiderUpdate gathers
 * pad, map and tick count into a Tick. It then runs gravity, integration, shoves, barrier and
 * pitch limits, world contact, the wheelbase constraint, chassis alignment, contact holding,
 * boost, driving forces, revs, axes and snapshots in a fixed order, each reading what the step
 * before left on the BikeRecord. Sound, rumble, animation, snapshot and weapon calls go through
 * g_RiderServices. A bike that is unseen and not on a render tick returns early and carries its
 * ticks to the next call.
 */
#include "race/rider_dynamics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/random.h"
#include "console/os/console_address.h"
#include "frontend/game_data.h"
#include "frontend/rumble.h"
#include "present/characters/rider_animation.h"
#include "race/bike_chassis.h"
#include "race/bike_handling.h"
#include "race/bike_record.h"
#include "race/bike_restart.h"
#include "race/cameras.h"
#include "race/chassis_alignment.h"
#include "race/collision.h"
#include "race/collision_mesh.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/rider_dynamics_internal.h"
#include "race/start_sequence.h"
#include "race/track_tracker.h"
#include "race/vec3.h"
#include "sound/announcer.h"
#include "sound/positional_sounds.h"
#include "sound/sound_calls.h"
#include "weapons/bike_hits.h"
#include "weapons/weapon_launcher.h"
#include "world/effects/rider_snapshot.h"

// A table of function pointers. Every sound, rumble, impulse, snapshot and animation call in this
// file goes through it, and riderAltUpdate is tested for null before it is called.
RiderServices g_RiderServices = {
    .soundPlay = SoundPlay,
    .soundStop = SoundStop,
    .playBikeSoundEx = PlayBikeSoundEx,
    .updateBikeLoopSound = UpdateBikeLoopSound,
    .rumbleSet = RumbleSet,
    .applyBikeHitImpulse = ApplyBikeHitImpulse,
    .createRiderSnapshot = CreateRiderSnapshot,
    .selectRiderAnimation = SelectRiderAnimation,
    .queueAnnouncer = QueueAnnouncer,
    .requestWeapon = RequestWeapon,
    .riderAltUpdate = RiderAltUpdate,
};

namespace {

// A reference, not a copy, so a changed entry in g_RiderServices is what the calls here use.
RiderServices& S = g_RiderServices;

constexpr float kStickRange = 70.0f;
constexpr float kViewRange = 800.0f;
constexpr float kGravityLimit = 0.7f;
constexpr float kTopRev = 110.0f;
// A skip press only counts while g_FrameCounter is below 420 and g_IntroSkip is still 0.
constexpr int32_t kEarlyStartTicks = 420;
constexpr int32_t kEarlyStartRequest = 4;
// A wheel contact is replayed for up to 20 ticks after its push vanishes. A hold equal to this
// value means the wheel touched during this update, which RevLevel and the contact counter test.
constexpr int32_t kContactHoldTicks = 20;
constexpr int32_t kContactCounterTicks = 10;
constexpr float kSpeedBrake = 690.0f;
constexpr float kSnapshotDistance = 6000.0f;
// StuckTest runs on one frame in four unless stuckHold is set. After more than 360 wedged tests in
// a row, a snapshot starts.
constexpr int32_t kStuckLimit = 360;
constexpr int32_t kSoundNoGround = 65;
constexpr uint32_t kFlagNoFriction = 0x4000;
constexpr uint32_t kSparkSurface = 1u << kSurfaceOwnPush;  // a contact's spark bit
constexpr float kSparkCarry = 0.75f;                       // of the wheel's speed a spark keeps
constexpr float kSparkLift = 3.0f;                         // how fast sparks leave the ground

// What one update works with.
struct Tick {
    BikeRecord* bike;
    int32_t index;
    const RiderControlMap* map;
    OSContPad pad;
    uint16_t previous;
    int32_t renderTick;
    // The bike's pending tick count, never below 1, so WheelbaseConstraint and AverageVelocity
    // never divide by zero.
    int32_t ticks;
    bool startSequence;
    bool computer;
    // Steer and pitch lie in [-1, 1] after ClampStick. Steer may be pushed further by BarrierPush,
    // but it stays clamped.
    float steer;
    float pitch;
    // Unit vector against the tracker's gravity. When that gravity is zero or not finite, it is a
    // copy of bike->up.
    float baseUp[3];
    // Gravity scaled by pitch. Full forward pitch gives ×1.4 at the front and ×1.3 at the back;
    // full back pitch gives ×0.6 and ×0.7.
    float frontGravity[3];
    float backGravity[3];
    float frontLateral;  // sideways speed of the front wheel
};

bool Held(const Tick& t, int word)
{
    // Tests the Tick's copy of the pad. That copy is cleared during the countdown and replaced for
    // a knocked-out rider, so this is not always the raw input.
    return (t.pad.button & t.map->word[word]) != 0;
}

float ClampStick(float v)
{
    return std::clamp(v, -kStickRange, kStickRange) / kStickRange;
}

// Step 3: a bike nobody sees piles its ticks up.
bool SeenByAView(const BikeRecord* bike)
{
    // Bounded by both g_NumViews and the array size. A bike counts as seen when it is within 800
    // units of a view's eye and lies ahead of it, where forward·(eye − bike) is negative.
    for (int32_t v = 0; v < g_NumViews && v < kMaxViewCameras; ++v) {
        const ViewCamera& camera = g_ViewCameras[v];
        float toEye[3];
        Sub3(camera.eye, bike->position, toEye);
        if (Len3(toEye) < kViewRange && Dot3(camera.forward, toEye) < 0.0f)
            return true;
    }
    return false;
}

}  // namespace

void EarlyStartPress(bool skipHeld)
{
    if (skipHeld && g_FrameCounter < kEarlyStartTicks && g_IntroSkip == 0)
        g_IntroSkip = kEarlyStartRequest;
}

namespace {

void StartSequenceTick(Tick& t)
{
    BikeRecord* bike = t.bike;
    bool throttle = Held(t, kControlThrottle);
    // Revs step once per pending tick, so a bike updated rarely revs as far as one updated every
    // tick.
    for (int32_t i = 0; i < t.ticks; ++i)
        bike->revLevel = CountdownRev(bike->revLevel, throttle);
    EarlyStartPress(Held(t, kControlSkip));
    // Clears the input after it is read, so steering, camera, boost and thrust see no keys or
    // stick during the countdown.
    t.pad = OSContPad{};
}

void FirstRacingTick(Tick& t)
{
    BikeRecord* bike = t.bike;
    // A latch that is cleared only by ResetRiderMotion, so the launch runs once after each reset.
    if (bike->started)
        return;
    // A computer rider's countdown revs are replaced with 50 plus Random(70).
    if (t.computer)
        bike->revLevel = 50.0f + static_cast<float>(Random(70));
    // quirk: an over-revved start (100 or more) gets no launch speed.
    if (bike->revLevel < 100.0f) {
        // Both points start along wheelHeading at revLevel / 3 per tick. For example, revs of 90
        // give a speed of 30.
        for (int i = 0; i < 3; ++i)
            bike->frontVelocity[i] = bike->backVelocity[i] = bike->wheelHeading[i] * bike->revLevel / 3.0f;
    }
    bike->started = 1;
}

// Step 7: tracker gravity, limited by speed when strong.
void TrackGravity(Tick& t)
{
    BikeRecord* bike = t.bike;
    float g[3];
    UpdateLapCount(bike, g);
    float strength = Len3(g);
    // Covers zero, negative, NaN and infinite strength. Gravity is zeroed and baseUp taken from
    // bike->up, so the division below never sees a zero length.
    if (!(strength > 0.0f) || !std::isfinite(strength)) {
        Set3(bike->gravity, 0.0f, 0.0f, 0.0f);
        Copy3(bike->up, t.baseUp);
        return;
    }
    // Speed is the front point's. At strength 1.0 and speed 35, the result is 0.7 + 0.3 × 15 / 30
    // = 0.85.
    float m = LimitedGravity(strength, Len3(bike->frontVelocity));
    for (int i = 0; i < 3; ++i) {
        bike->gravity[i] = g[i] / strength * m;
        t.baseUp[i] = -g[i] / strength;
    }
}

void SteeringInput(Tick& t)
{
    BikeRecord* bike = t.bike;
    float s = t.pad.stickX;
    if (bike->wobble != 0.0f)
        s = s * (1.0f - bike->wobble * 2.0f / 240.0f) + static_cast<float>(Random(100) - 50);
    s = ClampStick(s);
    if (bike->raceState == kRaceStateHuman)
        s = 0.5f * s * s * s + 0.5f * s;
    t.steer = s;
    t.pitch = ClampStick(t.pad.stickY);
    for (int i = 0; i < 3; ++i) {
        t.frontGravity[i] = bike->gravity[i] * (t.pitch * 0.4f + 1.0f);
        t.backGravity[i] = bike->gravity[i] * (t.pitch * 0.3f + 1.0f);
    }
}

void Integrate(Tick& t)
{
    BikeRecord* bike = t.bike;
    // The points before integration become the previous points, so WorldContact sweeps each wheel
    // along the whole path of this update.
    Copy3(bike->frontPoint, bike->frontPointPrev);
    Copy3(bike->backPoint, bike->backPointPrev);
    for (int32_t i = 0; i < t.ticks; ++i) {
        // During the countdown, velocities are zeroed on every tick and the points stay put.
        if (t.startSequence) {
            Set3(bike->frontVelocity, 0, 0, 0);
            Set3(bike->backVelocity, 0, 0, 0);
            continue;
        }
        // Gravity is added to the velocity before the velocity moves the point, one step per
        // pending tick.
        AddScaled3(bike->frontVelocity, t.frontGravity, 1.0f);
        AddScaled3(bike->frontPoint, bike->frontVelocity, 1.0f);
        AddScaled3(bike->backVelocity, t.backGravity, 1.0f);
        AddScaled3(bike->backPoint, bike->backVelocity, 1.0f);
    }
}

float Mass(const BikeRecord* bike)
{
    float m = BikeHandling(bike)->mass;
    // A non-positive mass is read as 1, so the mass shares in ShoveLaterBikes never divide by
    // zero.
    return m > 0.0f ? m : 1.0f;
}

void MovePoints(BikeRecord* bike, const float d[3], float k)
{
    AddScaled3(bike->frontPoint, d, k);
    AddScaled3(bike->backPoint, d, k);
    AddScaled3(bike->position, d, k);
}

// Step 12: shoves between bikes and the slipstream.
void ShoveLaterBikes(Tick& t)
{
    BikeRecord* bike = t.bike;
    // Only bikes with a higher index are tested, so each pair is handled from the lower-indexed
    // bike's update.
    for (int32_t j = t.index + 1; j < g_NumBikes && j < kMaxBikes; ++j) {
        BikeRecord* other = &g_Bikes[j];
        if (!other->model)
            continue;
        float apart[3];
        Sub3(bike->position, other->position, apart);
        float d = Len3(apart);
        // Two bikes with wheelbases of 50 overlap when their centres are closer than 40.
        float reach = (bike->wheelbase + other->wheelbase) / 2.5f;
        if (d < reach && d > 0.0f && !bike->shoveExempt && !other->shoveExempt) {
            Scale3(apart, 1.0f / d);
            float mi = Mass(bike), mj = Mass(other);
            // Each bike's share of the push is its own part of the two masses.
            float shareI = mi / (mi + mj) * 2.0f;
            // The two shares sum to 2, and each bike moves overlap × share, so together they
            // separate by exactly reach − d. Masses 3 and 1 give shares 1.5 and 0.5.
            float shareJ = mj / (mi + mj) * 2.0f;
            float overlap = (reach - d) / 2.0f;
            MovePoints(bike, apart, overlap * shareI);
            MovePoints(other, apart, -overlap * shareJ);
            // Equal masses give each bike 20. LateralFriction does nothing while a bike's
            // pushTimer is non-zero.
            bike->pushTimer = static_cast<int32_t>(20.0f * shareI);
            other->pushTimer = static_cast<int32_t>(20.0f * shareJ);
            float closing[3];
            Sub3(other->velocity, bike->velocity, closing);
            // The closing speed along the line between the centres, as a magnitude only.
            float speed = std::fabs(Dot3(closing, apart));
            float zero[3] = {0, 0, 0}, zero2[3] = {0, 0, 0};
            S.applyBikeHitImpulse(bike, zero, speed * 0.005f);
            S.applyBikeHitImpulse(other, zero2, speed * 0.005f);
            // Each bike sounds at most once per 15 frames. Volume is speed × 4096, capped at
            // 65536, so a closing speed of 8 gives 32768.
            if (g_FrameCounter - bike->lastImpactSound > 15) {
                auto volume = static_cast<int32_t>(std::min(speed * 4096.0f, 65536.0f));
                S.playBikeSoundEx(bike, kSoundShove, 1.0f, volume);
                bike->lastImpactSound = g_FrameCounter;
            }
            continue;
        }
        float otherSpeed = Len3(other->velocity);
        if (otherSpeed > 0.0f && d > 0.0f) {
            // When the other bike moves away from this one (the cosine is negative), this bike
            // gets slipstream. A bike directly behind at distance 100 adds 0.3 to thrustFactor,
            // which Thrust multiplies in.
            float along = Dot3(other->velocity, apart) / (otherSpeed * d);
            if (along < 0.0f)
                bike->thrustFactor += 30.0f * std::fabs(along) / d;
        }
    }
}

// A weapon barrier's push on the front point, from one of its ends.
float BarrierShare(const BikeRecord* bike, const float end[3], float half)
{
    // Returns the side of barrierPush the front point is on, times a linear falloff. The value is
    // ±1 at the end itself and 0 at half the span away, so a quarter of the span gives ±0.75.
    float offset[3];
    Sub3(bike->frontPoint, end, offset);
    float distance = Len3(offset);
    if (!(distance < half))
        return 0.0f;
    float side = Dot3(bike->barrierPush, offset);
    float sign = side > 0.0f ? 1.0f : side < 0.0f ? -1.0f : 0.0f;
    return sign * (1.0f - distance / half);
}

void BarrierPush(Tick& t)
{
    BikeRecord* bike = t.bike;
    if (!bike->barrierActive)
        return;
    float span[3];
    Sub3(bike->barrierEnds[1], bike->barrierEnds[0], span);
    float half = Len3(span) / 2.0f;
    // A zero-length or non-finite span adds no push.
    if (!(half > 0.0f))
        return;
    float ab =
        BarrierShare(bike, bike->barrierEnds[0], half) + BarrierShare(bike, bike->barrierEnds[1], half);
    if (ab == 0.0f)
        return;
    bike->pushTimer = 1;
    // The factor grows with speed squared, and is at least 1: a speed of 20 gives 4.
    float k = std::max(Dot3(bike->velocity, bike->velocity) / 100.0f, 1.0f);
    t.steer = std::clamp(t.steer - k * ab, -1.0f, 1.0f);
    AddScaled3(bike->frontBodyVelocity, bike->barrierPush, -ab * k);
    AddScaled3(bike->backBodyVelocity, bike->barrierPush, -ab * k / 2.0f);
}

// Step 13: an airborne bike's axle may tilt only so far out of the track.
void PitchBand(Tick& t)
{
    BikeRecord* bike = t.bike;
    // Skipped in placed-start mode and when both wheels touch.
    if (g_PlacedStartMode || (Touching(bike, true) && Touching(bike, false)))
        return;
    // lane & 1 picks one of the tracker's two entries, as everywhere in this file.
    int lane = bike->tracker.lane & 1;
    float n[3];
    Cross3(bike->tracker.forward[lane], bike->tracker.side[lane], n);
    NormaliseKeep3(n);
    if (IsZero3(n))
        return;
    float axle[3];
    Sub3(bike->frontPoint, bike->backPoint, axle);
    float limit = Len3(axle) * (t.computer ? 0.1f : 0.3f);
    float tilt = Dot3(axle, n);
    // Only the tilt beyond ±limit is removed. An axle of 50 on a human bike has a limit of 15, so
    // a tilt of 20 moves the front point 5 back along n. The previous point moves with it, so the
    // swept path keeps its direction.
    float excess = tilt > limit ? tilt - limit : tilt < -limit ? tilt + limit : 0.0f;
    AddScaled3(bike->frontPoint, n, -excess);
    AddScaled3(bike->frontPointPrev, n, -excess);
}

void Sweep(Tick& t, const float from[3], float point[3], float radius, CollisionHit* hit)
{
    // On a render tick, a bike with a camera always gets the full sweep. Any other bike gets it on
    // one rendered frame in four, chosen by index & 3. All other sweeps use the cached query, and
    // the radius is truncated to an integer.
    bool full = t.renderTick && ((g_RenderedFrames & 3) == (t.index & 3) || t.bike->camera);
    auto r = static_cast<int32_t>(radius);
    if (full)
        CollideSweptSphere(from, point, r, hit);
    else
        CollideSweptSphereCached(from, point, r, hit);
}

// The contact takes the velocity's part along the push out.
void ContactVelocity(float* previous, float* velocity, CollisionHit* hit)
{
    float* n = hit->push;
    if (IsZero3(n))
        return;
    float c[3];
    Copy3(n, c);
    // Removes the velocity's part along the push and leaves that part in hit->push. For example, n
    // = (0,2,0) and v = (3,−4,0) give c = (0,4,0): previous moves by (0,−2,0) and v becomes
    // (3,0,0).
    Scale3(c, -Dot3(velocity, n) / Dot3(n, n));
    for (int i = 0; i < 3; ++i)
        previous[i] += n[i] - c[i];
    Copy3(c, n);
    AddScaled3(velocity, c, 1.0f);
}

void ScorchFrontContact(const BikeRecord* bike)
{
    const CollisionHit& hit = bike->frontHit;
    // Scorching needs a triangle, a mesh with vertex blocks, and condition below 100. The index is
    // then range-checked before the triangle is read.
    if (hit.triangle < 0 || !hit.mesh || bike->condition >= 100.0f || !hit.mesh->vertexBlocks)
        return;
    if (static_cast<uint32_t>(hit.triangle) >= hit.mesh->triangleCount)
        return;
    const auto* triangle = console::ToHostAs<CollisionTriangle>(hit.mesh->triangles) + hit.triangle;
    const auto* blocks = console::ToHostAs<VertexBlock>(hit.mesh->vertexBlocks);
    ScorchTriangle(triangle->vertices, console::ToConsole(&blocks[triangle->block & 0x7FFF]),
                   bike->frontPoint);
}

// Step 14: the wheels against the world.
void WorldContact(Tick& t)
{
    BikeRecord* bike = t.bike;
    Sweep(t, bike->frontPointPrev, bike->frontPoint, FrontWheelRadius(bike), &bike->frontHit);
    ScorchFrontContact(bike);
    float before[3];
    Copy3(bike->backPoint, before);
    Sweep(t, bike->backPointPrev, bike->backPoint, BackWheelRadius(bike), &bike->backHit);
    float moved[3];
    Sub3(bike->backPoint, before, moved);
    // A back point that its sweep moved by more than three wheelbases is put one wheelbase behind
    // the front, along the tracker's forward.
    if (Len3(moved) > 3.0f * bike->wheelbase) {
        const float* forward = bike->tracker.forward[bike->tracker.lane & 1];
        for (int i = 0; i < 3; ++i)
            bike->backPoint[i] = bike->frontPoint[i] - forward[i] * bike->wheelbase;
    }
    // Runs after both sweeps, so each wheel's velocity loses its part into the surface it hit.
    ContactVelocity(bike->frontPointPrev, bike->frontVelocity, &bike->frontHit);
    ContactVelocity(bike->backPointPrev, bike->backVelocity, &bike->backHit);
}

// Step 15: the back point is held the wheelbase behind the front.
void WheelbaseConstraint(Tick& t)
{
    BikeRecord* bike = t.bike;
    float dir[3];
    Sub3(bike->backPoint, bike->frontPoint, dir);
    float length = Len3(dir);
    if (!(length > 0.0f))
        return;
    float correction[3];
    for (int i = 0; i < 3; ++i) {
        // Places the back point exactly one wheelbase from the front along the current line.
        float target = bike->frontPoint[i] + dir[i] / length * bike->wheelbase;
        correction[i] = target - bike->backPoint[i];
        bike->backPoint[i] = target;
    }
    // The correction becomes velocity split between the points, at 1 / (2 × ticks) each: a half
    // share for one tick, a quarter for two.
    float k = 1.0f / static_cast<float>(t.ticks) / 2.0f;
    AddScaled3(bike->backVelocity, correction, k);
    AddScaled3(bike->frontVelocity, correction, -k);
}

void StartSnapshot(BikeRecord* bike)
{
    if (bike->snapshotState != 0)
        return;
    bike->snapshotFlag = 1;
    bike->snapshotState = 1;
    S.createRiderSnapshot(bike);
}

// Step 16: a bike wedged in the world is pushed out, and put back when
// it stays wedged.
void StuckTest(Tick& t)
{
    BikeRecord* bike = t.bike;
    // On frames that are not the bike's, the test runs only while stuckHold is set. Once wedged, a
    // bike is therefore tested on every update.
    if ((g_FrameCounter & 3) != (t.index & 3) && bike->stuckHold == 0)
        return;
    float back[3], u[3] = {0, 0, 0};
    Copy3(bike->backPoint, back);
    // No hit or a zero push counts as free: stuckHold counts down and the run of wedged tests
    // restarts.
    if (!CollidePointVector(bike->frontPoint, back, u) || IsZero3(u)) {
        if (bike->stuckHold > 0)
            --bike->stuckHold;
        bike->stuckCount = 0;
        return;
    }
    // A push almost square to wheelHeading (|cos| ≤ 0.001) gets 8 units along up added; any other
    // push gets one unit of heading. The total is then added to all four velocities.
    if (std::fabs(Dot3(u, bike->wheelHeading)) / Len3(u) <= 0.001f)
        AddScaled3(u, bike->up, 8.0f);
    else
        AddScaled3(u, bike->wheelHeading, 1.0f);
    for (float* v :
         {bike->frontVelocity, bike->backVelocity, bike->frontBodyVelocity, bike->backBodyVelocity})
        AddScaled3(v, u, 1.0f);
    // Keeps the test running on every update for ten free tests after the last wedge.
    bike->stuckHold = 10;
    if (++bike->stuckCount > kStuckLimit)
        StartSnapshot(bike);
}

// Step 17: in the air a very fast bike is slowed.
void SpeedBrake(Tick& t)
{
    BikeRecord* bike = t.bike;
    // Acts only when neither wheel has a push, that is, in the air.
    if (!IsZero3(bike->frontHit.push) || !IsZero3(bike->backHit.push))
        return;
    float fast = 7.0f * Len3(bike->frontVelocity);
    if (!(fast > kSpeedBrake))
        return;
    float r = kSpeedBrake / fast;
    // The factor is 0.9 + 0.1 × r. A front speed of 200 gives fast = 1400, r ≈ 0.49 and f ≈ 0.95,
    // so a bike never loses more than a tenth at once.
    float f = r + (1.0f - r) * 0.9f;
    for (float* v :
         {bike->frontVelocity, bike->backVelocity, bike->frontBodyVelocity, bike->backBodyVelocity})
        Scale3(v, f);
}

void Chassis(Tick& t)
{
    BikeRecord* bike = t.bike;
    if (t.startSequence)
        return;
    auto ticks = static_cast<float>(t.ticks);
    // Body velocities take all pending ticks of gravity at once. Alignment uses the one-tick
    // routine when there is a single tick and the other one otherwise.
    AddScaled3(bike->frontBodyVelocity, t.frontGravity, ticks);
    AddScaled3(bike->backBodyVelocity, t.backGravity, ticks);
    if (t.ticks == 1)
        AlignBikeChassis(bike);
    else
        AlignBikeChassis2(bike);
}

void HoldContact(CollisionHit* hit, CollisionHit* saved, int32_t* hold, int32_t ticks)
{
    // A real contact is saved and its hold reset to 20. With no contact, the saved hit is replayed
    // but keeps the current typeMask, so strips and spark bits stay live. With three ticks per
    // update, the replay lasts seven updates.
    if (!IsZero3(hit->push)) {
        *saved = *hit;
        *hold = kContactHoldTicks;
        return;
    }
    if (*hold == 0)
        return;
    uint32_t flags = hit->typeMask;
    *hit = *saved;
    hit->typeMask = flags;
    *hold = std::max(*hold - ticks, 0);
}

// The wheel heading: the forward axis turned towards the side axis by
// `angle`, so a stick pushed right turns the bike right.
void TurnWheel(BikeRecord* bike, const float forward[3], const float side[3], float angle)
{
    // The angle is in radians. Normalising falls back to the forward axis if the sum has zero
    // length.
    for (int i = 0; i < 3; ++i)
        bike->wheelHeading[i] = std::cos(angle) * forward[i] + std::sin(angle) * side[i];
    NormaliseOr3(bike->wheelHeading, forward[0], forward[1], forward[2]);
}

// Step 21, one pending tick: steering and rolling drag.
void Traction(Tick& t, const float forward[3], const float right[3])
{
    BikeRecord* bike = t.bike;
    const BikeTypeRecord* h = BikeHandling(bike);
    float speed = Len3(bike->frontVelocity);
    float v = std::min(speed, h->steerSpeedCap);
    // k is steerA at zero speed and falls as speed rises; it is 0 when steerA is 0. Below speed 3
    // it is multiplied by 3.16. From 3 up to 30 the multiplier is 1 + 0.08 × (30 − v), so a speed
    // of 10 gives ×2.6.
    float k = h->steerA != 0.0f ? h->steerB / (v + h->steerB / h->steerA) : 0.0f;
    if (v < 3.0f)
        k += 0.08f * 27.0f * k;
    else if (v < 30.0f)
        k += 0.08f * k * (30.0f - v);
    TurnWheel(bike, forward, right, k * t.steer * 2.0f);

    // The clamp keeps the table read in range: an airborne −1 reads entry 0.
    int type = std::clamp(bike->frontHit.topType, 0, kSurfaceTypes - 1);
    float drag = g_RideTables.surfaceDrag[type] * h->grip;
    if (Held(t, kControlBrake)) {
        drag *= BrakeDragFactor(speed);
    }
    // Rolling against the wheel's heading multiplies the drag by 9.
    if (Dot3(bike->frontVelocity, bike->wheelHeading) < 0.0f)
        drag *= 9.0f;
    bool front = Touching(bike, true), back = Touching(bike, false);
    // mended: a heavy drag (a barrier, braked, rolling backwards) took away
    // several times the motion along the axis each tick, so the bike swung
    // ever faster back and forth; the wheels between them now take at most
    // all of it, which stops the bike but never reverses it.
    float share = std::min(drag * 0.225f, front && back ? 0.5f : 1.0f);
    if (front) {
        // Each wheel's cut is applied to both points, so the pair slows as one.
        float c = Dot3(bike->wheelHeading, bike->frontVelocity) * share;
        AddScaled3(bike->frontVelocity, bike->wheelHeading, -c);
        AddScaled3(bike->backVelocity, bike->wheelHeading, -c);
    }
    if (back) {
        float c = Dot3(forward, bike->backVelocity) * share;
        AddScaled3(bike->frontVelocity, forward, -c);
        AddScaled3(bike->backVelocity, forward, -c);
    }
}

// Step 22, one pending tick.
void Thrust(Tick& t, const float forward[3])
{
    BikeRecord* bike = t.bike;
    // No thrust without the throttle key, or while snapshotState is 1.
    if (!Held(t, kControlThrottle) || bike->snapshotState == 1)
        return;
    const BikeTypeRecord* h = BikeHandling(bike);
    float factor = bike->thrustFactor;
    if (t.computer) {
        // The skill level is clamped into the table's range before indexing.
        int setting = std::clamp(g_SkillLevel, 0, kCpuThrustSettings - 1);
        factor *= g_RideTables.cpuThrust[setting];
    }
    float thrust = factor * g_RideTables.thrustScale;
    if (g_RaceCheatFlags & kCheatDoubleThrust)
        thrust *= 2.0f;
    float speed = Len3(bike->frontVelocity);
    float v = std::max(speed, 1.0f);
    float curve = 1.0f;
    float base = h->thrustC12 + h->thrustC11;
    if (v + h->thrustC11 != 0.0f && base != 0.0f)
        curve = (v + h->thrustC10) / (v + h->thrustC11) - (h->thrustC12 + h->thrustC10) / base + 1.0f;
    thrust *= std::min(4.0f, curve);
    // A full boost level of 1.2 multiplies the force by 2.2.
    float force = thrust * 0.7f * (bike->boostLevel + 1.0f) * h->accel;
    // Revs 30 or more ahead of the front speed halve the force.
    if (bike->revLevel - speed >= 30.0f)
        force *= 0.5f;
    // The front point is pushed along the wheel's heading and the back point along the frame's
    // axis.
    AddScaled3(bike->frontVelocity, bike->wheelHeading, force);
    AddScaled3(bike->backVelocity, forward, force);
}

// Step 23: the wheels lose part of their sideways motion.
void LateralFriction(Tick& t, const float right[3], const float up[3])
{
    BikeRecord* bike = t.bike;
    const BikeTypeRecord* h = BikeHandling(bike);
    float wheelRight[3];
    Cross3(up, bike->wheelHeading, wheelRight);
    NormaliseOr3(wheelRight, right[0], right[1], right[2]);
    // Recorded before the pushTimer return, so RumbleAndSkid gets the lateral speed even during a
    // shove.
    t.frontLateral = Dot3(bike->frontVelocity, wheelRight);
    if (bike->pushTimer != 0)
        return;
    float friction = h->lateralFriction;
    // There is no friction when the back wheel is off the ground, is on kSurfaceOwnPush, or when
    // either contact's typeMask equals kFlagNoFriction.
    if (!Touching(bike, false) || bike->backHit.topType == kSurfaceOwnPush ||
        bike->frontHit.typeMask == kFlagNoFriction || bike->backHit.typeMask == kFlagNoFriction)
        friction = 0.0f;
    bool slide = Held(t, kControlSlide);
    // Holding the slide key keeps 0.7 of the friction at the front and 0.5 at the back.
    float front = friction * (slide ? 0.7f : 1.0f);
    float back = friction * (slide ? 0.5f : 1.0f);
    AddScaled3(bike->frontVelocity, wheelRight, -t.frontLateral * front);
    float sideways = Dot3(bike->backVelocity, right);
    // Leftward back motion is scaled by 1 + 0.1 × pitch, so full back pitch gives 0.9.
    if (sideways < 0.0f)
        sideways *= 1.0f - (-t.pitch) * 0.1f;
    AddScaled3(bike->backVelocity, right, -sideways * back);
}

// Step 24: the rider leans into the turn.
void Lean(Tick& t, const float right[3])
{
    BikeRecord* bike = t.bike;
    float lean = t.steer;
    if (Held(t, kControlSlide))
        lean *= 2.0f;
    if (ModelWord(bike) == 0)
        lean *= 0.25f;
    float target[3];
    for (int i = 0; i < 3; ++i)
        target[i] = right[i] * lean + t.baseUp[i];
    NormaliseOr3(target, t.baseUp[0], t.baseUp[1], t.baseUp[2]);
    for (int i = 0; i < 3; ++i)
        bike->leanOffset[i] += (target[i] - bike->up[i] - bike->leanOffset[i]) * 0.1f;
    AddScaled3(bike->up, bike->leanOffset, 1.0f);
    NormaliseOr3(bike->up, t.baseUp[0], t.baseUp[1], t.baseUp[2]);
}

void Drive(Tick& t)
{
    BikeRecord* bike = t.bike;
    for (int32_t i = 0; i < t.ticks; ++i) {
        // The side axis is forward x up, as the bike's own side axis.
        float forward[3], right[3];
        // The frame axes are rebuilt from the current points on every pending tick. They fall back
        // to the stored axis and side when the points coincide.
        Sub3(bike->frontPoint, bike->backPoint, forward);
        NormaliseOr3(forward, bike->axis[0], bike->axis[1], bike->axis[2]);
        Cross3(forward, bike->up, right);
        NormaliseOr3(right, bike->side[0], bike->side[1], bike->side[2]);
        // Traction needs a touching wheel, but thrust is applied in the air too.
        if (Touching(bike, true) || Touching(bike, false))
            Traction(t, forward, right);
        Thrust(t, forward);
        // reading: a wheel's sideways motion is taken across it in the
        // road's plane; across the leaning rider's axis it took in the
        // springs' push down the lean, and a bike leant away from a barrier
        // was driven into it and held there.
        float across[3];
        Cross3(forward, t.baseUp, across);
        NormaliseOr3(across, right[0], right[1], right[2]);
        LateralFriction(t, across, t.baseUp);
    }
    float forward[3], right[3];
    Copy3(bike->axis, forward);
    // The lean's side comes from gravity's up, not from the leaning up, so a
    // full lean cannot feed on itself and roll the bike over.
    Cross3(forward, t.baseUp, right);
    NormaliseOr3(right, -1.0f, 0.0f, 0.0f);
    Lean(t, right);
}

void RumbleAndSkid(Tick& t)
{
    BikeRecord* bike = t.bike;
    // Rumble is only for player indexes: (2,2) on kSurfaceOwnPush and (2,4) on kSurfaceRough.
    if (t.index < g_NumPlayers) {
        if (bike->frontHit.topType == kSurfaceOwnPush)
            S.rumbleSet(bike, 2, 2);
        else if (bike->frontHit.topType == kSurfaceRough)
            S.rumbleSet(bike, 2, 4);
    }
    // The skid sound needs a camera, a state below knocked out, a non-zero ModelWord and a
    // touching front wheel. In any other case, a playing skid is stopped and cleared.
    if (bike->camera && bike->raceState < kRaceStateKnockedOut && ModelWord(bike) != 0 &&
        Touching(bike, true)) {
        BikeSkidSound(bike, t.frontLateral);
    } else if (bike->skidSound != 0) {
        S.soundStop(bike->skidSound);
        bike->skidSound = 0;
        bike->skidVolume = 0.0f;
    }
}

void RevLevel(Tick& t)
{
    BikeRecord* bike = t.bike;
    if (t.startSequence)
        return;
    float speed = Len3(bike->frontVelocity);
    // When the back wheel touched this update, revs close 10% of the gap to the front speed,
    // snapping when within 1: speed 40 and revs 30 give 31.
    if (bike->backHold == kContactHoldTicks) {
        float gap = speed - bike->revLevel;
        bike->revLevel = std::fabs(gap) < 1.0f ? speed : bike->revLevel + gap * 0.1f;
        float average[3];
        for (int i = 0; i < 3; ++i)
            average[i] = (bike->frontVelocity[i] + bike->backVelocity[i]) * 0.5f;
        bike->forwardSpeed = Dot3(bike->wheelHeading, average);
    } else {
        // In the air, throttle closes 1% of the gap to 110 (revs 10 become 10.99); otherwise revs
        // decay by 1% per update.
        if (bike->throttle && bike->snapshotState != 1)
            bike->revLevel += std::max(kTopRev - bike->revLevel, 0.0f) * 0.01f;
        else
            bike->revLevel *= 0.99f;
        bike->forwardSpeed = bike->revLevel;
    }
    // The result is wrapped into [0, 65536).
    bike->wheelAngle += bike->forwardSpeed;
    // mended: a wheel angle far out of range is brought back in one step,
    // where subtracting one turn per update never caught up.
    bike->wheelAngle = std::fmod(bike->wheelAngle, 65536.0f);
    if (bike->wheelAngle < 0.0f)
        bike->wheelAngle += 65536.0f;
}

void Axes(BikeRecord* bike)
{
    // Position is the midpoint of the two points. Heading and forward copy the unit axis, which
    // keeps the old heading if the points coincide.
    for (int i = 0; i < 3; ++i)
        bike->position[i] = (bike->frontPoint[i] + bike->backPoint[i]) * 0.5f;
    Sub3(bike->frontPoint, bike->backPoint, bike->axis);
    NormaliseOr3(bike->axis, bike->heading[0], bike->heading[1], bike->heading[2]);
    Copy3(bike->axis, bike->heading);
    Copy3(bike->axis, bike->forward);
    float fr = FrontWheelRadius(bike), br = BackWheelRadius(bike);
    for (int i = 0; i < 3; ++i)
        bike->axle[i] = (bike->frontPoint[i] - bike->up[i] * fr) - (bike->backPoint[i] - bike->up[i] * br);
    NormaliseOr3(bike->axle, bike->axis[0], bike->axis[1], bike->axis[2]);
    // side = axis × up, with (−1,0,0) as the fallback.
    Cross3(bike->axis, bike->up, bike->side);
    NormaliseOr3(bike->side, -1.0f, 0.0f, 0.0f);
}

// Step 28: a lost bike is put back through a snapshot; nothing is lost
// from the grid while the countdown runs.
void Snapshot(Tick& t)
{
    BikeRecord* bike = t.bike;
    if (t.startSequence)
        return;
    // Outside placed-start mode, a riding bike 6000 or more from its tracker's centre starts a
    // snapshot.
    if (!g_PlacedStartMode && bike->snapshotState == 0) {
        float away[3];
        Sub3(bike->position, bike->tracker.centre[bike->tracker.lane & 1], away);
        if (Len3(away) >= kSnapshotDistance)
            StartSnapshot(bike);
    }
    switch (bike->snapshotState) {
    case 0:
        // A negative topType on either hit starts a snapshot; camera bikes also play the no-ground
        // sound.
        if (bike->frontHit.topType < 0 || bike->backHit.topType < 0) {
            StartSnapshot(bike);
            if (bike->camera)
                S.playBikeSoundEx(bike, kSoundNoGround, 1.0f, 60000);
        }
        break;
    case 1:
        // In state 1 the throttle flag stays cleared. State 2 returns to 0, and state 3 returns to
        // 0 and starts a new snapshot at once.
        bike->throttle = 0;
        break;
    case 2:
        bike->snapshotFlag = 0;
        bike->snapshotState = 0;
        break;
    case 3:
        bike->snapshotState = 0;
        StartSnapshot(bike);
        break;
    default:
        break;
    }
}

void AverageVelocity(Tick& t, const float startPosition[3])
{
    BikeRecord* bike = t.bike;
    if (bike->snapshotState != 1) {
        // Velocity is this update's displacement divided by ticks, so it is per tick. In state 1
        // the old velocity is kept.
        for (int i = 0; i < 3; ++i)
            bike->velocity[i] = (bike->position[i] - startPosition[i]) / static_cast<float>(t.ticks);
    }
    Copy3(bike->velocity, bike->motion);
    bike->speed = Len3(bike->velocity);
}

}  // namespace

float BrakeDragFactor(float speed)
{
    // mended: the factor falls with speed and turns negative above 56, where
    // braking would push the bike on; it is held at 0 there (no drag from
    // the brake).
    return speed < 20.0f ? 9.0f : std::max((50.0f - speed) * 0.5f + 3.0f, 0.0f);
}

bool Touching(const BikeRecord* bike, bool front)
{
    // A topType of 0 or more means touching; ResetWheelContacts sets −1.
    return (front ? bike->frontHit.topType : bike->backHit.topType) >= 0;
}

float LimitedGravity(float strength, float speed)
{
    // Below a speed of 20, or for weak gravity, strength is capped at 0.7. Between 20 and 50 the
    // cap blends up to the full strength, which applies from 50 on.
    if (strength <= kGravityLimit || speed < 20.0f)
        return std::min(strength, kGravityLimit);
    if (speed < 50.0f)
        return kGravityLimit + (strength - kGravityLimit) * (speed - 20.0f) / 30.0f;
    return strength;
}

float CountdownRev(float rev, bool throttle)
{
    if (throttle) {
        float gap = std::max(kTopRev - rev, 0.0f);
        // With the throttle, revs climb 2 per call until within 2 of 110, then 10% of the gap: 109
        // becomes 109.1.
        return gap > 2.0f ? rev + 2.0f : rev + gap * 0.1f;
    }
    // Without it, revs fall 1 per call above 1, then 10% of what is left, never below 0.
    return rev > 1.0f ? rev - 1.0f : rev - std::max(rev, 0.0f) * 0.1f;
}

void ResetWheelContacts(BikeRecord* bike)
{
    for (CollisionHit* hit : {&bike->frontHit, &bike->backHit, &bike->frontHitSaved, &bike->backHitSaved}) {
        *hit = CollisionHit{};
        // All four hits, including the saved ones, start with topType and triangle at −1, and both
        // holds at 0, so nothing is replayed.
        hit->topType = -1;
        hit->triangle = -1;
    }
    bike->frontHold = bike->backHold = 0;
    Set3(bike->sparkDirection, 0, 0, 0);
}

// The sparks fly the opposite way to the record's spark direction. Torn
// off a scraping wheel they keep most of its speed, so they trail off
// behind the bike in its rider's view instead of vanishing under it, and
// they leap up off the ground (thrown from where the wheel meets the
// surface, they would stay half buried in it). The way is kept only while
// some wheel sparks, so a wheel that leaves the surface does not turn its
// last sparks about.
void KeepSparkDirection(BikeRecord* bike)
{
    const bool front = (bike->frontHit.typeMask & kSparkSurface) != 0;
    const bool back = (bike->backHit.typeMask & kSparkSurface) != 0;
    if (!front && !back)
        return;
    float scrape[3] = {0, 0, 0};
    if (front)
        AddScaled3(scrape, bike->frontVelocity, 1.0f);
    if (back)
        AddScaled3(scrape, bike->backVelocity, 1.0f);
    // Averages over the sparking wheels, reverses and scales by 0.75. Both wheels sparking at
    // (10,0,0) and (6,0,0) give (−6,0,0).
    Scale3(scrape, -kSparkCarry / static_cast<float>(front + back));
    const float down = Len3(bike->gravity);
    // Adds 3 units along gravity. Since the sparks fly against this vector, that lifts them; this
    // is skipped when gravity is zero.
    if (down > 0)
        AddScaled3(scrape, bike->gravity, kSparkLift / down);
    Copy3(scrape, bike->sparkDirection);
}

void ResetRiderMotion(BikeRecord* bike)
{
    for (float* v : {bike->frontVelocity, bike->backVelocity, bike->frontBodyVelocity, bike->backBodyVelocity,
                     bike->leanOffset, bike->velocity, bike->motion, bike->velocityCopy, bike->pendingHit})
        Set3(v, 0, 0, 0);
    Copy3(bike->frontPoint, bike->frontBody);
    Copy3(bike->backPoint, bike->backBody);
    Copy3(bike->up, bike->frontSpringAxis);
    Copy3(bike->up, bike->backSpringAxis);
    Copy3(bike->axis, bike->axle);
    Copy3(bike->axis, bike->forward);
    ResetWheelContacts(bike);
    bike->revLevel = bike->wheelAngle = bike->boostLevel = bike->wobble = 0.0f;
    bike->speed = bike->forwardSpeed = 0.0f;
    bike->pendingTicks = 0;
    bike->pushTimer = 0;
    bike->soundBarrier = 0.0f;
    bike->throttle = bike->started = bike->snapshotFlag = bike->snapshotState = 0;
    bike->skidSound = 0;
    bike->skidVolume = 0.0f;
    bike->skidPitch = 1.0f;
    // −1000 lets the first shove sound without waiting the 15-frame gap.
    bike->lastImpactSound = -1000;
    bike->condition = 100.0f;
    bike->thrustFactor = 1.0f;
    bike->actionFlags = 0;
    bike->stuckHold = bike->stuckCount = 0;
    bike->shoveExempt = 0;
    bike->barrierActive = 0;
    // mended: a bike placed just behind the start line whose tracker starts
    // on the start section backs over the line at once and would ride a lap
    // more than the rest of the grid; it starts on lap 0 like them.
    if (bike->tracker.progress < 0)
        bike->tracker.progress &= 0xFFFF;
    bike->lapsCounted = 0;
    bike->bestLap = 0;
    for (int32_t& lap : bike->lapTimes)
        lap = 0;
    bike->flashCounter = 0;
    bike->lapStartTime = -1;
    bike->recoveryDirection = bike->attackFlag = bike->fireDelay = bike->passSide = 0;
    bike->rivalCountdown = bike->weaponCountdown = 0;
    bike->targetCount = 0;
    bike->effectLevel = 0.0f;
    bike->contactState = -1;
    bike->contactCounter = 0;
    bike->accelHeld = 0;
}

void PutRiderBack(BikeRecord* bike)
{
    TrackTracker& t = bike->tracker;
    int lane = t.lane & 1;
    // A lane without a node re-initialises the tracker from the position and updates it once. If
    // there is still no node, the bike is left as it is.
    if (t.node[lane] == -1) {
        float gravity[3];
        TrackTrackerInit(bike->position, &t, 1);
        int32_t progress = t.progress;
        TrackTrackerUpdate(&t, bike->position, gravity);
        // Restores the progress that the update would otherwise have replaced, so re-initialising
        // keeps the lap standing.
        t.progress = progress;
        lane = t.lane & 1;
        if (t.node[lane] == -1)
            return;
    }
    float up[3], forward[3];
    Copy3(t.gravity[lane], up);
    Scale3(up, -1.0f);
    // Fallbacks of (0,1,0) and (0,0,1) when the tracker vectors have zero length.
    NormaliseOr3(up, 0.0f, 1.0f, 0.0f);
    Copy3(t.forward[lane], forward);
    NormaliseOr3(forward, 0.0f, 0.0f, 1.0f);
    float half = bike->wheelbase / 2.0f;
    for (int i = 0; i < 3; ++i) {
        // The wheels sit half a wheelbase ahead of and behind the centre, raised by their radii
        // along up.
        bike->frontPoint[i] = t.centre[lane][i] + forward[i] * half + up[i] * FrontWheelRadius(bike);
        bike->backPoint[i] = t.centre[lane][i] - forward[i] * half + up[i] * BackWheelRadius(bike);
        bike->position[i] = (bike->frontPoint[i] + bike->backPoint[i]) / 2.0f;
    }
    // The previous points equal the new ones, so the next sweep starts with no travel.
    Copy3(bike->frontPoint, bike->frontPointPrev);
    Copy3(bike->backPoint, bike->backPointPrev);
    Copy3(up, bike->up);
    Copy3(forward, bike->axis);
    Copy3(forward, bike->heading);
    Copy3(forward, bike->wheelHeading);
    Copy3(forward, bike->forward);
    Cross3(forward, up, bike->side);
    NormaliseOr3(bike->side, -1.0f, 0.0f, 0.0f);
    Copy3(bike->frontPoint, bike->frontBody);
    Copy3(bike->backPoint, bike->backBody);
    for (float* v : {bike->frontVelocity, bike->backVelocity, bike->frontBodyVelocity, bike->backBodyVelocity,
                     bike->leanOffset, bike->velocity, bike->motion})
        Set3(v, 0, 0, 0);
    bike->speed = bike->forwardSpeed = 0.0f;
    bike->stuckHold = bike->stuckCount = 0;
}

void RiderUpdate(const OSContPad* pad, int32_t index, int32_t, uint16_t previousButtons,
                 const RiderControlMap* map, int32_t renderTick, int32_t)
{
    if (index < 0 || index >= kMaxBikes)
        return;
    BikeRecord* bike = &g_Bikes[index];
    // chassisMode 1 hands the whole update to CollideBikes.
    if (bike->chassisMode == 1) {
        CollideBikes(pad, index, index, previousButtons, map, renderTick);
        return;
    }
    if ((g_RaceCheatFlags & kCheatHover) && ModelWord(bike) != 0 && !g_PlacedStartMode && S.riderAltUpdate) {
        S.riderAltUpdate(pad, index, index, previousButtons, map, renderTick);
        return;
    }
    // A skipped bike keeps its count, which is reset only at the end of a full update. Three
    // skipped calls make the next one run four ticks.
    ++bike->pendingTicks;
    if (!renderTick && !bike->camera && !SeenByAView(bike))
        return;

    Tick t{};
    t.bike = bike;
    t.index = index;
    t.map = map;
    t.pad = *pad;
    t.previous = previousButtons;
    t.renderTick = renderTick;
    t.ticks = std::max(bike->pendingTicks, 1);
    t.startSequence = g_StartSequenceState != 0;
    t.computer = bike->raceState == kRaceStateComputer;
    float startPosition[3];
    Copy3(bike->position, startPosition);

    // A knocked-out rider's stick is halved and its buttons are replaced with throttle and slide.
    if (bike->raceState == kRaceStateKnockedOut) {
        t.pad.stickX = static_cast<int8_t>(t.pad.stickX / 2);
        t.pad.stickY = static_cast<int8_t>(t.pad.stickY / 2);
        t.pad.button = static_cast<uint16_t>(map->word[kControlThrottle] | map->word[kControlSlide]);
    }
    // Read before StartSequenceTick clears the pad, so revs and this flag follow the real key
    // during the countdown.
    bike->throttle = Held(t, kControlThrottle) ? 1 : 0;
    if (t.startSequence)
        StartSequenceTick(t);
    else
        FirstRacingTick(t);

    TrackGravity(t);
    // Computed after the countdown clears the pad, so no presses register during it.
    auto pressed = static_cast<uint16_t>(t.pad.button & (t.pad.button ^ previousButtons));
    SteeringInput(t);
    RiderCameraControl(bike, &t.pad, previousButtons, map);
    Integrate(t);
    // Reset before the shove step adds this update's slipstream; Thrust reads the total.
    bike->thrustFactor = 1.0f;
    ShoveLaterBikes(t);
    BarrierPush(t);
    PitchBand(t);
    // These note whether a held contact existed before the sweeps, so the New flags mark only a
    // fresh touch, which drives the impact sounds.
    bool frontBefore = !IsZero3(bike->frontHitSaved.push) && bike->frontHold > 0;
    bool backBefore = !IsZero3(bike->backHitSaved.push) && bike->backHold > 0;
    WorldContact(t);
    WheelbaseConstraint(t);
    StuckTest(t);
    SpeedBrake(t);
    Chassis(t);
    bool frontNew = !IsZero3(bike->frontHit.push) && !frontBefore;
    bool backNew = !IsZero3(bike->backHit.push) && !backBefore;
    // Runs after the sweeps and alignment, so boost, driving, rumble and revs see a contact that
    // was replayed for a short loss of touch.
    HoldContact(&bike->frontHit, &bike->frontHitSaved, &bike->frontHold, t.ticks);
    HoldContact(&bike->backHit, &bike->backHitSaved, &bike->backHold, t.ticks);
    KeepSparkDirection(bike);
    // The contact timer the rider's animation reads, kept as the chassis step keeps it.
    if (bike->frontHold == kContactHoldTicks || bike->backHold == kContactHoldTicks)
        bike->contactCounter = kContactCounterTicks;
    else
        bike->contactCounter = std::max(bike->contactCounter - t.ticks, 0);
    if (bike->camera)
        BikeImpactSounds(bike, frontNew, backNew);
    // RiderBoost reads backHit.typeMask for boost strips after HoldContact has kept the current
    // mask.
    RiderBoost(bike, index, pressed, map, t.ticks);
    Drive(t);
    RumbleAndSkid(t);
    RevLevel(t);
    Axes(bike);
    Snapshot(t);
    AverageVelocity(t, startPosition);
    if (ModelWord(bike) == 0)
        S.selectRiderAnimation(bike);
    RiderSoundBarrier(bike, index);
    // pushTimer counts down by ticks, but wobble drops by 1 per update whatever the tick count.
    if (bike->pushTimer > 0)
        bike->pushTimer = std::max(bike->pushTimer - t.ticks, 0);
    if (bike->wobble != 0.0f)
        bike->wobble = std::max(bike->wobble - 1.0f, 0.0f);
    bike->pendingTicks = 0;
}
