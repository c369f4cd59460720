// Placed scenery objects and sound zones of the track object stream.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record types 25 and 26 -> 64.
uint32_t SpawnPlacedObject(TrackObjectRecord* record);
