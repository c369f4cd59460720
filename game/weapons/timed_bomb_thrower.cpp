// The timed bomb thrower: two jointed arms hold a spinning bomb; one press
// winds it up, the arms swing and throw it, and the thrower folds away.
#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "weapons/body_kinds.h"
#include "weapons/body_rig.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"
#include "world/effects/delayed_blast.h"

namespace {

// Model slot shared with the thrown bomb's constant; every part and glow here is drawn from it.
constexpr int32_t kModelSlot = kTimedBombModelSlot;
// The arm tip's distance along the elbow part's x axis; it equals the x of the outer glow points.
constexpr float kTip = 40.18966f;
// Two glow points per arm side, one at the elbow offset (x 24.816122) and one at the tip.
constexpr float kGlows[4][3] = {
    {24.816122f, -0.000382f, 11.773921f},
    {40.18966f, -0.000508f, 15.64012f},
    {24.816122f, 0.000373f, -11.58154f},
    {40.18966f, 0.000507f, -15.672033f},
};

// fireStep is 0 during the wind-up and 1 during the swing; throwNow is set by UpdateTimedBomb and
// consumed by the next Rig, which spawns the blast.
struct BombArea {
    float glowPoints[4][3];
    uint32_t fireStep;
    float bombSpin;
    float armAngle;
    float elbowAngle;
    int32_t throwNow;
    float bombPoint[3];  // between the arm tips, body space without the basis
};

void Install(WeaponLauncher* launcher)
{
    BombArea* a = BodyArea<BombArea>(launcher);
    // Folded pose the swing starts from; the throw eases these toward -60 and -20.
    a->armAngle = 26.0f;
    a->elbowAngle = -110.0f;
}

// The carried bomb turns slowly while it arrives and while it is held.
void Turn(WeaponLauncher* launcher)
{
    // Runs every tick as everyTick, but spins only on fly-in and while held with dropHeld clear.
    const bool turning =
        launcher->state == kBodyFlyIn || (launcher->state == kBodyHeld && launcher->dropHeld == 0);
    if (!turning)
        return;
    BombArea* a = BodyArea<BombArea>(launcher);
    a->bombSpin += 3.0f * static_cast<float>(g_FrameTicks);
    // Keeps the spin in [0, 360): 358 plus 3 for each of 2 ticks gives 364, which wraps to 4.
    while (a->bombSpin >= 360.0f)
        a->bombSpin -= 360.0f;
}

void Fire(WeaponLauncher* launcher)
{
    BombArea* a = BodyArea<BombArea>(launcher);
    launcher->counter = 0;
    // Restarting at step 0 makes UpdateTimedBomb wind the bomb up before the arms swing.
    a->fireStep = 0;
    OwnerSound(launcher, 84);
    // The latch stays set through the wind-up.
    launcher->owner->fireLatch = 1;
}

void UpdateTimedBomb(WeaponLauncher* launcher)
{
    BombArea* a = BodyArea<BombArea>(launcher);
    BikeRecord* owner = launcher->owner;
    if (launcher->state == kBodyActive) {
        owner->weaponActiveHold = 15;
        if (a->fireStep == 0) {
            // Turn no longer wraps the spin in kBodyActive, so it climbs toward 380 and is clamped
            // at exactly 360, one full turn.
            a->bombSpin = EaseToward(a->bombSpin, 380.0f, kEase16);
            if (a->bombSpin >= 360.0f) {
                a->bombSpin = 360.0f;
                a->fireStep = 1;
                OwnerSound(launcher, 83, 0.8f);
            }
            return;
        }
        // Arm target -60 lies past its stop at -50; reaching the stop ends the swing.
        a->armAngle = EaseToward(a->armAngle, -60.0f, kEase16);
        a->elbowAngle = EaseToward(a->elbowAngle, -20.0f, kEase16);
        if (a->armAngle <= -50.0f) {
            a->armAngle = -50.0f;
            a->elbowAngle = -20.0f;
            launcher->state = kBodyClosing;
            owner->fireLatch = 0;
            // Set here and read by Rig, which runs even for an unseen body while this flag is up,
            // so the bomb leaves from the arm tips.
            a->throwNow = 1;
        }
    } else if (launcher->state == kBodyClosing) {
        // Grows by 10 for each tick in the frame for as long as the thrower is closing.
        owner->weaponReleaseCount += 10 * g_FrameTicks;
        a->armAngle = EaseToward(a->armAngle, 10.0f, kEase16);
        a->elbowAngle = EaseToward(a->elbowAngle, -120.0f, kEase16);
        // The shoulder's return to 0 ends the closing; both angles snap to their rest values
        // before the body is thrown off.
        if (a->armAngle >= 0.0f) {
            a->armAngle = 0.0f;
            a->elbowAngle = -150.0f;
            ThrowOffSpent(launcher);
        }
    }
}

bool BombShown(const WeaponLauncher* launcher)
{
    // The bomb is drawn and rigged from arrival until the throw starts closing.
    return launcher->state != kBodyClosing && launcher->state != kBodyThrown;
}

void Rig(WeaponLauncher* launcher)
{
    BombArea* a = BodyArea<BombArea>(launcher);
    // A pending throw needs bombPoint, so rigging cannot be skipped for an unseen body then.
    if (launcher->header.viewMask == 0 && a->throwNow == 0)
        return;
    Mtx* m = launcher->partMatrices;
    Mtx basis, shoulder, elbow, turn, armLocal, elbowArm, mirrored;
    BodyBasis(launcher, &basis);
    MakeRotZ(&shoulder, a->armAngle);
    MakeRotZ(&elbow, a->elbowAngle);
    // The elbow pivots at x 24.816122 along the upper arm, the same x as the inner glow points.
    OffsetMatrix(&elbow, &elbow, 24.816122f, 0, 0);
    MakeRotY(&turn, 180.0f);
    MatMul(&elbow, &shoulder, &elbowArm);  // E x S
    MatMul(&shoulder, &basis, &m[0]);
    MatMul(&elbowArm, &basis, &m[1]);
    MatMul(&shoulder, &turn, &armLocal);  // S x Y
    MatMul(&armLocal, &basis, &m[2]);
    MatMul(&elbowArm, &turn, &mirrored);  // E x S x Y
    MatMul(&mirrored, &basis, &m[3]);
    for (int i = 0; i < 4; ++i)
        BodyPoint(launcher, &m[i], kGlows[i][0], kGlows[i][1], kGlows[i][2], a->glowPoints[i]);
    // Since mirrored is elbowArm followed by the 180-degree Y turn, tb is ta with x and z negated,
    // so the midpoint is (0, ta's y, 0).
    if (BombShown(launcher) || a->throwNow != 0) {
        const float tip[3] = {kTip, 0, 0};
        float ta[3], tb[3];
        TransformPoint(&elbowArm, tip, ta);
        TransformPoint(&mirrored, tip, tb);
        for (int i = 0; i < 3; ++i)
            a->bombPoint[i] = (ta[i] + tb[i]) / 2.0f;
        Mtx spin;
        // The bomb part spins about X by bombSpin at the midpoint before the basis places it on
        // the bike.
        OffsetMatrix(MakeRotX(&spin, a->bombSpin), &spin, a->bombPoint[0], a->bombPoint[1], a->bombPoint[2]);
        MatMul(&spin, &basis, &m[4]);
    }
    if (a->throwNow == 0)
        return;
    // Cleared before spawning, so each swing spawns exactly one blast.
    a->throwNow = 0;
    // The midpoint is taken without the body basis: on a level bike it lies
    // straight above the launcher, as drawn.
    float from[3];
    for (int i = 0; i < 3; ++i)
        from[i] = a->bombPoint[i] + launcher->header.position[i];
    SpawnDelayedBlastObject(launcher->owner, from);
    // Releases the owner's held weapon once the bomb is out.
    ClearHeldWeapon(launcher->owner);
}

void DrawTimedBomb(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    // The first four entries draw the arm parts; the last two both use matrix 4, the spinning
    // bomb, and are dropped once BombShown is false.
    static constexpr BodyPartDraw kParts[] = {{0, 2}, {1, 3}, {2, 2}, {3, 3}, {4, 0}, {4, 1}};
    BombArea* a = BodyArea<BombArea>(launcher);
    const BodyGlow glows[4] = {{a->glowPoints[0], 0x00FFFF00u},
                               {a->glowPoints[1], 0x00FFFF00u},
                               {a->glowPoints[2], 0x00FFFF00u},
                               {a->glowPoints[3], 0x00FFFF00u}};
    DrawBodyParts(camera, launcher, parity, kModelSlot, kParts, BombShown(launcher) ? 6 : 4, glows, 4, 0.5f);
}

}  // namespace

// Hovers 30 units above the second hover height, with Turn run on every tick.
const WeaponBodyKind kTimedBombBody = {.hoverHeight = kHoverSecondHeight + 30.0f,
                                       .hoverBack = kHoverSecondBack,
                                       .step = UpdateTimedBomb,
                                       .fire = Fire,
                                       .announcer = 129,
                                       .install = Install,
                                       .everyTick = Turn,
                                       .rig = Rig,
                                       .draw = DrawTimedBomb};
