// The placed scenery's nodes, for this folder and the tests.
#pragma once

#include <cstdint>

#include "race/world_objects.h"
#include "world/objects/placed_objects.h"

struct SceneryNode {
    WorldObject head;
    PlacementBox box;
    int32_t kind;
    int32_t variant;
    float direction[3];
    float up[3];
    float previous[3];
    float target[3];
    float current[3];
    float height;
    float heightTarget;
    float phase;
    float stops[3];
    float spin;
    uint32_t sound;
    uint32_t phaseOffset;
};

// A jumper of sub-type 4: idle (phase below 0) or on its arc, two cubic
// curves meeting at the peak.
struct Jumper {
    float position[3];
    float step[3];
    float rise[12];  // the four control points up to the peak
    float fall[12];  // and down from it
    float landing[3];
    float phase;
    float rate;
};

struct JumperNode {
    SceneryNode scenery;
    Jumper jumpers[4];
};

// A member of a flock of sub-types 5 to 7.
struct FlockMember {
    float position[3];
    float step[3];
    float heading[3];
};

inline constexpr int kFlockMembers = 8;

struct FlockNode {
    SceneryNode scenery;
    FlockMember members[kFlockMembers];
};

void UpdateJumperScenery(WorldObject* object, WorldObject* previous);
void UpdateFlockScenery(WorldObject* object, WorldObject* previous);
