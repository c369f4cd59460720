// The magnetic mine launcher: a two-barrelled body that tips forward when
// fired, drops the mine from both muzzles, tips back and is thrown off. A
// blue and a red spark chase each other round the rim of its mouth.
#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "weapons/body_kinds.h"
#include "weapons/body_rig.h"
#include "weapons/projectiles.h"

namespace {

// Passed to DrawBodyParts as the launcher's model slot.
constexpr int32_t kModelSlot = 24;
// The spark indices wrap at this count, so both sparks keep circling the 18 rim points.
constexpr int32_t kRimPoints = 18;
// Ticks between spark steps; Sparks reloads the timer with this value after each step.
constexpr int32_t kSparkStep = 4;
// Barrel part offsets from the tilting body part. The muzzles are taken at the origins of these
// two parts, so these points set where the mine's two halves start.
constexpr float kBarrelX[2] = {-22.633368f, 22.598276f};
constexpr float kBarrelY = -16.79372f;
constexpr float kBarrelZ = 13.993795f;
// Rim points in the frame of body part 0, so the sparks tilt and lift with the body.
constexpr float kRim[kRimPoints][3] = {
    {-13.1314f, 0.9978f, 32.8923f}, {-10.7944f, 2.2349f, 33.9294f},  {-7.5f, 3.0502f, 35.5715f},
    {-3.6641f, 3.5648f, 36.2176f},  {0.0f, 3.6577f, 36.2176f},       {3.6497f, 3.6577f, 36.2176f},
    {7.5513f, 3.0585f, 35.5715f},   {10.9058f, 2.2349f, 33.9294f},   {13.0597f, 1.1384f, 32.8923f},
    {13.0877f, -1.0489f, 32.8922f}, {10.8495f, -2.2802f, 33.9293f},  {7.6075f, -3.0341f, 35.5713f},
    {3.6778f, -3.5967f, 36.2174f},  {0.0f, -3.648f, 36.2174f},       {-3.6644f, -3.5404f, 36.2174f},
    {-7.5803f, -3.0622f, 35.5713f}, {-10.8229f, -2.2239f, 33.9293f}, {-13.1317f, -1.049f, 32.8922f},
};

// Per-launcher state in the launcher's body area, shared by step, rig and draw.
struct MineLauncherArea {
    float sparkPointA[3];  // blue
    float sparkPointB[3];  // red
    float tiltAngle;       // degrees about the body's x axis
    // Offset passed with the tilt to RotXPart: 20 at rest, eased toward -10 while firing and back
    // toward 30 while closing.
    float lift;
    int32_t sparkIndexA;  // on the rim, half the rim apart
    int32_t sparkIndexB;
    // Starts at 10, so the first spark step waits longer than the later 4-tick steps.
    int32_t sparkTimer;
    // Set by the step when the tilt reaches 0, and cleared by Rig once it spawns the mine. This
    // gives one launch per firing.
    int32_t launchNow;
};

// The rest pose here is the same pose the closing state snaps back to.
void Install(WeaponLauncher* launcher)
{
    MineLauncherArea* a = BodyArea<MineLauncherArea>(launcher);
    a->tiltAngle = -30.0f;
    a->lift = 20.0f;
    a->sparkIndexA = 0;
    a->sparkIndexB = 9;
    a->sparkTimer = 10;
}

// The sparks step once per reload, however many ticks a frame took.
void Sparks(WeaponLauncher* launcher)
{
    MineLauncherArea* a = BodyArea<MineLauncherArea>(launcher);
    a->sparkTimer -= g_FrameTicks;
    if (a->sparkTimer >= 1)
        return;
    a->sparkTimer = kSparkStep;
    a->sparkIndexA = (a->sparkIndexA + 1) % kRimPoints;
    a->sparkIndexB = (a->sparkIndexB + 1) % kRimPoints;
}

// Only plays sound 83; the tilt and the launch come from the active state of UpdateMagneticMine.
void Fire(WeaponLauncher* launcher)
{
    OwnerSound(launcher, 83);
}

void UpdateMagneticMine(WeaponLauncher* launcher)
{
    MineLauncherArea* a = BodyArea<MineLauncherArea>(launcher);
    BikeRecord* owner = launcher->owner;
    // Called with the launcher in the active state: weaponActiveHold is set again on each call
    // while the body tips. The eases aim past their marks (10 against 0, and -40 against -30), so
    // the tilt crosses each mark and the pose then snaps onto it.
    if (launcher->state == kBodyActive) {
        owner->weaponActiveHold = 15;
        a->tiltAngle = EaseToward(a->tiltAngle, 10.0f, kEase16);
        a->lift = EaseToward(a->lift, -10.0f, kEase16);
        // At full tilt the fire latch and held weapon are cleared and launchNow is set; the spawn
        // itself waits for Rig, which has the barrel matrices.
        if (a->tiltAngle >= 0.0f) {
            a->tiltAngle = 0.0f;
            a->lift = 0.0f;
            launcher->state = kBodyClosing;
            owner->fireLatch = 0;
            ClearHeldWeapon(owner);
            a->launchNow = 1;
        }
    } else if (launcher->state == kBodyClosing) {
        a->tiltAngle = EaseToward(a->tiltAngle, -40.0f, kEase16);
        a->lift = EaseToward(a->lift, 30.0f, kEase16);
        if (a->tiltAngle <= -30.0f) {
            a->tiltAngle = -30.0f;
            a->lift = 20.0f;
            ThrowOffSpent(launcher);
        }
    }
}

// Barrels are hidden once the body starts closing, which is the moment the mine drops.
bool BarrelsShown(const WeaponLauncher* launcher)
{
    return launcher->state != kBodyClosing && launcher->state != kBodyThrown;
}

void Rig(WeaponLauncher* launcher)
{
    MineLauncherArea* a = BodyArea<MineLauncherArea>(launcher);
    // An unseen launcher skips rigging, except on the launch frame, where the muzzle points still
    // need the matrices.
    if (launcher->header.viewMask == 0 && a->launchNow == 0)
        return;
    Mtx* m = launcher->partMatrices;
    Mtx basis;
    BodyBasis(launcher, &basis);
    RotXPart(&m[0], a->tiltAngle, 0, a->lift, 0, &basis);
    // The launch frame is already in the closing state, so BarrelsShown is false there; launchNow
    // is what still builds the barrel matrices.
    if (BarrelsShown(launcher) || a->launchNow != 0)
        for (int k = 0; k < 2; ++k)
            ChildPart(&m[1 + k], nullptr, kBarrelX[k], kBarrelY, kBarrelZ, &m[0]);
    const float* rimA = kRim[a->sparkIndexA];
    const float* rimB = kRim[a->sparkIndexB];
    BodyPoint(launcher, &m[0], rimA[0], rimA[1], rimA[2], a->sparkPointA);
    BodyPoint(launcher, &m[0], rimB[0], rimB[1], rimB[2], a->sparkPointB);
    if (a->launchNow == 0)
        return;
    a->launchNow = 0;
    float muzzles[2][3];
    for (int k = 0; k < 2; ++k)
        BodyPoint(launcher, &m[1 + k], 0, 0, 0, muzzles[k]);
    // The two muzzle points become the mine's two half positions.
    SpawnProjectile29(launcher->owner, muzzles[0], muzzles[1]);
}

void DrawMagneticMine(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    static constexpr BodyPartDraw kParts[] = {{0, 0}, {1, 1}, {2, 2}};
    MineLauncherArea* a = BodyArea<MineLauncherArea>(launcher);
    const BodyGlow sparks[2] = {{a->sparkPointA, 0x0000FF00u}, {a->sparkPointB, 0xFF000000u}};
    // One part is drawn after launch, so only the body shows with its two sparks; before that the
    // body and both barrels are drawn.
    DrawBodyParts(camera, launcher, parity, kModelSlot, kParts, BarrelsShown(launcher) ? 3 : 1, sparks, 2,
                  0.5f);
}

}  // namespace

// The sparks run from everyTick, independent of the body's state.
const WeaponBodyKind kMagneticMineBody = {.hoverHeight = kHoverSecondHeight,
                                          .hoverBack = kHoverSecondBack,
                                          .step = UpdateMagneticMine,
                                          .fire = Fire,
                                          .announcer = 120,
                                          .install = Install,
                                          .everyTick = Sparks,
                                          .rig = Rig,
                                          .draw = DrawMagneticMine};
