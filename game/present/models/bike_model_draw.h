// Drawing a rider's bike: a three-part model lit by the rider's lights,
// reflection-mapped towards the camera, with level of detail, an animated
// texture that follows a speed value, and a fade to translucent.
#pragma once

#include <cstdint>

struct BikeModelRoot;
struct BikeRecord;
struct Lights7;
struct ViewCamera;

// Commands and frame-pool bytes one DrawBikeModel may need.
inline constexpr int kBikeDrawCommands = 40;
inline constexpr int kBikeDrawPoolBytes = 512;

// Draws bike B in view K at fade 0 (opaque) .. 255 (gone), lit by L.
// The rider's points: the front point is where the draw distance is
// measured from, the position where the rider is lit, the back point the
// third; up is the bike's up. Takes three matrix slots and one look-at
// record. Draws nothing (one debug message) when the matrix pool, the
// frame's list or its pool has no room left, or the bike has no model.
void DrawBikeModel(BikeRecord* bike, const ViewCamera* camera, int32_t fade, const Lights7* lights,
                   float scroll, float frameSelector, int32_t lod, int32_t player);

// Points segments 6 and 7, which the model's lists call around the faces of
// its rolling texture, at the lists that set up the texture's frame (picked
// by `frameSelector`, scrolled by `scroll`) and end it. Every draw of a bike
// model's lists sets them first: whatever else a frame left in those
// segments would run in their place.
void AppendBikeTextureSegments(const BikeModelRoot& root, float scroll, float frameSelector);
