// The per-bike weapon objects.
#pragma once

struct BikeRecord;
struct WeaponLauncher;
struct WorldObject;

// The bike's weapon launcher, created once per bike; null when the world
// object heap has no room.
WeaponLauncher* CreateWeaponLauncher(BikeRecord* bike);
// The bike's charge-up glow, created once per bike beside its launcher.
WorldObject* CreateChargeGlow(BikeRecord* bike);
