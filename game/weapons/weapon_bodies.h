// What every weapon body shares: the steps that keep it on the bike, throw
// it off and fade it, the easing tables, the view mask and the draw fade, and
// the table through which the launcher installs a type's body.
#pragma once

#include <cstdint>

#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/world_objects.h"
#include "render/gbi_command.h"
#include "weapons/weapon_launcher.h"

// What a type's body supplies; the shared update runs the rest.
struct WeaponBodyKind {
    float hoverHeight = 0.0f;  // FollowBikeHover's height and back distance
    float hoverBack = 0.0f;
    bool unfolds = false;  // arming leads to state 2 instead of straight to 3
    // The type's own step for states 2, 4 and 5 (null: the shared default).
    void (*step)(WeaponLauncher* launcher) = nullptr;
    // Called once when a fire press takes the held body into its active state.
    void (*fire)(WeaponLauncher* launcher) = nullptr;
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
    // Or: the type's parts and extras between the shared opening and closing
    // of the draw (used when `draw` is null).
    void (*drawParts)(struct WeaponBodyDrawing* drawing) = nullptr;
    // Added to the hover height for a body that rises out of the bike (null: none).
    float (*hoverLift)(const WeaponLauncher* launcher) = nullptr;
    // The pitch of armSound.
    float armPitch = 1.0f;
    // The fly-in ends without a sound (the body sounds as it mounts instead).
    bool silentArming = false;
};

// One body's draw in one view, as the shared draw opens it for the type.
struct WeaponBodyDrawing {
    ViewCamera* view;
    WeaponLauncher* launcher;
    uint32_t parity;
    int32_t alpha;       // ProjectileDrawFade's alpha
    float factor;        // and its owner fade factor
    bool deferred;       // the cursor writes into the deferred list
    GbiCommand* cursor;  // where the type's commands go
};

// Opens a body's draw (deferred-list pointer, fade, cursor, lights, set-up and
// colour); false when the fade leaves nothing to draw (the deferred list is
// then already closed).
bool BeginWeaponBodyDraw(ViewCamera* view, WeaponLauncher* launcher, uint32_t parity,
                         WeaponBodyDrawing* drawing);
// Part matrix k at the body, relative to the eye, then the model part list;
// nothing once the frame's matrix slots have run out.
void DrawWeaponBodyPart(WeaponBodyDrawing* drawing, int k, uint32_t partList);
// Stores the cursor back and closes the deferred list.
void EndWeaponBodyDraw(WeaponBodyDrawing* drawing);
// Closes a body's deferred list at `cursor` (the force field first switches
// its colour presets off); returns the cursor after.
GbiCommand* CloseWeaponBodyList(const WeaponLauncher* launcher, GbiCommand* cursor);
// The static lists of the draws' set-up and sprite passes.
// The launcher's lights, lit at the body from the owner's track place, loaded
// at the cursor.
void AppendWeaponBodyLights(GbiCommand** cursor, WeaponLauncher* launcher, uint32_t parity);
uint32_t WeaponBodySetupList();
uint32_t WeaponGlowStateList();
uint32_t WeaponSpriteStateList();
uint32_t WeaponSpriteQuadList();
// The render mode of a body drawn whole (alpha 255) after the set-up list.
inline constexpr uint32_t kWeaponBodyOpaqueMode = 0xC8113038;
// Closes a sprite pass at `cursor` (presets 5, 4 and 6 with 0) and leaves the
// colour modes as the next draw expects them; returns the cursor after.
GbiCommand* CloseWeaponSpritePass(GbiCommand* cursor);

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

// The index in g_Bikes of the bike an auto gun in play aims at, -1 when the
// launcher is not an auto gun in play or it has no target.
int32_t AutoGunTarget(const WeaponLauncher* launcher);
