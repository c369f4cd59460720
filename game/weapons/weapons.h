// Weapons as the rest of the game sees them: the per-bike launcher, the shot
// pool, pickups and the weapon resources.
// Other subsystems include this header, never the files behind it.
#pragma once

#include "weapons/bike_hits.h"         // IWYU pragma: export
#include "weapons/bike_markers.h"      // IWYU pragma: export
#include "weapons/bike_shield.h"       // IWYU pragma: export
#include "weapons/charge_glow.h"       // IWYU pragma: export
#include "weapons/pickups.h"           // IWYU pragma: export
#include "weapons/projectiles.h"       // IWYU pragma: export
#include "weapons/ribbon_trail.h"      // IWYU pragma: export
#include "weapons/shots.h"             // IWYU pragma: export
#include "weapons/trail_projectile.h"  // IWYU pragma: export
#include "weapons/weapon_bodies.h"     // IWYU pragma: export
#include "weapons/weapon_launcher.h"   // IWYU pragma: export
#include "weapons/weapon_resources.h"  // IWYU pragma: export
#include "weapons/weapon_types.h"      // IWYU pragma: export
