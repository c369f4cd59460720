// The smoke screen: the flamethrower's nozzle mechanism with two nozzles on
// each arm; once the arms have turned, two smoke bursts leave the rider and
// a hiss plays for 600 ticks.
#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "sound/positional_sounds.h"
#include "weapons/body_kinds.h"
#include "weapons/body_rig.h"
#include "weapons/lamp_nozzles.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"
#include "world/effects/rider_particle_burst.h"

namespace {

// The model slot that DrawBodyParts draws this body from.
constexpr int32_t kModelSlot = 9;
// Ticks of smoking, counted down by frame ticks in phase 1 while the hiss loops.
constexpr int32_t kSmokeTicks = 600;

// Per-launcher state. armAngle is blended from rest to work by armBlend, and smokePhase is 0 while
// the arms turn out, 1 while smoking, and any other value while they turn back.
struct SmokeArea {
    float nozzlePoints[4][3];
    float armRestAngle[2];  // left and right
    float armWorkAngle[2];
    float armAngle[2];
    float armBlend;
    uint32_t smokePhase;
};

// Four nozzle points, handed to RigNozzles together with nozzlePoints, which DrawSmokeScreen uses
// as glow centres.
constexpr float kNozzles[4][3] = {{-18.153574f, 8.947556f, 22.683985f},
                                  {-18.153574f, -8.974011f, 22.683405f},
                                  {18.139019f, 9.062989f, 22.643553f},
                                  {18.139019f, -8.882693f, 22.642973f}};

// Arm angles come from the owner's model, and the arms start at rest.
void Install(WeaponLauncher* launcher)
{
    SmokeArea* a = BodyArea<SmokeArea>(launcher);
    const NozzleAngles angles = NozzleAnglesFor(launcher->owner->modelIndex);
    a->armRestAngle[0] = angles.restAngleA;
    a->armRestAngle[1] = angles.restAngleB;
    a->armWorkAngle[0] = angles.aimAngleA;
    a->armWorkAngle[1] = angles.aimAngleB;
    a->armAngle[0] = a->armRestAngle[0];
    a->armAngle[1] = a->armRestAngle[1];
}

// Resets the phase and blend so each firing starts with the arms turning out from rest.
void Fire(WeaponLauncher* launcher)
{
    SmokeArea* a = BodyArea<SmokeArea>(launcher);
    launcher->counter = kSmokeTicks;
    a->smokePhase = 0;
    a->armBlend = 0.0f;
    OwnerSound(launcher, 83, 0.8f);
}

void Smoking(WeaponLauncher* launcher, SmokeArea* a)
{
    BikeRecord* owner = launcher->owner;
    // Refreshed to 15 on each step, for as long as any phase runs.
    owner->weaponActiveHold = 15;
    const float* rest = a->armRestAngle;
    const float* work = a->armWorkAngle;
    switch (a->smokePhase) {
    case 0:
        // When the blend completes, the two bursts spawn, a still-held smoke screen is cleared,
        // and the loop sound handle is reset before phase 1 starts it.
        if (AdvanceNozzleBlend(&a->armBlend)) {
            a->smokePhase = 1;
            SpawnRiderParticleBurst(owner, 0, 0);
            SpawnRiderParticleBurst(owner, 0, 1);
            if (owner->heldWeapon == SmokeScreen)
                ClearHeldWeapon(owner);
            owner->fireLatch = 0;
            PlayBikeSound(owner, 38);
            launcher->loopSound = 0;
        }
        a->armAngle[0] = TurnNozzle(rest[0], work[0], a->armBlend);
        a->armAngle[1] = TurnNozzle(rest[1], work[1], a->armBlend);
        break;
    case 1:
        launcher->counter -= g_FrameTicks;
        if (launcher->counter > 0) {
            UpdateBikeLoopSound(owner, 36, 1.0f, 65536, &launcher->loopSound);
            break;
        }
        // Resetting the blend lets the closing phase turn the arms from work back to rest.
        a->smokePhase = 2;
        a->armBlend = 0.0f;
        PlayBikeSound(owner, 37);
        OwnerSound(launcher, 83, 0.8f);
        StopLoopSound(launcher);
        break;
    default:
        // The launcher switches to closing only once the arms are fully back.
        if (AdvanceNozzleBlend(&a->armBlend)) {
            launcher->state = kBodyClosing;
            owner->fireLatch = 0;
        }
        a->armAngle[0] = TurnNozzle(work[0], rest[0], a->armBlend);
        a->armAngle[1] = TurnNozzle(work[1], rest[1], a->armBlend);
        break;
    }
}

void UpdateSmokeScreen(WeaponLauncher* launcher)
{
    SmokeArea* a = BodyArea<SmokeArea>(launcher);
    // Smoking runs only on steps where StepNozzleMount returns true.
    if (StepNozzleMount(launcher, &a->armBlend, SmokeScreen))
        Smoking(launcher, a);
}

void Rig(WeaponLauncher* launcher)
{
    // Skipped when no view sees the launcher, so nozzlePoints keep their last pose.
    if (launcher->header.viewMask == 0)
        return;
    SmokeArea* a = BodyArea<SmokeArea>(launcher);
    RigNozzles(launcher, a->armAngle[0], a->armAngle[1], a->armBlend, kNozzles, 2, a->nozzlePoints);
}

void DrawSmokeScreen(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    static constexpr BodyPartDraw kParts[] = {{0, 1}, {1, 2}};
    SmokeArea* a = BodyArea<SmokeArea>(launcher);
    BodyGlow glows[4];
    for (int i = 0; i < 4; ++i)
        glows[i] = {a->nozzlePoints[i], 0x00FFFF00u};
    DrawBodyParts(camera, launcher, parity, kModelSlot, kParts, 2, glows, 4, 0.5f);
}

}  // namespace

// Registers these callbacks as the smoke screen's nozzle-mount body kind.
const WeaponBodyKind kSmokeScreenBody = NozzleMountKind({.step = UpdateSmokeScreen,
                                                         .fire = Fire,
                                                         .announcer = 126,
                                                         .install = Install,
                                                         .rig = Rig,
                                                         .draw = DrawSmokeScreen});
