// The track missile launcher: four legs swing out one after another with a
// click each, the missile rises on its rail and leaves at the top.
#include "common/random.h"
#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "sound/positional_sounds.h"
#include "weapons/body_kinds.h"
#include "weapons/body_rig.h"
#include "weapons/projectiles.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"

namespace {

// Model slot for the launcher's parts and its missile.
constexpr int32_t kModelSlot = 19;
// Sound each leg plays as it starts to swing.
constexpr int32_t kClick = 82;

// Leg rolls and the rail lift are moved by UpdateTrackMissile; glowPoint, fireNow and the part
// matrices feed Rig and the draw.
struct TrackLauncherArea {
    float glowPoint[3];
    float legRoll1;
    float legRoll2;
    float legRoll3;
    float legRoll4;
    float railLift;
    uint32_t fireStep;
    int32_t fireNow;
};

void Fire(WeaponLauncher* launcher)
{
    // Only the leg chain is reset; a second fire starts from whatever angles the legs hold.
    BodyArea<TrackLauncherArea>(launcher)->fireStep = 0;
}

// One leg of the chain: clicks as it starts, eases toward target and is
// held at its stop; true once it has passed its mark.
bool Leg(WeaponLauncher* launcher, float* roll, float target, float stop, float mark)
{
    // Clicks only on the tick a leg leaves exactly 0, so each leg clicks once per swing.
    if (*roll == 0.0f && OwnerHears(launcher))
        PlayBikeSoundEx(launcher->owner, kClick, 1.4f, 0x10000);
    *roll = EaseToward(*roll, target, kEase16);
    // Targets lie past their stops, so the clamp ends the motion; the mark can fire earlier, e.g.
    // legRoll4 reports true once it passes -60 while it keeps easing toward -90.
    if (target < 0.0f) {
        if (*roll <= stop)
            *roll = stop;
        return *roll <= mark;
    }
    if (*roll >= stop)
        *roll = stop;
    return *roll >= mark;
}

void Firing(WeaponLauncher* launcher, TrackLauncherArea* a)
{
    BikeRecord* owner = launcher->owner;
    owner->weaponActiveHold = 15;
    // Legs swing in the order 4, 2, 1, 3; every earlier leg is called again each tick, so it keeps
    // moving to its stop while the next one starts.
    if (a->fireStep == 0) {
        if (!Leg(launcher, &a->legRoll4, -100.0f, -90.0f, -60.0f))
            return;
        if (!Leg(launcher, &a->legRoll2, 100.0f, 90.0f, 60.0f))
            return;
        if (!Leg(launcher, &a->legRoll1, 100.0f, 90.0f, 60.0f))
            return;
        // The last leg's mark equals its stop, so the rail waits until that leg is fully out.
        if (!Leg(launcher, &a->legRoll3, -100.0f, -90.0f, -90.0f))
            return;
        // Step 1 moves on to raising the rail.
        a->fireStep = 1;
        OwnerSound(launcher, 81);
        OwnerSound(launcher, 83, 0.75f);
        return;
    }
    a->railLift = EaseToward(a->railLift, 45.0f, kEase16);
    // Lift target 45 lies past its 40 stop; reaching 40 launches the missile through Rig and
    // starts closing.
    if (a->railLift >= 40.0f) {
        a->railLift = 40.0f;
        owner->weaponActiveHold = 15;
        owner->fireLatch = 0;
        launcher->state = kBodyClosing;
        a->fireNow = 1;
    }
}

void UpdateTrackMissile(WeaponLauncher* launcher)
{
    TrackLauncherArea* a = BodyArea<TrackLauncherArea>(launcher);
    if (launcher->state == kBodyActive) {
        Firing(launcher, a);
    } else if (launcher->state == kBodyClosing) {
        // Grows by 10 for each tick in the frame while closing; the legs ease toward 10 or -10,
        // past 0.
        launcher->owner->weaponReleaseCount += 10 * g_FrameTicks;
        a->legRoll1 = EaseToward(a->legRoll1, -10.0f, kEase16);
        a->legRoll2 = EaseToward(a->legRoll2, -10.0f, kEase16);
        a->legRoll3 = EaseToward(a->legRoll3, 10.0f, kEase16);
        a->legRoll4 = EaseToward(a->legRoll4, 10.0f, kEase16);
        // Only legRoll1 is tested; once it is back at 0, all four snap to 0 before the body is
        // thrown off.
        if (a->legRoll1 <= 0.0f) {
            a->legRoll1 = a->legRoll2 = a->legRoll3 = a->legRoll4 = 0.0f;
            ThrowOffSpent(launcher);
        }
    }
}

bool MissileShown(const WeaponLauncher* launcher)
{
    return launcher->state != kBodyClosing && launcher->state != kBodyThrown;
}

void Rig(WeaponLauncher* launcher)
{
    TrackLauncherArea* a = BodyArea<TrackLauncherArea>(launcher);
    // A pending launch needs m[5] for the missile's start point, so an unseen body still rigs.
    if (launcher->header.viewMask == 0 && a->fireNow == 0)
        return;
    Mtx* m = launcher->partMatrices;
    BodyBasis(launcher, &m[0]);
    RotZPart(&m[1], a->legRoll1, -24.973782f, 31.185646f, 27.305164f, &m[0]);
    RotZPart(&m[2], a->legRoll2, -25.05874f, 31.187393f, -26.665623f, &m[0]);
    RotZPart(&m[3], a->legRoll3, 25.370504f, 31.185646f, 27.305164f, &m[0]);
    RotZPart(&m[4], a->legRoll4, 25.370504f, 31.187393f, -26.665623f, &m[0]);
    if (MissileShown(launcher) || a->fireNow != 0) {
        // The rail part rises with railLift along its own y.
        ChildPart(&m[5], nullptr, -0.068005f, a->railLift + 26.534546f, 69.718262f, &m[0]);
        BodyPoint(launcher, &m[5], 0, -0.000439f, 13.555526f, a->glowPoint);
        // mended: the flare's turn was drawn from the race's random numbers
        // only while the body was seen or fired, so the views changed the
        // race; it comes from the tick and the owner now.
        const float s = a->railLift / 40.0f + 1.0f;
        const int32_t angle = DrawNoise(static_cast<uint32_t>(g_FrameCounter),
                                        static_cast<uint32_t>(launcher->owner->playerIndex), 360);
        Mtx size, turn;
        MakeScale(&size, s, s, s);
        MatMul(&size, MakeRotZ(&turn, static_cast<float>(angle)), &m[6]);
    }
    if (a->fireNow == 0)
        return;
    // Cleared before spawning, so each launch spawns exactly one missile, from the rail part's
    // origin.
    a->fireNow = 0;
    float point[3];
    BodyPoint(launcher, &m[5], 0, 0, 0, point);
    SpawnTrackMissileObject(launcher->owner, point);
    ClearHeldWeapon(launcher->owner);
}

void DrawTrackMissile(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    // Entry {5, 1} draws the missile on its rail; it and the flare glow drop out once MissileShown
    // is false.
    static constexpr BodyPartDraw kParts[] = {{0, 0}, {1, 2}, {2, 2}, {3, 3}, {4, 3}, {5, 1}};
    TrackLauncherArea* a = BodyArea<TrackLauncherArea>(launcher);
    const bool shown = MissileShown(launcher);
    const BodyGlow flare = {a->glowPoint, 0x00FFFF00u};
    // The glow scale uses the same 1-to-2 lift ratio as the flare matrix in Rig.
    DrawBodyParts(camera, launcher, parity, kModelSlot, kParts, shown ? 6 : 5, &flare, shown ? 1 : 0,
                  a->railLift / 40.0f + 1.0f);
}

}  // namespace

// No install hook here, and the fire hook only resets the leg chain.
const WeaponBodyKind kTrackMissileBody = {.hoverHeight = kHoverFirstHeight,
                                          .hoverBack = kHoverFirstBack,
                                          .step = UpdateTrackMissile,
                                          .fire = Fire,
                                          .announcer = 128,
                                          .rig = Rig,
                                          .draw = DrawTrackMissile};
