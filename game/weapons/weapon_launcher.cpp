#include "weapons/weapon_launcher.h"

// The launcher and its glow come with the weapons.
WeaponLauncher* CreateWeaponLauncher(BikeRecord*)
{
    return nullptr;
}

WorldObject* CreateChargeGlow(BikeRecord*)
{
    return nullptr;
}
