#include "weapons/weapon_launcher.h"

// stand-in: the launcher and its glow come with the weapons.
WeaponLauncher* CreateWeaponLauncher(BikeRecord*)
{
    return nullptr;
}

WorldObject* CreateChargeGlow(BikeRecord*)
{
    return nullptr;
}
