// Procedural flame textures placed by the track object stream.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record type 1 -> 32.
uint32_t CreateTextureAnimObject(TrackObjectRecord* record);
