// The mortar pod: held at once, one press unfolds it and lobs its whole load,
// one shell per recoil cycle of the barrel, then it folds and is thrown off.
#include "common/vector_math.h"
#include "present/lighting/dynamic_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "weapons/body_kinds.h"
#include "weapons/body_rig.h"
#include "weapons/projectiles.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"

namespace {

constexpr int32_t kModelSlot = 14;

// Per-launcher state kept in the launcher's body area. Firing writes the angles (in degrees) and
// the recoil, and Rig turns them into part matrices. Rig writes lightPoints, and Rig and
// DrawMortarPod then read them.
struct MortarArea {
    float tilt;
    float frontRoll;
    float rearRoll;
    float sidePitch;
    float recoil;
    int32_t shellsLeft;
    // Firing's stage: 0 unfolds the front, 1 the rear, 4 releases a shell, 5 and 6 run one recoil
    // cycle, and 7 folds back up.
    uint32_t fireStep;
    uint32_t blinkPhase;
    int32_t blinkTimer;
    // Firing sets this and Rig clears it. Rig needs it to rebuild the barrel matrix even when no
    // view sees the pod.
    int32_t fireNow;  // a shell leaves in this tick's rig
    float lightPoints[2][3];
};

// The pod's two green lights, one pair per bike: a light links itself into
// the frame's list, so it lives beside the launcher rather than in it.
struct MortarPodLights {
    DynamicLight podLights[2];
};
MortarPodLights g_MortarPodLights[kMaxBikes];

// The bike's index is its offset from g_Bikes. The mask keeps it below kMaxBikes when kMaxBikes is
// a power of two.
DynamicLight* PodLights(const WeaponLauncher* launcher)
{
    return g_MortarPodLights[(launcher->owner - g_Bikes) & (kMaxBikes - 1)].podLights;
}

// Sets the shell count from the launcher's type as 2 + 2 × type (type 1 loads 4 shells). Starts
// the blink countdown at 30 and links both of this bike's lights to the launcher.
void Install(WeaponLauncher* launcher)
{
    MortarArea* a = BodyArea<MortarArea>(launcher);
    a->shellsLeft = 2 + 2 * static_cast<int32_t>(launcher->type);
    a->blinkTimer = 30;
    for (int i = 0; i < 2; ++i)
        InitBodyLight(&PodLights(launcher)[i], launcher, 0x00FF00, 75.0f);
}

// Subtracts the elapsed frame ticks each tick. When the count drops below 1 it goes back to 30 and
// the phase flips, so at 2 ticks per frame the lights swap every 15 calls. Any overshoot is
// dropped.
void Blink(WeaponLauncher* launcher)
{
    MortarArea* a = BodyArea<MortarArea>(launcher);
    a->blinkTimer -= g_FrameTicks;
    if (a->blinkTimer < 1) {
        a->blinkTimer = 30;
        a->blinkPhase ^= 1u;
    }
}

// Restarting at stage 0 makes every press unfold the pod again before the first shell.
void Fire(WeaponLauncher* launcher)
{
    BodyArea<MortarArea>(launcher)->fireStep = 0;
    OwnerSound(launcher, 83);
}

void Firing(WeaponLauncher* launcher, MortarArea* a)
{
    // This is refreshed on every Firing call, so the hold only runs down after the pod leaves the
    // active state.
    launcher->owner->weaponActiveHold = 15;
    switch (a->fireStep) {
    case 0:
        a->sidePitch = EaseToward(a->sidePitch, 90.0f, kEase16);
        a->tilt = EaseToward(a->tilt, 20.0f, kEase16);
        a->frontRoll = EaseToward(a->frontRoll, 70.0f, kEase16);
        // The front eases toward 70 but hands over at 50, so the rear starts unfolding while the
        // front is still moving.
        if (a->frontRoll >= 50.0f) {
            a->fireStep = 1;
            OwnerSound(launcher, 83);
        }
        break;
    case 1:
        a->sidePitch = EaseToward(a->sidePitch, 90.0f, kEase16);
        a->tilt = EaseToward(a->tilt, 20.0f, kEase16);
        if (a->frontRoll < 65.0f)
            a->frontRoll = EaseToward(a->frontRoll, 70.0f, kEase16);
        a->rearRoll = EaseToward(a->rearRoll, 70.0f, kEase16);
        // The rear finishing decides the pose, so all angles snap to their final values here. The
        // front may still be short of 65 at this point.
        if (a->rearRoll >= 65.0f) {
            a->frontRoll = a->rearRoll = 65.0f;
            a->tilt = 20.0f;
            a->sidePitch = 90.0f;
            a->fireStep = 4;
        }
        break;
    case 4:
        // Exactly one shell per pass through this stage; stages 5 and 6 must finish before it
        // comes round again.
        a->fireNow = 1;
        a->fireStep = 5;
        break;
    case 5:
        // The target lies past the stop at -25, so the ease reaches the stop in finite steps.
        // Stage 6 does the same thing with the target 10 and the stop 0.
        a->recoil = EaseToward(a->recoil, -30.0f, kEase4);
        if (a->recoil <= -25.0f) {
            a->recoil = -25.0f;
            a->fireStep = 6;
        }
        break;
    case 6:
        a->recoil = EaseToward(a->recoil, 10.0f, kEase4);
        if (a->recoil >= 0.0f) {
            a->recoil = 0.0f;
            --a->shellsLeft;
            // With 4 shells, the fourth return brings shellsLeft to 0 and moves on to folding
            // (stage 7).
            a->fireStep = a->shellsLeft > 0 ? 4 : 7;
        }
        break;
    case 7:
        // Aiming at -10 carries the roll across 0, where it is clamped. The rear roll simply
        // copies the front.
        a->frontRoll = EaseToward(a->frontRoll, -10.0f, kEase16);
        a->tilt = EaseToward(a->tilt, -5.0f, kEase16);
        a->rearRoll = a->frontRoll;
        if (a->frontRoll <= 0.0f) {
            a->frontRoll = a->rearRoll = a->tilt = 0.0f;
            // Releasing the latch and switching to closing hands the pod over to UpdateMortarPod's
            // closing branch.
            launcher->owner->fireLatch = 0;
            launcher->state = kBodyClosing;
        }
        break;
    default:
        break;
    }
}

void UpdateMortarPod(WeaponLauncher* launcher)
{
    MortarArea* a = BodyArea<MortarArea>(launcher);
    if (launcher->state == kBodyActive) {
        Firing(launcher, a);
    } else if (launcher->state == kBodyClosing) {
        // While the pod closes, the owner's release count grows by 10 per frame tick.
        launcher->owner->weaponReleaseCount += 10 * g_FrameTicks;
        a->sidePitch = EaseToward(a->sidePitch, -10.0f, kEase16);
        // The side parts fold past 0 toward -10. At 0 the spent pod is thrown off.
        if (a->sidePitch <= 0.0f) {
            ThrowOffSpent(launcher);
            a->sidePitch = 0.0f;
        }
    }
}

void Rig(WeaponLauncher* launcher)
{
    MortarArea* a = BodyArea<MortarArea>(launcher);
    Mtx* m = launcher->partMatrices;
    // Matrices are rebuilt only when some view sees the pod or a shell leaves this tick. Otherwise
    // lightPoints keep their last values.
    if (launcher->header.viewMask != 0 || a->fireNow != 0) {
        Mtx basis, tilt;
        BodyBasis(launcher, &basis);
        MatMul(MakeRotX(&tilt, a->tilt), &basis, &m[0]);
        // m[1] is the barrel, moved along z by -recoil: a recoil of -25 moves it +25. Parts 2 to 7
        // come in left/right pairs, and each roll is mirrored by its sign.
        ChildPart(&m[1], nullptr, 0, 0, -a->recoil, &m[0]);
        RotXPart(&m[2], a->sidePitch, -18.401033f, 8.748234f, -49.51136f, &m[0]);
        RotXPart(&m[3], a->sidePitch, 18.5882f, 8.7276f, -49.768604f, &m[0]);
        RotZPart(&m[4], a->rearRoll, -18.401033f, 15.590603f, -87.29969f, &m[0]);
        RotZPart(&m[5], -a->rearRoll, 18.5882f, 15.569967f, -87.55693f, &m[0]);
        RotZPart(&m[6], a->frontRoll, -18.401033f, 15.43128f, -25.058409f, &m[0]);
        RotZPart(&m[7], -a->frontRoll, 18.5882f, 15.410646f, -25.315655f, &m[0]);
        // The phase switches each side's light between two points, so the light jumps rather than
        // fades.
        const bool phase = a->blinkPhase != 0;
        BodyPoint(launcher, &m[2], phase ? -21.077688f : -7.584889f, 1.7975f, phase ? 8.919746f : 8.921959f,
                  a->lightPoints[0]);
        BodyPoint(launcher, &m[3], phase ? 19.24062f : 5.74782f, 1.818136f, phase ? 9.140598f : 9.138385f,
                  a->lightPoints[1]);
    }
    if (a->fireNow != 0) {
        a->fireNow = 0;
        float back[3], front[3], direction[3];
        // The direction runs from a barrel point to one 100 units further along the barrel's -z.
        // The shell starts at that front point.
        BodyPoint(launcher, &m[1], 0, 20, 0, back);
        BodyPoint(launcher, &m[1], 0, 20, -100, front);
        Sub3(front, back, direction);
        Normalise3InPlace(direction);
        SpawnMortarShell(launcher->owner, front, direction);
    }
    // The lights are registered on every rig except when the pod is idle.
    if (launcher->state != kBodyIdle)
        for (int i = 0; i < 2; ++i) {
            Copy3(a->lightPoints[i], PodLights(launcher)[i].position);
            RegisterDynamicLight(&PodLights(launcher)[i]);
        }
}

void DrawMortarPod(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    static constexpr BodyPartDraw kParts[] = {{0, 0}, {1, 1}, {2, 6}, {3, 7}, {4, 3}, {5, 5}, {6, 2}, {7, 4}};
    MortarArea* a = BodyArea<MortarArea>(launcher);
    // Both glows sit on the light points computed by Rig.
    const BodyGlow glows[2] = {{a->lightPoints[0], 0x00FF0000u}, {a->lightPoints[1], 0x00FF0000u}};
    DrawBodyParts(camera, launcher, parity, kModelSlot, kParts, 8, glows, 2, 1.0f);
}

}  // namespace

// Binds the pod's callbacks into the weapon-body table. It hovers 55 units further back than the
// first hover position.
const WeaponBodyKind kMortarPodBody = {.hoverHeight = kHoverFirstHeight,
                                       .hoverBack = kHoverFirstBack + 55.0f,
                                       .step = UpdateMortarPod,
                                       .fire = Fire,
                                       .announcer = 115,
                                       .install = Install,
                                       .everyTick = Blink,
                                       .rig = Rig,
                                       .draw = DrawMortarPod};
