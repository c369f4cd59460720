// Track lights placed by the track object stream: invisible point and spot
// lights that blink, fade, sweep, circle and travel along the track.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record type 21 -> 56.
uint32_t CreateTrackLight(TrackObjectRecord* record);
