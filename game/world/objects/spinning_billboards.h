// Spinning billboards placed by the track object stream: a coloured glow disc
// facing a fixed direction and turning about it.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record type 16 -> 40.
uint32_t CreateSpinningBillboard(TrackObjectRecord* record);

// What an animated scene's channel gives its disc each frame: colour and
// intensities, the axis it faces, its scale and its turn in degrees a tick.
struct WorldObject;
void SetSceneBillboard(WorldObject* disc, const uint8_t colour[3], const int16_t axis[3], float scale,
                       float rate);
