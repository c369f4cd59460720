// Bike lights and the coloured flash of a bike's view.
#pragma once

#include <cstdint>

struct BikeRecord;

inline constexpr int kBikeFlashColours = 8;
extern const uint8_t g_BikeFlashColours[kBikeFlashColours][4];

// The two lamp points of a bike in model axes (x lateral, y up, z backwards).
// stand-in: every bike shares these until the bike model records its own.
extern const float g_BikeLampPoints[2][3];

// The lights a bike carries; created at race start.
void CreateBikeLights(BikeRecord* bike);
// Starts a coloured flash of the bike's view: held for holdTicks, then fading
// by 0.01 a tick.
void SetBikeViewFlash(BikeRecord* bike, float strength, float holdTicks, int32_t colour);
// Flashes white every bike but `except` within 4096 of the point: fully
// within the radius, fading to nothing 4096 beyond it.
void FlashBikesInRange(BikeRecord* except, const float point[3], float radius);
// Fades every view flash; once per rendered frame.
void DecayBikeViewFlash();
