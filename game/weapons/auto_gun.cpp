// The auto gun: a turret rises out of the bike, slides round it on an
// ellipse to face the nearest other bike, leads it by the shot's flight time
// and, once fired, puts a shot into the pool every 5 ticks for 900 ticks.
#include <cmath>

#include "common/interpolation.h"
#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "render/gbi_builders.h"
#include "weapons/body_kinds.h"
#include "weapons/body_layers.h"
#include "weapons/body_rig.h"
#include "weapons/shots.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"

namespace {

// The model slot DrawAutoGun draws from.
constexpr int32_t kModelSlot = 26;
// Loaded into launcher->counter by Fire and counted down by g_FrameTicks while the gun is active.
constexpr int32_t kFireTicks = 900;
constexpr int32_t kShotSpacing = 5;
// ChooseTarget ignores bikes whose front point is this far or further from the launcher.
constexpr float kReach = 3072.0f;
// Added to the owner's speed to estimate the shot's speed when leading a target.
constexpr float kShotSpeedAdded = 50.0f;
// The lowest cosine between the barrel and the outward direction; acos(0.34) is about 70 degrees.
constexpr float kOutwardMinimum = 0.34f;

// Per-launcher state kept in the launcher's type area. BodyArea and the casts of typeArea in Lift
// and AutoGunTarget must name the same storage. targetIndex indexes g_Bikes or is -1. The offsets
// are relative to the launcher position. flashPoint is only refreshed, and only drawn, while
// flashTimer is non-zero.
struct GunArea {
    float flashPoint[3];
    float pivotOffset[3];
    float aimDirection[3];
    float muzzleOffset[3];
    float gunDirection[3];
    float gunUp[3];
    float mountAngle;
    int32_t fireTimer;
    int32_t flashTimer;
    int32_t targetIndex;
};

float Length3(const float v[3])
{
    return std::sqrt(Dot3(v, v));
}

// Both directions start along the owner's forward, so the first blend in Rig starts from the
// bike's heading, with no target chosen.
void Install(WeaponLauncher* launcher)
{
    GunArea* a = BodyArea<GunArea>(launcher);
    Copy3(launcher->owner->forward, a->aimDirection);
    Copy3(launcher->owner->forward, a->gunDirection);
    a->targetIndex = -1;
}

float Lift(const WeaponLauncher* launcher)
{
    return reinterpret_cast<const GunArea*>(launcher->typeArea)->mountAngle;
}

// flashTimer 0 makes the first active tick restart the flash cycle. fireTimer is not reset here.
void Fire(WeaponLauncher* launcher)
{
    launcher->counter = kFireTicks;
    BodyArea<GunArea>(launcher)->flashTimer = 0;
}

void UpdateAutoGun(WeaponLauncher* launcher)
{
    GunArea* a = BodyArea<GunArea>(launcher);
    BikeRecord* owner = launcher->owner;
    // Easing toward -45 but stopping at -40 makes sure the mount reaches its stop, instead of
    // creeping toward it. Only then does the owner hold the gun with the table's ammo.
    if (launcher->state == kBodyUnfold) {
        a->mountAngle = EaseToward(a->mountAngle, -45.0f, kEase16);
        if (a->mountAngle <= -40.0f) {
            a->mountAngle = -40.0f;
            owner->heldWeapon = AutoGun;
            owner->weaponAmmo = g_WeaponTable[AutoGun].ammo;
            owner->fireLatch = 0;
            launcher->state = kBodyHeld;
        }
    } else if (launcher->state == kBodyActive) {
        // Refreshed every active tick, presumably so the owner's hold never lapses while firing.
        // The counter falls by the ticks elapsed, so a large step ends the burst early rather than
        // overshooting.
        owner->weaponActiveHold = 15;
        launcher->counter -= g_FrameTicks;
        if (launcher->counter < 1) {
            launcher->state = kBodyClosing;
            owner->fireLatch = 0;
            a->flashTimer = 0;
        }
    } else if (launcher->state == kBodyClosing) {
        // Closing eases past 0 toward 5 and stops at 0 for the same reason as unfolding. The held
        // weapon is cleared only if the owner still holds the auto gun.
        a->mountAngle = EaseToward(a->mountAngle, 5.0f, kEase16);
        if (a->mountAngle >= 0.0f) {
            a->mountAngle = 0.0f;
            ThrowOffSpent(launcher);
            if (owner->heldWeapon == AutoGun)
                ClearHeldWeapon(owner);
            owner->fireLatch = 0;
        }
    }
}

// The nearest other bike in reach by its front point (the first of equals).
int32_t ChooseTarget(const WeaponLauncher* launcher)
{
    // The owner and bikes with outOfBuckets equal to 1 are skipped. Distance runs from the
    // launcher's position to each bike's front point.
    int32_t best = -1;
    float bestDistance = kReach;
    for (int32_t i = 0; i < g_NumBikes && i < kMaxBikes; ++i) {
        const BikeRecord& bike = g_Bikes[i];
        if (&bike == launcher->owner || bike.outOfBuckets == 1)
            continue;
        float d[3];
        Sub3(bike.frontPoint, launcher->header.position, d);
        const float distance = Length3(d);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// The shot leaves from the muzzle along the barrel, and copies the owner's lane, nodes and
// progress so it starts on the owner's place along the track.
void FireDue(WeaponLauncher* launcher, GunArea* a, float speed)
{
    BikeRecord* owner = launcher->owner;
    ShotLaunch shot{};
    Copy3(a->gunDirection, shot.direction);
    Copy3(launcher->up, shot.upSeed);
    for (int i = 0; i < 3; ++i)
        shot.position[i] = launcher->header.position[i] + a->muzzleOffset[i];
    shot.lane = owner->tracker.lane;
    shot.nodeA = owner->tracker.node[0];
    shot.nodeB = owner->tracker.node[1];
    shot.progress = owner->tracker.progress;
    shot.owner = owner->playerIndex;
    shot.baseSpeed = speed;
    // A full pool refuses the shot; the gun reloads all the same.
    FireShot(&shot, a->muzzleOffset, 16, 0);
}

// m[0] is the body, m[1] the mount facing outward at the pivot, and m[2] the barrel along
// gunDirection at the muzzle. Rig calls this only while some view shows the launcher, so the
// matrices can be stale when it is unseen, but the shot maths never reads them.
void RigParts(WeaponLauncher* launcher, GunArea* a, const float outward[3])
{
    Mtx* m = launcher->partMatrices;
    const float* up = launcher->up;
    BodyBasis(launcher, &m[0]);
    Mtx basis;
    AlignBasis(&basis, outward[0], outward[1], outward[2], up[0], up[1], up[2]);
    OffsetMatrix(&basis, &m[1], a->pivotOffset[0], a->pivotOffset[1], a->pivotOffset[2]);
    const float* g = a->gunDirection;
    AlignBasis(&basis, g[0], g[1], g[2], a->gunUp[0], a->gunUp[1], a->gunUp[2]);
    OffsetMatrix(&basis, &m[2], a->muzzleOffset[0], a->muzzleOffset[1], a->muzzleOffset[2]);
    if (a->flashTimer != 0)
        BodyPoint(launcher, &m[2], 0.0f, 0.000862f, -26.623878f, a->flashPoint);
}

// Aims every tick: the turret slides toward the target, the barrel leads it
// and a due shot leaves along the barrel.
void Rig(WeaponLauncher* launcher)
{
    GunArea* a = BodyArea<GunArea>(launcher);
    BikeRecord* owner = launcher->owner;
    const float* pos = launcher->header.position;
    const float* up = launcher->up;
    const float* axis = owner->axis;
    float side[3];
    // side is axis × up, the bike's crosswise direction, used with axis as the frame of the
    // turret's ellipse.
    CrossProduct(axis, up, side);
    SafeNormalise3(&side[0], &side[1], &side[2]);
    float aim[3];
    Copy3(axis, aim);
    const BikeRecord* target = nullptr;
    float targetPoint[3] = {0, 0, 0};
    // Only a held or active gun chooses a target; otherwise the aim relaxes toward the bike's
    // axis.
    if (launcher->state == kBodyHeld || launcher->state == kBodyActive) {
        a->targetIndex = ChooseTarget(launcher);
        if (a->targetIndex >= 0) {
            target = &g_Bikes[a->targetIndex];
            for (int i = 0; i < 3; ++i)
                targetPoint[i] = target->position[i] + 30.0f * target->up[i];
            Sub3(targetPoint, pos, aim);
            // A target level with the gun, its component along up exactly
            // 0, leaves the aim where it was.
            const float along = Dot3(aim, up);
            if (along == 0.0f) {
                Copy3(a->aimDirection, aim);
            } else {
                // Removing the up component keeps the turret's aim in the plane the turret slides
                // in.
                for (int i = 0; i < 3; ++i)
                    aim[i] -= along * up[i];
                SafeNormalise3(&aim[0], &aim[1], &aim[2]);
            }
        }
    }
    bool due = false;
    if (launcher->state == kBodyActive) {
        a->flashTimer -= g_FrameTicks;
        // The flash counts down and refills by 3, for example 0 with 1 tick gives -1 + 3 = 2. A
        // step so large that it stays negative, such as 5 ticks from 0 (giving -2), restarts at 3.
        if (a->flashTimer < 1) {
            a->flashTimer += 3;
            if (a->flashTimer < 0)
                a->flashTimer = 3;
        }
        a->fireTimer -= g_FrameTicks;
        // The reload resets to 5 without carrying the remainder. With g_FrameTicks 2 it runs 5, 3,
        // 1, -1, so a shot comes every third pass, six ticks apart.
        if (a->fireTimer < 1) {
            due = true;
            a->fireTimer = kShotSpacing;
        }
    }
    for (int i = 0; i < 3; ++i)
        a->aimDirection[i] = LerpF4096(a->aimDirection[i], aim[i], 2048.0f);
    // Renormalised because a blend of two unit vectors is shorter than unit.
    SafeNormalise3(&a->aimDirection[0], &a->aimDirection[1], &a->aimDirection[2]);
    const float ca = Dot3(a->aimDirection, axis);
    const float cb = Dot3(a->aimDirection, side);
    for (int i = 0; i < 3; ++i) {
        // The pivot rides an ellipse 105 along the axis and 50 across it, and the muzzle rides 110
        // by 54. Aiming straight ahead (ca 1, cb 0) puts the pivot 105 ahead; aiming fully
        // sideways puts it 50 to the side.
        a->pivotOffset[i] = axis[i] * 105.0f * ca + side[i] * 50.0f * cb;
        a->muzzleOffset[i] = axis[i] * 110.0f * ca + side[i] * 54.0f * cb;
    }
    const float ownerSpeed = Length3(owner->velocity);
    float speed = ownerSpeed;
    float lead[3];
    Copy3(axis, lead);
    if (target != nullptr) {
        float muzzle[3];
        for (int i = 0; i < 3; ++i)
            muzzle[i] = pos[i] + a->muzzleOffset[i];
        float d[3];
        Sub3(targetPoint, muzzle, d);
        // Flight time is the muzzle-to-target distance over the estimated shot speed. Example: 600
        // units at owner speed 10 gives t = 600 / 60 = 10, so a target moving 5 a tick is led by
        // 50 units.
        const float t = Length3(d) / (ownerSpeed + kShotSpeedAdded);
        for (int i = 0; i < 3; ++i)
            lead[i] = targetPoint[i] + target->velocity[i] * t - muzzle[i];
        // mended: a target at the muzzle gives no flight time; the shot keeps
        // the owner's speed instead of dividing by zero.
        if (due && t > 0.0f)
            speed = Length3(lead) / t - kShotSpeedAdded;
        // If normalising leaves the lead at zero length, it falls back to the bike's axis.
        SafeNormalise3(&lead[0], &lead[1], &lead[2]);
        if (Dot3(lead, lead) == 0.0f)
            Copy3(axis, lead);
    }
    float outward[3];
    // Subtracting 80 along the axis from the pivot gives a direction away from the bike's middle:
    // ahead, 105 - 80 = 25 along the axis, so outward is the axis; sideways, it is the side.
    for (int i = 0; i < 3; ++i)
        outward[i] = a->pivotOffset[i] - axis[i] * 80.0f * ca;
    SafeNormalise3(&outward[0], &outward[1], &outward[2]);
    // The barrel never turns further than about 70 degrees from outward.
    if (Dot3(lead, outward) >= kOutwardMinimum)
        Copy3(lead, a->gunDirection);
    else
        Copy3(outward, a->gunDirection);
    Copy3(up, a->gunUp);
    // The shot fires after gunDirection is set, so it leaves along this tick's barrel.
    if (due)
        FireDue(launcher, a, speed);
    if (launcher->header.viewMask != 0)
        RigParts(launcher, a, outward);
}

// The barrels cull as every object does: their front faces in a mirrored view.
bool CullAsTheView(BodyLayerDraw* d)
{
    *d->cursor++ = dl::SetGeometryMode(d->camera->mirrored != 0 ? kGeomCullFront : kGeomCullBack);
    return true;
}

void DrawAutoGun(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    // The mount is double-sided.
    static constexpr BodyPartDraw kParts[] = {{.slot = 0, .part = 0, .before = ClearPartCulling},
                                              {.slot = 1, .part = 1, .before = CullAsTheView},
                                              {2, 2}};
    GunArea* a = BodyArea<GunArea>(launcher);
    const BodyGlow flash = {a->flashPoint, 0x00FF0000u};
    // The glow is passed with a count of 1 only while the flash is on, matching when RigParts
    // updates flashPoint.
    DrawBodyParts(camera, launcher, parity, kModelSlot, kParts, 3, &flash, a->flashTimer != 0 ? 1 : 0, 2.0f);
}

}  // namespace

// Returns -1 for a null launcher, another weapon type or state 0. Otherwise it returns the last
// chosen index, which is itself -1 when no bike was in reach.
int32_t AutoGunTarget(const WeaponLauncher* launcher)
{
    if (launcher == nullptr || launcher->type != AutoGun || launcher->state == 0)
        return -1;
    return reinterpret_cast<const GunArea*>(launcher->typeArea)->targetIndex;
}

// Binds this file's callbacks to the auto-gun body kind. hoverLift reads mountAngle, so the hover
// follows the mount as it rises and closes.
const WeaponBodyKind kAutoGunBody = {.hoverHeight = kHoverFirstHeight,
                                     .hoverBack = kHoverFirstBack,
                                     .unfolds = true,
                                     .step = UpdateAutoGun,
                                     .fire = Fire,
                                     .announcer = 139,
                                     .install = Install,
                                     .rig = Rig,
                                     .draw = DrawAutoGun,
                                     .hoverLift = Lift};
