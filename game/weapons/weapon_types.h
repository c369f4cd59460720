// The weapon types a bike can hold and what each one starts with.
#pragma once

#include <cstdint>

enum WeaponType : int32_t {
    Mortar2 = 0,  // mortar pods: rounds 2 * (type + 1)
    Mortar4 = 1,
    Mortar6 = 2,
    Mortar8 = 3,
    MissileSalvo2 = 4,  // forward fans of 2, 4 or 6 missiles
    MissileSalvo4 = 5,
    MissileSalvo6 = 6,
    HomingMissile1 = 7,  // homing racks, the number of missiles
    HomingMissile2 = 8,
    HomingMissile3 = 9,
    HomingMissile4 = 10,
    HomingMissile5 = 11,
    RearMissile2 = 12,  // rear pods of 2 or 4 missiles
    RearMissile4 = 13,
    ForceField = 14,
    Decoy = 15,
    DecoyActive = 16,  // held while a decoy is out; no body of its own
    StaticPulse = 17,
    BouncingMine = 18,
    IonSideCannon = 19,
    Flamethrower = 20,
    Invulnerability = 21,
    SmokeScreen = 22,
    TrackMissile = 23,
    TimedBomb = 24,
    LaserCannon = 25,
    Headlight = 26,
    Shockwave = 27,
    Invisibility = 28,
    MagneticMine = 29,
    AutoGun = 30,
    kWeaponLastType = 30,
    kWeaponNone = 60,  // no weapon
};

inline constexpr int kWeaponTypes = 31;

struct WeaponTableRow {
    int16_t iconSlot;  // g_ResourceSlots index of the icon
    int16_t ammo;      // weaponAmmo when the type becomes held
};

extern const WeaponTableRow g_WeaponTable[kWeaponTypes];
// The random-weapon cheat picks one of these.
extern const int32_t g_CheatWeapons[4];

inline bool IsWeaponType(int32_t type)
{
    return type >= 0 && type <= kWeaponLastType;
}
