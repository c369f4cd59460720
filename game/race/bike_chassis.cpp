/*
 * Steps a four-point chassis for each bike, where g_BikeChassis shares its index with g_Bikes and
 * CollideBikes advances one entry by a frame. That call pushes the chassis apart from later bikes,
 * turns it by the stick, integrates its points and squares them back to a rectangle with
 * ResquareChassis. It then sweeps wheel and rider spheres against the world, turns every
 * correction into velocity, and applies grip, drive and gravity. ResolveBikeCollision copies the
 * result into the BikeRecord, while StoreBikeContacts builds a fresh chassis from a record's
 * position and axes.
 */
#include "race/bike_chassis.h"

#include <algorithm>
#include <cmath>

#include "common/random.h"
#include "frontend/game_data.h"
#include "race/bike_handling.h"
#include "race/bike_record.h"
#include "race/chassis_alignment.h"
#include "race/collision.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/rider_dynamics.h"
#include "race/rider_dynamics_internal.h"
#include "race/vec3.h"

BikeChassis g_BikeChassis[8];

// A chassis 100 long and 40 wide whose wheels sweep spheres of 16.
const float g_DefaultChassisParams[kChassisParams] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -20, 0, -50, 20, 0, -50, 100, 16, 16, 40,
};

namespace {

// An alias of g_RiderServices; every sound, rumble, impulse and animation call here goes through
// it.
RiderServices& S = g_RiderServices;

constexpr float kBikeReach = 100.0f;
// Subtracted from the y of every velocity slot once per CollideBikes call, after grip and drive.
constexpr float kChassisGravity = 0.7f;
constexpr float kImpactCap = 64.0f;
constexpr int32_t kSkidLoop = 23;

struct TypeTable {
    float steering;
    float topSpeed;
    int32_t voice;
};

// Indexed by RiderType(bike): steering scales the stick turn, topSpeed caps the drive (raised by
// boost), and voice picks between paired sound numbers such as 42 or 43.
constexpr TypeTable kRiderTypes[13] = {
    {1.0f, 20, 1}, {0.8f, 25, 1}, {0.8f, 18, 1}, {1.0f, 20, 0}, {0.8f, 18, 0}, {1.1f, 20, 1}, {1.2f, 18, 0},
    {0.7f, 15, 0}, {1.2f, 25, 0}, {1.2f, 25, 1}, {1.2f, 25, 1}, {1.2f, 25, 0}, {1.2f, 25, 0},
};

// Chassis points in sweep and grip order, with their velocity slots.
constexpr int kPointOrder[4] = {kChassisP0, kChassisP2, kChassisP1, kChassisP3};
constexpr int kVelocityOf[6] = {kVelocityP0, kVelocityP1, kVelocityP2, kVelocityP3, kVelocityA0, kVelocityA1};

const float* Params(const BikeChassis* c)
{
    return c->params ? c->params : g_DefaultChassisParams;
}

void Centre(const BikeChassis* c, float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = (c->points[0][i] + c->points[1][i] + c->points[2][i] + c->points[3][i]) * 0.25f;
}

float RandomPitch()
{
    return 0.9f + static_cast<float>(Random(256)) * 0.2f / 256.0f;
}

int32_t Volume(float m, float floor)
{
    // The volume rises by 8192 per unit above floor and is capped at 65536: with floor 8, an
    // impact of 12 gives 32768 and one of 16 or more gives 65536.
    return static_cast<int32_t>(std::clamp((m - floor) * 8192.0f, 0.0f, 65536.0f));
}

void Rumble(BikeRecord* bike, float m)
{
    S.rumbleSet(bike, static_cast<int32_t>(std::clamp(m / 2.0f, 1.0f, 32.0f)), 0);
}

void Shift(BikeChassis* c, const float d[3], float k)
{
    for (int p = 0; p < 6; ++p) {
        AddScaled3(c->points[p], d, k);
        AddScaled3(c->velocity[p], d, k);
    }
}

// Step 1: overlapping chassis are pushed apart.
void PushBikes(BikeRecord* bike, int32_t index, const TypeTable& type)
{
    BikeChassis* self = &g_BikeChassis[index];
    // Only bikes after index are tested, so each pair is handled once, from its lower-indexed
    // bike; the other bike must have a model and chassis mode 1.
    for (int32_t j = index + 1; j < g_NumBikes && j < kMaxBikes; ++j) {
        BikeRecord* other = &g_Bikes[j];
        if (!other->model || other->chassisMode != 1)
            continue;
        float c1[3], c2[3], apart[3];
        Centre(self, c1);
        Centre(&g_BikeChassis[j], c2);
        Sub3(c1, c2, apart);
        float d = Len3(apart);
        // d > 0 keeps coincident centres from a division by zero; only pairs closer than 100 are
        // pushed.
        if (!(d > 0.0f && d < kBikeReach))
            continue;
        float push[3];
        Copy3(apart, push);
        // Each chassis moves half the overlap: at d = 80 each shifts 10 along the line of centres,
        // leaving them 100 apart.
        Scale3(push, (kBikeReach - d) / 2.0f / d);
        Shift(self, push, 1.0f);
        Shift(&g_BikeChassis[j], push, -1.0f);
        // Strength is 12 per unit of overlap, at most 32 and dropped below 20: d = 98 gives 24 and
        // an impulse of 0.12 each, while d = 99 gives nothing.
        float s = std::min((kBikeReach - d) * 12.0f, 32.0f);
        if (s < 20.0f)
            s = 0.0f;
        float zero[3] = {0, 0, 0}, zero2[3] = {0, 0, 0};
        S.applyBikeHitImpulse(bike, zero, s * 0.005f);
        S.applyBikeHitImpulse(other, zero2, s * 0.005f);
        S.rumbleSet(bike, static_cast<int32_t>(s), 0);
        S.rumbleSet(other, static_cast<int32_t>(s), 0);
        // lastImpactSound is shared with the wheel and rider contact sounds, so a shove within 15
        // frames of any of them stays silent.
        if (g_FrameCounter - bike->lastImpactSound > 15) {
            int32_t wav = ModelWord(bike) != 0 ? kSoundShove : type.voice ? 42 : 43;
            S.playBikeSoundEx(bike, wav, 1.0f, static_cast<int32_t>(s * 2048.0f));
            bike->lastImpactSound = g_FrameCounter;
        }
    }
}

float StickAxis(int8_t value)
{
    // A raw 70 is full deflection and the 0.2 dead zone is taken off, so 35 gives 0.3, 10 gives 0,
    // and the result spans -0.8 to 0.8.
    float v = std::clamp(static_cast<float>(value) / 70.0f, -1.0f, 1.0f);
    return v > 0.2f ? v - 0.2f : v < -0.2f ? v + 0.2f : 0.0f;
}

void Unit(const float from[3], const float to[3], float out[3])
{
    Sub3(to, from, out);
    NormaliseKeep3(out);
}

// The hardest wheel contact of the step: rumble and crash sounds.
void ContactSounds(BikeRecord* bike, const CollisionHit hits[4], const TypeTable& type)
{
    int hardest = -1;
    float m = 0.0f;
    for (int k = 0; k < 4; ++k) {
        int32_t t = hits[k].topType;
        // Only road, rough and own-push surfaces count toward the hardest contact; a step with
        // none of them plays nothing.
        if (t != kSurfaceRoad && t != kSurfaceRough && t != kSurfaceOwnPush)
            continue;
        float length = Len3(hits[k].push);
        if (length > m) {
            m = length;
            hardest = k;
        }
    }
    if (hardest < 0)
        return;
    m = std::min(m, kImpactCap);
    if (m > 16.0f)
        Rumble(bike, m);
    int32_t volume = Volume(m, 8.0f);
    float pitch = RandomPitch();
    bool road = hits[hardest].topType == kSurfaceRoad;
    int32_t since = g_FrameCounter - bike->lastImpactSound;
    // When ModelWord(bike) is nonzero, sounds play above 8 at most every 15 frames, switching
    // sound above 32 on road or above 40 elsewhere; otherwise they need above 16 and 20 frames,
    // and voice picks the sound.
    if (ModelWord(bike) != 0) {
        if (m > 8.0f && since > 15) {
            int32_t wav = road ? (m > 32.0f ? 13 : 12) : (m > 40.0f ? 29 : 30);
            S.playBikeSoundEx(bike, wav, pitch, volume);
            bike->lastImpactSound = g_FrameCounter;
        }
    } else if (m > 16.0f && since > 20) {
        int32_t wav = road ? (type.voice ? 46 : 47) : (type.voice ? 42 : 43);
        S.playBikeSoundEx(bike, wav, pitch, volume);
        bike->lastImpactSound = g_FrameCounter;
    }
}

// Step 7: the rider point against the world.
void RiderContact(BikeRecord* bike, BikeChassis* c, const float riderBefore[3], const TypeTable& type)
{
    const float* params = Params(c);
    float swept[3];
    Copy3(c->rider, swept);
    CollisionHit hit;
    // swept is the end of the rider's sweep, using the rear radius; whatever the call leaves in it
    // becomes the new rider point below.
    CollideSweptSphere(riderBefore, swept, static_cast<int32_t>(params[kParamRearRadius]), &hit);
    if (hit.typeMask != 0) {
        for (int p = 0; p < 4; ++p) {
            float u[3];
            Unit(c->rider, c->points[p], u);
            // Each wheel point's velocity gains twice the push component along the line from the
            // rider to that point.
            AddScaled3(c->velocity[kVelocityOf[p]], u, 2.0f * Dot3(hit.push, u));
        }
        float m = Len3(hit.push);
        if (m > 16.0f && g_FrameCounter - bike->lastImpactSound > 15) {
            m = std::min(m, kImpactCap);
            Rumble(bike, m);
            int32_t wav = ModelWord(bike) != 0 ? (m > 32.0f ? 29 : 30) : type.voice ? 40 : 41;
            S.playBikeSoundEx(bike, wav, RandomPitch(), Volume(m, 12.0f));
            bike->lastImpactSound = g_FrameCounter;
        }
    }
    Copy3(swept, c->rider);
    float centre[3], end[3];
    Centre(c, centre);
    Copy3(c->rider, end);
    CollisionHit neck;
    // A sphere of radius 2 is swept from the chassis centre to the rider; a hit adds four times
    // its push to each wheel point's velocity.
    CollideSweptSphere(centre, end, 2, &neck);
    if (neck.typeMask != 0) {
        for (int p = 0; p < 4; ++p)
            AddScaled3(c->velocity[kVelocityOf[p]], neck.push, 4.0f);
    }
}

void ChassisBoost(BikeRecord* bike, uint16_t pressed, const RiderControlMap* map)
{
    int32_t& count = bike->counterPair[0];
    // Boost starts on a newly pressed boost button, with a boost left in counterPair[0], the level
    // under 0.1 and a human rider.
    if ((pressed & map->word[kControlBoost]) && count > 0 && bike->boostLevel < 0.1f &&
        bike->computerDriven == 0) {
        // The 1.2 decays by 1/300 per call below, so one boost lasts 360 calls.
        bike->boostLevel += 1.2f;
        if (!(g_RaceCheatFlags & kCheatKeepBoosts)) {
            --count;
            bike->slots[std::clamp(count, 0, kBoostSlots - 1)] = kBoostSlotTicks;
        }
        bike->actionFlags |= 1;
        PlayBoostSound(bike);
    }
    if (bike->boostLevel > 0.0f) {
        bike->boostLevel = std::max(bike->boostLevel - 1.0f / 300.0f, 0.0f);
        if (g_FrameCounter % 3 == 0)
            S.rumbleSet(bike, 1, 2);
    }
}

struct Controls {
    float throttle, steer;
    bool accelerate, brake, slide, accelPressed;
};

// Steps 10 and 11: grip, brake and drive on the touching points.
float GripAndDrive(BikeRecord* bike, BikeChassis* c, uint32_t contacts, const Controls& in,
                   const TypeTable& type, const float side[3], const float forward[3])
{
    float v[3] = {0, 0, 0};
    for (int p = 0; p < 4; ++p)
        AddScaled3(v, c->velocity[p], 0.25f);
    float speed = Len3(v);
    float slip = 0.0f;
    // Grip is the share of sideways velocity removed per touching point: at steer 0.8 it is 0.28
    // without slide and 0.104 with it, and a fresh throttle press removes all of it.
    float g = in.slide ? 0.2f - 0.12f * std::fabs(in.steer) : 0.6f - 0.4f * std::fabs(in.steer);
    if (in.accelPressed)
        g = 1.0f;
    for (int k = 0; k < 4; ++k) {
        int p = kPointOrder[k];
        if (!(contacts & (1u << p)))
            continue;
        float* vel = c->velocity[kVelocityOf[p]];
        float sideways = Dot3(vel, side);
        slip += sideways;
        AddScaled3(vel, side, -sideways * g);
        if (in.brake && speed > 0.0f)
            AddScaled3(vel, v, -Dot3(v, vel) * 0.06f / (speed * speed));
        Scale3(vel, 0.998f);
    }
    float push = 0.0f;
    if (in.accelerate && in.brake) {
        // Holding accelerate and brake together opposes forward motion, by 0.2 at speed 10 or more
        // and rising to 1.0 at rest: speed 5 gives 0.6.
        float k = 0.2f + (speed < 10.0f ? (10.0f - speed) / 10.0f * 0.8f : 0.0f);
        push = -Dot3(v, forward) * k;
    } else if (in.accelerate) {
        // From rest, a = (20/7 - 1.005) * 6, about 11.1; at speed 20 it is about 0.95; above
        // topSpeed times (1 + boost), such as 44 for topSpeed 20 with boost 1.2, it is nothing.
        float a = (speed + 20.0f) / (speed + 7.0f) - 1.005f;
        if (speed < 30.0f)
            a *= (30.0f - speed) * 0.2f;
        if (speed > type.topSpeed * (bike->boostLevel + 1.0f))
            a = 0.0f;
        push = std::max(a, 0.0f) * (1.0f + bike->boostLevel);
    } else if (in.brake) {
        float b = (speed + 10.0f) / (speed + 7.0f) - 1.005f;
        if (speed < 30.0f)
            b *= (30.0f - speed) * 0.2f;
        push = -std::max(b, 0.0f);
    }
    for (int p = 0; p < 4; ++p)
        AddScaled3(c->velocity[p], forward, push);
    return slip;
}

void SkidSound(BikeRecord* bike, float slip)
{
    if (ModelWord(bike) == 0)
        return;
    // Skid sounds only past 24 of slip; below that the pitch is drawn again from 0.7 upward and
    // the target is silence.
    float over = std::fabs(slip) - 24.0f;
    float target = 0.0f;
    if (over <= 0.0f)
        bike->skidPitch = 0.7f + static_cast<float>(Random(256)) * 0.2f / 256.0f;
    else
        target = std::min(over * 2048.0f, 49154.0f);
    // Volume moves toward the target by at most 4096 per call, so reaching the 49154 cap from 0
    // takes 13 calls.
    bike->skidVolume += std::clamp(target - bike->skidVolume, -4096.0f, 4096.0f);
    if (bike->skidVolume >= 1.0f && bike->raceState < kRaceStateKnockedOut) {
        S.updateBikeLoopSound(bike, kSkidLoop, bike->skidPitch, static_cast<int32_t>(bike->skidVolume),
                              &bike->skidSound);
    } else if (bike->skidSound != 0) {
        S.soundStop(bike->skidSound);
        bike->skidSound = 0;
    }
}

}  // namespace

// Rebuilds the four points as an exact rectangle: e2 runs from the P1/P3 pair to the P0/P2 pair,
// e1 from the P0/P1 pair to the P2/P3 pair, and n = e1 × e2. The new e1 averages the old one with
// the direction across e2 in the plane, e2 is made perpendicular to it, and each corner is placed
// half a width and half a length from the centre. centre and n are handed back for the rider and
// up.
void ResquareChassis(float points[4][3], float length, float width, float n[3], float centre[3])
{
    float e1[3], e2[3];
    for (int i = 0; i < 3; ++i) {
        e1[i] = (points[2][i] + points[3][i]) / 2 - (points[0][i] + points[1][i]) / 2;
        e2[i] = (points[0][i] + points[2][i]) / 2 - (points[1][i] + points[3][i]) / 2;
        centre[i] = (points[0][i] + points[1][i] + points[2][i] + points[3][i]) / 4;
    }
    Cross3(e1, e2, n);
    float across[3];
    Cross3(e2, n, across);
    NormaliseKeep3(across);
    NormaliseKeep3(e1);
    for (int i = 0; i < 3; ++i)
        e1[i] = (across[i] + e1[i]) / 2;
    Cross3(n, e1, e2);
    NormaliseOr3(e1, 1.0f, 0.0f, 0.0f);
    NormaliseOr3(e2, 0.0f, 0.0f, 1.0f);
    NormaliseOr3(n, 0.0f, -1.0f, 0.0f);
    const float sides[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    for (int p = 0; p < 4; ++p) {
        for (int i = 0; i < 3; ++i)
            points[p][i] = centre[i] + e1[i] * width / 2 * sides[p][0] + e2[i] * length / 2 * sides[p][1];
    }
}

void CollideBikes(const OSContPad* pad, int32_t index, int32_t, uint16_t previousButtons,
                  const RiderControlMap* map, int32_t)
{
    if (index < 0 || index >= kMaxBikes)
        return;
    BikeRecord* bike = &g_Bikes[index];
    BikeChassis* c = &g_BikeChassis[index];
    const float* params = Params(c);
    const TypeTable& type = kRiderTypes[RiderType(bike)];
    PushBikes(bike, index, type);

    uint16_t buttons = pad->button;
    // Bits set now and not in previousButtons: buttons 0b0110 after 0b0100 give 0b0010.
    auto pressed = static_cast<uint16_t>(buttons & (buttons ^ previousButtons));
    Controls in{};
    in.throttle = StickAxis(pad->stickY);
    in.steer = StickAxis(pad->stickX);
    in.accelerate = (buttons & map->word[kControlThrottle]) != 0;
    in.brake = (buttons & map->word[kControlBrake]) != 0;
    in.slide = (buttons & map->word[kControlSlide]) != 0;
    in.accelPressed = (pressed & map->word[kControlThrottle]) != 0;

    // Step 3: the stick turns the chassis about its centre.
    float k = in.steer * -2.0f * 0.01f * 8.0f * 1.2f * type.steering * (in.slide ? 1.6f : 1.0f);
    float e1[3], e2[3];
    Unit(c->points[kChassisP0], c->points[kChassisP2], e1);
    Unit(c->points[kChassisP1], c->points[kChassisP0], e2);
    // Each axis's four signs sum to zero, so the stick changes how the points move relative to
    // each other and leaves their mean velocity unchanged; full stick (0.8) with steering 1 gives
    // 1.4 × k of about -0.215 per axis.
    const float signs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};  // P0, P1, P2, P3
    for (int p = 0; p < 4; ++p) {
        float* v = c->velocity[kVelocityOf[p]];
        AddScaled3(v, e1, 1.4f * k * signs[p][0]);
        AddScaled3(v, e2, 1.4f * k * signs[p][1]);
    }

    // Step 4: integrate and square the chassis up again.
    float before[6][3], remembered[6][3], riderBefore[3];
    Copy3(c->rider, riderBefore);
    for (int p = 0; p < 6; ++p) {
        Copy3(c->points[p], before[p]);
        AddScaled3(c->points[p], c->velocity[kVelocityOf[p]], 1.0f);
        // remembered is taken before squaring and collision, so step 9 turns both corrections into
        // velocity; before feeds the sweeps and the axle roll.
        Copy3(c->points[p], remembered[p]);
    }
    float n[3], centre[3];
    ResquareChassis(c->points, params[kParamLength], params[kParamWidth], n, centre);
    // The rider sits width along -n, which becomes up below, the same place StoreBikeContacts puts
    // it.
    for (int i = 0; i < 3; ++i)
        c->rider[i] = centre[i] - n[i] * params[kParamWidth];

    // Step 5: the wheel points against the world.
    uint32_t contacts = 0;
    CollisionHit hits[4];
    for (int k2 = 0; k2 < 4; ++k2) {
        // P0 and P2 sweep the front radius and P1 and P3 the rear; a hit sets the contact bit of
        // the point's own index, not its position in the order.
        int p = kPointOrder[k2];
        float radius =
            (p == kChassisP0 || p == kChassisP2) ? params[kParamFrontRadius] : params[kParamRearRadius];
        CollideSweptSphere(before[p], c->points[p], static_cast<int32_t>(radius), &hits[k2]);
        if (hits[k2].typeMask != 0)
            contacts |= 1u << p;
    }
    ContactSounds(bike, hits, type);
    RiderContact(bike, c, riderBefore, type);
    ChassisBoost(bike, pressed, map);

    // Step 9: what the squaring and the pushes moved becomes motion.
    for (int p = 0; p < 6; ++p) {
        float moved[3];
        Sub3(c->points[p], remembered[p], moved);
        AddScaled3(c->velocity[kVelocityOf[p]], moved, 1.0f);
    }
    Set3(c->up, -n[0], -n[1], -n[2]);
    AlignBikeChassisOnImpact(c, -in.throttle);

    float side[3], forward[3];
    Unit(c->points[kChassisP0], c->points[kChassisP2], side);
    Unit(c->points[kChassisP1], c->points[kChassisP0], forward);
    float slip = 0.0f;
    if (contacts != 0)
        slip = GripAndDrive(bike, c, contacts, in, type, side, forward);
    SkidSound(bike, slip);
    for (auto& v : c->velocity)
        v[1] -= kChassisGravity;

    bike->accelHeld = in.accelerate ? 1 : 0;
    RiderCameraControl(bike, pad, previousButtons, map);
    for (int axle = 0; axle < 2; ++axle) {
        float moved[3];
        Sub3(c->points[kChassisA0 + axle], before[kChassisA0 + axle], moved);
        // Roll is the axle's travel along forward during this call; it is kept for the call and
        // also summed into a running total.
        float roll = Dot3(moved, forward);
        (axle == 0 ? c->frontRoll : c->rearRoll) = roll;
        (axle == 0 ? c->frontRollTotal : c->rearRollTotal) += roll;
    }
    ResolveBikeCollision(c, bike, contacts);
    if (ModelWord(bike) == 0)
        S.selectRiderAnimation(bike);
}

BikeRecord* ResolveBikeCollision(const BikeChassis* c, BikeRecord* bike, uint32_t contactBits)
{
    // contactCounter is reset to 10 by any contact and counts down to 0 over calls without one.
    if (contactBits != 0) {
        bike->contactState = 0;
        bike->contactCounter = 10;
    } else {
        bike->contactState = -1;
        bike->contactCounter = std::max(bike->contactCounter - 1, 0);
    }
    // mended: the stored copies of the wheel points follow the chassis, as
    // the two-wheel step keeps them; a placed start's shots leave from the
    // front copy, and never written it stayed on the start grid.
    Copy3(bike->frontPoint, bike->frontPointPrev);
    Copy3(bike->backPoint, bike->backPointPrev);
    for (int i = 0; i < 3; ++i) {
        bike->frontPoint[i] = (c->points[kChassisP0][i] + c->points[kChassisP2][i]) / 2;
        bike->backPoint[i] = (c->points[kChassisP1][i] + c->points[kChassisP3][i]) / 2;
        bike->position[i] = (bike->frontPoint[i] + bike->backPoint[i]) / 2;
    }
    Copy3(c->points[kChassisA0], bike->axlePoints[0]);
    Copy3(c->points[kChassisA1], bike->axlePoints[1]);
    Copy3(c->up, bike->up);
    Sub3(bike->frontPoint, bike->backPoint, bike->axis);
    NormaliseOr3(bike->axis, 0.0f, 0.0f, 1.0f);
    Copy3(bike->axis, bike->heading);
    Copy3(bike->axis, bike->forward);
    Sub3(c->points[kChassisA0], c->points[kChassisA1], bike->secondAxis);
    NormaliseOr3(bike->secondAxis, bike->axis[0], bike->axis[1], bike->axis[2]);
    Cross3(bike->secondAxis, bike->up, bike->side);
    NormaliseOr3(bike->side, -1.0f, 0.0f, 0.0f);
    float v[3] = {0, 0, 0};
    for (int p = 0; p < 4; ++p)
        AddScaled3(v, c->velocity[p], 0.25f);
    Copy3(v, bike->velocity);
    Copy3(v, bike->velocityCopy);
    Copy3(v, bike->motion);
    bike->speed = Len3(v);
    // v is the mean of the four point velocities; forwardSpeed is 1.5 times its component along
    // axis.
    bike->forwardSpeed = 1.5f * Dot3(v, bike->axis);
    return bike;
}

void StoreBikeContacts(int32_t index, BikeRecord* bike)
{
    if (index < 0 || index >= kMaxBikes)
        return;
    BikeChassis* c = &g_BikeChassis[index];
    // The rider model was given at set-up; a new pose keeps it.
    const BikeModelRoot* riderModel = c->riderModel;
    *c = BikeChassis{};
    c->riderModel = riderModel;
    c->params = g_DefaultChassisParams;
    const float* p = c->params;
    // A bike placed for the first time has no second axis yet.
    const float* forward = IsZero3(bike->secondAxis) ? bike->axis : bike->secondAxis;
    for (int i = 0; i < 3; ++i) {
        float centre = bike->position[i];
        // With the default offsets, P1 lands 20 along side and 50 behind position, and P3 20 the
        // other way; P0 and P2 are these moved forward by the length, so a length of 100 centres
        // the chassis on position.
        c->points[kChassisP1][i] = centre - bike->side[i] * p[16] + bike->up[i] * p[17] + forward[i] * p[18];
        c->points[kChassisP3][i] = centre - bike->side[i] * p[19] + bike->up[i] * p[20] + forward[i] * p[21];
        c->points[kChassisP0][i] = c->points[kChassisP1][i] + forward[i] * p[kParamLength];
        c->points[kChassisP2][i] = c->points[kChassisP3][i] + forward[i] * p[kParamLength];
        c->points[kChassisA0][i] = (c->points[kChassisP0][i] + c->points[kChassisP2][i]) / 2;
        c->points[kChassisA1][i] = (c->points[kChassisP1][i] + c->points[kChassisP3][i]) / 2;
        // The rider starts width along up from the centre, where CollideBikes also places it after
        // squaring.
        c->rider[i] = (c->points[0][i] + c->points[1][i] + c->points[2][i] + c->points[3][i]) / 4 +
                      bike->up[i] * p[kParamWidth];
    }
    Copy3(bike->up, c->up);
}
