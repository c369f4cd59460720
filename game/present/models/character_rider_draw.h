// Drawing a rider character on its bike: the skinned character posed by the
// bike's rider animation, placed in the bike's frame.
#pragma once

#include <cstdint>

struct BikeRecord;
struct Lights7;
struct ViewCamera;

// The character step of the bike draw: the matrices of slots `slot` (the
// bike's frame, already written) and slot + 1 (the character's place in it),
// the render mode for the fade, and the character of the player's profile.
// Fade 255 or more draws nothing.
void DrawCharacterOnBike(const BikeRecord& bike, int32_t fade, int32_t slot, int32_t player);

// The character slot (0..12) a rider drawn for no player (a negative player
// index: the time-trial ghost) shows; the drawer sets it before the draw.
extern int32_t g_NoPlayerCharacter;

// The race frame's rider draw: a bike whose model is a character record,
// drawn by the bike draw with the bike's own player index.
void DrawRiderCharacter(BikeRecord* bike, ViewCamera* camera, int32_t fade, Lights7* lights, int32_t lod);
