// The static pulse: a special object that runs along the track's lane for
// 600 ticks, grows to the track's width and stuns the other bikes it meets.
#pragma once

#include <cstdint>

#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/track_tracker.h"

inline constexpr uint16_t kTrailProjectileKind = 17;
inline constexpr int kPulseTrailPoints = 6;

struct TrailProjectile {
    float trailPoints[kPulseTrailPoints][3];
    float trailDirections[kPulseTrailPoints][3];
    float trailUps[kPulseTrailPoints][3];
    float travel[3];
    float lanePoint[3];
    float size;
    float reach;     // the smaller of the tracker's two extents: the stun radius
    uint32_t owner;  // playerIndex of the bike that fired it
    TrackTracker tracker;
    uint16_t scroll;
    uint16_t cleared;
    uint16_t trailStep;  // 0..11; the newest point is trailStep / 2
    uint16_t life;
    uint16_t reversed;
};

// Fired from the bike; nothing when the pool is empty.
void CreateTrailProjectile(BikeRecord* bike);
void UpdateTrailProjectile(SpecialObject* object, SpecialObject* previous);
void DrawTrailProjectile(ViewCamera* camera, SpecialObject* object, uint32_t parity);
