// The magnetic mine's pool record, for the weapons and their tests.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "console/os/console_address.h"
#include "present/lighting/object_lights.h"
#include "weapons/projectile_common.h"

struct CollisionMesh;

enum MagneticMineState : int16_t {
    kMineFalling = 0,
    kMineUnfolding = 1,
    kMineActive = 2,
    kMineFolding = 3,
};

struct MagneticMinePayload {
    ObjectLights lights;  // the track's colour where it was dropped, lit at the mine when drawn
    Mtx body;
    Mtx field[2];
    float velocity[3];
    float gravity[3];     // the track's up at the launch lane
    float starts[2][3];   // in the frame of `surface` once landed on one
    float points[2][3];   // the halves
    float targets[2][3];  // the track's two edges across the launch point; as `starts`
    float side[3];
    float laneDirection[3];
    float bodySize;
    float fieldSize;
    float fullSize;
    float fieldWidth;
    float scale;  // 0 folded .. 4096 open
    TrackPlace place;
    uint32_t marked;         // bit per bike this mine marked
    float markedEnds[2][3];  // the field ends it gave them
    uint32_t hum[2];
    // The moving piece it landed on, which carries it; none on the track
    // itself. Held as a console address to keep the record in its pool slot.
    ConsolePtr<CollisionMesh> surface;
    int16_t landed;
    int16_t state;  // MagneticMineState
    int16_t activeTicks;
    int16_t spin[2];
};
