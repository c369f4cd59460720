// The static pulse's mount: two arms unfold while the pulse is held; the
// press launches the pulse on the bike side, and the mount folds away.
#include "race/bike_record.h"
#include "race/cameras.h"
#include "weapons/body_kinds.h"
#include "weapons/body_rig.h"
#include "weapons/weapon_types.h"

namespace {

// Model slot handed to DrawBodyParts for every part of this mount.
constexpr int32_t kModelSlot = 5;

// Per-launcher state reached through BodyArea: Install and UpdateStaticPulse move the two angles,
// Rig writes pulsePoints from them, and DrawStaticPulse reads pulsePoints as glow positions.
struct MountArea {
    float pulsePoints[5][3];
    float mountArmAngle;
    float mountForeAngle;
};

// One point per part matrix m[0] to m[4], in that part's own space; Rig carries each through its
// matrix into pulsePoints.
constexpr float kTips[5][3] = {{0.1091f, 14.1319f, 31.1405f},
                               {-24.8844f, 8.398f, 46.1104f},
                               {-24.6751f, -9.0356f, 24.4508f},
                               {24.9178f, 8.3683f, 46.1103f},
                               {25.5735f, -9.611f, 24.4507f}};

// Both angles start at 60, so unfolding always eases down from the same folded pose.
void Install(WeaponLauncher* launcher)
{
    MountArea* a = BodyArea<MountArea>(launcher);
    a->mountArmAngle = 60.0f;
    a->mountForeAngle = 60.0f;
}

// The press has already launched the pulse; the mount only retires.
void Held(WeaponLauncher* launcher)
{
    if (DropIfAsked(launcher))
        return;
    BikeRecord* owner = launcher->owner;
    // A zero latch means no press since the mount finished unfolding, because UpdateStaticPulse
    // clears it on the way into kBodyHeld; only a later press reaches the lines below.
    if (owner->fireLatch == 0)
        return;
    owner->weaponActiveHold = 15;
    owner->fireLatch = 0;
    launcher->state = kBodyClosing;
}

void UpdateStaticPulse(WeaponLauncher* launcher)
{
    MountArea* a = BodyArea<MountArea>(launcher);
    if (launcher->state == kBodyUnfold) {
        // Each target lies 10 past its clamp (-40 against -30, -70 against -60), so the clamps
        // below are what end the motion.
        a->mountArmAngle = EaseToward(a->mountArmAngle, -40.0f, kEase16);
        a->mountForeAngle = EaseToward(a->mountForeAngle, -70.0f, kEase16);
        if (a->mountArmAngle <= -30.0f)
            a->mountArmAngle = -30.0f;
        // The fore angle alone decides completion; the arm is forced to -30 here in case it is
        // still short of its stop.
        if (a->mountForeAngle <= -60.0f) {
            a->mountForeAngle = -60.0f;
            a->mountArmAngle = -30.0f;
            BikeRecord* owner = launcher->owner;
            owner->heldWeapon = StaticPulse;
            owner->weaponAmmo = g_WeaponTable[StaticPulse].ammo;
            owner->fireLatch = 0;
            launcher->state = kBodyHeld;
        }
    } else if (launcher->state == kBodyClosing) {
        // Once closing, the spent mount is handed to ThrowOffSpent every tick.
        ThrowOffSpent(launcher);
    }
}

void Rig(WeaponLauncher* launcher)
{
    // Unseen mounts skip the matrix work, and pulsePoints keep their last values.
    if (launcher->header.viewMask == 0)
        return;
    MountArea* a = BodyArea<MountArea>(launcher);
    Mtx* m = launcher->partMatrices;
    BodyBasis(launcher, &m[0]);
    // m[2] is built on m[1] and m[4] on m[3], so each fore part follows its arm; the first pair
    // takes negated angles so the two sides turn as mirror images.
    RotZPart(&m[1], -a->mountArmAngle, -25.192205f, 5.733908f, -14.96987f, &m[0]);
    RotZPart(&m[2], -a->mountForeAngle, -49.161526f, -1.032285f, -0.000026f, &m[1]);
    RotZPart(&m[3], a->mountArmAngle, 25.467533f, 5.763618f, -14.969849f, &m[0]);
    RotZPart(&m[4], a->mountForeAngle, 49.024677f, -0.48654f, -0.000017f, &m[3]);
    for (int i = 0; i < 5; ++i)
        BodyPoint(launcher, &m[i], kTips[i][0], kTips[i][1], kTips[i][2], a->pulsePoints[i]);
}

void DrawStaticPulse(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    static constexpr BodyPartDraw kParts[] = {{0, 0}, {1, 1}, {2, 3}, {3, 2}, {4, 4}};
    MountArea* a = BodyArea<MountArea>(launcher);
    BodyGlow glows[5];
    // One glow at each point Rig last computed, all five with the same colour value.
    for (int i = 0; i < 5; ++i)
        glows[i] = {a->pulsePoints[i], 0x00FFFF00u};
    DrawBodyParts(camera, launcher, parity, kModelSlot, kParts, 5, glows, 5, 1.0f);
}

}  // namespace

// This body has no fire hook: the held hook is what reacts to the press, and unfolds routes the
// launcher through the kBodyUnfold branch of the step.
const WeaponBodyKind kStaticPulseMountBody = {.hoverHeight = kHoverFirstHeight,
                                              .hoverBack = kHoverFirstBack,
                                              .unfolds = true,
                                              .step = UpdateStaticPulse,
                                              .announcer = 119,
                                              .armSound = 83,
                                              .install = Install,
                                              .held = Held,
                                              .rig = Rig,
                                              .draw = DrawStaticPulse,
                                              .armPitch = 0.7f};
