#include "race/cpu_riders.h"

#include <algorithm>
#include <cmath>

#include "common/random.h"
#include "console/debug_print.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/bike_types.h"
#include "race/race_order.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/start_sequence.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
#include "race/vec3.h"
#include "weapons/weapon_types.h"

const BranchRecord* g_BranchTable = nullptr;
uint32_t g_BranchCount = 0;
float g_BranchScoreA = 0.0f;
float g_BranchScoreB = 0.0f;

namespace {

constexpr int32_t kClosingQuiet = 60;  // ticks without closing before it is said again

constexpr float kFullLock = 70.0f;
constexpr float kPassClearance = 150.0f;
constexpr float kPassHorizon = 250.0f;
constexpr int32_t kBoostGap = 2000;

struct Drive {
    BikeRecord* bike;
    OSContPad* pad;
    const RiderControlMap* map;
    int32_t lane;
    float axle[3];
    float speed;
    float cosine;
    float low, high;  // the lateral band, offsets along the side axis
    float lateral;    // the bike's own offset along the side axis
    float d;          // turn estimate
};

uint16_t Mask(const Drive& r, int word)
{
    return static_cast<uint16_t>(r.map->word[word] & 0xFFFF);
}

bool Touching(const BikeRecord* bike)
{
    return bike->frontHit.topType >= 0 || bike->backHit.topType >= 0;
}

// The axle laid into the track plane of the lane.
void AxleInTrackPlane(Drive& r)
{
    const TrackTracker& t = r.bike->tracker;
    Sub3(r.bike->frontPoint, r.bike->backPoint, r.axle);
    float n[3];
    Cross3(t.forward[r.lane], t.side[r.lane], n);
    NormaliseKeep3(n);
    AddScaled3(r.axle, n, -Dot3(r.axle, n));
    NormaliseKeep3(r.axle);
}

// Facing backwards: full lock the short way round, brake or creep.
bool Recover(Drive& r)
{
    BikeRecord* bike = r.bike;
    const TrackTracker& t = bike->tracker;
    if (!(r.cosine < -0.1f) && bike->recoveryDirection == 0)
        return false;
    if (r.cosine >= 0.1f) {
        bike->recoveryDirection = 0;
        return false;
    }
    if (Touching(bike) || bike->recoveryDirection == 0) {
        if (r.cosine >= -0.2f && r.cosine < -0.1f)
            bike->recoveryDirection = t.lateral[r.lane] >= 0.0f ? 1 : -1;
        else
            bike->recoveryDirection = Dot3(r.axle, t.side[r.lane]) >= 0.0f ? 1 : -1;
        // mended: the lock's side suits a bike still sliding on backwards; one
        // creeping forwards (the throttle below speed 5) turns the other way
        // under it, so it was steered the long way round, the choice flipped
        // each drive about facing straight back, and it crawled the wrong way
        // for good. The side is swapped while the bike rolls forwards.
        if (Dot3(bike->velocity, r.axle) > 0.0f)
            bike->recoveryDirection = -bike->recoveryDirection;
    }
    r.pad->stickX = static_cast<int8_t>(bike->recoveryDirection >= 0 ? kFullLock : -kFullLock);
    r.pad->button = r.speed >= 5.0f ? Mask(r, kControlBrake) : Mask(r, kControlThrottle);
    return true;
}

bool BranchLink(const TrackSection* sections, int32_t s, int32_t* linked)
{
    uint16_t link = sections[s].link;
    if (link == s || (link & kSectionJump) || link >= TrackSectionCount())
        return false;
    if (!SectionOnRoute(sections[link]))
        return false;
    *linked = link;
    return true;
}

// The side axes along the look-ahead, weighted by how far ahead they lie.
void LookAhead(Drive& r, float sideSum[3], TrackTracker* ahead)
{
    const TrackSection* sections = TrackSections();
    const TrackTracker& t = r.bike->tracker;
    Copy3(t.side[r.lane], sideSum);
    *ahead = t;
    if (!sections)
        return;
    float length = std::max(r.speed * r.cosine, 0.0f) * 20.0f;
    if (g_RaceCheatFlags & kCheatHover)
        length *= 80.0f;
    length += 10.0f;
    float walked = 10.0f;
    float previous[3];
    Copy3(t.centre[r.lane], previous);
    int32_t node = t.node[r.lane];
    // mended: the walk is bounded by the section count, so a chain whose
    // links loop without length cannot hold the race thread.
    for (uint32_t steps = 0; steps < TrackSectionCount() && walked < length && node >= 0; ++steps) {
        int32_t next = TrackNodeNext(sections, node);
        int32_t linked;
        if (next >= 0 && BranchLink(sections, next, &linked) && CpuBranchScore(next, linked, r.bike) < 0.0f)
            next = linked;
        int32_t b = TrackNodeNext(sections, next);
        int32_t d = TrackNodeNext(sections, b);
        if (next < 0 || b < 0 || d < 0)
            break;
        TrackNodePairOffset(ahead, &sections[next], &sections[b], &sections[d], r.lane);
        AddScaled3(sideSum, ahead->side[r.lane], walked / length);
        float step[3];
        Sub3(ahead->centre[r.lane], previous, step);
        walked += Len3(step);
        Copy3(ahead->centre[r.lane], previous);
        node = next;
    }
}

bool Inactive(const BikeRecord* bike)
{
    return !bike->model || bike->outOfBuckets || bike->raceState >= kRaceStateKnockedOut;
}

// The riders just ahead and just behind on the track, or -1.
int32_t Neighbour(const BikeRecord* bike, int32_t step)
{
    int32_t self = static_cast<int32_t>(bike - g_Bikes);
    int32_t count = std::clamp(g_NumBikes, 0, kMaxBikes);
    int32_t slot = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (g_RaceOrderByFraction[i] == self)
            slot = i;
    }
    if (slot < 0)
        return -1;
    for (int32_t k = 1; k < count; ++k) {
        int32_t other = g_RaceOrderByFraction[((slot + step * k) % count + count) % count];
        if (other >= 0 && other < count && other != self && !Inactive(&g_Bikes[other]))
            return other;
    }
    return -1;
}

void SteerForTarget(Drive& r)
{
    BikeRecord* bike = r.bike;
    int32_t best = -1;
    for (int32_t i = 0; i < std::min(bike->targetCount, 4); ++i) {
        if (bike->targets[i] && (best < 0 || bike->targetKey[i] < bike->targetKey[best]))
            best = i;
    }
    if (best < 0)
        return;
    float lateral = bike->targets[best]->lateral;
    if (lateral >= r.low && lateral <= r.high)
        r.low = r.high = lateral;
}

void PassRiderAhead(Drive& r, int32_t ahead)
{
    BikeRecord* bike = r.bike;
    if (ahead < 0) {
        bike->passSide = 0;
        return;
    }
    const BikeRecord* other = &g_Bikes[ahead];
    float apart[3], closing[3];
    Sub3(other->position, bike->position, apart);
    Sub3(bike->frontVelocity, other->frontVelocity, closing);
    float closingSpeed = std::max(Dot3(closing, bike->wheelHeading), 1.0f);
    if (Len3(apart) / closingSpeed >= kPassHorizon) {
        bike->passSide = 0;
        return;
    }
    float l = other->tracker.lateral[other->tracker.lane & 1];
    if (bike->passSide == 0)
        bike->passSide = l < r.lateral ? -1 : 1;
    else if (bike->passSide == -1 && !(l < r.high / 2.0f))
        bike->passSide = 1;
    else if (bike->passSide == 1 && !(l > r.low / 2.0f))
        bike->passSide = -1;
    if (bike->passSide == -1)
        r.low = l + kPassClearance;
    else
        r.high = l - kPassClearance;
}

void RivalCountdown(BikeRecord* bike)
{
    bike->rivalCountdown -= g_FrameTicks;
    if (bike->rivalCountdown > 0)
        return;
    bike->rivalCountdown = 20 + Random(40);
    bike->attackFlag = 0;
    if (g_FrameCounter > 1260 && Random(2) == 0)
        bike->attackFlag = 1;
}

float SteeringError(const Drive& r)
{
    bool hover = (g_RaceCheatFlags & kCheatHover) != 0;
    float mid = (r.low + r.high) / 2.0f;
    float off = r.lateral - mid;
    if (r.lateral >= r.low && r.lateral <= r.high)
        return hover ? 32.0f * r.d + 0.01f * off : 4.0f * r.d + 0.0002f * off;
    return (hover ? 8.0f : 10.0f) * r.d + off / 150.0f;
}

void Buttons(Drive& r, float e)
{
    bool starting = g_StartSequenceState != 0;
    if (e >= -3.0f && e <= 3.0f) {
        if (!starting)
            r.pad->button |= Mask(r, kControlThrottle);
    } else if (r.speed >= 50.0f) {
        r.pad->button |= Mask(r, kControlBrake);
    } else if (!starting) {
        r.pad->button |= Mask(r, kControlThrottle);
    }
}

void Boost(Drive& r)
{
    BikeRecord* bike = r.bike;
    if (!(std::fabs(r.d) < 0.1f) || bike->counterPair[1] == 1 || g_StartSequenceState != 0)
        return;
    int32_t self = static_cast<int32_t>(bike - g_Bikes);
    int32_t count = std::clamp(g_NumBikes, 1, kMaxBikes);
    int32_t slot = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (g_RaceOrderByFraction[i] == self)
            slot = i;
    }
    int32_t ahead = g_RaceOrderByFraction[(slot + 1) % count];
    if (ahead < 0 || ahead >= kMaxBikes)
        return;
    int32_t gap = (g_Bikes[ahead].tracker.progress - bike->tracker.progress) & 0xFFFF;
    if (gap > kBoostGap && bike->counterPair[0] != 0 && bike->boostLevel < 0.1f)
        r.pad->button |= Mask(r, kControlBoost);
}

// Weapon use: by the held weapon's type and where the riders ahead and
// behind are.
void Weapons(Drive& r, int32_t ahead, int32_t behind)
{
    BikeRecord* bike = r.bike;
    if (bike->fireDelay > 0) {
        --bike->fireDelay;
        return;
    }
    auto seen = [&](int32_t other, float& distance, float& cosine) {
        if (other < 0)
            return false;
        float apart[3];
        Sub3(g_Bikes[other].position, bike->position, apart);
        distance = Len3(apart);
        cosine = distance > 0.0f ? Dot3(apart, bike->axis) / distance : 1.0f;
        return true;
    };
    float da = 0, ca = 0, db = 0, cb = 0;
    bool a = seen(ahead, da, ca), b = seen(behind, db, cb);
    auto aligned = [&](float limit) {
        const BikeRecord* o = &g_Bikes[ahead];
        return Dot3(bike->tracker.forward[r.lane], o->tracker.forward[o->tracker.lane & 1]) > limit;
    };
    int32_t type = bike->heldWeapon;
    // reading: "type 4 with 20 in its next word" is the salvo held with the
    // flamethrower as the weapon before it: the word after the held weapon in
    // the rider's weapon fields is the last weapon. It narrows the band onto
    // the rider ahead when that rider lies inside it.
    if (type == MissileSalvo2 && bike->lastWeapon == Flamethrower && a) {
        const BikeRecord* o = &g_Bikes[ahead];
        float l = o->tracker.lateral[o->tracker.lane & 1];
        if (l >= r.low && l <= r.high) {
            // Said as a rider starts closing, not on every drive after.
            static int32_t lastClosing[kMaxBikes];
            int32_t& last = lastClosing[bike - g_Bikes];
            if (g_FrameCounter < last || g_FrameCounter - last > kClosingQuiet)
                DebugPrintf("cpu: rider %d closes on rider %d at tick %d\n", static_cast<int>(bike - g_Bikes),
                            static_cast<int>(ahead), static_cast<int>(g_FrameCounter));
            last = g_FrameCounter;
            r.low = r.high = l;
        }
    }
    bool fire = false;
    int32_t aim = ahead;  // the rider fired at
    if (type >= Mortar2 && type <= Mortar8)
        fire = a && da > 500 && da < 1000 && aligned(0.999f);
    else if (type >= MissileSalvo2 && type <= MissileSalvo6)
        fire = a && da > 500 && da < 2000 && aligned(0.9f);
    else if (type >= HomingMissile1 && type <= HomingMissile5) {
        if (bike->weaponCountdown == 0) {
            fire = a && da > 1000 && da < 4000;
            if (fire)
                bike->weaponCountdown = 120;
        } else {
            --bike->weaponCountdown;
        }
    } else if (type == RearMissile2 || type == RearMissile4) {
        fire = b && db > 500 && db < 5000 && cb < -0.99f;
        aim = behind;
    } else if (type == ForceField || type == IonSideCannon) {
        bool beside = type == ForceField ? (a && da < 1000 && ca > -0.6f && ca < 0.6f) : false;
        fire = beside || (b && db < 500 && cb > -0.6f && cb < 0.6f);
        aim = beside ? ahead : behind;
    } else if (type == BouncingMine) {
        fire = b && db > 1000 && db < 5000;
        aim = behind;
    } else if (type == Flamethrower) {
        fire = b && db < 900 && cb < -0.99f;
        aim = behind;
    } else if (type == Shockwave) {
        fire = b && db < 2000;
        aim = behind;
    } else if (type == kWeaponNone)
        bike->weaponCountdown = 0;
    else if (type != DecoyActive) {
        // mended: the rider drives only on render ticks, so a test of the
        // current tick alone (every 128th) never held when frames kept to the
        // other parity; it now fires when any tick since the last drive was one.
        int32_t ticks = std::max(g_TicksSinceFrame, 1);
        fire = (g_FrameCounter & 127) < ticks;
    }
    if (!fire)
        return;
    // Against a human the skill level may hold the shot back a while.
    if (aim >= 0 && aim < g_NumPlayers && Random(256) < g_DifficultyParams->holdFireChance) {
        bike->fireDelay = g_DifficultyParams->holdFireTicks;
        DebugPrintf("weapon: rider %d holds fire\n", static_cast<int>(bike - g_Bikes));
        return;
    }
    r.pad->button |= Mask(r, kControlWeaponA);
}

}  // namespace

int8_t CpuSteerStick(float error, float speed)
{
    float e = error;
    if (speed < 20.0f)
        e *= 0.3f;
    else if (speed < 60.0f)
        e *= (speed - 20.0f) * 0.0175f + 0.3f;
    // mended: a NaN error (a bike placed from damaged data) reached the
    // conversion to the stick, whose result is then undefined; it steers
    // straight.
    e = std::isnan(e) ? 0.0f : std::clamp(e, -1.0f, 1.0f);
    return static_cast<int8_t>(-kFullLock * e);
}

void CpuRiderDrive(OSContPad* pad, BikeRecord* bike, const RiderControlMap* map)
{
    pad->button = 0;
    pad->stickY = 0;
    Drive r{};
    r.bike = bike;
    r.pad = pad;
    r.map = map;
    TrackTracker& t = bike->tracker;
    r.lane = t.lane & 1;
    AxleInTrackPlane(r);
    r.speed = Len3(bike->velocity);
    int32_t other = r.lane ^ 1;
    if (t.node[other] != -1 && Dot3(r.axle, t.forward[r.lane]) < 0.0f &&
        Dot3(r.axle, t.forward[other]) >= 0.0f)
        r.lane = other;
    r.cosine = Dot3(r.axle, t.forward[r.lane]);
    if (Recover(r))
        return;

    float sideSum[3];
    TrackTracker ahead;
    LookAhead(r, sideSum, &ahead);
    r.d = Dot3(sideSum, r.axle);
    r.lateral = t.lateral[r.lane];
    r.low = -0.6f * ahead.extent1;
    r.high = 0.6f * ahead.extent2;
    SteerForTarget(r);
    int32_t front = Neighbour(bike, 1);
    int32_t back = Neighbour(bike, -1);
    PassRiderAhead(r, front);
    RivalCountdown(bike);
    // The weapon step may narrow the band, so it runs before the error is
    // taken; finished humans use their weapons as computer riders do.
    if (g_StartSequenceState == 0)
        Weapons(r, front, back);
    float e = SteeringError(r);
    Buttons(r, e);
    Boost(r);
    bool dazzled = bike->effectLevel >= 0.4f && bike->effectBytes[0] == 255 && bike->effectBytes[1] == 255 &&
                   bike->effectBytes[2] == 255;
    if (!dazzled)
        pad->stickX = CpuSteerStick(e, r.speed);
    bike->targetCount = 0;
}

float CpuBranchScore(int32_t sectionA, int32_t sectionB, const BikeRecord* bike)
{
    const TrackSection* sections = TrackSections();
    uint32_t count = TrackSectionCount();
    // mended: section and branch indices from the track data are checked
    // against their tables; without a record neither branch is preferred.
    if (!sections || !g_BranchTable || sectionA < 0 || sectionB < 0 ||
        static_cast<uint32_t>(sectionA) >= count || static_cast<uint32_t>(sectionB) >= count)
        return 0.0f;
    uint16_t ia = sections[sectionA].unused20, ib = sections[sectionB].unused20;
    if (ia >= g_BranchCount || ib >= g_BranchCount)
        return 0.0f;
    const int32_t* a = g_BranchTable[ia].word;
    const int32_t* b = g_BranchTable[ib].word;
    // mended: zero weights and a condition of -1 no longer divide by zero;
    // a share with nothing to share gives 0.
    auto share = [](double x, double sum) { return sum != 0.0 ? x / sum : 0.0; };
    double conditionPlusOne = static_cast<double>(bike->condition) + 1.0;
    double k = conditionPlusOne != 0.0 ? 30.0 / conditionPlusOne : 30.0;
    double spread = (static_cast<double>(a[3]) + b[3]) / k;
    double sa = share(a[0], a[0] + static_cast<double>(b[0])) +
                share(a[1], a[1] + static_cast<double>(b[1])) + share(100.0 - a[3], spread);
    double sb = share(b[0], a[0] + static_cast<double>(b[0])) +
                share(b[1], a[1] + static_cast<double>(b[1])) + share(100.0 - b[3], spread);
    if (!std::isfinite(sa) || !std::isfinite(sb))
        return 0.0f;
    if (bike == &g_Bikes[0]) {
        g_BranchScoreA = static_cast<float>(sa);
        g_BranchScoreB = static_cast<float>(sb);
    }
    return static_cast<float>(sb - sa);
}
