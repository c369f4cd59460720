// The shot pool: 50 straight-flying shots that bounce off walls, hit bikes
// and end in a flash or a blast, and the 50 streak sub-slots they draw with.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"

struct BikeRecord;
struct ViewCamera;

inline constexpr int kShotPoolSize = 50;
inline constexpr int kShotSubSlots = 50;
inline constexpr uint16_t kNoSubSlot = 0xFFFF;

enum ShotState : int16_t { kShotFree = 0, kShotFlying = 1, kShotFlash = 2 };

struct ShotRecord {
    Mtx matrix;
    float up[3];
    float side[3];
    float position[3];
    float velocity[3];
    float trailVelocity[3];
    float trailMaxLength;
    float trailLength;
    float trailWidth;
    float hitStrength;
    float speed;
    uint32_t progress;
    uint16_t subSlots[5];
    uint16_t subSlotCount;
    int16_t life;
    int16_t state;  // ShotState
    int16_t kind;
    uint16_t spare;
    uint16_t trackLane;
    int16_t trackNodeA;
    int16_t trackNodeB;
    int16_t bounces;
    int16_t owner;  // rider index of the shooter, -1 for none
    uint16_t drawGroup;
};

// What callers without a bike (kinds 5 and 16) fire from.
struct ShotLaunch {
    float direction[3];
    float upSeed[3];
    float position[3];
    int32_t lane;
    int32_t nodeA;
    int32_t nodeB;
    int32_t progress;
    int32_t owner;
    float baseSpeed;
};

struct ShotPool {
    ShotRecord shots[kShotPoolSize];
    uint16_t count;  // records not free
    uint16_t subSlotTaken[kShotSubSlots];
    uint16_t subSlotCount;
};

extern ShotPool g_ShotPool;

// Empties the pool; after a track's object stream.
void ResetShots();
// Fires a shot; source is a BikeRecord for kinds 0-4 and 6-9, a ShotLaunch for
// 5 and 16, unused for -1 (a flash at point). 1 when a shot was placed; a
// flash at a point gives 0 even when placed.
int32_t FireShot(void* source, const float point[3], int32_t kind, int32_t backwards);
void SetupShot(ShotRecord* shot);
void ReleaseShotSubSlots(ShotRecord* shot);
// Moves every live shot; at the end of the world object pass.
void UpdateShots();
// Draws every live shot for one view.
void DrawShots(ViewCamera* camera, uint32_t parity);
// The flash image (0 largest .. 5) shown at flash frame 17 .. 0.
int ShotFlashImage(int frame);
// Sweeps a shot's motion against the bike's hit sphere; 1 on a hit.
int32_t ShotSweepHitsBike(BikeRecord* bike, const float start[3], const float motion[3], float hit[3],
                          float strength);
// The box test about a bike; 1 on a hit.
int32_t ShotHitsBike(BikeRecord* bike, const float point[3], float margin, float strength);
// The entry root of a segment (start, start + motion) into a sphere; 1 when in [0, 1).
int32_t SegmentHitsSphere(const float centre[3], const float start[3], const float motion[3], float radius);
