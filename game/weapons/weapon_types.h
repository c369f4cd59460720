// The weapon types a bike can hold and what each one starts with.
#pragma once

#include <cstdint>

enum WeaponType : int32_t {
    kWeaponMortar2 = 0,
    kWeaponMissileSalvo2 = 4,
    kWeaponHomingMissile1 = 7,
    kWeaponRearMissile2 = 12,
    kWeaponForceField = 14,
    kWeaponDecoy = 15,
    kWeaponDecoyActive = 16,
    kWeaponStaticPulse = 17,
    kWeaponBouncingMine = 18,
    kWeaponIonCannon = 19,
    kWeaponFlamethrower = 20,
    kWeaponInvulnerability = 21,
    kWeaponSmokeScreen = 22,
    kWeaponTrackMissile = 23,
    kWeaponTimedBomb = 24,
    kWeaponLaserCannon = 25,
    kWeaponHeadlight = 26,
    kWeaponShockwave = 27,
    kWeaponInvisibility = 28,
    kWeaponMagneticMine = 29,
    kWeaponAutoGun = 30,
    kWeaponLastType = 30,
    kWeaponNone = 60,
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
