// The bouncing mine dropper: a box of six mines under a two-leaf lid; one
// press throws them all, one after another, cell 5 first.
#include <algorithm>

#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "race/tracked_object.h"
#include "weapons/body_kinds.h"
#include "weapons/body_rig.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"

namespace {

constexpr int32_t kModelSlot = 22;
// The number of ticks between two mines.
constexpr int32_t kMineDelay = 5;
// Body-space seats of the six mines. The matching kAims point lies above each seat, and the throw
// direction is the aim point minus the seat.
constexpr float kCells[6][3] = {
    {-11.952359f, 25.521317f, 29.833864f},  {11.733876f, 25.521317f, 29.833864f},
    {11.733876f, 25.522289f, -0.146524f},   {-11.952359f, 25.522284f, 0.000826f},
    {-11.952359f, 25.523254f, -29.949965f}, {11.733876f, 25.523251f, -29.857069f},
};
constexpr float kAims[6][3] = {
    {-0.0528f, 44.033897f, 29.834465f},  {-0.0528f, 44.033897f, 29.834465f},
    {-0.0528f, 44.034874f, -0.145924f},  {-0.0528f, 44.034874f, -0.145924f},
    {-0.0528f, 44.035835f, -29.856468f}, {-0.0528f, 44.035835f, -29.856468f},
};

// Kept in the launcher's type area through BodyArea, so it must stay trivially copyable and small
// enough to fit.
struct MineArea {
    float glowPoints[2][3];
    int32_t cellIndex;  // highest cell still holding a mine, -1 empty
    float lidAngle;
    int32_t throwCell;  // the mine leaving in this tick's rig, -1 none
};

void Install(WeaponLauncher* launcher)
{
    MineArea* a = BodyArea<MineArea>(launcher);
    // The box starts full with cell 5 on top, and no throw is pending.
    a->cellIndex = 5;
    a->throwCell = -1;
}

void Fire(WeaponLauncher* launcher)
{
    // With the counter at 0, the first active tick throws a mine at once.
    launcher->counter = 0;
    // The latch stays set while the box empties.
    launcher->owner->fireLatch = 1;
}

void UpdateBouncingMine(WeaponLauncher* launcher)
{
    MineArea* a = BodyArea<MineArea>(launcher);
    BikeRecord* owner = launcher->owner;
    switch (launcher->state) {
    case kBodyUnfold:
        a->lidAngle = EaseToward(a->lidAngle, 60.0f, kEase16);
        // Easing toward 60 passes 53 within a bounded number of ticks. The snap at 53 ends the
        // unfold and hands the weapon to the rider.
        if (a->lidAngle >= 53.0f) {
            a->lidAngle = 53.0f;
            owner->heldWeapon = BouncingMine;
            owner->fireLatch = 0;
            launcher->state = kBodyHeld;
        }
        break;
    case kBodyActive:
        owner->weaponActiveHold = 15;
        if (launcher->counter > 0) {
            // The counter may go below zero. With one tick a frame, a throw sets it to 5, and it
            // counts down to 0 over five ticks, so the next mine leaves on the sixth tick.
            launcher->counter -= g_FrameTicks;
        } else if (a->cellIndex >= 0) {
            // Rig launches the cell recorded here, and the top of the box moves down one cell.
            a->throwCell = a->cellIndex--;
            launcher->counter = kMineDelay;
        } else {
            // Only when cell 0 has also gone does the box close.
            launcher->state = kBodyClosing;
            owner->fireLatch = 0;
            OwnerSound(launcher, 84);
        }
        break;
    case kBodyClosing:
        owner->weaponReleaseCount += 10 * g_FrameTicks;
        // The lid eases toward -10 so it reaches 0 in bounded time, where it snaps and the body is
        // thrown off.
        a->lidAngle = EaseToward(a->lidAngle, -10.0f, kEase16);
        if (a->lidAngle <= 0.0f) {
            a->lidAngle = 0.0f;
            ThrowOffSpent(launcher);
        }
        break;
    default:
        break;
    }
}

bool MinesShown(const WeaponLauncher* launcher)
{
    const uint32_t s = launcher->state;
    // No mines are drawn once the box is closing or after it has been thrown off.
    return s == kBodyUnfold || s == kBodyHeld || s == kBodyActive || s == kBodyDropped;
}

void Rig(WeaponLauncher* launcher)
{
    MineArea* a = BodyArea<MineArea>(launcher);
    // An unseen box is still rigged when a mine is pending, so launches happen off screen too.
    if (launcher->header.viewMask == 0 && a->throwCell < 0)
        return;
    Mtx* m = launcher->partMatrices;
    BodyBasis(launcher, &m[0]);
    RotZPart(&m[1], a->lidAngle, 0, 15.096753f, 0.000489f, &m[0]);
    RotZPart(&m[2], -a->lidAngle, 0, 15.096753f, 0.000489f, &m[0]);
    if (MinesShown(launcher))
        for (int32_t i = 0; i <= std::max(a->cellIndex, a->throwCell); ++i)
            ChildPart(&m[3 + i], nullptr, kCells[i][0], kCells[i][1], kCells[i][2], &m[0]);
    BodyPoint(launcher, &m[1], -12.306189f, 22.73567f, 60.674347f, a->glowPoints[0]);
    BodyPoint(launcher, &m[2], 12.237745f, 22.73567f, 60.674347f, a->glowPoints[1]);
    if (a->throwCell < 0)
        return;
    const int32_t cell = a->throwCell;
    // The throw is cleared before launching, so each recorded throw launches one mine.
    a->throwCell = -1;
    float from[3], aim[3], direction[3];
    // The seat and the aim point both go through the basis without the position, so their
    // difference is a pure direction. The position is then added only to the start point.
    TransformPoint(&m[0], kCells[cell], from);
    TransformPoint(&m[0], kAims[cell], aim);
    Sub3(aim, from, direction);
    for (int i = 0; i < 3; ++i)
        from[i] += launcher->header.position[i];
    LaunchTrackedObject(launcher->owner, from, direction);
}

void DrawBouncingMine(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    MineArea* a = BodyArea<MineArea>(launcher);
    // Nine entries fit the box, the two lid leaves and six mines. Every mine draws model part 3
    // from its own slot.
    BodyPartDraw parts[9] = {{0, 0}, {1, 1}, {2, 2}};
    int32_t n = 3;
    if (MinesShown(launcher))
        for (int32_t i = 0; i <= a->cellIndex; ++i)
            parts[n++] = {static_cast<uint8_t>(3 + i), 3};
    const BodyGlow glows[2] = {{a->glowPoints[0], 0xFFFF0000u}, {a->glowPoints[1], 0xFFFF0000u}};
    DrawBodyParts(camera, launcher, parity, kModelSlot, parts, n, glows, 2, 1.0f);
}

}  // namespace

const WeaponBodyKind kBouncingMineBody = {.hoverHeight = kHoverFirstHeight,
                                          .hoverBack = kHoverFirstBack,
                                          .unfolds = true,
                                          .step = UpdateBouncingMine,
                                          .fire = Fire,
                                          .announcer = 121,
                                          .armSound = 84,
                                          .install = Install,
                                          .rig = Rig,
                                          .draw = DrawBouncingMine};
