// Swinging scenery and rotor pieces placed by the track object stream.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record type 24 -> 40.
uint32_t CreateSwingObject(TrackObjectRecord* record);
