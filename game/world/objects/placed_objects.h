// Placed scenery objects and sound zones of the track object stream.
#pragma once

#include <cstdint>

struct TrackObjectRecord;
struct WorldObject;

inline constexpr uint32_t kPlacedRecordLength = 64;

// The oriented box of a decoded record: unit axes (three rows) and the
// extent along each.
struct PlacementBox {
    float corner[3];
    float axes[3][3];
    float extents[3];
};

// Creator of stream record types 25 and 26 -> 64.
uint32_t SpawnPlacedObject(TrackObjectRecord* record);
void BuildPlacementBox(const TrackObjectRecord* record, PlacementBox* box);

// The scenery node's drifting motions, exposed for their tests.
void UpdateCirclingScenery(WorldObject* object, WorldObject* previous);
void UpdateGliderScenery(WorldObject* object, WorldObject* previous);
void UpdateFlyByScenery(WorldObject* object, WorldObject* previous);
