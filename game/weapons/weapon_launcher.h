// The per-bike weapon launcher: the world object that becomes the weapon a
// bike collects, and its idle behaviour.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/world_objects.h"

inline constexpr int kLauncherPartMatrices = 14;
inline constexpr int kLauncherTypeWords = 38;

// Launcher states shared by every weapon body.
enum WeaponBodyState : uint32_t {
    kBodyIdle = 0,
    kBodyFlyIn = 1,
    kBodyUnfold = 2,
    kBodyHeld = 3,
    kBodyActive = 4,
    kBodyClosing = 5,
    kBodyThrown = 6,
    kBodyDropped = 7,
};

struct WeaponLauncher {
    WorldObject header;
    ObjectLights lights;
    Mtx partMatrices[kLauncherPartMatrices];
    Mtx spinMatrix;
    BikeRecord* owner;
    float launchOffset[3];
    float up[3];
    float hover[3];
    float flightDirection[3];
    float forward[3];
    uint32_t state;  // WeaponBodyState
    uint32_t type;   // WeaponType in flight; 60 until the first request
    int32_t counter;
    uint32_t loopSound;
    uint32_t loopWord;
    int32_t cloakCountdown;
    uint32_t dropHeld;
    float flightSpeed;
    uint32_t typeArea[kLauncherTypeWords];
};

// The bike's weapon launcher, created once per bike; null when the world
// object heap has no room.
WeaponLauncher* CreateWeaponLauncher(BikeRecord* bike);
// The bike's charge-up glow, created once per bike beside its launcher.
WorldObject* CreateChargeGlow(BikeRecord* bike);

// Asks the bike's launcher for a weapon of the type (-1 cancels a request).
void RequestWeapon(BikeRecord* bike, int32_t type);
// The held weapon is used up or dropped.
void ClearHeldWeapon(BikeRecord* bike);

// The idle pair, installed at creation and again when a body has faded.
void UpdateWeaponLauncher(WorldObject* object, WorldObject* previous);
void IdleLauncherDraw(ViewCamera* camera, WorldObject* object, uint32_t parity);
// The motion step every body update runs once per tick.
void MoveProjectile(WeaponLauncher* launcher);
// Counts down the owner's cloak and fades it back in over its last 64 ticks.
void StepCloakCountdown(WeaponLauncher* launcher);
// Appends an empty deferred list for a launcher or pickup that draws nothing.
void EmptyDeferredList(WorldObject* object);
