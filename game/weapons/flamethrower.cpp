// The flamethrower: two nozzles move onto the owner's lamps, one press turns
// them to their firing rolls and lights a flame trail with a roar for 600
// ticks, then they turn back, leave the lamps and the body is thrown off.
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
#include "world/effects/weapon_effects.h"

namespace {

constexpr int32_t kModelSlot = 8;
// Burn length in ticks. Step 1 subtracts g_FrameTicks from the counter, so at 2 ticks a frame the
// flame lasts 300 updates.
constexpr int32_t kFlameTicks = 600;

// angles comes from the owner's model at Install. angleA and angleB are the current nozzle angles.
// moveT is the swing blend, restarted at 0 for each swing. fireStep 0 swings to aim, 1 burns, 2
// swings back.
struct FlameArea {
    float glowPoints[2][3];
    NozzleAngles angles;
    float angleA;
    float angleB;
    float moveT;
    uint32_t fireStep;
};

// Nozzle mouth points handed to RigNozzles, which writes the two glowPoints from them.
constexpr float kMouths[2][3] = {{-18.153574f, -0.091224f, 22.683689f}, {18.139019f, -0.000733f, 22.643259f}};

void Install(WeaponLauncher* launcher)
{
    FlameArea* a = BodyArea<FlameArea>(launcher);
    // The nozzles start at the rest angles of the owner's bike model.
    a->angles = NozzleAnglesFor(launcher->owner->modelIndex);
    a->angleA = a->angles.restAngleA;
    a->angleB = a->angles.restAngleB;
}

void Fire(WeaponLauncher* launcher)
{
    FlameArea* a = BodyArea<FlameArea>(launcher);
    // Resetting fireStep and moveT makes Firing begin with the swing toward aim.
    launcher->counter = kFlameTicks;
    a->fireStep = 0;
    a->moveT = 0.0f;
    OwnerSound(launcher, 83, 0.8f);
}

void Firing(WeaponLauncher* launcher, FlameArea* a)
{
    BikeRecord* owner = launcher->owner;
    // Set on every update of the firing sequence, including both swings.
    owner->weaponActiveHold = 15;
    const NozzleAngles& n = a->angles;
    switch (a->fireStep) {
    case 0:
        // The flame trail and the start sound happen once, on the update the swing finishes.
        // loopSound is zeroed so step 1 starts a new loop.
        if (AdvanceNozzleBlend(&a->moveT)) {
            a->fireStep = 1;
            CreateBikeTrailEffect(owner);
            PlayBikeSound(owner, 35);
            launcher->loopSound = 0;
        }
        // The angles are worked out after the check, so the final blend value is applied in the
        // same update.
        a->angleA = TurnNozzle(n.restAngleA, n.aimAngleA, a->moveT);
        a->angleB = TurnNozzle(n.restAngleB, n.aimAngleB, a->moveT);
        break;
    case 1:
        launcher->counter -= g_FrameTicks;
        if (launcher->counter > 0) {
            UpdateBikeLoopSound(owner, 33, 1.0f, 0x10000, &launcher->loopSound);
            break;
        }
        // moveT restarts so the swing back blends from the aim angles.
        a->fireStep = 2;
        a->moveT = 0.0f;
        PlayBikeSound(owner, 34);
        OwnerSound(launcher, 83, 0.8f);
        StopLoopSound(launcher);
        break;
    default:
        // When the return swing ends the body starts closing. The latch is cleared so a press made
        // during the burn is not carried over.
        if (AdvanceNozzleBlend(&a->moveT)) {
            launcher->state = kBodyClosing;
            owner->fireLatch = 0;
        }
        // The same blend as step 0 with its ends swapped, aim back to rest.
        a->angleA = TurnNozzle(n.aimAngleA, n.restAngleA, a->moveT);
        a->angleB = TurnNozzle(n.aimAngleB, n.restAngleB, a->moveT);
        break;
    }
}

void UpdateFlamethrower(WeaponLauncher* launcher)
{
    FlameArea* a = BodyArea<FlameArea>(launcher);
    // Firing runs only on updates where StepNozzleMount returns true.
    if (StepNozzleMount(launcher, &a->moveT, Flamethrower))
        Firing(launcher, a);
}

void Rig(WeaponLauncher* launcher)
{
    if (launcher->header.viewMask == 0)
        return;
    FlameArea* a = BodyArea<FlameArea>(launcher);
    RigNozzles(launcher, a->angleA, a->angleB, a->moveT, kMouths, 1, a->glowPoints);
}

void DrawFlamethrower(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    static constexpr BodyPartDraw kParts[] = {{0, 1}, {1, 2}};
    FlameArea* a = BodyArea<FlameArea>(launcher);
    const BodyGlow glows[] = {{a->glowPoints[0], 0xFF000000u}, {a->glowPoints[1], 0xFF000000u}};
    DrawBodyParts(camera, launcher, parity, kModelSlot, kParts, 2, glows, 2, 0.5f);
}

}  // namespace

// NozzleMountKind supplies the parts of the descriptor not given here.
const WeaponBodyKind kFlamethrowerBody = NozzleMountKind({.step = UpdateFlamethrower,
                                                          .fire = Fire,
                                                          .announcer = 124,
                                                          .install = Install,
                                                          .rig = Rig,
                                                          .draw = DrawFlamethrower});
