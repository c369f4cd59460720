// Track emitters and the wind.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record type 3 -> 32.
uint32_t CreateTrackEmitter(TrackObjectRecord* record);
// The wind object that drifts the wind vector; after the stream.
void CreateWindObject();
