// Procedural flame textures placed by the track object stream: camera-turning
// quads showing a live heat field, up to four fields shared by palette.
#pragma once

#include <cstdint>

struct TrackObjectRecord;

// Creator of stream record type 1 -> 32.
uint32_t CreateTextureAnimObject(TrackObjectRecord* record);

// Called at race set-up: the flame textures of the last race went with its
// arena; the first flame record makes a new set.
void ForgetProceduralTextures();

struct WorldObject;
// The animated scenes' flame textures: a new manager (null when the arena is
// full), and the manager the flames now draw from.
WorldObject* NewSceneProceduralTextures();
WorldObject* CurrentProceduralTextures();
// What an animated scene's channel gives its flame quad each frame.
void SetSceneFlame(WorldObject* flame, const uint8_t tint[3], const float scale[3], const float normal[3]);
