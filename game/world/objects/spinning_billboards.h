// Spinning billboards placed by the track object stream.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record type 16 -> 40.
uint32_t CreateSpinningBillboard(TrackObjectRecord* record);
