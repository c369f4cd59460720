// Swarm objects placed by the track object stream.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record types 10 and 14 -> 24.
uint32_t CreateSwarmObject(TrackObjectRecord* record);
