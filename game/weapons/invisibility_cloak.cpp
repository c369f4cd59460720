// The invisibility cloak: ten fins flip out one after another. Fired, the
// owner fades out over 128 ticks and stays hidden until the launcher's cloak
// countdown runs out; the body is thrown off as soon as the fade is done.
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "sound/positional_sounds.h"
#include "weapons/body_kinds.h"
#include "weapons/body_rig.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"

namespace {

// Names the model the draw uses for the cloak's parts.
constexpr int32_t kModelSlot = 7;
constexpr int32_t kFins = 10;
constexpr int32_t kCloakTicks = 1200;
// Firing reuses launcher->counter as the fade timer. At two ticks per update, the first active
// update leaves 126 and a fadeLevel of 3, and 64 gives 127.
constexpr int32_t kFadeTicks = 128;

// The cloak's block inside the launcher, reached through BodyArea. Install fills the fin targets
// and delays, Glint and Unfold advance them, and Rig writes glintPoint for the draw.
struct CloakArea {
    float glintPoint[3];
    uint32_t spare;
    int32_t glintIndex;
    int32_t glintTimer;
    float finAngle[kFins];
    float finTarget[kFins];
    int32_t finDelay[kFins];  // ticks to the start; 0 moving; -1 arrived
};

// Model-space hinge of each fin, in pairs along z: even fins sit at negative x and odd fins at
// positive x.
constexpr float kHinges[kFins][3] = {
    {-16.3779f, 9.9768f, -39.9891f}, {16.2719f, 9.9768f, -39.9891f}, {-18.6768f, 9.9762f, -19.9771f},
    {18.6228f, 9.9762f, -19.9771f},  {-20.0103f, 9.9755f, 0.0003f},  {20.0243f, 9.9755f, 0.0003f},
    {-18.675f, 9.9749f, 19.9952f},   {18.6245f, 9.9749f, 19.9952f},  {-16.444f, 9.9742f, 39.992f},
    {16.4793f, 9.9742f, 39.992f},
};
// Five glint spots along the body's centre line, from z -40 to 40; glintIndex picks one.
constexpr float kGlints[5][3] = {{0.0184f, 18.4987f, -39.9888f},
                                 {0.0184f, 18.4981f, -20.1339f},
                                 {0.0184f, 18.4974f, -0.0244f},
                                 {0.0184f, 18.4968f, 20.0652f},
                                 {0.0184f, 18.4961f, 40.1348f}};

// Even fins aim for +100 and odd ones for -100, so each pair opens to opposite sides. Both targets
// lie past the ±90 stop that Unfold clamps to, so the ease does reach the stop. Fin i waits 8*i
// ticks, so fin 9 waits 72.
void Install(WeaponLauncher* launcher)
{
    CloakArea* a = BodyArea<CloakArea>(launcher);
    a->glintTimer = 32;
    for (int32_t i = 0; i < kFins; ++i) {
        a->finTarget[i] = (i & 1) == 0 ? 100.0f : -100.0f;
        a->finDelay[i] = 8 * i;
    }
}

// Runs only while unfolding, firing, or held with dropHeld at 0. When the timer falls below 1, the
// glint steps to the next spot and the timer is reloaded rather than carried over. It reloads with
// 4 ticks while firing and 16 otherwise, so the glint moves four times as fast once the cloak is
// on.
void Glint(WeaponLauncher* launcher)
{
    const uint32_t s = launcher->state;
    if (s != kBodyUnfold && s != kBodyActive && !(s == kBodyHeld && launcher->dropHeld == 0))
        return;
    CloakArea* a = BodyArea<CloakArea>(launcher);
    a->glintTimer -= g_FrameTicks;
    if (a->glintTimer < 1) {
        a->glintIndex = (a->glintIndex + 1) % 5;
        a->glintTimer = s == kBodyActive ? 4 : 16;
    }
}

void Unfold(WeaponLauncher* launcher, CloakArea* a)
{
    for (int32_t i = 0; i < kFins; ++i) {
        // A delay of 0 means the fin is moving, and an arrived fin (-1) is left alone. A fin whose
        // delay runs out in the else branch first eases on the next update.
        if (a->finDelay[i] < 1 && a->finDelay[i] != -1) {
            a->finAngle[i] = EaseToward(a->finAngle[i], a->finTarget[i], kEase16);
            const float open = a->finTarget[i] < 0.0f ? -90.0f : 90.0f;
            if ((open < 0.0f && a->finAngle[i] <= open) || (open > 0.0f && a->finAngle[i] >= open)) {
                a->finAngle[i] = open;
                a->finDelay[i] = -1;
            }
        } else if (a->finDelay[i] >= 1) {
            a->finDelay[i] -= g_FrameTicks;
            if (a->finDelay[i] < 1) {
                a->finDelay[i] = 0;
                OwnerSound(launcher, 84, 1.75f);
            }
        }
    }
    // Only the last fin, the one started last, is checked before the weapon is handed over with
    // full ammo from the weapon table and the fire latch cleared.
    if (a->finDelay[kFins - 1] != -1)
        return;
    BikeRecord* owner = launcher->owner;
    owner->heldWeapon = Invisibility;
    owner->weaponAmmo = g_WeaponTable[Invisibility].ammo;
    owner->fireLatch = 0;
    launcher->state = kBodyHeld;
}

void Fire(WeaponLauncher* launcher)
{
    launcher->cloakCountdown = kCloakTicks;
    launcher->counter = kFadeTicks;
    PlayBikeSound(launcher->owner, 69);
}

void UpdateInvisibility(WeaponLauncher* launcher)
{
    CloakArea* a = BodyArea<CloakArea>(launcher);
    BikeRecord* owner = launcher->owner;
    if (launcher->state == kBodyUnfold) {
        Unfold(launcher, a);
    } else if (launcher->state == kBodyActive) {
        owner->weaponActiveHold = 15;
        launcher->counter -= g_FrameTicks;
        if (launcher->counter > 0) {
            owner->fadeLevel = 255 - 2 * launcher->counter;
        } else {
            // Pinned at 255, because the formula would overshoot once the counter is 0 or below.
            owner->fadeLevel = 255;
            owner->fireLatch = 0;
            launcher->state = kBodyClosing;
        }
    } else if (launcher->state == kBodyClosing) {
        ThrowOffSpent(launcher);
    }
}

// False while the body flies in or has been thrown. Rig then skips glintPoint and the draw passes
// no glow.
bool GlintShown(const WeaponLauncher* launcher)
{
    return launcher->state != kBodyFlyIn && launcher->state != kBodyThrown;
}

// Builds nothing when no view sees the body (viewMask 0). Slot 0 holds the body basis, and slots 1
// to 10 hold each fin turned about z at its hinge, relative to slot 0.
void Rig(WeaponLauncher* launcher)
{
    if (launcher->header.viewMask == 0)
        return;
    CloakArea* a = BodyArea<CloakArea>(launcher);
    Mtx* m = launcher->partMatrices;
    BodyBasis(launcher, &m[0]);
    for (int32_t i = 0; i < kFins; ++i)
        RotZPart(&m[1 + i], a->finAngle[i], kHinges[i][0], kHinges[i][1], kHinges[i][2], &m[0]);
    if (GlintShown(launcher)) {
        const float* g = kGlints[a->glintIndex % 5];
        BodyPoint(launcher, &m[0], g[0], g[1], g[2], a->glintPoint);
    }
}

void DrawInvisibility(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    static constexpr BodyPartDraw kParts[] = {{0, 0}, {1, 1}, {2, 4}, {3, 2}, {4, 5}, {5, 3},
                                              {6, 6}, {7, 2}, {8, 5}, {9, 1}, {10, 4}};
    CloakArea* a = BodyArea<CloakArea>(launcher);
    const BodyGlow glint = {a->glintPoint, 0x00FFFF00u};
    // Eleven entries cover the body and its ten fins.
    DrawBodyParts(camera, launcher, parity, kModelSlot, kParts, 11, &glint, GlintShown(launcher) ? 1 : 0,
                  1.0f);
}

}  // namespace

const WeaponBodyKind kInvisibilityBody = {.hoverHeight = kHoverFirstHeight,
                                          .hoverBack = kHoverFirstBack,
                                          .unfolds = true,
                                          .step = UpdateInvisibility,
                                          .fire = Fire,
                                          .announcer = 132,
                                          .install = Install,
                                          .everyTick = Glint,
                                          .rig = Rig,
                                          .draw = DrawInvisibility};
