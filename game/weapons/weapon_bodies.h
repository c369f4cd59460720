// What every weapon body shares: the steps that keep it on the bike, throw
// it off and fade it, the easing tables, the view mask and the draw fade, and
// the table through which the launcher installs a type's body.
#pragma once

#include <cstdint>

#include "weapons/weapon_launcher.h"

// What a type's body supplies; the shared update runs the rest.
struct WeaponBodyKind {
    float hoverHeight;  // FollowBikeHover's height and back distance
    float hoverBack;
    bool unfolds;  // arming leads to state 2 instead of straight to 3
    // The type's own step for states 2, 4 and 5 (null: the shared default).
    void (*step)(WeaponLauncher* launcher);
    // Called once when a fire press takes the held body into its active state.
    void (*fire)(WeaponLauncher* launcher);
    // Queued with the owner's player index as the fly-in ends (0: none).
    int32_t announcer = 0;
    // Played on the owner after sound 81 as the fly-in ends (0: none).
    int32_t armSound = 0;
    // The starting values of the type area (null: all zero).
    void (*install)(WeaponLauncher* launcher) = nullptr;
    // Runs before the state step in every state (blinkers, spinning parts).
    void (*everyTick)(WeaponLauncher* launcher) = nullptr;
    // Replaces the shared held step (drop and fire) when the type reads the
    // buttons its own way.
    void (*held)(WeaponLauncher* launcher) = nullptr;
    // Runs after the view mask: builds the part matrices when the body is
    // seen, and launches what the state step readied this tick.
    void (*rig)(WeaponLauncher* launcher) = nullptr;
    // The type's draw (null: nothing drawn).
    void (*draw)(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity) = nullptr;
    // Added to the hover height for a body that rises out of the bike (null: none).
    float (*hoverLift)(const WeaponLauncher* launcher) = nullptr;
};

// Installs the update and draw of the type (0..30) in the launcher.
void InstallWeaponBody(WeaponLauncher* launcher, int32_t type);
// The body of a type; later type files replace entries of this table.
extern WeaponBodyKind g_WeaponBodyKinds[31];

void FollowBikeAttitude(WeaponLauncher* launcher, BikeRecord* bike);
void FollowBikeHover(WeaponLauncher* launcher, BikeRecord* bike, float height, float back);
void JettisonWeapon(WeaponLauncher* launcher, BikeRecord* bike);
void FadeOutWeapon(WeaponLauncher* launcher, BikeRecord* bike);

// The shared update and draw of a mounted body.
void UpdateWeaponBody(WorldObject* object, WorldObject* previous);
void DrawWeaponBody(ViewCamera* camera, WorldObject* object, uint32_t parity);

// Easing factors in 4096ths after n ticks (0..20) at rates 1/32, 1/16, 1/8, 1/4.
enum EaseRate { kEase32 = 0, kEase16 = 1, kEase8 = 2, kEase4 = 3 };
extern const float g_EaseTables[4][21];
// value eased toward target for this update's ticks.
float EaseToward(float value, float target, EaseRate rate);

void UpdateProjectileViewMask(WeaponLauncher* launcher);
// The body's draw alpha (0..255) into alpha; returns the owner's fade factor.
float ProjectileDrawFade(BikeRecord* owner, WeaponLauncher* launcher, ViewCamera* view, int32_t* alpha);
