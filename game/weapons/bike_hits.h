// The one entry through which weapons, blasts and collisions hurt a bike.
#pragma once

#include <cstdint>

struct BikeRecord;

inline constexpr int kDamageFactorKinds = 13;
extern const float g_DamageFactorByBikeType[kDamageFactorKinds];
extern const uint8_t g_FemaleRiderByCharacter[13];

// Stores a hit impulse on the bike (a zero vector becomes (0.05, 0.05,
// 0.05)); a positive strength is a felt hit (rumble, voice, hit flag), a
// negative one a silent hit; either costs shield energy unless the bike is
// invulnerable or the no-damage cheat is on.
void ApplyBikeHitImpulse(BikeRecord* bike, float impulse[3], float strength);
// The shield cost per unit of strength for a bike kind (any kind the race holds).
float DamageFactorOf(int32_t bikeKind);
