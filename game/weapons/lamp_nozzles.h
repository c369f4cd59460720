// The nozzle pair the flamethrower and the smoke screen share: it moves from
// the body onto the owner's two lamp points, turns to its working angles and
// back, and leaves again.
#pragma once

#include <cstdint>

#include "weapons/body_kinds.h"
#include "weapons/weapon_launcher.h"

// One move (onto the lamps, a turn, off again) lasts 30 ticks.
// mended: the step is taken as the exact quotient; the rounded 136.53333
// leaves the blend a hair short of 4096 after 30 steps and every move took 31.
inline constexpr float kNozzleMoveStep = 4096.0f / 30.0f;

struct NozzleAngles {
    float restAngleA;
    float restAngleB;
    float aimAngleA;
    float aimAngleB;
};

// The rest and working rolls for a bike model number.
NozzleAngles NozzleAnglesFor(int32_t bikeModel);

// Moves *blend on by this update's ticks; true (and held at 4096) once it
// gets there.
bool AdvanceNozzleBlend(float* blend);
// The steps both bodies share: while unfolding the nozzles move onto the
// lamps and the body is then held as `weapon`; while closing they move off
// and the spent body is thrown off. True in the active state, whose step is
// the body's own.
bool StepNozzleMount(WeaponLauncher* launcher, float* blend, int32_t weapon);
// A roll on the integer ease the turns use.
float TurnNozzle(float from, float to, float blend);

// Builds slots 0 and 1 (the nozzles at rolls a and b, placed by the state and
// the blend) and writes each mouth, given per nozzle in model space, as a
// world point.
void RigNozzles(WeaponLauncher* launcher, float a, float b, float blend, const float (*mouths)[3],
                int32_t mouthsPerNozzle, float (*out)[3]);

// The row both nozzle bodies give the body table around their own handlers:
// they ride at the second hover pair, unfold onto the lamps, and end the
// fly-in without a sound (the nozzles sound as they mount).
constexpr WeaponBodyKind NozzleMountKind(WeaponBodyKind own)
{
    own.hoverHeight = kHoverSecondHeight;
    own.hoverBack = kHoverSecondBack;
    own.unfolds = true;
    own.silentArming = true;
    return own;
}
