// The records the shells and missiles keep in their pool records, for the
// weapons and their tests.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "present/lighting/dynamic_lights.h"
#include "race/bike_record.h"
#include "race/object_pool.h"
#include "race/track_tracker.h"
#include "weapons/projectile_common.h"
#include "weapons/ribbon_trail.h"
#include "world/effects/rider_particle_burst.h"

// The kind of a missile that has burst and is fading out its trail.
inline constexpr int16_t kMissileBurst = 999;

struct ShellPayload {
    Mtx orientation;
    float velocity[3];
    float up[3];
    TrackPlace place;
    float launchSpeed;
    int16_t holdOff;
    int16_t life;
    int16_t state;  // 0 flying, 1 dying
    RibbonTrail trail;
};

struct MissilePayload {
    float velocity[3];
    float up[3];
    DynamicLight light;
    RibbonTrail trail;
    BikeRecord* owner;
    BikeRecord* target;
    uint32_t ownerBit;
    TrackPlace place;
    uint32_t travelSound;
    int16_t kind;
    int16_t life;
    int16_t search;
    int16_t holdOff;
    int16_t trailFlag;
    uint16_t roll;  // 4096 a turn
    int16_t rearSpeed;
    int16_t carriesSound;
};

enum TrackMissileState : int16_t { kArming = 0, kHoming = 1, kDone = 2 };

struct TrackMissilePayload {
    Mtx body;
    Mtx flame;
    DynamicLight light;
    TrackTracker tracker;
    float heading[3];
    float aim[3];
    float laneDirection[3];
    float speed;
    float roll;
    int16_t state;
    int16_t countdown;
    int32_t locked;
    SpecialObjectRef exhaust;   // the exhaust burst; none when it could not be made
    BurstSource exhaustSource;  // what the exhaust burst follows
    uint32_t travelSound;
    BikeRecord* owner;
};
