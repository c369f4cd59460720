// Flash bursts placed by the track object stream.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record type 8 -> 24.
uint32_t CreateFlashBurstObject(TrackObjectRecord* record);
