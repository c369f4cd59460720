// What the weapons do to a bike that other subsystems ask for.
#pragma once

#include <cstdint>

struct BikeRecord;

// Stores a hit impulse on the bike (a zero vector becomes (0.05, 0.05,
// 0.05)); with a positive scale the bike is marked hit (flag value 8) at
// this tick.
void ApplyBikeHitImpulse(BikeRecord* bike, float impulse[3], float scale);
// Asks the bike's launcher for a weapon of the type (-1 = none).
void RequestWeapon(BikeRecord* bike, int32_t type);
