// Trackside camera points.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record type 22 -> 24.
uint32_t CreateTracksideCamera(TrackObjectRecord* record);
