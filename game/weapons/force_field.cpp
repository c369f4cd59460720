// The force field generator: six jointed arms open like petals, a glowing
// field layer rises, holds 1200 ticks with a hum and falls, the arms close
// and the body is thrown off.
#include "common/random.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/race_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "weapons/body_kinds.h"
#include "weapons/body_layers.h"
#include "weapons/body_rig.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"
#include "weapons/weapon_types.h"

namespace {

constexpr int32_t kModelSlot = 10;
// Hold time in ticks for the raised field, counted down by g_FrameTicks in kHolding.
constexpr int32_t kFieldTicks = 1200;
// Glow change per tick. Rising from 0 at one tick per update passes 255 on the 16th update (16 ×
// 16 = 256) and is clamped to 255.
constexpr int32_t kGlowStep = 16;
constexpr int32_t kFieldPart = 3;
constexpr uint32_t kAdditiveMode = 0xC81049D8;

// Fired runs these phases in order. Each phase stays until its end test passes on some update.
enum FieldPhase : uint32_t { kOpening = 0, kRising = 1, kHolding = 2, kFalling = 3, kClosing = 4 };

// petalAngle is the arms' hinge angle and petalTipAngle the tip joint's. fieldGlow runs from 0 to
// 255 and drives the layer's alpha. fieldSeed is redrawn every active update.
struct FieldArea {
    float petalAngle;
    float petalTipAngle;
    uint32_t fieldPhase;
    int32_t fieldTimer;
    int32_t fieldGlow;
    int32_t fieldSeed;
    uint32_t spare;
};

// yaw places the arm around the body. hinge is its offset, and hingeBeforeYaw picks the order in
// which that offset and the yaw are combined.
struct Arm {
    float yaw;
    float hinge[3];
    bool hingeBeforeYaw;
};

// The two arms at 0 and 180 put the hinge into the petal rotation before the yaw. The four
// diagonal arms add it after the petal and yaw are combined.
constexpr Arm kArms[6] = {
    {0.0f, {-30.011395f, 0.0f, 0.0f}, true},
    {180.0f, {-30.011395f, 0.0f, 0.0f}, true},
    {-45.0f, {-21.18597f, 0.001143f, -35.31184f}, false},
    {45.0f, {-21.41398f, -0.001143f, 35.304203f}, false},
    {-135.0f, {21.303648f, 0.001143f, -35.31184f}, false},
    {135.0f, {21.189644f, -0.001143f, 35.304203f}, false},
};

void Install(WeaponLauncher* launcher)
{
    // 20 is the closed angle, the same angle the closing phase snaps back to.
    BodyArea<FieldArea>(launcher)->petalAngle = 20.0f;
}

void Fire(WeaponLauncher* launcher)
{
    FieldArea* a = BodyArea<FieldArea>(launcher);
    a->fieldGlow = 0;
    // The petal angles are not reset here, so opening eases on from wherever Install or the last
    // close left them.
    a->fieldPhase = kOpening;
    OwnerSound(launcher, 83, 0.5f);
}

void Fired(WeaponLauncher* launcher, FieldArea* a)
{
    BikeRecord* owner = launcher->owner;
    owner->weaponActiveHold = 15;
    // A new seed on every active update shifts FieldLayer's second pass each frame.
    a->fieldSeed = Random(2048);
    a->spare = 0;
    switch (a->fieldPhase) {
    case kOpening:
        // The targets are set past the 220 and -140 stops so easing is sure to cross them. The
        // angles are then snapped exactly.
        a->petalAngle = EaseToward(a->petalAngle, 230.0f, kEase32);
        a->petalTipAngle = EaseToward(a->petalTipAngle, -140.0f, kEase32);
        if (a->petalAngle >= 220.0f) {
            a->petalAngle = 220.0f;
            a->petalTipAngle = -140.0f;
            a->fieldPhase = kRising;
        }
        break;
    case kRising:
        a->fieldGlow += kGlowStep * g_FrameTicks;
        if (a->fieldGlow >= 255) {
            a->fieldGlow = 255;
            a->fieldPhase = kHolding;
            a->fieldTimer = kFieldTicks;
            // loopSound is zeroed before the hum loop that kHolding keeps alive.
            launcher->loopSound = 0;
            PlayBikeSound(owner, 66);
        }
        break;
    case kHolding:
        a->fieldTimer -= g_FrameTicks;
        if (a->fieldTimer > 0) {
            UpdateBikeLoopSound(owner, 68, 1.0f, 65536, &launcher->loopSound);
            break;
        }
        PlayBikeSound(owner, 67);
        StopLoopSound(launcher);
        a->fieldPhase = kFalling;
        break;
    case kFalling:
        a->fieldGlow -= kGlowStep * g_FrameTicks;
        // The test is below 1 rather than 0, and the glow is clamped to 0, so the layer stops
        // drawing once the field has faded.
        if (a->fieldGlow < 1) {
            a->fieldGlow = 0;
            a->fieldPhase = kClosing;
            OwnerSound(launcher, 83, 0.5f);
        }
        break;
    default:
        // Eases toward 10 so that petalAngle crosses the 20 stop. The tip angle is snapped to 0 at
        // the end.
        a->petalAngle = EaseToward(a->petalAngle, 10.0f, kEase32);
        a->petalTipAngle = EaseToward(a->petalTipAngle, 10.0f, kEase32);
        if (a->petalAngle <= 20.0f) {
            a->petalAngle = 20.0f;
            a->petalTipAngle = 0.0f;
            launcher->state = kBodyClosing;
            owner->fireLatch = 0;
            // The held weapon is cleared only if it is still the force field.
            if (owner->heldWeapon == ForceField)
                ClearHeldWeapon(owner);
        }
        break;
    }
}

void UpdateForceField(WeaponLauncher* launcher)
{
    // Phases run only while active. A closing body is thrown off on its next update.
    if (launcher->state == kBodyActive)
        Fired(launcher, BodyArea<FieldArea>(launcher));
    else if (launcher->state == kBodyClosing)
        ThrowOffSpent(launcher);
}

void Rig(WeaponLauncher* launcher)
{
    if (launcher->header.viewMask == 0)
        return;
    FieldArea* a = BodyArea<FieldArea>(launcher);
    Mtx* m = launcher->partMatrices;
    BodyBasis(launcher, &m[0]);
    // Arm k writes its arm matrix to m[1+2k] and its tip to m[2+2k], so with m[0] there are 13
    // matrices, matching DrawForceField's 13 parts.
    for (int k = 0; k < 6; ++k) {
        const Arm& arm = kArms[k];
        Mtx petal;
        Mtx yaw;
        Mtx local;
        MakeRotZ(&petal, a->petalAngle);
        MakeRotY(&yaw, arm.yaw);
        if (arm.hingeBeforeYaw) {
            OffsetMatrix(&petal, &petal, arm.hinge[0], arm.hinge[1], arm.hinge[2]);
            MatMul(&petal, &yaw, &local);
        } else {
            MatMul(&petal, &yaw, &local);
            OffsetMatrix(&local, &local, arm.hinge[0], arm.hinge[1], arm.hinge[2]);
        }
        MatMul(&local, &m[0], &m[1 + 2 * k]);
        // Each tip turns by petalTipAngle about a point on its own arm's matrix.
        RotZPart(&m[2 + 2 * k], a->petalTipAngle, 30.011395f, 5.04484f, 0.000164f, &m[1 + 2 * k]);
    }
}

// The field sheet twice over the body: once still, once shifted by the
// tick's random seed, so the glow crawls.
void FieldLayer(BodyLayerDraw* d)
{
    const FieldArea* a = BodyArea<FieldArea>(d->launcher);
    const uint32_t texels = LayerTextureAddress(kLayerField);
    const uint32_t part = WeaponModelPart(kModelSlot, kFieldPart);
    // If the texture, the model part or the layer matrix is missing, nothing is written to the
    // list.
    if (texels == 0 || part == 0 || !LoadLayerMatrix(d, 0))
        return;
    GbiCommand*& dl = d->cursor;
    if (g_ObjectSetupDL != nullptr)
        *dl++ = dl::Call(console::ToConsole(g_ObjectSetupDL));
    *dl++ = dl::RenderMode(kAdditiveMode);
    *dl++ = dl::ClearGeometryMode(kGeomLighting | kGeomCullBack | kGeomCullFront);
    *dl++ = dl::SetOtherModeH(kModeTlut, kTlutNone);
    *dl++ = dl::Texture(0x8000, 0x8000);
    *dl++ = dl::RenderPreset(kPresetPremultiply, 1);
    *dl++ = dl::RenderPreset(kPresetPrimColour, 1);
    const LayerTextureSize size = kLayerTextureSizes[kLayerField];
    *dl++ = dl::SetTextureTinted(texels, size.width, size.height);
    // The glow is scaled by the layer factor and halved into the alpha: glow 255 with factor 1
    // gives 127.
    const auto glow = static_cast<uint32_t>(static_cast<float>(a->fieldGlow) * d->factor);
    *dl++ = dl::SetPrimColor(0x00FFFF00u | ((glow / 2) & 0xFF));
    *dl++ = dl::TexOffset(0, 0);
    *dl++ = dl::Call(part);
    *dl++ = dl::TexOffset(static_cast<uint32_t>(a->fieldSeed * 2) & 0xFFF, 0);
    *dl++ = dl::Call(part);
    // The body's list closes the presets (CloseWeaponBodyList).
    if (d->camera->mirrored != 0)
        *dl++ = dl::SetGeometryMode(kGeomLighting | kGeomCullFront);
    *dl++ = dl::SetGeometryMode(kGeomLighting | kGeomCullBack);
}

void DrawForceField(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    // Part 0 is the body. Each arm's 13 matrices alternate model part 1 for the arm and 2 for the
    // tip.
    static constexpr BodyPartDraw kParts[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1},  {4, 2},  {5, 1}, {6, 2},
                                              {7, 1}, {8, 2}, {9, 1}, {10, 2}, {11, 1}, {12, 2}};
    const FieldArea* a = BodyArea<FieldArea>(launcher);
    // The field layer is passed only while the body is active and glowing.
    const bool fieldUp = launcher->state == kBodyActive && a->fieldGlow > 0;
    DrawBodyParts(camera, launcher, parity, kModelSlot, kParts, 13, nullptr, 0, 1.0f,
                  fieldUp ? FieldLayer : nullptr);
}

}  // namespace

// The force field has no held callback. It goes straight to Fire, and the step callback runs it
// until it is thrown off.
const WeaponBodyKind kForceFieldBody = {.hoverHeight = kHoverFirstHeight,
                                        .hoverBack = kHoverFirstBack,
                                        .step = UpdateForceField,
                                        .fire = Fire,
                                        .announcer = 117,
                                        .install = Install,
                                        .rig = Rig,
                                        .draw = DrawForceField};
