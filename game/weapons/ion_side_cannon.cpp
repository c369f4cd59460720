// The ion side cannon: two emitter arms unfold; fired, for 1200 ticks every
// other bike in a wide flat box beside the owner is shoved sideways and
// slowed to a tenth of its speed.
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_order.h"
#include "race/race_thread.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "weapons/bike_hits.h"
#include "weapons/body_kinds.h"
#include "weapons/body_layers.h"
#include "weapons/body_rig.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"
#include "weapons/weapon_types.h"

namespace {

constexpr int32_t kModelSlot = 15;
// Firing length in ticks, counted down in launcher->counter; at two ticks per update this lasts
// 600 updates.
constexpr int32_t kFireTicks = 1200;
// Half-sizes of the hit box about the centre. A bike counts when its offset lies within ±330 on
// the side axis, ±40 on up and ±30 on ahead, a box 660 wide, 80 high and 60 long.
constexpr float kReachSide = 330.0f;
constexpr float kReachUp = 40.0f;
constexpr float kReachAhead = 30.0f;
// Applied on every tick a bike is inside, so two ticks in the box leave it 1% of its speed.
constexpr float kSlowdown = 0.1f;
constexpr uint32_t kAdditiveMode = 0xC81049D8;
constexpr int kBeamSlots[2] = {5, 6};  // part k of the model rides slot k

struct IonArea {
    // World points from Rig, two on the body and one on each forearm, used as the four glows.
    float emitterPoints[4][3];
    float armAngle;
    float foreArmAngle;
    // Grows by 0.015 per tick from 0.001 while firing and is capped at 1, so full width takes
    // about 67 ticks.
    float beamScale;
    int32_t scroll1;  // texture scroll counters; the draw reads 3 and 4
    int32_t scroll2;
    int32_t scroll3;
    int32_t scroll4;
};

// The riders each owner's cannon pushed on its last tick: the log says how
// fast each rides a tick later.
uint32_t g_PushedLastTick[kMaxBikes];

// Starts the countdown and clears the loop sound handle that Firing hands to UpdateBikeLoopSound.
void Fire(WeaponLauncher* launcher)
{
    launcher->counter = kFireTicks;
    launcher->loopSound = 0;
    OwnerSound(launcher, 66, 1.2f);
}

// The arm eases toward 130, past the 120 stop it is clamped to. While the arm is below 90, the
// forearm folds toward -120; after that it swings toward 10. Unfolding ends on the first update
// the forearm reaches 0, where it is pinned.
void Unfold(WeaponLauncher* launcher, IonArea* a)
{
    a->armAngle = EaseToward(a->armAngle, 130.0f, kEase16);
    if (a->armAngle < 90.0f) {
        a->foreArmAngle = EaseToward(a->foreArmAngle, -120.0f, kEase16);
    } else {
        a->foreArmAngle = EaseToward(a->foreArmAngle, 10.0f, kEase16);
        if (a->armAngle >= 120.0f)
            a->armAngle = 120.0f;
    }
    if (a->foreArmAngle < 0.0f)
        return;
    a->foreArmAngle = 0.0f;
    a->beamScale = 0.001f;
    BikeRecord* owner = launcher->owner;
    owner->heldWeapon = IonSideCannon;
    owner->weaponAmmo = g_WeaponTable[IonSideCannon].ammo;
    owner->fireLatch = 0;
    launcher->state = kBodyHeld;
}

// Walks one bucket's list through bucketNext, skipping the owner. Each bike's offset from centre
// is projected on the three axes and tested against the box. A bike inside is pushed along side by
// its own across distance, so one 200 out gets twice the push of one at 100, directed away from
// the centre line.
void Sweep(BikeRecord* first, const BikeRecord* owner, const float centre[3], const float side[3],
           const float up[3], const float ahead[3], uint32_t* pushed)
{
    for (BikeRecord* b = first; b != nullptr; b = b->bucketNext) {
        if (b == owner)
            continue;
        float d[3];
        Sub3(b->position, centre, d);
        const float across = Dot3(d, side);
        const float height = Dot3(d, up);
        const float along = Dot3(d, ahead);
        if (across < -kReachSide || across > kReachSide || height < -kReachUp || height > kReachUp ||
            along < -kReachAhead || along > kReachAhead)
            continue;
        // Logs the hit and marks bit (index & 31) in *pushed, which the owner's next Firing update
        // reads back.
        DebugPrintf("weapon: rider %d in the ion cannon's box of rider %d at tick %d, speed %.2f\n",
                    static_cast<int>(b - g_Bikes), static_cast<int>(owner - g_Bikes),
                    static_cast<int>(g_FrameCounter), static_cast<double>(b->speed));
        *pushed |= 1u << ((b - g_Bikes) & 31);
        float push[3];
        for (int i = 0; i < 3; ++i)
            push[i] = side[i] * across;
        // An invulnerable bike feels no push but is slowed all the same.
        ApplyBikeHitImpulse(b, push, 1.0f);
        // mended: the cut is of "the candidate's velocity and the following
        // 3-f32 motion vector"; the bike's velocity is worked out afresh each
        // tick from how far its wheel points went, so cut alone it slowed
        // nothing: the wheel velocities are cut with it.
        for (int i = 0; i < 3; ++i) {
            b->velocity[i] *= kSlowdown;
            b->motion[i] *= kSlowdown;
            b->frontVelocity[i] *= kSlowdown;
            b->backVelocity[i] *= kSlowdown;
        }
    }
}

// Runs once per update while active: it refreshes the hold, grows the beam, scrolls the textures,
// rebuilds the box axes from the owner, logs and clears last tick's marks, sweeps two buckets, and
// counts down.
void Firing(WeaponLauncher* launcher, IonArea* a)
{
    BikeRecord* owner = launcher->owner;
    owner->weaponActiveHold = 15;
    a->beamScale += 0.015f * static_cast<float>(g_FrameTicks);
    if (a->beamScale > 1.0f)
        a->beamScale = 1.0f;
    a->scroll1 -= 3 * g_FrameTicks;
    a->scroll2 -= 4 * g_FrameTicks;
    a->scroll3 += 2 * g_FrameTicks;
    a->scroll4 -= 5 * g_FrameTicks;
    // Up is the reverse of the owner's gravity, so the box tilts with that gravity rather than the
    // world's vertical.
    float up[3] = {-owner->gravity[0], -owner->gravity[1], -owner->gravity[2]};
    SafeNormalise3(&up[0], &up[1], &up[2]);
    float ahead[3];
    Copy3(owner->forward, ahead);
    SafeNormalise3(&ahead[0], &ahead[1], &ahead[2]);
    float side[3];
    // ahead and up need not be square to each other, so the cross product is normalised again
    // before it serves as the side axis.
    CrossProduct(ahead, up, side);
    SafeNormalise3(&side[0], &side[1], &side[2]);
    float centre[3];
    for (int i = 0; i < 3; ++i)
        centre[i] = owner->position[i] + 30.0f * up[i];
    const int32_t progress = owner->tracker.progress;
    const auto index = static_cast<uint32_t>(owner - g_Bikes) % kMaxBikes;
    // For each bit r set last tick, bike r is logged with its current speed.
    for (int32_t r = 0; r < kMaxBikes; ++r)
        if (g_PushedLastTick[index] & (1u << r))
            DebugPrintf(
                "weapon: rider %d, in the ion cannon's box of rider %d a tick before, at speed %.2f\n",
                static_cast<int>(r), static_cast<int>(index), static_cast<double>(g_Bikes[r].speed));
    // Cleared before the sweeps, so the mask holds only this tick's bikes for the next update's
    // log.
    g_PushedLastTick[index] = 0;
    // Only the owner's progress bucket and its neighbour are searched; a bike in neither is never
    // tested.
    Sweep(ProximityBucket(progress), owner, centre, side, up, ahead, &g_PushedLastTick[index]);
    Sweep(ProximityNeighbourBucket(progress), owner, centre, side, up, ahead, &g_PushedLastTick[index]);
    launcher->counter -= g_FrameTicks;
    if (launcher->counter > 0) {
        UpdateBikeLoopSound(owner, 72, 0.75f, 55000, &launcher->loopSound);
        return;
    }
    launcher->state = kBodyClosing;
    owner->fireLatch = 0;
    OwnerSound(launcher, 67, 1.2f);
    StopLoopSound(launcher);
}

void UpdateIonSideCannon(WeaponLauncher* launcher)
{
    IonArea* a = BodyArea<IonArea>(launcher);
    if (launcher->state == kBodyUnfold) {
        Unfold(launcher, a);
    } else if (launcher->state == kBodyActive) {
        Firing(launcher, a);
    } else if (launcher->state == kBodyClosing) {
        // Closing folds only the arm, aiming at -10 so that it crosses 0; the forearm keeps its
        // angle.
        a->armAngle = EaseToward(a->armAngle, -10.0f, kEase16);
        if (a->armAngle <= 0.0f) {
            a->armAngle = 0.0f;
            ThrowOffSpent(launcher);
        }
    }
}

// Builds nothing when no view sees the body. Slots 1 and 2 are the arm at negative x with its
// forearm chained under it, and slots 3 and 4 are the mirror arm with negated angles. The beam
// slots 5 and 6 are scaled in x and y only and are built only while firing.
void Rig(WeaponLauncher* launcher)
{
    if (launcher->header.viewMask == 0)
        return;
    IonArea* a = BodyArea<IonArea>(launcher);
    Mtx* m = launcher->partMatrices;
    BodyBasis(launcher, &m[0]);
    RotZPart(&m[1], a->armAngle, -7.382045f, 10.009401f, 0.000325f, &m[0]);
    RotZPart(&m[2], a->foreArmAngle, 0.0f, 44.429054f, 0.00144f, &m[1]);
    RotZPart(&m[3], -a->armAngle, 7.471276f, 10.009401f, 0.000325f, &m[0]);
    RotZPart(&m[4], -a->foreArmAngle, 0.0f, 44.41877f, 0.00144f, &m[3]);
    if (launcher->state == kBodyActive) {
        Mtx scale;
        MakeScale(&scale, a->beamScale, a->beamScale, 1.0f);
        ChildPart(&m[5], &scale, -5.147585f, 17.614807f, 0.000571f, &m[2]);
        ChildPart(&m[6], &scale, 5.106898f, 17.674484f, 0.000573f, &m[4]);
    }
    BodyPoint(launcher, &m[0], -4.4993f, 5.0731f, 34.8947f, a->emitterPoints[0]);
    BodyPoint(launcher, &m[0], 4.4957f, 5.0731f, 34.8947f, a->emitterPoints[1]);
    BodyPoint(launcher, &m[2], -3.137f, 10.2734f, 15.2076f, a->emitterPoints[2]);
    BodyPoint(launcher, &m[4], 3.0426f, 10.2774f, 15.2076f, a->emitterPoints[3]);
}

// Each beam twice, red then orange, over one texture scrolling two ways.
void BeamLayer(BodyLayerDraw* d)
{
    GbiCommand*& dl = d->cursor;
    *dl++ = dl::Call(WeaponGlowStateList());
    // Without the texture, only the glow state call is written.
    const uint32_t texels = LayerTextureAddress(kLayerIonBeam);
    if (texels == 0)
        return;
    const IonArea* a = BodyArea<IonArea>(d->launcher);
    *dl++ = dl::PipeSync();
    *dl++ = dl::Texture(0x8000, 0x8000);
    *dl++ = dl::RenderPreset(kPresetPremultiply, 1);
    *dl++ = dl::RenderPreset(kPresetPrimColour, 1);
    *dl++ = dl::RenderPreset(kPresetModulate, 0);
    *dl++ = dl::RenderMode(kAdditiveMode);
    *dl++ = dl::SetOtherModeH(kModeTlut, kTlutNone);
    *dl++ = LayerTexture(kLayerIonBeam, texels);
    *dl++ = dl::TexOffset(static_cast<uint32_t>(a->scroll3 / 4) & 0xFFF,
                          static_cast<uint32_t>(a->scroll4 / 4) & 0xFFF);
    // Quartered and cut to a byte, so an alpha of 255 at factor 1 gives 63 for each of the beam's
    // two passes.
    const auto alpha = static_cast<uint32_t>(static_cast<float>(d->alpha) * d->factor) / 4 & 0xFF;
    for (int slot : kBeamSlots) {
        const uint32_t part = WeaponModelPart(kModelSlot, slot);
        // A beam whose model part is missing or whose matrix fails to load is skipped; the other
        // beam is still drawn.
        if (part == 0 || !LoadLayerMatrix(d, slot))
            continue;
        *dl++ = dl::SetPrimColor(0xFF000000u | alpha);
        *dl++ = dl::Call(part);
        *dl++ = dl::SetPrimColor(0xFF800000u | alpha);
        *dl++ = dl::Call(part);
    }
    // The primitive-colour preset switches only on here: the auto-reset one
    // takes it and the premultiply off again.
    *dl++ = dl::RenderPreset(kPresetPremultiply, 0);
    *dl++ = dl::RenderPreset(kPresetAutoReset, 1);
}

// Five entries cover the body and four arm pieces, with a glow at each emitter point. The beam
// layer is passed only while active, the same state in which Rig builds slots 5 and 6.
void DrawIonSideCannon(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    static constexpr BodyPartDraw kParts[] = {{0, 0}, {1, 1}, {2, 3}, {3, 2}, {4, 4}};
    IonArea* a = BodyArea<IonArea>(launcher);
    BodyGlow glows[4];
    for (int i = 0; i < 4; ++i)
        glows[i] = {a->emitterPoints[i], 0x00FFFF00u};
    DrawBodyParts(camera, launcher, parity, kModelSlot, kParts, 5, glows, 4, 1.0f,
                  launcher->state == kBodyActive ? BeamLayer : nullptr);
}

}  // namespace

const WeaponBodyKind kIonSideCannonBody = {.hoverHeight = kHoverFirstHeight,
                                           .hoverBack = kHoverFirstBack,
                                           .unfolds = true,
                                           .step = UpdateIonSideCannon,
                                           .fire = Fire,
                                           .announcer = 122,
                                           .armSound = 85,
                                           .rig = Rig,
                                           .draw = DrawIonSideCannon,
                                           .armPitch = 1.1f};
