// Blinking and model-bound glows placed by the track object stream.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record type 9 -> 32.
uint32_t CreateModelLinkedObject(TrackObjectRecord* record);
