// Bike lights and the coloured flash of a bike's view.
#pragma once

#include <cstdint>

struct BikeRecord;

// The lights a bike carries; created at race start.
void CreateBikeLights(BikeRecord* bike);
// Starts a coloured flash of the bike's view.
void SetBikeViewFlash(BikeRecord* bike, float strength, float holdTicks, int32_t colour);
// Fades every view flash; once per rendered frame.
void DecayBikeViewFlash();
