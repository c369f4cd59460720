/*
 * Runs the challenge mode's flying targets, each backed by the bike record after the player's
 * (g_Bikes[t + 1]). They fly ahead of the player, fire at the player, and when destroyed may leave
 * a wreck the player rides through to build a chain, which ChallengeDifficulty cashes in for a
 * weapon and sometimes energy. InitChallengeMode allocates the shared record and loads the
 * graphics, and PlaceChallengeTargets must run before UpdateChallengeMode does anything. Each tick
 * UpdateChallengeMode kills damaged targets, flies live ones, lights them, lets them fire and
 * collects wrecks. Once no target remains it spawns a bonus target or the next wave.
 * DrawChallengeTargets draws them per view.
 */
#include "race/challenge_mode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "common/float_matrix.h"
#include "common/random.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/resource_bank.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "present/lighting/object_lights.h"
#include "present/models/bike_model_draw.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/rider_dynamics.h"
#include "race/track_tracker.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "weapons/shots.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"
#include "world/effects/blasts.h"

// The arena-allocated challenge state; null when allocation failed, and then most entry points
// return at once.
ChallengeRecord* g_Challenge;
// Wrecks collected since the last cash-in: a bonus wreck counts two. ChallengeDifficulty zeroes it
// once it pays out.
int32_t g_ChallengeChain;
// Set to 255 by KillTarget, index 0 for the last target of a wave and index 1 for a bonus target;
// zeroed by PlaceChallengeTargets.
int32_t g_ChallengeFlash[2];

namespace {

// Rider services used here for announcer lines, bike sounds and weapon requests.
RiderServices& S = g_RiderServices;

constexpr float kParked = 1048576.0f;
// Half the gap between a target bike's front and back points along its forward vector.
constexpr float kHalfLength = 64.0f;
// No wave or bonus target is spawned before g_FrameCounter reaches this tick.
constexpr int32_t kFirstWaveTick = 781;
constexpr int32_t kRewardSound = 69;
constexpr int32_t kCollectSound = 8;
// Compared squared against the distance from the player's bike midpoint to a wreck.
constexpr float kCollectReach = 256.0f;
// Compared with the target's life, which grows by its rate each tick, so a wreck of a faster wave
// is freed in fewer ticks.
constexpr float kWreckLife = 600.0f;  // ticks a wreck waits to be collected
constexpr float kLightReach = 250000.0f;

// The lights of the targets in turn; the bonus target's is its own.
constexpr uint8_t kTargetColours[6][3] = {{255, 64, 32}, {255, 160, 0},  {255, 255, 64},
                                          {64, 255, 64}, {32, 192, 255}, {255, 64, 255}};
// Used for a bonus target instead of the rotating colours, and does not end the rotation.
constexpr uint8_t kBonusColour[3] = {0, 96, 255};
// The grey used for a target's light and ring before it is first lit.
constexpr uint8_t kUnlitGrey = 160;
// The targets' two graphics in the common bank: the drone and its ring.
constexpr uint32_t kTargetGraphics[2] = {0x5B, 0x5C};
// The rings: three times the graphic's size (eight for a bonus target),
// swelling and shrinking by a fifth about twice a second, three quarters
// opaque.
constexpr float kMarkerScale = 3.0f;
constexpr float kBonusMarkerScale = 8.0f;
constexpr float kMarkerPulse = 0.2f;
constexpr float kMarkerPulseRate = 0.2f;
constexpr uint32_t kMarkerAlpha = 191;
// Index of the next colour in kTargetColours. It advances whenever any target is first lit, bonus
// targets included.
int32_t g_NextTargetColour;
// One light per target slot, cleared, refilled and registered again on every tick that the target
// flies.
DynamicLight g_TargetLights[kChallengeTargets];

// The weapon each pattern group fires; period and cone widen from the first
// value to the second as the perfect waves mount.
struct TargetWeapon {
    // Weapon type passed to FireShot.
    int32_t weapon;
    float period[2];
    float cone[2];  // half-angle, degrees
};
// Rows are groups: states 1..3, 4..6, 7..9 and the bonus state. For example, at 50 perfect waves
// group 0's period is 20 + (5 - 20) × 0.5 = 12.5, rounded to 13 ticks, and its cone is 45 degrees.
constexpr TargetWeapon kTargetWeapons[4] = {
    {6, {20, 5}, {30, 60}}, {7, {10, 10}, {10, 15}}, {8, {30, 20}, {60, 60}}, {9, {8, 4}, {90, 90}}};

// One score band: it applies while the score is below `below`. `step` is the energy each chain
// link above six gives, and `weapons` is indexed by a chain of 2..6.
struct Band {
    int32_t below;
    float step;
    int32_t weapons[5];
};
// For example, a score of 20000 falls in the second row; a chain of 4 there gives weapons[2], type
// 8.
constexpr Band kBands[] = {
    {14000, 15.0f, {0, 4, 7, 17, 21}},     {30000, 10.0f, {1, 4, 8, 17, 21}},
    {50000, 8.0f, {2, 5, 9, 17, 21}},      {60000, 5.0f, {3, 5, 10, 17, 21}},
    {INT32_MAX, 2.0f, {3, 6, 11, 17, 21}},
};

// Returns the first row whose bound exceeds the score. Only a score equal to INT32_MAX passes
// every row and reaches the fallback to the last row.
const Band& BandFor(int32_t score)
{
    for (const Band& b : kBands) {
        if (score < b.below)
            return b;
    }
    return kBands[4];
}

// One wave layout. `state` is the movement state all five targets share, and `phases` feed
// PatternOffset. `lives` are negative starting lives, so the targets start one after another as
// life climbs to 0.
struct Pattern {
    uint32_t state;
    float phases[5];
    float lives[5];
};
constexpr float kPi = std::numbers::pi_v<float>;
// Picked by index 0..8 in SetupChallengeWave. At rate 1, row 0's fifth target waits 1020 ticks
// before flying.
constexpr Pattern kPatterns[9] = {
    {1, {-0.75f, 0.75f, -0.45f, 0.45f, 0.0f}, {-60, -300, -540, -780, -1020}},
    {2, {0.0f, 0.2f, 0.4f, 0.6f, 0.8f}, {-60, -240, -420, -600, -780}},
    {3, {0.0f, 0.4f, 0.8f, 1.2f, 1.6f}, {-60, -180, -300, -420, -540}},
    {4, {-0.75f, 0.75f, 0.0f, -0.75f, 0.75f}, {-60, -60, -240, -420, -420}},
    {5, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f}, {-60, -120, -180, -240, -300}},
    {6, {0.8f, 0.4f, 0.0f, -0.4f, -0.8f}, {-60, -120, -180, -240, -300}},
    {7, {0.0f, kPi, kPi / 4, kPi / 2, 3 * kPi / 2}, {-60, -60, -180, -300, -300}},
    {8, {0.0f, 0.4f, 0.8f, 1.2f, 1.6f}, {-60, -120, -180, -240, -300}},
    {9, {0.0f, 0.6f, 1.2f, 1.8f, 2.4f}, {-60, -90, -120, -150, -180}},
};

// Bike 0 is the player; target t uses bike t + 1, which needs PlaceChallengeTargets to have raised
// g_NumBikes to kMaxBikes.
BikeRecord& TargetBike(int32_t t)
{
    return g_Bikes[t + 1];
}

// A target bike's pose: its two points either side of the position along
// the forward axis.
void PoseTargetBike(BikeRecord& bike, const float* position, const float* forward, const float* up)
{
    for (int k = 0; k < 3; ++k) {
        bike.frontPoint[k] = position[k] + forward[k] * kHalfLength;
        bike.backPoint[k] = position[k] - forward[k] * kHalfLength;
        bike.position[k] = position[k];
    }
    Copy3(forward, bike.axis);
    Copy3(up, bike.up);
}

// The target bike's pose from the target's.
void PlaceChallengeTarget(int32_t t)
{
    ChallengeTarget& target = g_Challenge->targets[t];
    BikeRecord& bike = TargetBike(t);
    PoseTargetBike(bike, target.position, target.forward, target.up);
    // Copying the tracker gives the target bike the same track place as the target.
    bike.tracker = target.tracker;
}

// Resets only the target's pose and velocity; its state, life and bike stay as they were.
void ParkTarget(ChallengeTarget& target)
{
    Set3(target.position, kParked, kParked, kParked);
    Set3(target.forward, 0.0f, 0.0f, 1.0f);
    Set3(target.up, 0.0f, 1.0f, 0.0f);
    Set3(target.velocity, 0.0f, 0.0f, 0.0f);
}

// The target's bike out of the world, as a free target's is.
void ParkTargetBike(int32_t t)
{
    // Moves only the target's bike; the target record keeps its own position.
    const float parked[3] = {kParked, kParked, kParked};
    const float forward[3] = {0.0f, 0.0f, 1.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    PoseTargetBike(TargetBike(t), parked, forward, up);
}

// The offset of a pattern from the track's centre: lateral factor, height
// and look-ahead.
void PatternOffset(ChallengeTarget& target, float* lateral, float* height, float* ahead)
{
    // Time is the shared frame counter, so all targets of a pattern move in step, separated only
    // by their phase.
    auto t = static_cast<float>(g_FrameCounter);
    float phi = target.phase;
    *height = 64.0f;
    *ahead = 1280.0f;
    // lateral is a factor of the track's half-width on one side, height is along the track's up,
    // and ahead is along the player's lane forward. States 1 and 4 hold a fixed lateral equal to
    // the phase.
    switch (target.state) {
    case 1:
    case 4:
        *lateral = phi;
        break;
    case 2:
        *lateral = std::sin(t / 64 + phi);
        break;
    case 3:
    case 5:
    case 7:
        *lateral = std::sin(t / 32 + phi);
        break;
    case 6:
        *lateral = phi;
        *height = std::sin(t / 16) * 64 + 128;
        break;
    case 8:
        *lateral = std::sin(t / 48 + phi);
        *height = std::cos(t / 48 + phi) * 80 + 144;
        break;
    case 9:
        *lateral = std::sin(t / 16 + phi);
        *height = std::fabs(std::sin(t / 16 + phi)) * 64 + 64;
        *ahead = 2048.0f;
        break;
    // Only the bonus state changes the target: its phase drifts by 0..1/24 each tick, so its
    // sideways swing never settles into a fixed rhythm.
    case kTargetBonus:
        *lateral = std::sin(phi);
        *height = std::sin(t / 24) * 80 + 176;
        *ahead = std::sin(t / 40) * 512 + 2048;
        target.phase += (std::sin(t / 50) + 1) / 48;
        break;
    default:
        *lateral = 0.0f;
        *height = 80.0f;
        break;
    }
}

// Steers a flying target towards a goal point set relative to the player's bike on the player's
// lane, then places its bike there.
void FlyTarget(int32_t t)
{
    ChallengeTarget& target = g_Challenge->targets[t];
    const TrackTracker& track = g_Bikes[0].tracker;
    // Bit 0 of the lane picks which of the tracker's two sets of lane vectors to use.
    int lane = track.lane & 1;
    float lateral, height, ahead;
    PatternOffset(target, &lateral, &height, &ahead);
    // Once a bonus target's life reaches 1200 it stops its pattern and hangs straight ahead at a
    // fixed height and distance.
    if (target.state == kTargetBonus && target.life >= 1200)
        lateral = 0, height = 176, ahead = 2048;
    // Positive factors use the extent on one side of the track and negative factors the other. For
    // example, lateral 0.5 with extent2 400 gives a side offset of 0.5 × 400 × 0.8 = 160.
    float extent = lateral >= 0 ? track.extent2 : track.extent1;
    float side = lateral * extent * 0.8f;
    // The pattern eases in over the target's first 120 ticks.
    float ease = std::clamp(target.life / 120.0f, 0.0f, 1.0f);
    // At ease 0 the goal is 1024 behind the player. At life 60 (ease 0.5) with ahead 1280 it is
    // -1024 + 2304 × 0.5 = 128 ahead.
    ahead = -1024.0f + (ahead + 1024.0f) * ease;
    // Up is opposite to the lane's gravity, with world up when the gravity is zero, so the
    // normalise never sees a zero vector.
    float up[3] = {-track.gravity[lane][0], -track.gravity[lane][1], -track.gravity[lane][2]};
    if (Dot3(up, up) == 0.0f)
        Set3(up, 0.0f, 1.0f, 0.0f);
    Normalise3InPlace(up);
    float goal[3];
    for (int k = 0; k < 3; ++k)
        goal[k] = g_Bikes[0].position[k] + ahead * track.forward[lane][k] + side * track.side[lane][k] +
                  height * up[k];
    const float from[3] = {target.position[0], target.position[1], target.position[2]};
    for (int k = 0; k < 3; ++k) {
        // A damped spring: 95% of the old velocity is kept and 5% of the remaining distance to the
        // goal is added each tick.
        target.velocity[k] = target.velocity[k] * 0.95f + (goal[k] - target.position[k]) * 0.05f;
        target.position[k] += target.velocity[k];
    }
    CollisionHit hit{};
    CollideSweptSphere(from, target.position, 64, &hit);
    float motion[3];
    Copy3(target.velocity, motion);
    // Forward follows the motion only while the target is moving, so a nearly still target keeps
    // its last heading.
    if (Dot3(motion, motion) > 1e-6f) {
        Normalise3InPlace(motion);
        Copy3(motion, target.forward);
    }
    Copy3(up, target.up);
    // The target takes the player's tracker, so its track place is the player's.
    target.tracker = track;
    PlaceChallengeTarget(t);
}

// The target's dying run: state kTargetDyingLast or kTargetDyingBonus, its
// life counted again from 0.
void StartChallengeTargetDeath(uint32_t state, int32_t t)
{
    ChallengeTarget& target = g_Challenge->targets[t];
    target.state = state;
    target.life = 0;
}

// Scores the kill, blows the target up and either frees the slot or turns the target into a wreck.
void KillTarget(int32_t t)
{
    ChallengeTarget& target = g_Challenge->targets[t];
    ChallengeRecord& c = *g_Challenge;
    bool bonus = target.state == kTargetBonus;
    BikeRecord& wreck = TargetBike(t);
    // The target's bike is handed to the blast as its bike; a bonus target gets the medium blast.
    if (bonus)
        CreateMediumBlast(&wreck, target.position, target.forward, target.up);
    else
        CreateSmallBlast(&wreck, target.position, target.forward, target.up);
    if (bonus) {
        g_Bikes[0].raceScore += c.bonusValue;
        g_ChallengeFlash[1] = 255;
    } else {
        g_Bikes[0].raceScore += 100;
    }
    // Tested before the decrement: remaining 1 means this is the wave's last target. Killing it
    // scores 100 + 500 unless the flag is set.
    bool last = c.remaining == 1 && !c.flag && !bonus;
    if (last) {
        g_Bikes[0].raceScore += 500;
        g_ChallengeFlash[0] = 255;
    }
    --c.remaining;
    // waveKills is compared with waveTargets later to count a perfect wave.
    ++c.waveKills;
    DebugPrintf("challenge: target %d destroyed at tick %d, score %d\n", static_cast<int>(t),
                static_cast<int>(g_FrameCounter), static_cast<int>(g_Bikes[0].raceScore));
    // Only bonus and last targets leave a wreck to collect; other targets are freed at once.
    if (bonus) {
        S.queueAnnouncer(135, 0);
        StartChallengeTargetDeath(kTargetDyingBonus, t);
    } else if (last) {
        S.queueAnnouncer(134, 0);
        StartChallengeTargetDeath(kTargetDyingLast, t);
    } else {
        InitChallengeTarget(t);
    }
}

}  // namespace

void InitChallengeMode()
{
    // On failure g_Challenge stays null and the mode stays off, though the resource lists below
    // are still preloaded.
    g_Challenge = static_cast<ChallengeRecord*>(ArenaAlloc(sizeof(ChallengeRecord)));
    if (g_Challenge) {
        // Zeroes every counter and target before PlaceChallengeTargets sets them up.
        std::memset(g_Challenge, 0, sizeof(ChallengeRecord));
        for (int32_t g = 0; g < 2; ++g) {
            g_Challenge->graphics[g] =
                GetDisplayListResource(MakeResourceId(kCommonBankSlot, kTargetGraphics[g]));
            // A missing graphic stays null, which GraphicList turns into 0, and drawing then falls
            // back to the target bikes.
            if (g_Challenge->graphics[g] == nullptr)
                DebugPrintf("challenge: target graphic 0x%x missing; the target bikes stand in\n",
                            kTargetGraphics[g]);
        }
    }
    // The weapons the targets fire and the chain rewards hand out.
    for (int32_t list : {0, 4, 7, 17, 21})
        PreloadResourceList(list);
}

// Fires the target's weapon at the player when its period, range, aim and line of fire allow, and
// returns FireShot's result. It returns 0 for a bad index, a missing record or a state with no
// weapon group.
int32_t ChallengeTargetFire(int32_t t)
{
    if (!g_Challenge || t < 0 || t >= kChallengeTargets)
        return 0;
    ChallengeTarget& target = g_Challenge->targets[t];
    int32_t group;
    if (target.state >= 1 && target.state <= 3)
        group = 0;
    else if (target.state >= 4 && target.state <= 6)
        group = 1;
    else if (target.state >= 7 && target.state <= 9)
        group = 2;
    else if (target.state == kTargetBonus)
        group = 3;
    else
        return 0;
    const TargetWeapon& w = kTargetWeapons[group];
    // q rises with the perfect-wave count and is capped at 1 at 100 waves.
    const float q = std::min(static_cast<float>(g_Challenge->perfectWaves) / 100.0f, 1.0f);
    const auto period = static_cast<int32_t>(w.period[0] + (w.period[1] - w.period[0]) * q + 0.5f);
    const float cone = (w.cone[0] + (w.cone[1] - w.cone[0]) * q) * std::numbers::pi_v<float> / 180.0f;
    // Fires once every period ticks. The offset t × period / 7 staggers the targets: with period
    // 13, target 2 is offset by 3 and fires when (tick + 3) % 13 == 0.
    if (period <= 0 || (g_FrameCounter + t * period / 7) % period != 0)
        return 0;
    float to[3];
    Sub3(g_Bikes[0].position, target.position, to);
    const float d2 = Dot3(to, to);
    // Only a player within 512 units is shot at; a zero distance is rejected before the divide.
    if (d2 > 512.0f * 512.0f || d2 <= 0.0f)
        return 0;
    const float d = std::sqrt(d2);
    for (float& v : to)
        v /= d;
    // The player must lie inside the cone around the target's backward heading; dot(to, forward)
    // must be at most -cos(cone).
    if (Dot3(to, target.forward) > -std::cos(cone))
        return 0;
    // A target of the weaving pattern does not shoot through another one.
    for (int32_t o = 0; o < kChallengeTargets; ++o) {
        const ChallengeTarget& other = g_Challenge->targets[o];
        // Only other flying targets in state 2 can block a shot.
        if (o == t || other.state != 2 || other.life < 0)
            continue;
        float off[3];
        Sub3(other.position, target.position, off);
        const float od2 = Dot3(off, off);
        if (od2 > 64.0f * 64.0f || od2 <= 0.0f)
            continue;
        // The shot is held when such a target lies within 64 units and within 30 degrees of the
        // line to the player.
        if (Dot3(off, to) >= std::cos(std::numbers::pi_v<float> / 6) * std::sqrt(od2))
            return 0;
    }
    // The shot is fired by the target's bike from the target's position.
    return FireShot(&TargetBike(t), target.position, w.weapon, 0);
}

// Collects each wreck within reach of the player's bike midpoint, frees its slot, raises the chain
// and plays the chain's sound and announcer line.
void CollectChallengeTargets()
{
    if (!g_Challenge)
        return;
    BikeRecord& bike = g_Bikes[0];
    float mid[3];
    for (int k = 0; k < 3; ++k)
        mid[k] = (bike.frontPoint[k] + bike.backPoint[k]) * 0.5f;
    static constexpr int32_t kChainLines[6] = {136, 115, 123, 127, 119, 125};
    for (int32_t t = 0; t < kChallengeTargets; ++t) {
        ChallengeTarget& target = g_Challenge->targets[t];
        if (target.state != kTargetDyingLast && target.state != kTargetDyingBonus)
            continue;
        float d[3];
        Sub3(target.position, mid, d);
        if (Dot3(d, d) > kCollectReach * kCollectReach)
            continue;
        const bool bonus = target.state == kTargetDyingBonus;
        g_ChallengeChain += bonus ? 2 : 1;
        // The "player counter" that doubles a fresh chain is read as the
        // run of perfect waves.
        if (g_ChallengeChain == 1 && g_Challenge->perfectWaves >= 3)
            ++g_ChallengeChain;
        InitChallengeTarget(t);
        S.playBikeSoundEx(&bike, kCollectSound, 1.0f, 0x10000);
        const int32_t chain = g_ChallengeChain;
        DebugPrintf("challenge: wreck collected, chain %d\n", static_cast<int>(chain));
        S.queueAnnouncer(chain >= 1 && chain <= 6 ? kChainLines[chain - 1] : 137, 0);
    }
}

// Frees the slot and parks the target and its bike. Life -1 hides it from drawing and pose
// queries; remaining is left to the caller.
void InitChallengeTarget(int32_t t)
{
    ChallengeTarget& target = g_Challenge->targets[t];
    target.state = kTargetFree;
    target.threshold = -1.0f;
    target.countdown = 0;
    target.life = -1.0f;
    ParkTarget(target);
    PlaceChallengeTarget(t);
    TargetBike(t).raceState = kRaceStateTarget;
    TargetBike(t).finishMarker = 255;
}

// Raising g_NumBikes to kMaxBikes is what lets UpdateChallengeMode run; until this call it returns
// at once.
void PlaceChallengeTargets()
{
    if (!g_Challenge)
        return;
    g_NumBikes = kMaxBikes;
    const float direction[3] = {0.0f, 0.0f, 1.0f};
    const float parked[3] = {kParked, kParked, kParked};
    for (int32_t t = 0; t < kChallengeTargets; ++t) {
        BikeRecord& bike = TargetBike(t);
        PlaceRider(&bike, direction, parked, 1);
        bike.playerIndex = t + 1;
        bike.scale = 1.0f;
        // Copied before InitChallengeTarget, because PlaceChallengeTarget copies the target's
        // tracker back onto the bike.
        g_Challenge->targets[t].tracker = bike.tracker;
        InitChallengeTarget(t);
    }
    g_ChallengeChain = 0;
    g_Bikes[0].raceScore = 0;
    g_Challenge->remaining = 0;
    g_Challenge->flag = 0;
    g_ChallengeFlash[0] = g_ChallengeFlash[1] = 0;
}

// Free slots come first, then a wreck is reclaimed; returns -1 only when every target is flying.
int32_t FindFreeChallengeTarget()
{
    if (!g_Challenge)
        return -1;
    for (int32_t t = 0; t < kChallengeTargets; ++t) {
        if (g_Challenge->targets[t].state == kTargetFree)
            return t;
    }
    for (int32_t t = 0; t < kChallengeTargets; ++t) {
        uint32_t s = g_Challenge->targets[t].state;
        if (s == kTargetDyingLast || s == kTargetDyingBonus)
            return t;
    }
    return -1;
}

// Sets up a target in the slot FindFreeChallengeTarget gives; a reclaimed wreck vanishes
// uncollected. Returns the slot or -1.
int32_t SpawnChallengeTarget(uint32_t state, float threshold, float phase, float life, float rate)
{
    int32_t t = FindFreeChallengeTarget();
    if (t < 0)
        return -1;
    ChallengeTarget& target = g_Challenge->targets[t];
    target.state = state;
    target.threshold = threshold;
    target.phase = phase;
    target.life = life;
    target.rate = rate;
    target.lit = 0;
    target.tracker = g_Bikes[0].tracker;
    int lane = target.tracker.lane & 1;
    // Starts at the centre of the player's lane, facing back along the track.
    Copy3(target.tracker.centre[lane], target.position);
    for (int k = 0; k < 3; ++k)
        target.forward[k] = -target.tracker.forward[lane][k];
    if (Dot3(target.forward, target.forward) == 0.0f)
        Set3(target.forward, 0.0f, 0.0f, -1.0f);
    Set3(target.up, 0.0f, 1.0f, 0.0f);
    Set3(target.velocity, 0.0f, 0.0f, 0.0f);
    // The target's bike stays parked out of the world until the target's
    // life begins and its flight places it: a wave waiting at the player's
    // stretch of track would else be caught, unseen, by a blast there, and
    // a whole wave fall to one blast the moment it is set up.
    ParkTargetBike(t);
    // Full energy and no hit, so the threshold check in UpdateChallengeMode cannot kill the new
    // target at once.
    TargetBike(t).energy = 100.0f;
    TargetBike(t).hitTick = 0;
    // Counted even for a reclaimed wreck, whose own kill was already subtracted.
    ++g_Challenge->remaining;
    ++g_Challenge->waveTargets;
    return t;
}

// Lays out the next wave from the wave counter and perfect-wave count; expects g_Challenge to be
// non-null.
void SetupChallengeWave()
{
    ChallengeRecord& c = *g_Challenge;
    int32_t w = c.waveCounter % 76;
    int32_t p = c.perfectWaves;
    c.remaining = 0;
    c.flag = 0;
    c.waveKills = 0;
    c.waveTargets = 0;
    // Waves are counted modulo 76. Wave 7 gives b = 0 and one 800-point bonus, wave 75 gives b =
    // 68 and three 10000-point bonuses, and waves below 7 give none.
    int32_t b = w - 7;
    c.bonusCount = 0;
    auto bonus = [&](int32_t count, int32_t value) {
        c.bonusCount = count;
        c.bonusValue = value;
    };
    if (b == 0 || b == 8 || b == 16)
        bonus(1, 800);
    else if (b == 22 || b == 28 || b == 34 || b == 40)
        bonus(1, 1200);
    else if (b == 44 || b == 48 || b == 52 || b == 56)
        bonus(1, 2000);
    else if (b == 58 || b == 60 || b == 62 || b == 64)
        bonus(1, 3000);
    else if (b >= 65 && b <= 67)
        bonus(1, 5000);
    else if (b == 68)
        bonus(3, 10000);
    // Energy below which a bonus target dies. For example, wave 20 with 8 perfect waves gives 80 -
    // 10 - 2 = 68.
    c.bonusThreshold =
        std::clamp(80.0f - static_cast<float>(w) / 2 - static_cast<float>(p) / 4, 0.0f, 100.0f);
    // With no perfect waves a target dies once its energy drops below 98; each 8 perfect waves
    // lowers this by one.
    float threshold = std::clamp(98.0f - static_cast<float>(p) / 8, 0.0f, 100.0f);
    // Life gained per tick: 256 perfect waves double it, so targets start and wrecks expire
    // sooner.
    float rate = static_cast<float>(p) / 256 + 1;
    // The base pattern grows with the wave: wave 38 gives 342 / 76 = 4. Three random rises and
    // falls then move it by at most three either way before the clamp to 0..8.
    int32_t pattern = w * 9 / 76;
    // Two draws a round, the rise first: +1 on the first, -1 on the second.
    for (int i = 0; i < 3; ++i) {
        if (Random(2))
            ++pattern;
        if (Random(2))
            --pattern;
    }
    pattern = std::clamp(pattern, 0, 8);
    const Pattern& pat = kPatterns[pattern];
    // A spawn with no slot left is dropped, so a wave can hold fewer than five targets.
    for (int i = 0; i < 5; ++i)
        SpawnChallengeTarget(pat.state, threshold, pat.phases[i], pat.lives[i], rate);
    ++c.waveCounter;
}

// The chain is clamped to 2..6, which gives band indices 0..4.
int32_t ChallengeRewardWeapon(int32_t score, int32_t chain)
{
    return BandFor(score).weapons[std::clamp(chain, 2, 6) - 2];
}

float ChallengeEnergyStep(int32_t score)
{
    return BandFor(score).step;
}

// Cashes in the chain. A chain of 1 only gives a sound and a line. Longer chains wait while the
// launcher is busy; links above six become energy, then a weapon is requested and the chain is
// zeroed.
void ChallengeDifficulty()
{
    int32_t& c = g_ChallengeChain;
    BikeRecord& bike = g_Bikes[0];
    if (c <= 0)
        return;
    if (c == 1) {
        S.playBikeSoundEx(&bike, kRewardSound, 1.0f, 0x10000);
        S.queueAnnouncer(136, 0);
        // reading: a chain of one also runs "the bike-0 reaction" of the
        // rider update, which has none; the sound and the line are all it
        // gives.
        c = 0;
        return;
    }
    // A weapon still in the launcher's hands keeps the chain for later.
    if (bike.launcher != nullptr && bike.launcher->state != kBodyIdle && bike.launcher->state != kBodyThrown)
        return;
    if (c > 6) {
        // For example, a chain of 9 at score 20000 adds 3 × 10 = 30 energy, capped at 100, and
        // then pays out as a chain of 6: weapon 21.
        bike.energy = std::min(
            bike.energy + static_cast<float>(c - 6) * ChallengeEnergyStep(g_Bikes[0].raceScore), 100.0f);
        c = 6;
    }
    S.playBikeSoundEx(&bike, kRewardSound, 1.0f, 0x10000);
    const int32_t weapon = ChallengeRewardWeapon(g_Bikes[0].raceScore, c);
    DebugPrintf("challenge: a chain of %d cashed in for weapon type %d\n", static_cast<int>(c),
                static_cast<int>(weapon));
    S.requestWeapon(&bike, weapon);
    c = 0;
}

// Per tick: check kills, move wrecks, hold waiting targets, fly live ones, then collect wrecks and
// start the next bonus target or wave.
void UpdateChallengeMode()
{
    if (!g_Challenge || g_NumBikes < kMaxBikes)
        return;
    ChallengeRecord& c = *g_Challenge;
    for (int32_t t = 0; t < kChallengeTargets; ++t) {
        ChallengeTarget& target = c.targets[t];
        if (target.state == kTargetFree)
            continue;
        BikeRecord& bike = TargetBike(t);
        bool dying = target.state == kTargetDyingLast || target.state == kTargetDyingBonus;
        // A target dies when its bike's energy falls below its threshold or its bike has been hit.
        // This covers waiting targets too, whose bikes are parked.
        if (!dying && (bike.energy < target.threshold || bike.hitTick > 0)) {
            KillTarget(t);
            continue;
        }
        // Life rises even while waiting: a life of -60 at rate 1.25 starts flying after 48 ticks.
        target.life += target.rate;
        if (dying) {
            // The wreck coasts to a halt and hangs there for the player to
            // ride through; left alone too long, the slot is freed.
            if (target.life > kWreckLife) {
                InitChallengeTarget(t);
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                target.velocity[k] *= 0.95f;
                target.position[k] += target.velocity[k];
            }
            PlaceChallengeTarget(t);
            continue;
        }
        if (target.life < 0) {
            // Waiting to start: it starts from the player's stretch of track,
            // not from wherever the player was when the wave began.
            const TrackTracker& track = g_Bikes[0].tracker;
            Copy3(track.centre[track.lane & 1], target.position);
            continue;
        }
        FlyTarget(t);
        // The colour is chosen once, on the first flying tick, and kept until the slot is freed.
        if (!target.lit) {
            const uint8_t* colour =
                target.state == kTargetBonus ? kBonusColour : kTargetColours[g_NextTargetColour];
            g_NextTargetColour = (g_NextTargetColour + 1) % 6;
            std::memcpy(target.lightColour, colour, 3);
            target.lit = 1;
        }
        DynamicLight& light = g_TargetLights[t];
        light = DynamicLight{};
        std::memcpy(light.colour, target.lightColour, 3);
        Copy3(target.position, light.position);
        light.limit = kLightReach;
        light.kind = kLightPoint;
        RegisterDynamicLight(&light);
        ChallengeTargetFire(t);
        // Out of the player's sight: out of play.
        const ViewCamera* camera = g_Bikes[0].camera;
        float d[3];
        Sub3(target.position, camera ? camera->eye : g_Bikes[0].position, d);
        float far = camera ? static_cast<float>(camera->farDistance) : 6000.0f;
        // Gone beyond about 1.41 times the view's far distance (about 8485 for 6000). It is
        // removed without counting as a kill, so the wave cannot be perfect.
        if (Dot3(d, d) > 2.0f * far * far) {
            --c.remaining;
            InitChallengeTarget(t);
        }
    }
    CollectChallengeTargets();
    // Nothing new starts while any target remains or before the first-wave tick.
    if (c.remaining > 0 || g_FrameCounter < kFirstWaveTick)
        return;
    if (c.bonusCount > 0) {
        // Checked before each bonus spawn: the count rises only when every target spawned since
        // the last reset was killed.
        if (c.waveKills == c.waveTargets && c.waveTargets > 0)
            ++c.perfectWaves;
        c.waveKills = c.waveTargets = 0;
        // One bonus target per empty field: its spawn raises remaining, so the next one waits
        // until it is gone.
        if (SpawnChallengeTarget(kTargetBonus, c.bonusThreshold, 0.0f, -60.0f, 1.0f) >= 0)
            --c.bonusCount;
        return;
    }
    // A new wave starts only while the player moves forward along the lane.
    if (Dot3(g_Bikes[0].velocity, g_Bikes[0].tracker.forward[g_Bikes[0].tracker.lane & 1]) > 0.0f)
        SetupChallengeWave();
}

// Returns 1 and the pose for a flying or dying target, 0 for a free or waiting one or a bad index.
int32_t GetChallengeTargetPose(int32_t t, float position[3], float forward[3], float up[3])
{
    if (!g_Challenge || t < 0 || t >= kChallengeTargets || g_Challenge->targets[t].state == kTargetFree ||
        g_Challenge->targets[t].life < 0)
        return 0;
    const ChallengeTarget& target = g_Challenge->targets[t];
    Copy3(target.position, position);
    Copy3(target.forward, forward);
    Copy3(target.up, up);
    return 1;
}

namespace {

// The first list of a graphic's table, or 0.
uint32_t GraphicList(const void* graphic)
{
    uint32_t list = 0;
    // The list is the graphic's first four bytes; a null graphic gives 0, which callers read as no
    // graphic.
    if (graphic != nullptr)
        std::memcpy(&list, graphic, 4);
    return list;
}

// A target's own lights: its colour (mid grey before it is lit) from above
// and a third of it all round.
void AppendTargetLights(const ChallengeTarget& target)
{
    // The lights come from the frame pool; when it is empty the target is drawn without its own
    // lights.
    auto* block = static_cast<Lights7*>(FramePoolTake(sizeof(Lights7)));
    if (block == nullptr)
        return;
    *block = Lights7{};
    for (int k = 0; k < 3; ++k) {
        const uint8_t c = target.lit ? target.lightColour[k] : kUnlitGrey;
        block->light[0].colour[k] = block->light[0].colourCopy[k] = c;
        block->ambient.colour[k] = block->ambient.colourCopy[k] = static_cast<uint8_t>(c / 3);
        // The light shines along the target's up vector, scaled to a signed byte.
        block->light[0].direction[k] = static_cast<int8_t>(std::lround(target.up[k] * 127.0f));
    }
    AppendGbi(dl::SetGeometryMode(kGeomLighting));
    AppendGbi(dl::NumLights(1));
    AppendGbi(dl::MoveMem(MoveMemLight(0), console::ToConsole(&block->light[0])));
    AppendGbi(dl::MoveMem(MoveMemLight(1), console::ToConsole(&block->ambient)));
}

// The matrix of `basis` placed at `position` relative to the view's eye.
bool AppendTargetMatrix(const Mtx& basis, const float position[3], const ViewCamera* camera)
{
    // Returns false when no matrix slot is left; both callers then stop drawing the remaining
    // targets.
    Mtx* slot = TakeMatrixSlot();
    if (slot == nullptr)
        return false;
    // The position is made relative to the view's eye.
    OffsetMatrixCopy(&basis, slot, position[0] - camera->eye[0], position[1] - camera->eye[1],
                     position[2] - camera->eye[2]);
    AppendGbi(dl::Matrix(console::ToConsole(slot), kMtxLoad));
    return true;
}

// True for a flying or dying target within the view's far distance.
bool Drawn(const ChallengeTarget& target, const ViewCamera* camera)
{
    if (target.state == kTargetFree || target.life < 0)
        return false;
    float d[3];
    Sub3(target.position, camera->eye, d);
    const float far = static_cast<float>(camera->farDistance);
    return Dot3(d, d) <= far * far;
}

// The ring around each target, turned to the view and pulsing with the
// frame counter; a bonus target's ring is the larger.
void DrawChallengeMarkers(const ViewCamera* camera, uint32_t list)
{
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
    AppendGbi(dl::RenderPreset(kPresetZWrite, 0));
    const float pulse = 1.0f + kMarkerPulse * std::sin(static_cast<float>(g_FrameCounter) * kMarkerPulseRate);
    for (int32_t t = 0; t < kChallengeTargets; ++t) {
        const ChallengeTarget& target = g_Challenge->targets[t];
        // Wrecks and targets out of view get no ring.
        if (!Drawn(target, camera) || target.state == kTargetDyingLast || target.state == kTargetDyingBonus)
            continue;
        float toEye[3];
        Sub3(camera->eye, target.position, toEye);
        if (Dot3(toEye, toEye) <= 0.0f)
            continue;
        const float scale = (target.state == kTargetBonus ? kBonusMarkerScale : kMarkerScale) * pulse;
        Mtx turn, sized, basis;
        // The ring faces the eye, with the camera's up as its up, and is scaled by the pulse.
        AlignBasis(&turn, toEye[0], toEye[1], toEye[2], camera->up[0], camera->up[1], camera->up[2]);
        MakeScale(&sized, scale, scale, scale);
        MatMul(&sized, &turn, &basis);
        if (!AppendTargetMatrix(basis, target.position, camera))
            break;
        // Unlit rings are light grey; the low byte takes the ring's alpha.
        uint32_t colour = 0xC0C0C000u;
        if (target.lit)
            colour = static_cast<uint32_t>(target.lightColour[0]) << 24 |
                     static_cast<uint32_t>(target.lightColour[1]) << 16 |
                     static_cast<uint32_t>(target.lightColour[2]) << 8;
        AppendGbi(dl::SetPrimColor(colour | kMarkerAlpha));
        AppendGbi(dl::Call(list));
    }
    // Restores the render state the ring pass changed.
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
    AppendGbi(dl::RenderPreset(kPresetZWrite, 1));
    AppendGbi(dl::SetPrimColor(0xFFFFFFFFu));
    AppendGbi(dl::RenderPreset(kPresetAutoReset, 1));
}

}  // namespace

// Each target in play as the challenge's own drone, lit by its light's
// colour, then the pulsing rings around them. Without the graphics the
// target bikes' models stand for them.
void DrawChallengeTargets(ViewCamera* camera)
{
    // Draws only in game mode 2 and needs a camera.
    if (!g_Challenge || camera == nullptr || g_GameMode != 2)
        return;
    const uint32_t body = GraphicList(g_Challenge->graphics[0]);
    const uint32_t marker = GraphicList(g_Challenge->graphics[1]);
    // One light set, overwritten before each fallback bike model is drawn.
    static Lights7 lights;
    // The opaque set-up is needed only when the drone graphic exists.
    if (body != 0) {
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::RenderPreset(kPresetOpaque, 1));
        AppendGbi(dl::RenderPreset(kPresetAutoReset, 1));
    }
    for (int32_t t = 0; t < kChallengeTargets; ++t) {
        const ChallengeTarget& target = g_Challenge->targets[t];
        BikeRecord& bike = TargetBike(t);
        if (!Drawn(target, camera))
            continue;
        if (body != 0) {
            Mtx basis;
            AlignBasis(&basis, target.forward[0], target.forward[1], target.forward[2], target.up[0],
                       target.up[1], target.up[2]);
            AppendTargetLights(target);
            // Out of matrix slots: the remaining targets are skipped.
            if (!AppendTargetMatrix(basis, target.position, camera))
                break;
            AppendGbi(dl::Call(body));
            continue;
        }
        if (bike.model == nullptr)
            continue;
        // Fallback: the target bike's model is lit by ambient light in the target's colour only.
        lights = Lights7{};
        for (int k = 0; k < 3; ++k)
            lights.ambient.colour[k] = lights.ambient.colourCopy[k] =
                target.lit ? target.lightColour[k] : kUnlitGrey;
        DrawBikeModel(&bike, camera, 0, &lights, 0.0f, 0.0f, 1, -1);
    }
    // Rings are drawn after all the bodies, and only when the ring graphic was loaded.
    if (marker != 0)
        DrawChallengeMarkers(camera, marker);
}
