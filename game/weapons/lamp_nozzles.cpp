/*
 * Places and turns a pair of nozzles on a weapon body. A blend from 0 to 4096 carries each nozzle
 * between its rest point on the body and a lamp point. StepNozzleMount moves the blend forward
 * while unfolding, handing the weapon over at 4096, and backward while closing, throwing the body
 * off at 0. RigNozzles reads the state and blend to place and roll both nozzles and turn their
 * mouths into world points. NozzleAnglesFor and TurnNozzle supply the rolls.
 */
#include "weapons/lamp_nozzles.h"

#include "common/interpolation.h"
#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/race_thread.h"
#include "weapons/body_kinds.h"
#include "weapons/body_rig.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"

namespace {

// The nozzles' places on the body before they move.
constexpr float kRestLeft[3] = {-26.698374f, 0.092309f, -0.04173f};
constexpr float kRestRight[3] = {26.627247f, 0.001818f, -0.001299f};

constexpr NozzleAngles kDefaultAngles = {90.0f, -90.0f, 0.0f, 0.0f};

// While unfolding or closing, the hover height and back are added to rest before the lerp and
// taken off after, so the lamp point is read in the hovering frame; a blend of 2048 lands halfway.
// Held or active, the nozzle sits at the lamp end, and any other state keeps it at rest.
void Offset(const float rest[3], const float lamp[3], uint32_t state, float blend, float out[3])
{
    const float h = kHoverSecondHeight;
    const float b = kHoverSecondBack;
    if (state == kBodyUnfold || state == kBodyClosing) {
        out[0] = LerpF4096(rest[0], lamp[0], blend);
        out[1] = LerpF4096(h + rest[1], lamp[1], blend) - h;
        out[2] = LerpF4096(b + rest[2], lamp[2], blend) - b;
    } else if (state == kBodyHeld || state == kBodyActive) {
        Set3(out, lamp[0], lamp[1] - h, lamp[2] - b);
    } else {
        Copy3(rest, out);
    }
}

}  // namespace

NozzleAngles NozzleAnglesFor(int32_t bikeModel)
{
    // mended: the rows stop at the known models; any other model number takes
    // the common row instead of reading past the table.
    switch (bikeModel) {
    case 2:
        return {180.0f, 0.0f, 270.0f, -90.0f};
    case 3:
        return {-90.0f, 90.0f, 0.0f, 0.0f};
    case 6:
        return {45.0f, -45.0f, -45.0f, 45.0f};
    default:
        return kDefaultAngles;
    }
}

// At one tick per update, 4096 is reached on the 30th call; at two ticks, on the 15th.
bool AdvanceNozzleBlend(float* blend)
{
    *blend += kNozzleMoveStep * static_cast<float>(g_FrameTicks);
    if (*blend < 4096.0f)
        return false;
    *blend = 4096.0f;
    return true;
}

// Angles and blend are cut to integers before the lerp, so fractions of a degree are dropped.
float TurnNozzle(float from, float to, float blend)
{
    return static_cast<float>(
        Lerp4096(static_cast<int32_t>(from), static_cast<int32_t>(to), static_cast<int32_t>(blend)));
}

void RigNozzles(WeaponLauncher* launcher, float a, float b, float blend, const float (*mouths)[3],
                int32_t mouthsPerNozzle, float (*out)[3])
{
    Mtx basis;
    BodyBasis(launcher, &basis);
    float p1[3];
    float p2[3];
    Offset(kRestLeft, kNozzleLampPoints[0], launcher->state, blend, p1);
    Offset(kRestRight, kNozzleLampPoints[1], launcher->state, blend, p2);
    Mtx* m = launcher->partMatrices;
    RotZPart(&m[0], a, p1[0], p1[1], p1[2], &basis);
    RotZPart(&m[1], b, p2[0], p2[1], p2[2], &basis);
    // Mouths are laid out nozzle by nozzle: the first mouthsPerNozzle ride slot 0 and the rest
    // ride slot 1.
    for (int32_t i = 0; i < 2 * mouthsPerNozzle; ++i) {
        const float* p = mouths[i];
        BodyPoint(launcher, &m[i / mouthsPerNozzle], p[0], p[1], p[2], out[i]);
    }
}

bool StepNozzleMount(WeaponLauncher* launcher, float* blend, int32_t weapon)
{
    BikeRecord* owner = launcher->owner;
    if (launcher->state == kBodyUnfold) {
        if (AdvanceNozzleBlend(blend)) {
            owner->heldWeapon = weapon;
            owner->weaponAmmo = g_WeaponTable[weapon].ammo;
            owner->fireLatch = 0;
            launcher->state = kBodyHeld;
            OwnerSound(launcher, 81);
        }
    } else if (launcher->state == kBodyClosing) {
        // The owner's release count grows by 10 per tick while the nozzles move off.
        owner->weaponReleaseCount += 10 * g_FrameTicks;
        *blend -= kNozzleMoveStep * static_cast<float>(g_FrameTicks);
        if (*blend <= 0.0f) {
            *blend = 0.0f;
            ThrowOffSpent(launcher);
        }
    }
    return launcher->state == kBodyActive;
}
