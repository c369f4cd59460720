// The missile salvo pod: a centre pod and two side pods slide open; one press
// launches every carried missile at once as a forward fan.
#include <algorithm>

#include "common/interpolation.h"
#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "weapons/body_kinds.h"
#include "weapons/body_rig.h"
#include "weapons/projectiles.h"
#include "weapons/weapon_types.h"

namespace {

// Model slot handed to DrawBodyParts.
constexpr int32_t kModelSlot = 20;
// Matrix slots: 0 basis, 1 centre pod, 2 and 3 side pods, 4 + i missile i.
constexpr float kMissileOffsets[6][3] = {
    {5.99879f, 8.838257f, 30.473787f},   {-6.174496f, 9.353645f, 30.473803f},
    {-9.815418f, 5.583988f, 30.473682f}, {-9.815418f, -5.356422f, 30.473328f},
    {8.556261f, 5.583988f, 30.473682f},  {8.556261f, -5.666379f, 30.473318f},
};

struct SalvoArea {
    // Filled only for carried missiles at fire time; indexed 0–5 like kMissileOffsets.
    float missilePoints[6][3];
    float glowPoints[2][3];
    // X offset of the side pods. It starts at -25, eases toward 5, is clamped at 0 and is pulled
    // toward -35 when closing.
    float podSlide;
    // Y offset of the centre pod. It starts rising only after the side pods pass -10.
    float podLift;
    // 0 while the side pods slide; set to 1 when they pass -10, which starts the centre pod's
    // lift.
    uint32_t fireStep;
    uint32_t blinkPhase;
    // Counts ticks up. Once past 32 it resets and flips the phase; with 2-tick frames that is
    // every 17 calls (34 > 32).
    int32_t blinkTimer;
    // Set by Fire and consumed by Rig, which has the missile matrices.
    int32_t fireNow;
};

// Missiles 0 and 1 ride the centre pod and 2–5 the side pods. MissileSalvo2 carries only 0–1,
// MissileSalvo4 only 2–5, and other types carry all six.
bool HasCentre(uint32_t type)
{
    return type != MissileSalvo4;
}
bool HasSides(uint32_t type)
{
    return type != MissileSalvo2;
}
bool Carries(uint32_t type, int i)
{
    return i < 2 ? HasCentre(type) : HasSides(type);
}

void Install(WeaponLauncher* launcher)
{
    SalvoArea* a = BodyArea<SalvoArea>(launcher);
    a->podSlide = -25.0f;
    a->podLift = -25.0f;
}

void Blink(WeaponLauncher* launcher)
{
    SalvoArea* a = BodyArea<SalvoArea>(launcher);
    a->blinkTimer += g_FrameTicks;
    if (a->blinkTimer > 32) {
        a->blinkTimer = 0;
        a->blinkPhase ^= 1u;
    }
}

// Fire closes the pod at once and clears heldWeapon; the missiles leave on the next Rig.
void Fire(WeaponLauncher* launcher)
{
    BikeRecord* owner = launcher->owner;
    owner->weaponActiveHold = 15;
    launcher->state = kBodyClosing;
    owner->heldWeapon = kWeaponNone;
    BodyArea<SalvoArea>(launcher)->fireNow = 1;
}

// One whole-unit step of a closing pod toward -35.
float CloseStep(float value, int32_t t)
{
    // mended: the step floors (an arithmetic shift), so a pod a fraction of a
    // unit from the mark still moves; truncating toward zero left it short of
    // -30 for ever and the pod never left its closing state.
    return static_cast<float>(Lerp4096(static_cast<int32_t>(value), -35, t));
}

void UpdateMissileSalvoPod(WeaponLauncher* launcher)
{
    SalvoArea* a = BodyArea<SalvoArea>(launcher);
    BikeRecord* owner = launcher->owner;
    // First the side pods slide out; the held weapon is set and sound 85 plays once they pass -10.
    // Only after that does the centre pod lift.
    if (launcher->state == kBodyUnfold) {
        a->podSlide = EaseToward(a->podSlide, 5.0f, kEase32);
        if (a->fireStep == 0) {
            if (a->podSlide >= -10.0f) {
                a->fireStep = 1;
                owner->heldWeapon = static_cast<int32_t>(launcher->type);
                OwnerSound(launcher, 85);
            }
            return;
        }
        if (a->podSlide >= 0.0f)
            a->podSlide = 0.0f;
        a->podLift = EaseToward(a->podLift, 5.0f, kEase32);
        // A fire press before the lift finishes snaps both pods open and makes the weapon held.
        if (a->podLift >= 0.0f || owner->fireLatch != 0) {
            a->podSlide = a->podLift = 0.0f;
            launcher->state = kBodyHeld;
        }
    } else if (launcher->state == kBodyClosing) {
        owner->weaponReleaseCount += 10 * g_FrameTicks;
        // Capping the frame ticks at 19 keeps the index into the ease table bounded.
        const auto t = static_cast<int32_t>(g_EaseTables[kEase16][std::min(g_FrameTicks, 19)]);
        a->podSlide = CloseStep(a->podSlide, t);
        a->podLift = CloseStep(a->podLift, t);
        // Only the centre pod's value ends the close; both pods snap to -30 before the body is
        // thrown off.
        if (a->podLift <= -30.0f) {
            a->podSlide = a->podLift = -30.0f;
            ThrowOffSpent(launcher);
        }
    }
}

bool MissilesShown(const WeaponLauncher* launcher)
{
    // Missiles are hidden from closing onward, since by then they have been fired.
    return launcher->state == kBodyUnfold || launcher->state == kBodyHeld || launcher->state == kBodyDropped;
}

void Rig(WeaponLauncher* launcher)
{
    SalvoArea* a = BodyArea<SalvoArea>(launcher);
    if (launcher->header.viewMask == 0 && a->fireNow == 0)
        return;
    Mtx* m = launcher->partMatrices;
    BodyBasis(launcher, &m[0]);
    ChildPart(&m[1], nullptr, 0.379316f, a->podLift + 25.78944f, -0.1505f, &m[0]);
    // The side pods mirror each other. At slide -25 they sit about 5 units past the centre line,
    // and at slide 0 they sit at about ±19.9.
    ChildPart(&m[2], nullptr, -19.921757f - a->podSlide, 11.78656f, -0.150953f, &m[0]);
    ChildPart(&m[3], nullptr, a->podSlide + 19.922604f, 11.78656f, -0.150953f, &m[0]);
    for (int i = 0; i < 6; ++i) {
        const float* o = kMissileOffsets[i];
        // Missiles 0–1 hang from the centre pod's matrix, 2–3 from the left side pod's and 4–5
        // from the right side pod's.
        ChildPart(&m[4 + i], nullptr, o[0], o[1], o[2], &m[i < 2 ? 1 : (i < 4 ? 2 : 3)]);
    }
    const bool phase = a->blinkPhase != 0;
    // The two glow points swap between two places with the blink phase.
    BodyPoint(launcher, &m[0], -13.650707f, phase ? 5.201081f : 16.760952f, phase ? 32.32708f : 32.327454f,
              a->glowPoints[0]);
    BodyPoint(launcher, &m[0], phase ? 14.106231f : 14.300895f, phase ? 17.162628f : 5.292494f,
              phase ? 32.327469f : 32.327084f, a->glowPoints[1]);
    if (a->fireNow == 0)
        return;
    a->fireNow = 0;
    for (int i = 0; i < 6; ++i)
        if (Carries(launcher->type, i))
            BodyPoint(launcher, &m[4 + i], 0, 0, 0, a->missilePoints[i]);
    BikeRecord* owner = launcher->owner;
    // SpawnSalvoMissile reads the missile kind from heldWeapon and returns none for non-missile
    // kinds. For that reason the type is set just for the salvo and cleared afterwards.
    owner->heldWeapon = static_cast<int32_t>(launcher->type);
    FireMissileSalvo(owner, a->missilePoints, static_cast<int32_t>(launcher->type));
    owner->heldWeapon = kWeaponNone;
}

void DrawMissileSalvoPod(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    SalvoArea* a = BodyArea<SalvoArea>(launcher);
    // Ten entries cover the three pods, the base and six missiles.
    BodyPartDraw parts[10];
    int32_t n = 0;
    if (HasCentre(launcher->type))
        parts[n++] = {1, 1};
    if (HasSides(launcher->type)) {
        parts[n++] = {2, 2};
        parts[n++] = {3, 3};
    }
    parts[n++] = {0, 0};
    // Each missile draws under its own matrix slot 4 + i, and every missile shares the second
    // entry 4.
    if (MissilesShown(launcher))
        for (int i = 0; i < 6; ++i)
            if (Carries(launcher->type, i))
                parts[n++] = {static_cast<uint8_t>(4 + i), 4};
    // Both glows share one colour, which switches with the blink phase.
    const uint32_t colour = a->blinkPhase != 0 ? 0xFF000000u : 0x0000FF00u;
    const BodyGlow glows[2] = {{a->glowPoints[0], colour}, {a->glowPoints[1], colour}};
    DrawBodyParts(camera, launcher, parity, kModelSlot, parts, n, glows, 2, 1.0f);
}

}  // namespace

const WeaponBodyKind kMissileSalvoPodBody = {.hoverHeight = kHoverFirstHeight,
                                             .hoverBack = kHoverFirstBack,
                                             .unfolds = true,
                                             .step = UpdateMissileSalvoPod,
                                             .fire = Fire,
                                             .announcer = 123,
                                             .install = Install,
                                             .everyTick = Blink,
                                             .rig = Rig,
                                             .draw = DrawMissileSalvoPod};
