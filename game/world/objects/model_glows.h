// Blinking and model-bound glows placed by the track object stream.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record type 9 -> 32.
uint32_t CreateModelLinkedObject(TrackObjectRecord* record);

// What an animated scene's channel gives its glow each frame.
struct WorldObject;
void SetSceneGlow(WorldObject* glow, float size, const uint8_t colour[3], int16_t sparkle);
