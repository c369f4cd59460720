/*
 * Holds one row per weapon type in WeaponType order: its icon slot and starting ammo. Only the
 * homing racks start with ammo, 1 to 5, matching their missile counts. The cheat list draws from
 * the larger salvos and homing racks.
 */
#include "weapons/weapon_types.h"

const WeaponTableRow g_WeaponTable[kWeaponTypes] = {
    {33, 0}, {33, 0}, {33, 0}, {33, 0},                    // mortar pods
    {42, 0}, {42, 0}, {42, 0},                             // missile salvos
    {45, 1}, {45, 2}, {45, 3}, {45, 4}, {45, 5},           // homing racks
    {34, 0}, {34, 0},                                      // rear pods
    {35, 0}, {37, 0}, {37, 0}, {38, 0}, {40, 0}, {41, 0},  // 14..19
    {43, 0}, {44, 0}, {46, 0}, {47, 0}, {48, 0}, {49, 0},  // 20..25
    {50, 0}, {51, 0}, {52, 0}, {55, 0}, {56, 0},           // 26..30
};

const int32_t g_CheatWeapons[4] = {MissileSalvo6, MissileSalvo4, HomingMissile5, HomingMissile3};
