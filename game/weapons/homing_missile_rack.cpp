// The homing missile rack: up to five carriers unfold one after another;
// each press launches one bike-seeking missile, highest slot first.
#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "weapons/body_kinds.h"
#include "weapons/body_rig.h"
#include "weapons/projectiles.h"
#include "weapons/weapon_types.h"

namespace {

constexpr int32_t kModelSlot = 17;
// Bit i stands for slot i, in both the carriers and the missiles. Type HomingMissile1 onward picks
// an entry: 1 gives slot 0 only, 31 gives all five.
constexpr uint32_t kMasks[5] = {1, 6, 25, 30, 31};
// Missile i's offset from its carrier matrix m[1+i].
constexpr float kMissileOffsets[5][3] = {
    {0, 16.696785f, 58.048515f},         {-0.000002f, 19.564934f, 73.589806f},
    {0.728861f, 19.5649f, 74.72561f},    {-0.000002f, 26.648003f, 43.148338f},
    {0.000001f, 26.648008f, 43.148335f},
};

// missileMask loses a bit as each missile leaves. rackMask keeps the starting carriers for
// drawing. The five angles drive the unfolding joints.
struct RackArea {
    float glowPoints[2][3];
    float outerLeftRoll;
    float innerLeftRoll;
    float outerRightRoll;
    float innerRightRoll;
    float mastLift;
    uint32_t missileMask;
    uint32_t rackMask;
    int32_t fireIndex;  // the missile leaving in this tick's rig, -1 none
};

void Install(WeaponLauncher* launcher)
{
    RackArea* a = BodyArea<RackArea>(launcher);
    a->mastLift = -20.0f;
    // The type's offset from HomingMissile1 is wrapped to 0..4 to pick the mask.
    const uint32_t mask = kMasks[(launcher->type - HomingMissile1) % 5];
    a->missileMask = mask;
    a->rackMask = mask;
    a->fireIndex = -1;
}

// Each joint of the unfolding chain moves once the one before has passed
// its mark.
void Unfold(WeaponLauncher* launcher, RackArea* a)
{
    a->outerLeftRoll = EaseToward(a->outerLeftRoll, 100.0f, kEase16);
    if (a->outerLeftRoll >= 90.0f)
        a->outerLeftRoll = 90.0f;
    if (a->outerLeftRoll <= 40.0f)
        return;
    a->outerRightRoll = EaseToward(a->outerRightRoll, -100.0f, kEase16);
    if (a->outerRightRoll <= -90.0f)
        a->outerRightRoll = -90.0f;
    if (a->outerRightRoll >= -40.0f)
        return;
    a->innerLeftRoll = EaseToward(a->innerLeftRoll, 80.0f, kEase16);
    if (a->innerLeftRoll >= 70.0f)
        a->innerLeftRoll = 70.0f;
    if (a->innerLeftRoll <= 30.0f)
        return;
    a->innerRightRoll = EaseToward(a->innerRightRoll, -80.0f, kEase16);
    if (a->innerRightRoll <= -70.0f)
        a->innerRightRoll = -70.0f;
    if (a->innerRightRoll >= -30.0f)
        return;
    a->mastLift = EaseToward(a->mastLift, 5.0f, kEase16);
    if (a->mastLift < 0.0f)
        return;
    // When the mast reaches 0 the rack is held, with ammo taken from the weapon table for this
    // type.
    a->mastLift = 0.0f;
    BikeRecord* owner = launcher->owner;
    launcher->state = kBodyHeld;
    owner->fireLatch = 0;
    owner->heldWeapon = static_cast<int32_t>(launcher->type);
    owner->weaponAmmo = g_WeaponTable[launcher->type].ammo;
}

void Fire(WeaponLauncher* launcher)
{
    RackArea* a = BodyArea<RackArea>(launcher);
    BikeRecord* owner = launcher->owner;
    launcher->state = kBodyHeld;
    // Picks the highest loaded slot: with mask 25 (bits 0, 3 and 4) slot 4 is chosen. The missile
    // spawns in the next Rig.
    if (a->missileMask != 0) {
        for (int i = 4; i >= 0; --i)
            if ((a->missileMask & (1u << i)) != 0) {
                a->fireIndex = i;
                break;
            }
        owner->weaponActiveHold = 15;
    }
    // Ammo is counted apart from the mask. When it reaches 0 the rack starts folding.
    if (--owner->weaponAmmo <= 0)
        launcher->state = kBodyClosing;
}

void Fold(WeaponLauncher* launcher, RackArea* a)
{
    BikeRecord* owner = launcher->owner;
    owner->weaponReleaseCount += 10 * g_FrameTicks;
    a->mastLift = EaseToward(a->mastLift, -20.0f, kEase16);
    a->outerLeftRoll = EaseToward(a->outerLeftRoll, -10.0f, kEase16);
    a->innerLeftRoll = EaseToward(a->innerLeftRoll, -10.0f, kEase16);
    a->outerRightRoll = EaseToward(a->outerRightRoll, 10.0f, kEase16);
    a->innerRightRoll = EaseToward(a->innerRightRoll, 10.0f, kEase16);
    // All joints ease back together. Folding ends once outerLeftRoll is at 0 or below, then
    // everything is reset and the body thrown off.
    if (a->outerLeftRoll > 0.0f)
        return;
    a->outerLeftRoll = a->innerLeftRoll = a->outerRightRoll = a->innerRightRoll = 0.0f;
    a->mastLift = -20.0f;
    ThrowOffSpent(launcher);
    owner->fireLatch = 0;
    owner->heldWeapon = kWeaponNone;
}

void UpdateHomingMissileRack(WeaponLauncher* launcher)
{
    RackArea* a = BodyArea<RackArea>(launcher);
    if (launcher->state == kBodyUnfold)
        Unfold(launcher, a);
    else if (launcher->state == kBodyClosing)
        Fold(launcher, a);
}

void Rig(WeaponLauncher* launcher)
{
    RackArea* a = BodyArea<RackArea>(launcher);
    // A pending launch is rigged even when no camera sees the rack, so the missile still spawns.
    if (launcher->header.viewMask == 0 && a->fireIndex < 0)
        return;
    Mtx* m = launcher->partMatrices;
    BodyBasis(launcher, &m[0]);
    // m[1] is the mast and m[2] to m[5] the four joints. Missile i hangs from m[1+i], so missile 0
    // rides the mast.
    ChildPart(&m[1], nullptr, -0.065472f, a->mastLift + 19.876263f, 0.025986f, &m[0]);
    RotZPart(&m[2], a->innerLeftRoll, -8.57296f, 17.00811f, -15.397564f, &m[0]);
    RotZPart(&m[3], a->innerRightRoll, 7.790071f, 17.008144f, -16.533371f, &m[0]);
    RotZPart(&m[4], a->outerLeftRoll, -18.429718f, 9.814956f, 14.986275f, &m[0]);
    RotZPart(&m[5], a->outerRightRoll, 18.525454f, 9.81495f, 14.986277f, &m[0]);
    for (int i = 0; i < 5; ++i)
        ChildPart(&m[6 + i], nullptr, kMissileOffsets[i][0], kMissileOffsets[i][1], kMissileOffsets[i][2],
                  &m[1 + i]);
    BodyPoint(launcher, &m[0], -11.498062f, 8.487342f, 41.61274f, a->glowPoints[0]);
    BodyPoint(launcher, &m[0], 11.525979f, 8.487342f, 41.61274f, a->glowPoints[1]);
    if (a->fireIndex < 0)
        return;
    float point[3];
    // The missile starts at its own matrix's origin. Its bit is then cleared so it is no longer
    // drawn, and fireIndex goes back to -1.
    BodyPoint(launcher, &m[6 + a->fireIndex], 0, 0, 0, point);
    SpawnSalvoMissile(launcher->owner, point, 0, 0, 1);
    a->missileMask &= ~(1u << a->fireIndex);
    a->fireIndex = -1;
}

void DrawHomingMissileRack(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    static constexpr uint8_t kCarrierParts[5] = {1, 3, 3, 2, 2};
    RackArea* a = BodyArea<RackArea>(launcher);
    // Room for 11 parts: up to 5 carriers, up to 5 missiles and the body.
    BodyPartDraw parts[11];
    int32_t n = 0;
    for (int i = 0; i < 5; ++i)
        if ((a->rackMask & (1u << i)) != 0)
            parts[n++] = {static_cast<uint8_t>(1 + i), kCarrierParts[i]};
    // Each missile still in missileMask uses model part 4 on matrix 6+i.
    for (int i = 0; i < 5; ++i)
        if ((a->missileMask & (1u << i)) != 0)
            parts[n++] = {static_cast<uint8_t>(6 + i), 4};
    parts[n++] = {0, 0};
    const BodyGlow glows[2] = {{a->glowPoints[0], 0xFF000000u}, {a->glowPoints[1], 0xFF000000u}};
    DrawBodyParts(camera, launcher, parity, kModelSlot, parts, n, glows, 2, 1.0f);
}

}  // namespace

// unfolds with arm sound 85: Unfold runs the chain before the rack is held and can fire.
const WeaponBodyKind kHomingMissileRackBody = {.hoverHeight = kHoverFirstHeight,
                                               .hoverBack = kHoverFirstBack,
                                               .unfolds = true,
                                               .step = UpdateHomingMissileRack,
                                               .fire = Fire,
                                               .announcer = 127,
                                               .armSound = 85,
                                               .install = Install,
                                               .rig = Rig,
                                               .draw = DrawHomingMissileRack};
