// Controller rumble of human players' bikes.
#pragma once

#include <cstdint>

struct BikeRecord;

// Asks for rumble on the controller of a human player's bike when the level
// is above the port's current strength; nothing for computer-driven bikes.
void RumbleSet(BikeRecord* bike, int32_t level, int32_t period);
