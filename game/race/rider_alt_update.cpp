// The hover ride of the restart cheat: a human bike moves as one body in its
// restart state and is re-placed from it every tick.
#include <algorithm>
#include <cmath>

#include "common/random.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "frontend/game_data.h"
#include "race/bike_handling.h"
#include "race/bike_record.h"
#include "race/bike_restart.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/rider_dynamics.h"
#include "race/rider_dynamics_internal.h"
#include "race/start_sequence.h"
#include "race/track_tracker.h"
#include "world/objects/bike_lights.h"

namespace {

// Length of the ground ray cast along gravity, and the gap at which the hover blend falls to its
// floor; a gap of 256 gives a blend of (512 - 256) / 512 = 0.5.
constexpr float kGroundReach = 512.0f;
// A squared distance, so it is compared with d2 without a square root; it stands for 4000 units
// from the lane centre.
constexpr float kLostDistance2 = 1.6e7f;
constexpr int32_t kRespawnSound = 9;
// Fewest ticks of g_FrameCounter between two shove sounds of one bike, measured from
// bike->lastImpactSound.
constexpr int32_t kShoveSoundGap = 15;

float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Unit(float v[3])
{
    SafeNormalise3(&v[0], &v[1], &v[2]);
}

// Maps a stick reading to -1..1 and saturates past ±70, so 35 gives 0.5 and -100 gives -1.
float Clamp70(int8_t stick)
{
    return std::clamp(static_cast<float>(stick), -70.0f, 70.0f) / 70.0f;
}

// Step 2: hovering bikes bounce off one another.
void Shove(BikeRecord* bike, BikeRestartState* s)
{
    // Challenge mode skips shoving entirely.
    if (g_GameMode == kGameModeChallenge)
        return;
    for (int32_t j = 0; j < g_NumBikes; ++j) {
        BikeRecord* other = &g_Bikes[j];
        BikeRestartState* o = RestartStateOf(other);
        // Passes over the bike itself, bikes with no restart state and bikes whose model word is
        // zero.
        if (other == bike || !o || ModelWord(other) == 0)
            continue;
        float between[3];
        for (int k = 0; k < 3; ++k)
            between[k] = s->position[k] - o->position[k];
        float d = std::sqrt(Dot(between, between));
        float reach = (bike->wheelbase + other->wheelbase) / 2.5f;
        // Only pairs closer than the shared reach are shoved, so two wheelbases of 50 give a reach
        // of 40. Coincident bodies (d of zero) are skipped, which also keeps the division below
        // from dividing by zero.
        if (d <= 0.0f || d >= reach)
            continue;
        for (float& c : between)
            c /= d;
        // between points from the other bike to this one, so closing is negative only while they
        // approach; bikes moving apart or sliding past are left alone.
        float closing = Dot(s->velocity, between) - Dot(o->velocity, between);
        if (closing >= 0.0f)
            continue;
        // Each bike gains |closing| along the line, away from the other. The relative approach of
        // closing becomes -closing, so the pair bounces apart at the speed it met.
        for (int k = 0; k < 3; ++k) {
            s->velocity[k] -= between[k] * closing;
            o->velocity[k] += between[k] * closing;
        }
        float zero[3] = {0, 0, 0}, zero2[3] = {0, 0, 0};
        g_RiderServices.applyBikeHitImpulse(bike, zero, -closing * 0.005f);
        g_RiderServices.applyBikeHitImpulse(other, zero2, -closing * 0.005f);
        // Volume grows by 4096 per unit of approach and is capped at 65536, so a closing of -8
        // gives 32768.
        if (g_FrameCounter - bike->lastImpactSound > kShoveSoundGap) {
            auto volume = static_cast<int32_t>(std::min(-closing * 4096.0f, 65536.0f));
            g_RiderServices.playBikeSoundEx(bike, kSoundShove, 1.0f, volume);
            bike->lastImpactSound = g_FrameCounter;
        }
    }
}

// Steps 3 and 4: gravity and the ground ray's hover lift; returns the blend.
float Hover(BikeRecord* bike, BikeRestartState* s, int32_t renderTick, bool starting)
{
    // The body's gravity is averaged half and half with the bike's on every tick, which smooths
    // sudden changes.
    for (int k = 0; k < 3; ++k)
        s->gravity[k] = (s->gravity[k] + bike->gravity[k]) / 2.0f;
    // During the start sequence neither gravity nor hover lift enters the velocity, so the bike
    // holds still.
    if (!starting) {
        for (int k = 0; k < 3; ++k)
            s->velocity[k] += s->gravity[k] * 1.25f;
    }
    // The ray is cast on render ticks and once on the first tick; on the ticks between, the last
    // hit and gap are reused.
    if (renderTick || !s->groundDone) {
        float end[3];
        for (int k = 0; k < 3; ++k)
            end[k] = s->position[k] + kGroundReach * s->gravity[k];
        CollideRay(s->position, end, 0, &s->ground);
        // The ray keeps how far below the body it met the ground.
        for (int k = 0; k < 3; ++k)
            s->groundGap[k] = end[k] - s->position[k];
        if (!s->groundDone)
            DebugPrintf("hover: rider %d rides above the ground at tick %d\n",
                        static_cast<int>(bike - g_Bikes), static_cast<int>(g_FrameCounter));
        s->groundDone = 1;
    }
    // With no ground hit the blend stays at 0.025. Nearer ground raises it, clamped to 0.05..0.5:
    // a gap of 480 gives 0.0625, and a gap of 128 gives 0.75, which is clamped to 0.5.
    float blend = 0.025f;
    if (s->ground.typeMask != 0) {
        float d = std::sqrt(Dot(s->groundGap, s->groundGap));
        blend = std::clamp((kGroundReach - d) / kGroundReach, 0.05f, 0.5f);
        if (!starting) {
            // Lift is 8 / sqrt(gap), capped at 8, so gaps up to 1 get the full 8 and a gap of 64
            // gets 1. It acts against laneGravity.
            float lift = d < 0.001f ? 8.0f : std::min(8.0f / std::sqrt(d), 8.0f);
            for (int k = 0; k < 3; ++k)
                s->velocity[k] -= s->laneGravity[k] * lift;
        }
    }
    // laneGravity eases toward the body's gravity at the blend rate, so it follows faster near the
    // ground.
    for (int k = 0; k < 3; ++k)
        s->laneGravity[k] = s->laneGravity[k] * (1.0f - blend) + s->gravity[k] * blend;
    return blend;
}

// Step 5: steering about gravity, pitch and lean.
void Steer(BikeRecord* bike, BikeRestartState* s, const OSContPad* pad, const RiderControlMap* map,
           float blend)
{
    float steer = static_cast<float>(pad->stickX);
    // Wobble weakens the stick and adds a random offset of Random(100) less 50. A wobble of 60
    // keeps 1 - 120 / 240 = half of the stick.
    if (bike->wobble != 0.0f)
        steer = steer * (1.0f - bike->wobble * 2.0f / 240.0f) + static_cast<float>(Random(100) - 50);
    steer = std::clamp(steer, -70.0f, 70.0f) / 70.0f;
    // Humans get a curve of half the cube plus half the input, which softens small deflections:
    // 0.5 becomes 0.3125.
    if (bike->raceState == kRaceStateHuman)
        steer = 0.5f * steer * steer * steer + 0.5f * steer;
    if (pad->button & map->word[kControlSlide])
        steer *= 2.0f;
    // The rotation normalises its axis; the gravity in use keeps its length.
    float axis[3] = {s->gravity[0], s->gravity[1], s->gravity[2]};
    Mtx turn;
    // The turn is steer / 48 radians per tick, so full lock with slide held (steer 2) turns 1/24.
    MakeRotAxisAngle(&turn, axis, steer / 48.0f);
    float turned[3];
    TransformPoint(&turn, s->forward, turned);
    for (int k = 0; k < 3; ++k)
        s->forward[k] = turned[k];
    Unit(s->forward);

    float pitch = Clamp70(pad->stickY);
    float goal[3];
    // The goal for up opposes gravity, tipped along forward by up to 0.2 of the stick's pitch; up
    // eases toward it at the hover blend.
    for (int k = 0; k < 3; ++k)
        goal[k] = -s->gravity[k] + s->forward[k] * pitch * 0.2f;
    Unit(goal);
    for (int k = 0; k < 3; ++k)
        s->up[k] += (goal[k] - s->up[k]) * blend;
    Unit(s->up);
    float side[3];
    // Forward is rebuilt through side so that it stays square to the new up. Lean then tilts up
    // toward side by 0.03 of the sideways velocity.
    CrossProduct(s->forward, s->up, side);
    Unit(side);
    CrossProduct(s->up, side, s->forward);
    Unit(s->forward);
    float lean = -Dot(s->velocity, side) * 0.03f;
    for (int k = 0; k < 3; ++k)
        s->up[k] += side[k] * lean;
    Unit(s->up);
    for (int k = 0; k < 3; ++k)
        s->upCopy[k] = s->up[k];
}

// Step 7: throttle and brake.
void Drive(BikeRecord* bike, int32_t index, BikeRestartState* s, const OSContPad* pad,
           const RiderControlMap* map, bool starting)
{
    // While starting, the throttle stays cleared and only the skip button is passed on to
    // EarlyStartPress.
    bool slide = (pad->button & map->word[kControlSlide]) != 0;
    bike->throttle = 0;
    if (starting) {
        EarlyStartPress((pad->button & map->word[kControlSkip]) != 0);
        return;
    }
    if (pad->button & map->word[kControlThrottle]) {
        // Players' top speed is 256; computer bikes get 232 + (index & 3) × 64 / 3, so index 5
        // gets about 253.3. The push falls linearly to zero at top speed, slide takes 20% off and
        // boost multiplies it by boostLevel + 1.
        float top = index < g_NumPlayers ? 256.0f : 232.0f + static_cast<float>(index & 3) * 64.0f / 3.0f;
        float a = std::clamp(1.0f - std::sqrt(Dot(s->velocity, s->velocity)) / top, 0.0f, 1.0f);
        if (slide)
            a *= 0.8f;
        a *= bike->boostLevel + 1.0f;
        for (int k = 0; k < 3; ++k)
            s->velocity[k] += s->forward[k] * a;
        bike->throttle = 1;
    }
    if (pad->button & map->word[kControlBrake]) {
        // Braking removes 1.5% of the forward speed and 7.5% of the sideways speed.
        float along = Dot(s->velocity, s->forward);
        float side[3];
        CrossProduct(s->forward, s->up, side);
        Unit(side);
        float across = Dot(s->velocity, side);
        for (int k = 0; k < 3; ++k)
            s->velocity[k] -= s->forward[k] * along * 0.015f + side[k] * across * 0.075f;
    }
}

// Step 8: the body's sweep against the world.
void Move(BikeRecord* bike, BikeRestartState* s)
{
    float from[3], to[3];
    for (int k = 0; k < 3; ++k) {
        from[k] = s->position[k];
        // The sweep spans the velocity times pendingTicks, the ticks counted since the last render
        // tick.
        to[k] = s->position[k] + s->velocity[k] * static_cast<float>(bike->pendingTicks);
    }
    // Read before frontHit is overwritten, so the impact sound marks only a contact that is new
    // this tick.
    bool wasTouching = bike->frontHit.topType >= 0;
    CollisionHit hit;
    CollideSweptSphere(from, to, 32, &hit);
    for (int k = 0; k < 3; ++k)
        s->position[k] = to[k];
    float push[3] = {hit.push[0], hit.push[1], hit.push[2]};
    float length = std::sqrt(Dot(push, push));
    // A non-zero push removes the part of the velocity that drives into the surface.
    if (length > 0.0f) {
        for (float& c : push)
            c /= length;
        float into = Dot(s->velocity, push);
        for (int k = 0; k < 3; ++k)
            s->velocity[k] -= push[k] * into;
    }
    // The surface brake as a share of the velocity for each pending tick.
    float brake = 0.0f;
    if (hit.topType == kSurfaceRough)
        brake = 0.05f;
    else if (hit.topType == kSurfaceOwnPush)
        brake = 0.15f;
    // keep is clamped at zero, so many pending ticks never reverse the velocity; an own-push
    // surface with 4 pending ticks keeps 0.4 of it.
    float keep = std::max(1.0f - brake * static_cast<float>(bike->pendingTicks), 0.0f);
    for (float& v : s->velocity)
        v *= keep;
    // Only bits 0xC of the back hit come from the sweep; its other bits are kept.
    bike->backHit.typeMask = (bike->backHit.typeMask & ~0xCu) | (hit.typeMask & 0xCu);
    bike->frontHit = hit;
    for (int k = 0; k < 3; ++k)
        bike->frontVelocity[k] = s->velocity[k];
    BikeImpactSounds(bike, !wasTouching && hit.topType >= 0, false);
}

// Step 9: a bike far from its lane's centre is put back on the course.
bool Lost(BikeRecord* bike, BikeRestartState* s)
{
    // Uses the centre of the tracker's lane, chosen by the lane's low bit.
    const float* centre = s->tracker.centre[s->tracker.lane & 1];
    float d2 = 0.0f;
    for (int k = 0; k < 3; ++k)
        d2 += (s->position[k] - centre[k]) * (s->position[k] - centre[k]);
    if (d2 < kLostDistance2)
        return false;
    // mended: a put-back that finds no section leaves the bike where it is
    // and does nothing more, rather than re-placing it, cutting its camera
    // and sounding on every tick after.
    if (!RespawnAtMarker(bike))
        return false;
    DebugPrintf("hover: rider %d put back at section %d at tick %d\n", static_cast<int>(bike - g_Bikes),
                static_cast<int>(bike->tracker.node[0]), static_cast<int>(g_FrameCounter));
    // After a successful put-back the bike is snapped to the track, its camera is cut, the view
    // flashes and the respawn sound plays.
    SnapBikeToTrack(bike);
    if (bike->camera)
        UpdateCamera(bike->camera, 1);
    SetBikeViewFlash(bike, 1.0f, 1.0f, 3);
    g_RiderServices.soundPlay(kRespawnSound, 1.0f, 0x10000, 64, 0);
    return true;
}

// Step 11: drag along the body's axes.
void Drag(BikeRecord* bike, BikeRestartState* s, const OSContPad* pad, uint16_t previousButtons,
          const RiderControlMap* map)
{
    float side[3];
    CrossProduct(s->forward, s->up, side);
    Unit(side);
    // Drag takes 1% of the forward speed, 7.5% of the upward speed and 2.5% of the sideways speed.
    // Sideways drag drops to 0.15 of that on the tick slide is released and to 0.01 while slide is
    // held, so the bike drifts.
    float f = Dot(s->velocity, s->forward) * 0.01f;
    float u = Dot(s->velocity, s->up) * 0.075f;
    float k = Dot(s->velocity, side) * 0.025f;
    uint32_t slide = map->word[kControlSlide];
    if ((previousButtons & slide) && !(pad->button & slide))
        k *= 0.15f;
    else if (pad->button & slide)
        k *= 0.01f;
    for (int c = 0; c < 3; ++c)
        s->velocity[c] -= s->forward[c] * f + s->up[c] * u + side[c] * k;
    (void)bike;
}

}  // namespace

// Runs the steps in a fixed order; the unnamed player argument is unused, and a bike with no
// restart state is left untouched.
void RiderAltUpdate(const OSContPad* pad, int32_t index, int32_t, uint16_t previousButtons,
                    const RiderControlMap* map, int32_t renderTick)
{
    BikeRecord* bike = &g_Bikes[index];
    BikeRestartState* s = RestartStateOf(bike);
    if (!s)
        return;
    bool starting = g_StartSequenceState != 0;
    // pendingTicks counts the ticks since the last render tick and is zeroed at the end of each
    // render tick.
    bike->pendingTicks += 1;
    Shove(bike, s);
    float blend = Hover(bike, s, renderTick, starting);
    if (!starting)
        Steer(bike, s, pad, map, blend);
    // Keeps only the buttons that went down this tick.
    auto pressed = static_cast<uint16_t>(pad->button & (pad->button ^ previousButtons));
    RiderBoost(bike, index, pressed, map, bike->pendingTicks);
    // Ground bits 0x3000 raise boost to at least 1.2, with the boost sound only if it was below
    // 0.8.
    if ((s->ground.typeMask & 0x3000) && bike->boostLevel < 1.2f) {
        if (bike->boostLevel < 0.8f)
            PlayBoostSound(bike);
        bike->boostLevel = 1.2f;
    }
    Drive(bike, index, s, pad, map, starting);
    float before[3] = {s->position[0], s->position[1], s->position[2]};
    Move(bike, s);
    // On a tick with a put-back, the tracker update, drag and velocityCopy are skipped.
    if (!Lost(bike, s)) {
        float gravity[3];
        TrackTrackerUpdate(&s->tracker, s->position, gravity);
        Drag(bike, s, pad, previousButtons, map);
        for (int k = 0; k < 3; ++k)
            s->velocityCopy[k] = s->position[k] - before[k];
    }
    RiderCameraControl(bike, pad, previousButtons, map);
    // The restart state is written back into the bike after camera control, and the lap count
    // update supplies the bike's new gravity.
    RestoreBikeRestartState(s, bike);
    float gravity[3];
    UpdateLapCount(bike, gravity);
    for (int k = 0; k < 3; ++k)
        bike->gravity[k] = gravity[k];
    if (renderTick)
        bike->pendingTicks = 0;
}
