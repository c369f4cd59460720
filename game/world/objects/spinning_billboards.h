// Spinning billboards placed by the track object stream: a coloured glow disc
// facing a fixed direction and turning about it.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record type 16 -> 40.
uint32_t CreateSpinningBillboard(TrackObjectRecord* record);
