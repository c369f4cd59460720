// Spin objects placed by the track object stream.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record type 23 -> 40.
uint32_t CreateSpinObject(TrackObjectRecord* record);
