/*
 * Runs the shot pool. FireShot takes the first free record and fills it from a bike (aimed at the
 * rider nearest the shooter's axis) or from a ShotLaunch, or places a bare flash; SetupShot then
 * claims streak sub-slots from the pool's shared table. UpdateShots moves each flying record by
 * velocity times frame ticks, sweeps that motion against bikes in three proximity buckets keyed by
 * the shot's progress, then against walls, which may bounce it. An ended shot gives back its
 * sub-slots and turns into a flash or a blast, and flashes count down and are freed.
 * g_ShotPool.count is raised at each fire and lowered at each free.
 */
#include "weapons/shots.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "common/pool_poison.h"
#include "common/random.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/collision.h"
#include "race/race_order.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/track_tracker.h"
#include "sound/positional_sounds.h"
#include "weapons/bike_hits.h"
#include "weapons/projectile_common.h"
#include "world/effects/blasts.h"

// The single pool every function here works on; ResetShots puts every record in the free state
// with empty streak slots and zeroes both counts.
ShotPool g_ShotPool;

namespace {

// One row per shot kind, indexed by kind: bounces allowed, speed added to the shooter's, bike-hit
// impulse strength, streak sub-slots wanted, trail limits, sound and blast size.
struct ShotKind {
    int16_t bounces;
    float addedSpeed;
    float hitStrength;
    int16_t subSlots;
    float trailMax;
    float trailWidth;
    int16_t group;
    int32_t sound;
    float pitch;
    int32_t volume;
    int32_t blast;  // 0 flash, 1 small, 2 medium, 3 large
};

// Rows 10 to 15 are zero-filled; FireShot never accepts those kinds, so only rows 0 to 9 and 16
// describe fired shots.
constexpr ShotKind kShotKinds[17] = {
    {0, 100, 1.0f, 1, 150, 12, 0, 55, 1.3f, 50000, 0},
    {1, 80, 3.0f, 1, 150, 20, 1, 56, 1.25f, 55000, 0},
    {2, 80, 1.0f, 1, 150, 20, 2, 56, 1.1f, 60000, 1},
    {3, 67, 1.0f, 3, 200, 15, 3, 57, 1.0f, 65536, 2},
    {4, 50, 1.0f, 5, 250, 12, 4, 57, 1.25f, 65536, 3},
    {1, 50, 1.0f, 1, 500, 12, 5, 59, 0.8f, 65536, 0},
    {0, 40, 3.0f, 1, 150, 12, 0, 55, 1.3f, 50000, 0},
    {0, 40, 6.0f, 1, 150, 20, 1, 56, 1.25f, 55000, 0},
    {0, 40, 15.0f, 1, 150, 20, 2, 56, 1.1f, 60000, 0},
    {2, 50, 10.0f, 1, 500, 12, 5, 55, 1.5f, 65536, 0},
    {},
    {},
    {},
    {},
    {},
    {},
    {0, 50, 1.0f, 1, 150, 20, 2, 59, 1.4f, 60000, 0},
};

constexpr int32_t kSoundBounce = 58;
// A flying shot lives 200 ticks, and a flash lives 17, matching the 17 .. 0 frames of
// ShotFlashImage.
constexpr int16_t kShotLife = 200;
constexpr int16_t kFlashLife = 17;
// A wall whose collision top type equals this ends the shot even when bounces remain.
constexpr int32_t kWallEndsShot = 4;

// Kinds fired from a BikeRecord; 5 and 16 come from a ShotLaunch instead.
bool IsBikeKind(int32_t kind)
{
    return (kind >= 0 && kind <= 4) || (kind >= 6 && kind <= 9);
}

// The part of a free shot poisoned in sanitizer builds: all but the slot words
// the pool and the draws scan (its streak slots, life, state and kind).
constexpr size_t kShotPoisonedBytes = offsetof(ShotRecord, subSlots) / kPoisonGranule * kPoisonGranule;

// Returns the first free record by linear scan, or null when the pool is full. The count test
// skips the scan in that case, and the unpoison lets the caller write the whole record.
ShotRecord* FirstFreeShot()
{
    if (g_ShotPool.count >= kShotPoolSize)
        return nullptr;
    for (ShotRecord& shot : g_ShotPool.shots)
        if (shot.state == kShotFree) {
            UnpoisonTakenRecord(&shot, kShotPoisonedBytes);
            return &shot;
        }
    return nullptr;
}

void Normalise(float v[3])
{
    SafeNormalise3(&v[0], &v[1], &v[2]);
}

// up made perpendicular to the flight direction; side across both.
void ShotBasis(ShotRecord* shot, const float direction[3], const float upSeed[3])
{
    // across is perpendicular to both vectors, so across x direction is the part of upSeed square
    // to the flight direction; side is taken from velocity, so callers set velocity before this
    // call.
    float across[3];
    CrossProduct(direction, upSeed, across);
    CrossProduct(across, direction, shot->up);
    Normalise(shot->up);
    CrossProduct(shot->velocity, shot->up, shot->side);
    Normalise(shot->side);
}

// A small pitch offset, Random(256) scaled by 0.1/256; for example 128 gives 0.05.
float Jitter()
{
    return Random(256) * 0.1f / 256.0f;
}

// The other bike in the shooter's aiming cone, nearest the axis.
BikeRecord* AimTarget(const BikeRecord* shooter, float* along)
{
    // Starting bestCos at 0.996 admits only bikes within about 5 degrees of the axis; a closer
    // match replaces the best, and along keeps its forward distance.
    BikeRecord* best = nullptr;
    float bestCos = 0.996f;
    *along = 0;
    // No aiming in placed-start mode, nor for player 0 in game mode 2.
    if (g_PlacedStartMode != 0 || (g_GameMode == 2 && shooter->playerIndex == 0))
        return nullptr;
    for (int i = 0; i < g_NumBikes && i < kMaxBikes; ++i) {
        BikeRecord* other = &g_Bikes[i];
        if (other == shooter || other->fadeLevel >= 129)
            continue;
        float d[3];
        Sub3(other->position, shooter->frontPoint, d);
        float a = Dot3(d, shooter->axis);
        // Bikes behind the front point, or more than 4096 ahead along the axis, are skipped before
        // the costlier normalise.
        if (a <= 0 || a > 4096)
            continue;
        Normalise(d);
        float c = Dot3(d, shooter->axis);
        if (c > bestCos) {
            best = other;
            bestCos = c;
            *along = a;
        }
    }
    return best;
}

// Places a bike shot and returns 1, or 0 when the pool is full.
int32_t FireBikeShot(BikeRecord* s, int32_t kind, int32_t backwards)
{
    const ShotKind& k = kShotKinds[kind];
    ShotRecord* shot = FirstFreeShot();
    if (shot == nullptr)
        return 0;
    float along = 0;
    BikeRecord* best = AimTarget(s, &along);
    // A backward shot adds 40 for kinds 6 to 8 and 50 otherwise, in place of the row's addedSpeed.
    float add = backwards != 0 ? (kind >= 6 && kind <= 8 ? 40.0f : 50.0f) : k.addedSpeed;
    float speed = std::sqrt(Dot3(s->velocity, s->velocity)) + add;
    float direction[3];
    Copy3(s->axis, direction);
    // Leads the target by where it will be after t = along / speed, using the mean of its two
    // velocities; for example along 1000 at speed 200 gives t = 5.
    if (best != nullptr) {
        float t = along / speed;
        for (int i = 0; i < 3; ++i)
            direction[i] =
                best->position[i] + (best->velocity[i] + best->velocityCopy[i]) / 2.0f * t - s->frontPoint[i];
        Normalise(direction);
    }
    float upSeed[3] = {-s->gravity[0], -s->gravity[1], -s->gravity[2]};
    Copy3(g_PlacedStartMode != 0 ? s->frontPointPrev : s->frontPoint, shot->position);
    shot->speed = speed;
    // A rider's control word reads 0 for a human, here as for the hit voices
    // and the charge glow's place.
    shot->position[1] += (s->raceState == kRaceStateHuman && kind < 5) ? 60.0f : 40.0f;
    for (int i = 0; i < 3; ++i)
        shot->velocity[i] = direction[i] * speed;
    // The basis is built from the forward direction before a backward shot flips its velocity.
    ShotBasis(shot, direction, upSeed);
    shot->life = kShotLife;
    shot->state = kShotFlying;
    shot->hitStrength = k.hitStrength;
    shot->kind = static_cast<int16_t>(kind);
    ++g_ShotPool.count;
    shot->trackLane = s->tracker.lane;
    shot->trackNodeA = s->tracker.node[0];
    shot->trackNodeB = s->tracker.node[1];
    // Only the low 16 bits of the shooter's progress are kept.
    shot->progress = static_cast<uint32_t>(s->tracker.progress) & 0xFFFF;
    shot->bounces = k.bounces;
    shot->owner = static_cast<int16_t>(s->playerIndex);
    // A backward shot starts 200 behind and flies back at just the added speed, while speed keeps
    // the forward value that a bounce later rescales to.
    if (backwards != 0) {
        for (int i = 0; i < 3; ++i) {
            shot->velocity[i] = -direction[i] * add;
            shot->position[i] -= direction[i] * 200.0f;
        }
    }
    // Must follow setting kind, since SetupShot reads the kind's row.
    SetupShot(shot);
    PlaySound3DEx(shot->position[0], shot->position[1], shot->position[2], shot->velocity[0],
                  shot->velocity[1], shot->velocity[2], k.sound, nullptr, k.pitch, k.volume);
    return 1;
}

// Places a kind 5 or 16 shot from a launch description. Speed is baseSpeed plus 50 rather than the
// row's addedSpeed, and kind 16 gets no bounces.
int32_t FireLaunchedShot(const ShotLaunch* l, int32_t kind)
{
    ShotRecord* shot = FirstFreeShot();
    if (shot == nullptr)
        return 0;
    float direction[3];
    Copy3(l->direction, direction);
    Normalise(direction);
    Copy3(l->position, shot->position);
    shot->speed = l->baseSpeed + 50.0f;
    for (int i = 0; i < 3; ++i)
        shot->velocity[i] = direction[i] * shot->speed;
    ShotBasis(shot, direction, l->upSeed);
    shot->life = kShotLife;
    shot->state = kShotFlying;
    shot->hitStrength = 1.0f;
    shot->owner = static_cast<int16_t>(l->owner);
    shot->trackLane = static_cast<uint16_t>(l->lane);
    shot->trackNodeA = static_cast<int16_t>(l->nodeA);
    shot->trackNodeB = static_cast<int16_t>(l->nodeB);
    shot->progress = static_cast<uint32_t>(l->progress) & 0xFFFF;
    shot->bounces = kind == 16 ? 0 : 1;
    shot->kind = static_cast<int16_t>(kind);
    ++g_ShotPool.count;
    SetupShot(shot);
    float pitch = (kind == 16 ? 1.4f : 0.8f) + Jitter();
    PlaySound3DEx(shot->position[0], shot->position[1], shot->position[2], shot->velocity[0],
                  shot->velocity[1], shot->velocity[2], 59, nullptr, pitch, kind == 16 ? 60000 : 65536);
    return 1;
}

// Turns a record into a flash in place; it stays counted until UpdateShots frees it.
void StartFlash(ShotRecord* shot)
{
    shot->life = kFlashLife;
    shot->state = kShotFlash;
    shot->spare = 0;
}

// The state is written before poisoning; the poisoned span ends before subSlots, so state, life
// and kind stay readable to the scans.
void FreeShot(ShotRecord* shot)
{
    shot->state = kShotFree;
    --g_ShotPool.count;
    PoisonFreeRecord(shot, kShotPoisonedBytes);
}

// Gives back the sub-slots first, then a kind whose blast is 0, or which lies outside the table,
// becomes a flash at its position, and any other kind spawns a blast credited to its owner (null
// if out of range) and frees the record.
void EndShot(ShotRecord* shot)
{
    ReleaseShotSubSlots(shot);
    int32_t blast = shot->kind >= 0 && shot->kind <= 16 ? kShotKinds[shot->kind].blast : 0;
    if (blast == 0) {
        StartFlash(shot);
        return;
    }
    BikeRecord* owner = shot->owner >= 0 && shot->owner < kMaxBikes ? &g_Bikes[shot->owner] : nullptr;
    CreateShotBlast(owner, shot->position, blast);
    FreeShot(shot);
}

// Kinds 6 to 9 only hit player index 0, and the shooter is spared while life is above 190 (its
// first 10 ticks) and always for kind 16.
bool SkipsBike(const ShotRecord* shot, const BikeRecord* bike)
{
    if (shot->kind >= 6 && shot->kind <= 9 && bike->playerIndex != 0)
        return true;
    return bike->playerIndex == shot->owner && (shot->life > 190 || shot->kind == 16);
}

// Walks one bucket's bucketNext chain and stops at the first bike hit, moving the shot to the hit
// point; ShotSweepHitsBike has already applied the impulse.
bool HitsBikeInBucket(ShotRecord* shot, BikeRecord* first, const float start[3], const float motion[3])
{
    for (BikeRecord* bike = first; bike != nullptr; bike = bike->bucketNext) {
        if (SkipsBike(shot, bike))
            continue;
        float hit[3];
        if (ShotSweepHitsBike(bike, start, motion, hit, shot->hitStrength) != 0) {
            Copy3(hit, shot->position);
            DebugPrintf("weapon: rider %d hit by a shot of rider %d at tick %d\n",
                        static_cast<int>(bike - g_Bikes), static_cast<int>(shot->owner),
                        static_cast<int>(g_FrameCounter));
            return true;
        }
    }
    return false;
}

// true when the wall ended the shot.
bool MeetWall(ShotRecord* shot, const float start[3])
{
    CollisionHit result{};
    // result.push serves as the wall normal; all zero means none was found.
    CollideRay(start, shot->position, 20, &result);
    const float* n = result.push;
    bool hasNormal = n[0] != 0 || n[1] != 0 || n[2] != 0;
    int32_t surface = result.topType;
    // A top type below 1 does not end or bounce the shot, but a normal still bends it: velocity
    // plus the normal, with kind 5's velocity first scaled by frame ticks.
    if (surface < 1) {
        if (hasNormal) {
            float direction[3];
            float scale = shot->kind == 5 ? static_cast<float>(g_FrameTicks) : 1.0f;
            for (int i = 0; i < 3; ++i)
                direction[i] = shot->velocity[i] * scale + n[i];
            Normalise(direction);
            for (int i = 0; i < 3; ++i)
                shot->velocity[i] = direction[i] * shot->speed;
            Copy3(direction, shot->up);
        }
        return false;
    }
    if (surface == kWallEndsShot || shot->bounces <= 0)
        return true;
    if (!hasNormal)
        return false;
    // The track's up where the shot is, from its tracker moved there; off
    // the track, world up.
    float u[3] = {0, 1, 0};
    TrackTracker* tracker = PlaceTracker(TrackPlace{
        shot->trackLane, {shot->trackNodeA, shot->trackNodeB}, static_cast<int32_t>(shot->progress)});
    float down[3];
    TrackTrackerUpdate(tracker, shot->position, down);
    if ((!OffTrack(*tracker) || g_PlacedStartMode != 0) && Dot3(down, down) > 0.0f) {
        Set3(u, -down[0], -down[1], -down[2]);
        Normalise(u);
    }
    shot->trackLane = tracker->lane;
    shot->trackNodeA = tracker->node[0];
    shot->trackNodeB = tracker->node[1];
    // The progress stays the shooter's at firing: the buckets searched for
    // bikes do not follow the shot, not even round a bounce.
    --shot->bounces;
    float m[3];
    Copy3(n, m);
    float length = std::sqrt(Dot3(n, n));
    float along = Dot3(n, u);
    // Unless the normal lies within about 18 degrees of up (|cos| >= 0.95), its up component is
    // removed, so wall bounces stay level with the track.
    if (length != 0 && along / length > -0.95f && along / length < 0.95f)
        for (int i = 0; i < 3; ++i)
            m[i] = n[i] - u[i] * along;
    Normalise(m);
    // Mirror reflection v - 2(v.m)m; for example v (10,0,0) against m (-1,0,0) gives reflect -20
    // and direction (-10,0,0).
    float reflect = 2.0f * Dot3(shot->velocity, m);
    float direction[3];
    for (int i = 0; i < 3; ++i)
        direction[i] = shot->velocity[i] - m[i] * reflect;
    Normalise(direction);
    for (int i = 0; i < 3; ++i)
        shot->velocity[i] = direction[i] * shot->speed;
    Copy3(direction, shot->up);
    if (shot->kind < 5)
        PlaySound3DEx(shot->position[0], shot->position[1], shot->position[2], shot->velocity[0],
                      shot->velocity[1], shot->velocity[2], kSoundBounce, nullptr, 1.0f, 65536);
    return false;
}

}  // namespace

// Also clears the shared sub-slot table, so no live shot may keep slots across this call.
void ResetShots()
{
    for (ShotRecord& shot : g_ShotPool.shots) {
        shot.state = kShotFree;
        for (uint16_t& slot : shot.subSlots)
            slot = kNoSubSlot;
        shot.subSlotCount = 0;
        PoisonFreeRecord(&shot, kShotPoisonedBytes);
    }
    g_ShotPool.count = 0;
    std::memset(g_ShotPool.subSlotTaken, 0, sizeof g_ShotPool.subSlotTaken);
    g_ShotPool.subSlotCount = 0;
}

// Dispatches on kind, and a null source gives 0. Kind -1 with a point places a flash without
// streak slots, and any other kind places nothing.
int32_t FireShot(void* source, const float point[3], int32_t kind, int32_t backwards)
{
    if (IsBikeKind(kind))
        return source != nullptr ? FireBikeShot(static_cast<BikeRecord*>(source), kind, backwards) : 0;
    if (kind == 5 || kind == 16)
        return source != nullptr ? FireLaunchedShot(static_cast<const ShotLaunch*>(source), kind) : 0;
    if (kind != -1 || point == nullptr)
        return 0;
    ShotRecord* shot = FirstFreeShot();
    if (shot == nullptr)
        return 0;
    Copy3(point, shot->position);
    StartFlash(shot);
    shot->kind = -1;
    shot->subSlotCount = 0;
    ++g_ShotPool.count;
    // A flash at a point is placed but reported as no shot.
    return 0;
}

// Clears the shot's slot list, then takes the lowest free table entries up to the row's count. For
// example, kind 3 wants 3 and, with entries 0 and 2 taken, gets 1, 3 and 4. With the table full it
// gets none and its trail fields are left as they were.
void SetupShot(ShotRecord* shot)
{
    for (uint16_t& slot : shot->subSlots)
        slot = kNoSubSlot;
    if (g_ShotPool.subSlotCount >= kShotSubSlots) {
        shot->subSlotCount = 0;
        return;
    }
    const ShotKind& k = kShotKinds[shot->kind];
    shot->trailMaxLength = k.trailMax;
    shot->trailWidth = k.trailWidth;
    Copy3(shot->velocity, shot->trailVelocity);
    shot->trailLength = 10.0f;
    int taken = 0;
    for (uint16_t i = 0; i < kShotSubSlots && taken < k.subSlots; ++i) {
        if (g_ShotPool.subSlotTaken[i] != 0)
            continue;
        g_ShotPool.subSlotTaken[i] = 1;
        ++g_ShotPool.subSlotCount;
        shot->subSlots[taken++] = i;
    }
    shot->subSlotCount = static_cast<uint16_t>(taken);
}

// Bounded by the five-entry array; empty or out-of-range entries are skipped, so a second call
// frees nothing.
void ReleaseShotSubSlots(ShotRecord* shot)
{
    for (int k = 0; k < shot->subSlotCount && k < 5; ++k) {
        uint16_t slot = shot->subSlots[k];
        if (slot == kNoSubSlot || slot >= kShotSubSlots)
            continue;
        g_ShotPool.subSlotTaken[slot] = 0;
        --g_ShotPool.subSlotCount;
        shot->subSlots[k] = kNoSubSlot;
    }
    shot->subSlotCount = 0;
}

void UpdateShots()
{
    // With no live records the loop is skipped.
    if (g_ShotPool.count == 0)
        return;
    for (ShotRecord& shot : g_ShotPool.shots) {
        if (shot.state == kShotFree)
            continue;
        // Life drops by the ticks of this frame, so lifetimes are in ticks, not updates.
        shot.life = static_cast<int16_t>(shot.life - g_FrameTicks);
        bool expired = shot.life < 1;
        if (shot.state == kShotFlash) {
            if (expired)
                FreeShot(&shot);
            continue;
        }
        // An expired flying shot ends where it stands without moving.
        bool ended = expired;
        if (!expired) {
            float start[3];
            float motion[3];
            Copy3(shot.position, start);
            for (int i = 0; i < 3; ++i) {
                motion[i] = shot.velocity[i] * g_FrameTicks;
                shot.position[i] += motion[i];
            }
            auto progress = static_cast<int32_t>(shot.progress);
            // Searches the progress bucket, then the next and previous ones; the || stops at the
            // first hit, and walls are tested only when no bike was hit.
            ended = HitsBikeInBucket(&shot, ProximityBucket(progress), start, motion) ||
                    HitsBikeInBucket(&shot, ProximityBucketNext(progress), start, motion) ||
                    HitsBikeInBucket(&shot, ProximityBucketPrev(progress), start, motion);
            if (!ended)
                ended = MeetWall(&shot, start);
            // The trail velocity eases a quarter of the way toward the velocity each update, and
            // the trail grows 20 per tick up to its maximum; for example 10 with 2 ticks becomes
            // 50.
            for (int i = 0; i < 3; ++i)
                shot.trailVelocity[i] += (shot.velocity[i] - shot.trailVelocity[i]) * 0.25f;
            shot.trailLength = std::fmin(shot.trailLength + g_FrameTicks * 20.0f, shot.trailMaxLength);
        }
        if (ended) {
            EndShot(&shot);
            continue;
        }
        // Spins the shot about Z by its remaining life; kinds 3 and 4 are also aligned to their
        // flight direction and up.
        MakeRotZ(&shot.matrix, static_cast<float>(-shot.life));
        if (shot.kind == 3 || shot.kind == 4) {
            Mtx basis;
            AlignBasis(&basis, shot.velocity[0], shot.velocity[1], shot.velocity[2], shot.up[0], shot.up[1],
                       shot.up[2]);
            MatMul(&shot.matrix, &basis, &shot.matrix);
        }
    }
}

// Solves |q + t*motion|^2 = radius^2 for the smaller root. Start (0,0,-100), motion (0,0,200),
// radius 50 gives a 40000, b -40000, e 7500, d 4e8 and t 0.25. A start inside gives t < 0, so 0.
int32_t SegmentHitsSphere(const float centre[3], const float start[3], const float motion[3], float radius)
{
    float q[3];
    Sub3(start, centre, q);
    float a = Dot3(motion, motion);
    float b = 2.0f * Dot3(motion, q);
    float e = Dot3(q, q) - radius * radius;
    float d = b * b - 4.0f * a * e;
    // A discriminant of at most 0.01 counts as a miss, so grazing paths do not hit; a zero motion
    // also misses.
    if (!(d > 0.01f) || a == 0.0f)
        return 0;
    float t = (-b - std::sqrt(d)) / (2.0f * a);
    return t >= 0.0f && t < 1.0f ? 1 : 0;
}

int32_t ShotSweepHitsBike(BikeRecord* bike, const float start[3], const float motion[3], float hit[3],
                          float strength)
{
    // Radius 50, or 110 for other players in game mode 2, or 60 in placed-start mode; the sphere's
    // centre sits half a radius up the bike's up axis.
    float r = 50.0f;
    if (g_GameMode == 2 && bike->playerIndex > 0)
        r = 110.0f;
    else if (g_PlacedStartMode != 0)
        r = 60.0f;
    float centre[3];
    for (int i = 0; i < 3; ++i)
        centre[i] = bike->position[i] + bike->up[i] * r / 2.0f;
    float q[3];
    Sub3(start, centre, q);
    bool inside = Dot3(q, q) <= r * r;
    if (!inside && SegmentHitsSphere(centre, start, motion, r) == 0)
        return 0;
    // Starting inside gives the centre as the hit point; otherwise the entry root is solved again
    // for the point itself.
    if (inside) {
        Copy3(centre, hit);
    } else {
        float a = Dot3(motion, motion);
        float b = 2.0f * Dot3(motion, q);
        float d = b * b - 4.0f * a * (Dot3(q, q) - r * r);
        float t = (-b - std::sqrt(d)) / (2.0f * a);
        for (int i = 0; i < 3; ++i)
            hit[i] = start[i] + motion[i] * t;
    }
    // The impulse is given the offset from the sphere centre to the start, and hitTimer is set to
    // 10.
    ApplyBikeHitImpulse(bike, q, strength);
    bike->hitTimer = 10;
    return 1;
}

// Tests the point in the bike's axis, up and side frame against a box widened by m on every face:
// x +-100, y 0 to 70, z +-40, or a +-100 cube for other players in game mode 2.
int32_t ShotHitsBike(BikeRecord* bike, const float point[3], float m, float strength)
{
    float d[3];
    Sub3(point, bike->position, d);
    float x = Dot3(d, bike->axis);
    float y = Dot3(d, bike->up);
    float z = Dot3(d, bike->side);
    bool inside;
    if (g_GameMode == 2 && bike->playerIndex > 0)
        inside = x > -100 - m && x < 100 + m && z > -100 - m && z < 100 + m && y >= -100 - m && y < 100 + m;
    else
        inside = x > -100 - m && x < 100 + m && y >= -m && y < 70 + m && z > -40 - m && z < 40 + m;
    if (!inside)
        return 0;
    ApplyBikeHitImpulse(bike, d, strength);
    bike->hitTimer = 10;
    return 1;
}
