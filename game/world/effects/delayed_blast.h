// The thrown bomb: dropped behind its thrower, it clings to the first
// surface it meets, sweeps a firing point across the lane behind and fires
// a shot every five ticks, then bursts in a medium blast after 600 ticks.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/object_pool.h"

struct CollisionMesh;

inline constexpr int32_t kDelayedBlastLife = 600;
inline constexpr int32_t kDelayedBlastFireTicks = 5;
inline constexpr float kDelayedBlastSweepSpeed = 20.0f;

struct DelayedBlastObject {
    ObjectLights lights;
    Mtx body;
    Mtx head;
    BikeRecord* spawner;
    int32_t lane;
    int32_t node[2];
    int32_t progress;
    float mirror[3];
    float muzzle[3];
    float velocity[3];
    // Clinging to a moving piece, the place, normal and direction are in the
    // piece's frame, and the piece carries them; the object's position is
    // where the piece has carried the place to.
    float place[3];
    float normal[3];     // away from the surface it clings to
    float direction[3];  // along the lane
    float ends[2][3];    // the sweep's two ends across the lane behind
    float sweep[3];
    float sweepVelocity[3];
    CollisionMesh* surface;  // the moving piece it clings to; null: the track or none
    float sweepLength;
    float sweepProgress;
    int32_t fireCountdown;
    int32_t flash;
    int32_t side;
    int32_t attached;
    int32_t life;
};

// Null when the pool is full.
SpecialObject* SpawnDelayedBlastObject(BikeRecord* spawner, const float position[3]);
void UpdateDelayedBlastObject(SpecialObject* object, SpecialObject* previous);
void DrawDelayedBlastObject(ViewCamera* camera, SpecialObject* object, uint32_t parity);
