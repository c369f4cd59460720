// The rear missile pod: a base lowers, one or two arm pairs swing out with
// warheads facing backwards, and one press fires them all behind the bike.
//
// The warheads sit in the matrix slots right after the arms: slots 4 and 5
// for the two-arm pod, 6 to 9 for the four-arm pod, each built on arm slot
// 2 + i; the two-arm pod never builds the second pair's arms.
#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "weapons/body_kinds.h"
#include "weapons/body_rig.h"
#include "weapons/projectiles.h"

namespace {

// Model slot handed to DrawBodyParts for every part of this pod.
constexpr int32_t kModelSlot = 18;
// Each warhead's offset from its arm matrix m[2 + i]. Rows 0 and 1 are a mirrored pair in x. The
// two-arm pod reads only those two rows; podType 13 reads all four.
constexpr float kWarheadOffsets[4][3] = {
    {14.552652f, -2.052505f, -32.591343f},
    {-14.495988f, -2.052505f, -32.591343f},
    {3.335382f, -19.248411f, -69.849518f},
    {-3.408976f, -19.248411f, -69.849518f},
};

// Per-launcher state reached through BodyArea. Angles are in degrees and eased each step. Fire
// sets fireNow, and the next Rig pass consumes it.
struct RearArea {
    float missilePoints[4][3];
    float glowPoints[2][3];
    float secondPairRoll;
    float firstPairRoll;
    float baseLift;
    uint32_t podType;
    int32_t fireNow;
};

// podType 13 gets four warheads; every other type gets two.
int32_t Warheads(const RearArea* a)
{
    return a->podType == 13 ? 4 : 2;
}

// The first warhead's slot: after the arms the pod has.
int32_t WarheadSlot(const RearArea* a)
{
    // With podType 13 the arms fill slots 2 to 5, so warheads start at 6. Otherwise the arms are 2
    // and 3 and warheads start at 4.
    return a->podType == 13 ? 6 : 4;
}

// Copies the launcher type into the area so Warheads, WarheadSlot, Rig and the draw can tell the
// pods apart.
void Install(WeaponLauncher* launcher)
{
    BodyArea<RearArea>(launcher)->podType = launcher->type;
}

// Nothing is launched here. The state goes straight to closing and fireNow is raised; the salvo
// leaves from Rig, which needs the warhead matrices.
void Fire(WeaponLauncher* launcher)
{
    launcher->owner->weaponActiveHold = 15;
    launcher->state = kBodyClosing;
    BodyArea<RearArea>(launcher)->fireNow = 1;
}

// Staged: the base and the second pair ease on every call, but the first pair waits until the
// second has passed -60. The ease targets lie past the clamps, so each value stops exactly at its
// clamp. The second pair moves even on the two-arm pod, which never draws it, so both pods take
// the same time.
void Unfold(WeaponLauncher* launcher, RearArea* a)
{
    a->baseLift = EaseToward(a->baseLift, -17.0f, kEase32);
    if (a->baseLift <= -15.0f)
        a->baseLift = -15.0f;
    a->secondPairRoll = EaseToward(a->secondPairRoll, -100.0f, kEase16);
    if (a->secondPairRoll > -60.0f)
        return;
    if (a->secondPairRoll <= -90.0f)
        a->secondPairRoll = -90.0f;
    a->firstPairRoll = EaseToward(a->firstPairRoll, 100.0f, kEase16);
    if (a->firstPairRoll < 90.0f)
        return;
    // Reaching 90 ends the unfold: the pod is held, the owner's latch clears, and the owner gets
    // the weapon and the table's ammo.
    a->firstPairRoll = 90.0f;
    BikeRecord* owner = launcher->owner;
    launcher->state = kBodyHeld;
    owner->fireLatch = 0;
    owner->heldWeapon = static_cast<int32_t>(launcher->type);
    owner->weaponAmmo = g_WeaponTable[launcher->type].ammo;
}

// Only the second pair's return to zero ends the fold. At that point all three values snap to
// zero, even if the base or first pair are still short, and the spent pod is thrown off.
void Fold(WeaponLauncher* launcher, RearArea* a)
{
    launcher->owner->weaponReleaseCount += 10 * g_FrameTicks;
    a->baseLift = EaseToward(a->baseLift, 2.0f, kEase16);
    if (a->baseLift >= 0.0f)
        a->baseLift = 0.0f;
    a->secondPairRoll = EaseToward(a->secondPairRoll, 10.0f, kEase16);
    a->firstPairRoll = EaseToward(a->firstPairRoll, -10.0f, kEase16);
    if (a->secondPairRoll < 0.0f)
        return;
    a->secondPairRoll = a->firstPairRoll = a->baseLift = 0.0f;
    ThrowOffSpent(launcher);
}

// States other than unfolding and closing need no stepping here.
void UpdateRearMissilePod(WeaponLauncher* launcher)
{
    RearArea* a = BodyArea<RearArea>(launcher);
    if (launcher->state == kBodyUnfold)
        Unfold(launcher, a);
    else if (launcher->state == kBodyClosing)
        Fold(launcher, a);
}

void Rig(WeaponLauncher* launcher)
{
    RearArea* a = BodyArea<RearArea>(launcher);
    // Matrices are skipped while no view sees the pod, but a pending fire builds them anyway,
    // since the warheads' world points come from them.
    if (launcher->header.viewMask == 0 && a->fireNow == 0)
        return;
    Mtx* m = launcher->partMatrices;
    BodyBasis(launcher, &m[0]);
    ChildPart(&m[1], nullptr, 0, a->baseLift, 0, &m[0]);
    // The first pair is mirrored: opposite roll signs and hinge points mirrored in x, both on the
    // lowered base m[1].
    RotZPart(&m[2], a->firstPairRoll, -19.936495f, 30.104351f, -18.926315f, &m[1]);
    RotZPart(&m[3], -a->firstPairRoll, 19.973906f, 30.104351f, -18.926315f, &m[1]);
    // On the two-arm pod, m[4] and m[5] are warhead slots, so these arms must not be built.
    if (a->podType == 13) {
        RotZPart(&m[4], a->secondPairRoll, -20.015028f, 30.103146f, 18.331303f, &m[1]);
        RotZPart(&m[5], -a->secondPairRoll, 19.973906f, 30.103146f, 18.331303f, &m[1]);
    }
    // Fire sets the closing state, so on the firing pass folding is already true. fireNow keeps
    // the warheads built for that one pass.
    const bool folding = launcher->state == kBodyClosing || launcher->state == kBodyThrown;
    const int32_t n = Warheads(a);
    if (!folding || a->fireNow != 0)
        for (int32_t i = 0; i < n; ++i) {
            const float* o = kWarheadOffsets[i];
            // The 180 degree turn points each warhead backwards. For example, i = 1 on the two-arm
            // pod gives slot 5, built on arm m[3].
            RotYPart(&m[WarheadSlot(a) + i], 180.0f, o[0], o[1], o[2], &m[2 + i]);
        }
    BodyPoint(launcher, &m[1], -11.424153f, 18.47995f, 41.50206f, a->glowPoints[0]);
    BodyPoint(launcher, &m[1], 11.483657f, 18.47995f, 41.50206f, a->glowPoints[1]);
    // The flag clears before firing, so the salvo leaves exactly once. Each warhead's origin
    // becomes a launch point, and all n leave together.
    if (a->fireNow == 0)
        return;
    a->fireNow = 0;
    for (int32_t i = 0; i < n; ++i)
        BodyPoint(launcher, &m[WarheadSlot(a) + i], 0, 0, 0, a->missilePoints[i]);
    FireRearSalvo(launcher->owner, a->missilePoints, n);
    ClearHeldWeapon(launcher->owner);
}

void DrawRearMissilePod(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    // Each entry pairs a matrix slot with a model part; every warhead uses part 6. Once the pod
    // closes or is thrown, the last Warheads entries are cut, leaving 4 or 6 parts.
    static constexpr BodyPartDraw kPod12[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 6}, {5, 6}};
    static constexpr BodyPartDraw kPod13[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                              {5, 5}, {6, 6}, {7, 6}, {8, 6}, {9, 6}};
    RearArea* a = BodyArea<RearArea>(launcher);
    const bool four = a->podType == 13;
    int32_t n = four ? 10 : 6;
    if (launcher->state == kBodyClosing || launcher->state == kBodyThrown)
        n -= Warheads(a);
    const BodyGlow glows[2] = {{a->glowPoints[0], 0x00FF0000u}, {a->glowPoints[1], 0x00FF0000u}};
    DrawBodyParts(camera, launcher, parity, kModelSlot, four ? kPod13 : kPod12, n, glows, 2, 1.0f);
}

}  // namespace

const WeaponBodyKind kRearMissilePodBody = {.hoverHeight = kHoverFirstHeight,
                                            .hoverBack = kHoverFirstBack,
                                            .unfolds = true,
                                            .step = UpdateRearMissilePod,
                                            .fire = Fire,
                                            .announcer = 116,
                                            .armSound = 85,
                                            .install = Install,
                                            .rig = Rig,
                                            .draw = DrawRearMissilePod};
