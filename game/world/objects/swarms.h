// Swarm objects placed by the track object stream: twelve small animated
// sprites that fly off from a point (variants 0 and 1) or circle near it
// (variants 2 and 3).
#pragma once

#include <cstdint>

#include "race/cameras.h"
#include "race/world_objects.h"

struct TrackObjectRecord;

inline constexpr int kSwarmMembers = 12;
inline constexpr uint32_t kSwarmVariants = 4;

struct SwarmMember {
    float phase;  // variants 0 and 1: 0 inactive, else the age in ticks
    float secondPhase;
    int32_t frameCounter;
    float position[3];
    float motion[3];  // the velocity (0, 1) or the last step (2, 3)
    float target[3];  // the target velocity (0, 1) or circle point A (2, 3)
    float pointB[3];  // circle point B (2, 3)
};

struct SwarmObject {
    WorldObject head;
    int32_t lastSeen;  // g_FrameCounter of the last view that drew it
    uint32_t variant;
    float direction[3];
    float lift[3];  // set by the first update
    SwarmMember members[kSwarmMembers];
    const uint8_t* texture;
};

// Creator of stream record types 10 and 14 -> 24.
uint32_t CreateSwarmObject(TrackObjectRecord* record);
void SwarmObjectInit(WorldObject* object, WorldObject* previous);
void SwarmObjectUpdate(WorldObject* object, WorldObject* previous);
void SwarmObjectDraw(ViewCamera* camera, WorldObject* object, uint32_t parity);
