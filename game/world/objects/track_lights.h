// Track lights placed by the track object stream.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record type 21 -> 56.
uint32_t CreateTrackLight(TrackObjectRecord* record);
