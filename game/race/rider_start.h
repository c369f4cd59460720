// The rider start records of placed-start tracks.
//
// A record (stream type 2, 24 bytes) names a grid slot, a heading and a
// position. In a placed-start race each record of a slot in the race becomes
// an invisible object that, on its first update, puts its bike there and
// deletes itself.
#pragma once

#include <cstdint>

struct TrackObjectRecord;
struct WorldObject;

inline constexpr uint32_t kRiderStartLength = 24;

// Creator of stream record type 2 -> 24.
uint32_t RiderStartCreate(TrackObjectRecord* record);
// Update callback of the start object.
void RiderStartThink(WorldObject* object, WorldObject* previous);
