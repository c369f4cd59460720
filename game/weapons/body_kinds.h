// The rows the mounted bodies give the body table, and the projectiles they
// release.
#pragma once

#include <cstdint>

#include "weapons/weapon_bodies.h"

struct BikeRecord;
struct SpecialObject;

// Hover pairs (height, back distance) the bodies ride at: above the rider,
// within sight of the chase camera.
inline constexpr float kHoverFirstHeight = 70.0f;
inline constexpr float kHoverFirstBack = 0.0f;
inline constexpr float kHoverSecondHeight = 60.0f;
inline constexpr float kHoverSecondBack = -10.0f;

extern const WeaponBodyKind kMortarPodBody;
extern const WeaponBodyKind kLaserCannonBody;
extern const WeaponBodyKind kMissileSalvoPodBody;
extern const WeaponBodyKind kHomingMissileRackBody;
extern const WeaponBodyKind kRearMissilePodBody;
extern const WeaponBodyKind kTrackMissileBody;
extern const WeaponBodyKind kBouncingMineBody;
extern const WeaponBodyKind kTimedBombBody;
extern const WeaponBodyKind kDecoyBody;
extern const WeaponBodyKind kFlamethrowerBody;
extern const WeaponBodyKind kSmokeScreenBody;
extern const WeaponBodyKind kAutoGunBody;
extern const WeaponBodyKind kShockwaveBody;
extern const WeaponBodyKind kForceFieldBody;
extern const WeaponBodyKind kHeadlightBody;
extern const WeaponBodyKind kInvisibilityBody;
extern const WeaponBodyKind kIonCannonBody;
extern const WeaponBodyKind kInvulnerabilityBody;
extern const WeaponBodyKind kStaticPulseMountBody;
extern const WeaponBodyKind kMagneticMineBody;
