// The decoy emitter: two spinning rings. The first press leaves a decoy of
// the rider and the emitter keeps one ring; the second press (or the decoy
// asking for it) marks the owner and the emitter runs down.
#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "weapons/body_kinds.h"
#include "weapons/body_rig.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"

namespace {

constexpr int32_t kModelSlot = 12;
// Counts calls of UpdateDecoy once the emitter is closing, not ticks, so the run-down takes 30
// updates at any frame rate.
constexpr int32_t kRunDown = 30;

// Per-body scratch reached through BodyArea: Rig fills the first glowCount entries of glowPoints,
// DrawDecoy reads them, and Spin keeps adding to the two ring angles.
struct DecoyArea {
    float glowPoints[4][3];
    float ringSpinX;
    float ringSpinY;
    int32_t glowCount;
};

// Two rings show until the first press turns the type from Decoy to DecoyActive, and again
// whenever the body is in kBodyDropped.
bool BothRings(const WeaponLauncher* launcher)
{
    return launcher->type == Decoy || launcher->state == kBodyDropped;
}

// Only an unpressed decoy with dropHeld set counts. In that case Held hands the update to
// DropIfAsked and Spin leaves the rings still.
bool Droppable(const WeaponLauncher* launcher)
{
    return launcher->dropHeld != 0 && launcher->type == Decoy;
}

void Spin(WeaponLauncher* launcher)
{
    // Rings stay still while idle, unfolding, active, or held waiting to be dropped; in every
    // other state they turn each tick.
    const uint32_t s = launcher->state;
    if (s == kBodyIdle || s == kBodyUnfold || s == kBodyActive || (s == kBodyHeld && Droppable(launcher)))
        return;
    DecoyArea* a = BodyArea<DecoyArea>(launcher);
    // X turns twice as fast as Y: a 3-tick frame adds 12 to ringSpinX and 6 to ringSpinY.
    a->ringSpinX += 4.0f * static_cast<float>(g_FrameTicks);
    a->ringSpinY += 2.0f * static_cast<float>(g_FrameTicks);
}

void Held(WeaponLauncher* launcher)
{
    BikeRecord* owner = launcher->owner;
    // A droppable decoy is handled only by DropIfAsked, so a press in that state does not reach
    // the first-press branch below.
    if (Droppable(launcher)) {
        DropIfAsked(launcher);
        return;
    }
    if (owner->fireLatch == 0)
        return;
    // Clearing the latch consumes the press, so each press moves the emitter on by only one step.
    owner->fireLatch = 0;
    owner->weaponActiveHold = 15;
    // First press: the body stays held with a new type, which makes BothRings false and leaves one
    // ring.
    if (launcher->type == Decoy) {
        launcher->type = DecoyActive;
        return;
    }
    // Second press starts the run-down. decoyMark toggles: if it is -1 it takes the owner's
    // current track progress, otherwise it goes back to -1.
    launcher->state = kBodyClosing;
    launcher->counter = kRunDown;
    owner->decoyMark = owner->decoyMark == -1 ? owner->tracker.progress : -1;
}

void UpdateDecoy(WeaponLauncher* launcher)
{
    if (launcher->state != kBodyClosing)
        return;
    // Every update in the run-down adds 10 per tick to the release count, e.g. 20 on a 2-tick
    // frame.
    launcher->owner->weaponReleaseCount += 10 * g_FrameTicks;
    // The run-down counts updates, not ticks.
    if (--launcher->counter <= 0)
        ThrowOffSpent(launcher);
}

void Rig(WeaponLauncher* launcher)
{
    if (launcher->header.viewMask == 0)
        return;
    DecoyArea* a = BodyArea<DecoyArea>(launcher);
    Mtx* m = launcher->partMatrices;
    BodyBasis(launcher, &m[0]);
    // glowCount is reset before the closing check, so a closing or thrown body reports no glows.
    a->glowCount = 0;
    if (launcher->state == kBodyClosing || launcher->state == kBodyThrown)
        return;
    Mtx ring;
    // m[1] is the first ring. The second ring in m[2] swaps the two spin angles and adds 90 so it
    // crosses the first.
    MakeRotXYZ(&ring, a->ringSpinY, 0, a->ringSpinX);
    MatMul(&ring, &m[0], &m[1]);
    a->glowCount = 2;
    if (BothRings(launcher)) {
        MakeRotXYZ(&ring, a->ringSpinX + 90.0f, 0, a->ringSpinY);
        MatMul(&ring, &m[0], &m[2]);
        a->glowCount = 4;
    }
    // Glows 0 and 1 sit on the first ring and 2 and 3 on the second. Even indices take one end of
    // the ring (y about -23) and odd ones the opposite end (y about +23).
    for (int i = 0; i < a->glowCount; ++i) {
        const Mtx* slot = &m[i < 2 ? 1 : 2];
        if ((i & 1) == 0)
            BodyPoint(launcher, slot, 0.005464f, -23.187315f, 0.003737f, a->glowPoints[i]);
        else
            BodyPoint(launcher, slot, 0.005462f, 23.137009f, 0.005241f, a->glowPoints[i]);
    }
}

void DrawDecoy(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    static constexpr BodyPartDraw kParts[] = {{0, 0}, {1, 2}, {2, 1}};
    DecoyArea* a = BodyArea<DecoyArea>(launcher);
    // Draws 3 parts with both rings, 2 with one, and only the body (part 0) while running down.
    int32_t n = BothRings(launcher) ? 3 : 2;
    const bool runningDown = launcher->state == kBodyClosing || launcher->state == kBodyThrown;
    if (runningDown)
        n = 1;
    BodyGlow glows[4];
    for (int i = 0; i < 4; ++i)
        glows[i] = {a->glowPoints[i], i < 2 ? 0xFFFF0000u : 0xFF00FF00u};
    DrawBodyParts(camera, launcher, parity, kModelSlot, kParts, n, glows, runningDown ? 0 : a->glowCount,
                  0.5f);
}

}  // namespace

// Spin runs every tick, UpdateDecoy every update and Held while the body is held. The body hovers
// 20 further back than the second hover slot.
const WeaponBodyKind kDecoyBody = {.hoverHeight = kHoverSecondHeight,
                                   .hoverBack = kHoverSecondBack + 20.0f,
                                   .step = UpdateDecoy,
                                   .announcer = 118,
                                   .everyTick = Spin,
                                   .held = Held,
                                   .rig = Rig,
                                   .draw = DrawDecoy};
