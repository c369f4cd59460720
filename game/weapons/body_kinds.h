// The rows the mounted bodies give the body table, and the projectiles they
// release.
#pragma once

#include <cstdint>

#include "weapons/weapon_bodies.h"

struct BikeRecord;
struct SpecialObject;

// The weapons' constant block, one for every bike type. Hover pairs
// (height, back distance) the bodies ride at: above the rider, within sight
// of the chase camera.
inline constexpr float kHoverFirstHeight = 70.0f;
inline constexpr float kHoverFirstBack = 0.0f;
inline constexpr float kHoverSecondHeight = 60.0f;
inline constexpr float kHoverSecondBack = -10.0f;
// The lamp points the same block gives (bike space: x lateral, y up, z
// backwards from the bike's position), where the flamethrower's and the
// smoke screen's nozzles settle. They are the weapons' own: the lamps, the
// flame trail and the smoke burst sit at the bike model's lamp points.
inline constexpr float kNozzleLampPoints[2][3] = {{-22.0f, 34.0f, -30.0f}, {22.0f, 34.0f, -30.0f}};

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
extern const WeaponBodyKind kIonSideCannonBody;
extern const WeaponBodyKind kInvulnerabilityBody;
extern const WeaponBodyKind kStaticPulseMountBody;
extern const WeaponBodyKind kMagneticMineBody;
