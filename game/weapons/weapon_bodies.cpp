/*
 * Runs the weapon body that rides above a bike, from fly-in to fade-out. InstallWeaponBody points
 * a launcher's update and draw hooks here, and each type's optional hooks come from
 * g_WeaponBodyKinds. Each tick, UpdateWeaponBody moves the body through fly-in, held,
 * unfold/active/closing, and thrown or dropped, letting the kind's hooks take over steps.
 * FadeOutWeapon at last restores the idle launcher hooks. While the hooks stay in place, each
 * update also eases the body's up vector and hover offset toward the bike, moves it and refreshes
 * its view mask, all scaled by g_FrameTicks.
 */
#include "weapons/weapon_bodies.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/interpolation.h"
#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "race/world_objects.h"
#include "sound/announcer.h"
#include "sound/positional_sounds.h"
#include "weapons/body_kinds.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"

// 4096 x (1 - (1 - r)^n) for n = 0..20 ticks, r = 1/32, 1/16, 1/8 and 1/4.
const float g_EaseTables[4][21] = {
    {0.0f,        128.0f,      252.0f,      372.125f,    488.496094f, 601.230591f, 710.442139f,
     816.240845f, 918.733276f, 1018.02289f, 1114.20972f, 1207.39062f, 1297.65967f, 1385.10779f,
     1469.82312f, 1551.89124f, 1631.39465f, 1708.41357f, 1783.02563f, 1855.30603f, 1925.32776f},
    {0.0f,        256.0f,      496.0f,      721.0f,      931.9375f,   1129.69141f, 1315.08569f,
     1488.89282f, 1651.83704f, 1804.59717f, 1947.80994f, 2082.07178f, 2207.94238f, 2325.9458f,
     2436.57422f, 2540.28833f, 2637.52026f, 2728.67529f, 2814.13306f, 2894.24976f, 2969.35913f},
    {0.0f,        512.0f,      960.0f,      1352.0f,     1695.0f,     1995.125f,   2257.73438f,
     2487.51758f, 2688.57788f, 2864.50562f, 3018.44238f, 3153.13721f, 3270.99487f, 3374.12061f,
     3464.35547f, 3543.31104f, 3612.39722f, 3672.84766f, 3725.7417f,  3772.02393f, 3812.521f},
    {0.0f,        1024.0f,     1792.0f,     2368.0f,     2800.0f,     3124.0f,     3367.0f,
     3549.25f,    3685.9375f,  3788.45312f, 3865.33984f, 3923.00488f, 3966.25366f, 3998.69019f,
     4023.01758f, 4041.26318f, 4054.94751f, 4065.21069f, 4072.90796f, 4078.68091f, 4083.01074f},
};

namespace {

// Fly-in adds this per tick until the counter reaches 32768, so arming takes 86 ticks (32768 / 384
// ≈ 85.3, rounded up).
constexpr int32_t kArmStep = 384;
constexpr float kBodyRadius = 150.0f;
constexpr int32_t kSoundArmed = 81;
constexpr int32_t kSoundThrown = 82;
constexpr int32_t kSoundDropped = 8;

}  // namespace

// Indexed by weapon type; every lookup below takes the type modulo 31, so any value stays inside
// the table.
WeaponBodyKind g_WeaponBodyKinds[31] = {
    kMortarPodBody,
    kMortarPodBody,
    kMortarPodBody,
    kMortarPodBody,
    kMissileSalvoPodBody,
    kMissileSalvoPodBody,
    kMissileSalvoPodBody,
    kHomingMissileRackBody,
    kHomingMissileRackBody,
    kHomingMissileRackBody,
    kHomingMissileRackBody,
    kHomingMissileRackBody,
    kRearMissilePodBody,
    kRearMissilePodBody,
    kForceFieldBody,
    kDecoyBody,
    kDecoyBody,
    kStaticPulseMountBody,
    kBouncingMineBody,
    kIonSideCannonBody,
    kFlamethrowerBody,
    kInvulnerabilityBody,
    kSmokeScreenBody,
    kTrackMissileBody,
    kTimedBombBody,
    kLaserCannonBody,
    kHeadlightBody,
    kShockwaveBody,
    kInvisibilityBody,
    kMagneticMineBody,
    kAutoGunBody,
};

void InstallWeaponBody(WeaponLauncher* launcher, int32_t type)
{
    // Other types leave the launcher untouched.
    if (!IsWeaponType(type))
        return;
    launcher->header.update = UpdateWeaponBody;
    launcher->header.draw = DrawWeaponBody;
    // A body near the camera's plane is still drawn; the clipper trims it.
    launcher->header.radius = kBodyRadius;
    // The type area is zeroed before the kind's install hook runs, so each install starts from
    // zeroed per-type state.
    std::fill(std::begin(launcher->typeArea), std::end(launcher->typeArea), 0u);
    if (g_WeaponBodyKinds[type].install != nullptr)
        g_WeaponBodyKinds[type].install(launcher);
}

float EaseToward(float value, float target, EaseRate rate)
{
    // The tick count picks the table column, e.g. 3 ticks at the 1/8 rate read 1352.
    int32_t n = std::clamp(g_FrameTicks, 0, 19);
    return LerpF4096(value, target, g_EaseTables[rate][n]);
}

void FollowBikeAttitude(WeaponLauncher* launcher, BikeRecord* bike)
{
    // Thrown and dropped bodies keep the attitude they had when released.
    if (launcher->state == kBodyThrown || launcher->state == kBodyDropped)
        return;
    uint32_t type = launcher->type;
    // These four types follow the bike's up exactly and at once.
    if (type == ForceField || type == Flamethrower || type == SmokeScreen || type == Headlight) {
        Copy3(bike->up, launcher->up);
        return;
    }
    float t[3] = {-bike->gravity[0], -bike->gravity[1], -bike->gravity[2]};
    // The side cannon takes the unnormalised anti-gravity vector as is.
    if (type == IonSideCannon) {
        Copy3(t, launcher->up);
        return;
    }
    SafeNormalise3(&t[0], &t[1], &t[2]);
    float target[3];
    for (int i = 0; i < 3; ++i)
        target[i] = (t[i] - bike->up[i]) / 2.0f + bike->up[i];
    // One blend per tick, so the catch-up depends on ticks elapsed, not on frames.
    for (int k = 0; k < g_FrameTicks; ++k)
        for (int i = 0; i < 3; ++i)
            launcher->up[i] = LerpF4096(launcher->up[i], target[i], 256.0f);
}

void FollowBikeHover(WeaponLauncher* launcher, BikeRecord* bike, float height, float back)
{
    if (launcher->state != kBodyThrown && launcher->state != kBodyDropped) {
        float d[3];
        // The direction from the bike's previous back point to its front point is its heading.
        Sub3(bike->frontPoint, bike->backPointPrev, d);
        SafeNormalise3(&d[0], &d[1], &d[2]);
        float target[3];
        for (int i = 0; i < 3; ++i)
            target[i] = bike->up[i] * height - d[i] * back;
        for (int k = 0; k < g_FrameTicks; ++k)
            for (int i = 0; i < 3; ++i)
                launcher->hover[i] = LerpF4096(launcher->hover[i], target[i], 512.0f);
    }
    // The cloak countdown runs in every state, including after release.
    StepCloakCountdown(launcher);
}

void JettisonWeapon(WeaponLauncher* launcher, BikeRecord* bike)
{
    for (int i = 0; i < 3; ++i)
        launcher->hover[i] = launcher->up[i] * 2.0f;
    // The released body flies along the bike's axis at the bike's speed.
    Copy3(bike->axis, launcher->flightDirection);
    launcher->flightSpeed = std::sqrt(Dot3(bike->velocity, bike->velocity));
    float axis[3];
    CrossProduct(launcher->forward, launcher->up, axis);
    float forward[3];
    Copy3(launcher->forward, forward);
    Mtx r1;
    Mtx r2;
    MakeRotAxisAngle(&r1, axis, 0.13962346f);
    // A small tilt about the side axis and a roll about forward; the roll's sign differs between a
    // drop and a throw.
    MakeRotAxisAngle(&r2, forward, launcher->state == kBodyDropped ? 0.06981173f : -0.06981173f);
    MatMul(&r1, &r2, &launcher->spinMatrix);
    if (launcher->state == kBodyDropped) {
        // Dropping also takes the weapon off the bike and clears a pending press.
        bike->fireLatch = 0;
        bike->heldWeapon = kWeaponNone;
    }
    // The fade-out starts full; FadeOutWeapon removes 512 per tick, so it takes 64 ticks.
    launcher->counter = 32768;
    // Sounds are played only for bikes that have a camera.
    if (bike->camera == nullptr)
        return;
    if (launcher->state == kBodyDropped) {
        PlayBikeSoundEx(bike, kSoundDropped, 1.5f, 60000);
        PlayBikeSoundEx(bike, kSoundArmed, 1.1f, 0x10000);
    } else {
        PlayBikeSoundEx(bike, kSoundThrown, 1.1f, 0x10000);
    }
}

void FadeOutWeapon(WeaponLauncher* launcher, BikeRecord* bike)
{
    bike->weaponReleaseCount += g_FrameTicks * 10;
    launcher->flightSpeed -= g_FrameTicks * 0.1f;
    launcher->counter -= g_FrameTicks * 512;
    // Still fading; the body keeps flying as it slows by 0.1 per tick.
    if (launcher->counter >= 1)
        return;
    // Handing the hooks back makes UpdateWeaponBody stop at its hook check this same tick.
    launcher->header.update = UpdateWeaponLauncher;
    launcher->header.draw = IdleLauncherDraw;
    launcher->state = kBodyIdle;
    launcher->counter = 0;
    bike->weaponActiveHold = 0;
    bike->weaponReleaseCount = 0;
}

void UpdateWeaponBody(WorldObject* object, WorldObject*)
{
    auto* launcher = reinterpret_cast<WeaponLauncher*>(object);
    BikeRecord* owner = launcher->owner;
    const WeaponBodyKind& kind = g_WeaponBodyKinds[launcher->type % 31];
    // The hold counts down by ticks and never goes below 0.
    if (owner->weaponActiveHold > 0)
        owner->weaponActiveHold = std::max(0, owner->weaponActiveHold - g_FrameTicks);
    // The every-tick hook runs before the state step, in every state.
    if (kind.everyTick != nullptr)
        kind.everyTick(launcher);
    switch (launcher->state) {
    case kBodyFlyIn:
        launcher->counter += kArmStep * g_FrameTicks;
        if (launcher->counter >= 32768) {
            launcher->counter = 0;
            if (kind.announcer != 0)
                QueueAnnouncer(kind.announcer, owner->playerIndex);
            if (owner->camera != nullptr && !kind.silentArming) {
                PlayBikeSoundEx(owner, kSoundArmed, 1.0f, 65536);
                if (kind.armSound != 0)
                    PlayBikeSoundEx(owner, kind.armSound, kind.armPitch, 65536);
            }
            // An unfolding kind goes on to kBodyUnfold, where its step hook runs; the others are
            // held at once.
            if (kind.unfolds) {
                launcher->state = kBodyUnfold;
            } else {
                launcher->state = kBodyHeld;
                owner->heldWeapon = static_cast<int32_t>(launcher->type);
                owner->weaponAmmo = g_WeaponTable[launcher->type].ammo;
                // Clearing the latch means a press made during fly-in does not fire the weapon.
                owner->fireLatch = 0;
            }
        }
        break;
    case kBodyHeld:
        // A held hook replaces the built-in drop and fire handling entirely.
        if (kind.held != nullptr) {
            kind.held(launcher);
        } else if (launcher->dropHeld != 0) {
            launcher->state = kBodyDropped;
            JettisonWeapon(launcher, owner);
        } else if (owner->fireLatch != 0) {
            owner->fireLatch = 0;
            launcher->state = kBodyActive;
            if (kind.fire != nullptr)
                kind.fire(launcher);
        }
        break;
    case kBodyUnfold:
    case kBodyActive:
    case kBodyClosing:
        if (kind.step != nullptr) {
            kind.step(launcher);
        } else {
            // The default body is spent by its one firing.
            owner->weaponActiveHold = 15;
            // The held weapon is cleared only if the bike still holds this type.
            if (owner->heldWeapon == static_cast<int32_t>(launcher->type))
                ClearHeldWeapon(owner);
            launcher->state = kBodyThrown;
            JettisonWeapon(launcher, owner);
        }
        break;
    case kBodyThrown:
    case kBodyDropped:
        FadeOutWeapon(launcher, owner);
        break;
    default:
        break;
    }
    // FadeOutWeapon may have restored the idle hooks this tick; if so, the body stops following.
    if (object->update != UpdateWeaponBody)
        return;
    FollowBikeAttitude(launcher, owner);
    const float lift = kind.hoverLift != nullptr ? kind.hoverLift(launcher) : 0.0f;
    FollowBikeHover(launcher, owner, kind.hoverHeight + lift, kind.hoverBack);
    MoveProjectile(launcher);
    UpdateProjectileViewMask(launcher);
    if (kind.rig != nullptr)
        kind.rig(launcher);
}

void DrawWeaponBody(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* launcher = reinterpret_cast<WeaponLauncher*>(object);
    const WeaponBodyKind& kind = g_WeaponBodyKinds[launcher->type % 31];
    if (kind.draw != nullptr) {
        kind.draw(camera, launcher, parity);
        return;
    }
    WeaponBodyDrawing drawing{};
    // When the begin step declines, nothing is drawn and the end step is skipped.
    if (!BeginWeaponBodyDraw(camera, launcher, parity, &drawing))
        return;
    // A type without a draw of its own gives just its parts; every type of
    // the table has one of the two.
    if (kind.drawParts != nullptr)
        kind.drawParts(&drawing);
    EndWeaponBodyDraw(&drawing);
}

void UpdateProjectileViewMask(WeaponLauncher* launcher)
{
    // While the owner's outOfBuckets is 1, the mask is left as it was.
    if (launcher->owner->outOfBuckets == 1)
        return;
    WorldObject& object = launcher->header;
    uint16_t before = object.viewMask;
    ComputeObjectViewMask(&object);
    // A camera not in use sees nothing; bits set before are kept.
    for (int i = 0; i < g_NumCameras && i < kMaxViewCameras; ++i)
        if (g_ViewCameras[i].visible == 0 && (before & (1u << i)) == 0)
            object.viewMask = static_cast<uint16_t>(object.viewMask & ~(1u << i));
}

float ProjectileDrawFade(BikeRecord* owner, WeaponLauncher* launcher, ViewCamera* view, int32_t* alpha)
{
    int32_t a = 255;
    if (launcher->state == kBodyIdle)
        a = 0;
    else if (launcher->state == kBodyFlyIn || launcher->state == kBodyThrown ||
             launcher->state == kBodyDropped)
        a = Lerp4096(0, 255, launcher->counter >> 3);
    float factor = 1.0f;
    if (owner->fadeLevel != 0) {
        // A fadeLevel of 255 gives a factor of 0.
        factor = (255 - owner->fadeLevel) / 255.0f;
        if (view == owner->camera)
            factor = factor / 2.0f + 0.5f;
        a = static_cast<int32_t>(a * factor);
    }
    *alpha = a;
    // Returns 1 when the owner is not faded; alpha is then unchanged.
    return factor;
}
