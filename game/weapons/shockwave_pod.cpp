// The shockwave pod: a spinning core between two lids. Fired, the core stops,
// the lids open and the pod lets go of one flash sphere, lighting its
// surroundings with a shrinking white light, then closes and is thrown off.
#include "common/random.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "weapons/body_kinds.h"
#include "weapons/body_layers.h"
#include "weapons/body_rig.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"
#include "world/effects/weapon_effects.h"

namespace {

constexpr int32_t kModelSlot = 16;
constexpr int32_t kLightTicks = 32;
constexpr float kLightReach = 1500.0f;
constexpr float kCoreOffset[3] = {0.004153f, -6.778416f, -0.00022f};

enum FirePhase : uint32_t { kStopCore = 0, kOpenLids = 1, kRelease = 2, kCloseLids = 3 };

struct ShockArea {
    float lidTips[2][3];
    float coreCentre[3];
    float spinX;
    float spinY;
    float lidAngle;
    uint32_t firePhase;
    uint32_t releaseDue;
};

DynamicLight g_PodLights[kMaxBikes];

constexpr uint32_t kAdditiveMode = 0xC81049D8;
constexpr float kFlashHalf = 50.0f;
// The flash texture spans the quad at the glow state's quarter texture scale.
constexpr int32_t kFlashTexelsLow = 2 * 128;
constexpr int32_t kFlashTexelsHigh = 62 * 128;

CONSOLE_STATIC Vtx g_FlashVtx[5];
CONSOLE_STATIC GbiCommand g_FlashQuad[4];

// A 100 x 100 square: a fan of four warm, clear corners about a white,
// opaque centre.
uint32_t FlashQuadList()
{
    if (g_FlashQuad[0].w0 == 0) {
        const float corners[4][2] = {{-kFlashHalf, -kFlashHalf},
                                     {kFlashHalf, -kFlashHalf},
                                     {kFlashHalf, kFlashHalf},
                                     {-kFlashHalf, kFlashHalf}};
        for (int i = 0; i < 4; ++i) {
            PutWeaponVtx(&g_FlashVtx[i], corners[i][0], corners[i][1], 0,
                         corners[i][0] < 0 ? kFlashTexelsLow : kFlashTexelsHigh,
                         corners[i][1] < 0 ? kFlashTexelsLow : kFlashTexelsHigh, 0);
            g_FlashVtx[i].rgba[1] = 224;
            g_FlashVtx[i].rgba[2] = 160;
        }
        PutWeaponVtx(&g_FlashVtx[4], 0, 0, 0, (kFlashTexelsLow + kFlashTexelsHigh) / 2,
                     (kFlashTexelsLow + kFlashTexelsHigh) / 2, 255);
        g_FlashQuad[0] = dl::Vertices(console::ToConsole(g_FlashVtx), 5);
        g_FlashQuad[1] = dl::Tri2(4, 0, 1, 4, 1, 2);
        g_FlashQuad[2] = dl::Tri2(4, 2, 3, 4, 3, 0);
        g_FlashQuad[3] = dl::End();
    }
    return console::ToConsole(g_FlashQuad);
}

int32_t BikeIndex(const WeaponLauncher* launcher)
{
    return static_cast<int32_t>(launcher->owner - g_Bikes) & (kMaxBikes - 1);
}

void Install(WeaponLauncher* launcher)
{
    InitBodyLight(&g_PodLights[BikeIndex(launcher)], launcher, 0xFFFFFF, kLightReach);
}

void Spin(WeaponLauncher* launcher)
{
    if (launcher->state != kBodyFlyIn && launcher->state != kBodyHeld)
        return;
    ShockArea* a = BodyArea<ShockArea>(launcher);
    a->spinX += 4.0f * static_cast<float>(g_FrameTicks);
    a->spinY += 6.0f * static_cast<float>(g_FrameTicks);
    if (a->spinX >= 360.0f)
        a->spinX -= 360.0f;
    if (a->spinY >= 360.0f)
        a->spinY -= 360.0f;
}

void Fire(WeaponLauncher* launcher)
{
    launcher->counter = 1200;
    BodyArea<ShockArea>(launcher)->firePhase = kStopCore;
    OwnerSound(launcher, 84);
}

void Fired(WeaponLauncher* launcher, ShockArea* a)
{
    BikeRecord* owner = launcher->owner;
    owner->weaponActiveHold = 15;
    switch (a->firePhase) {
    case kStopCore:
        a->spinX = EaseToward(a->spinX, -10.0f, kEase16);
        a->spinY = EaseToward(a->spinY, -10.0f, kEase16);
        if (a->spinX <= 0.0f) {
            a->spinX = 0.0f;
            a->spinY = 0.0f;
            a->firePhase = kOpenLids;
            OwnerSound(launcher, 83, 0.8f);
        }
        break;
    case kOpenLids:
        a->lidAngle = EaseToward(a->lidAngle, 50.0f, kEase16);
        if (a->lidAngle >= 45.0f) {
            a->lidAngle = 45.0f;
            a->firePhase = kRelease;
            launcher->counter = 0;
            a->releaseDue = 1;
        }
        break;
    case kRelease:
        launcher->counter += g_FrameTicks;
        if (launcher->counter >= kLightTicks) {
            launcher->counter = kLightTicks;
            a->firePhase = kCloseLids;
        }
        break;
    default:
        a->lidAngle = EaseToward(a->lidAngle, -10.0f, kEase16);
        if (a->lidAngle <= 0.0f) {
            a->lidAngle = 0.0f;
            launcher->state = kBodyClosing;
            owner->fireLatch = 0;
        }
        break;
    }
}

void UpdateShockwave(WeaponLauncher* launcher)
{
    if (launcher->state == kBodyActive)
        Fired(launcher, BodyArea<ShockArea>(launcher));
    else if (launcher->state == kBodyClosing)
        ThrowOffSpent(launcher);
}

void RigParts(WeaponLauncher* launcher, ShockArea* a)
{
    Mtx* m = launcher->partMatrices;
    BodyBasis(launcher, &m[0]);
    RotZPart(&m[1], -a->lidAngle, -10.166326f, 21.89776f, 0.00071f, &m[0]);
    RotZPart(&m[2], a->lidAngle, 10.167517f, 21.89776f, 0.00071f, &m[0]);
    if (a->firePhase != kStopCore) {
        ChildPart(&m[3], nullptr, 10.170479f, -28.676176f, -0.00093f, &m[1]);
        ChildPart(&m[4], nullptr, -10.163364f, -28.676176f, -0.00093f, &m[2]);
    } else {
        Mtx spin;
        MakeRotXYZ(&spin, 0.0f, a->spinX, a->spinY);
        ChildPart(&m[3], &spin, kCoreOffset[0], kCoreOffset[1], kCoreOffset[2], &m[0]);
        m[4] = m[3];
    }
    if (launcher->state < kBodyClosing || launcher->state == kBodyDropped) {
        // mended: the core's flicker drew its angles from the race's random
        // numbers only when a view saw the pod, so the views changed the
        // race; they come from the tick and the owner now.
        const auto tick = static_cast<uint32_t>(g_FrameCounter);
        const auto salt = static_cast<uint32_t>(BikeIndex(launcher)) * 2u;
        Mtx turn;
        const auto x = static_cast<float>(DrawNoise(tick, salt, 360));
        const auto y = static_cast<float>(DrawNoise(tick, salt + 1, 360));
        MakeRotXYZ(&turn, x, y, 0.0f);
        ChildPart(&m[5], &turn, kCoreOffset[0], kCoreOffset[1], kCoreOffset[2], &m[0]);
    }
    BodyPoint(launcher, &m[0], -10.166326f, 21.89736f, 12.365921f, a->lidTips[0]);
    BodyPoint(launcher, &m[0], 10.167517f, 21.89736f, 12.365921f, a->lidTips[1]);
    BodyPoint(launcher, &m[0], kCoreOffset[0], kCoreOffset[1], kCoreOffset[2], a->coreCentre);
}

void Rig(WeaponLauncher* launcher)
{
    ShockArea* a = BodyArea<ShockArea>(launcher);
    // The release builds the matrices even when nobody sees the pod: the
    // sphere leaves from the core.
    if (launcher->header.viewMask != 0 || a->releaseDue != 0)
        RigParts(launcher, a);
    if (a->releaseDue != 0) {
        a->releaseDue = 0;
        CreateShockwaveFlash(launcher->owner, a->coreCentre);
    }
    if (launcher->state == kBodyActive && a->firePhase == kRelease) {
        DynamicLight& light = g_PodLights[BikeIndex(launcher)];
        Copy3(launcher->header.position, light.position);
        const float reach = kLightReach - 46.0f * static_cast<float>(launcher->counter);
        light.limit = reach * reach;
        RegisterDynamicLight(&light);
    }
}

// The flash swelling from the core and fading over the light's 32 ticks.
void FlashLayer(BodyLayerDraw* d)
{
    const ShockArea* a = BodyArea<ShockArea>(d->launcher);
    const uint32_t texels = LayerTextureAddress(kLayerFlash);
    if (texels == 0)
        return;
    Mtx basis;
    FacingBasis(&basis, *d->camera, static_cast<float>(d->launcher->counter) * 0.3f + 1.0f);
    float at[3];
    Sub3(a->coreCentre, d->camera->eye, at);
    const uint32_t slot = NextWeaponMatrix(basis, at, d->parity);
    if (slot == 0)
        return;
    GbiCommand*& dl = d->cursor;
    *dl++ = dl::Matrix(slot, kMtxLoad);
    *dl++ = dl::Call(WeaponGlowStateList());
    *dl++ = dl::RenderMode(kAdditiveMode);
    *dl++ = dl::SetOtherModeH(kModeTlut, kTlutNone);
    *dl++ = LayerTexture(kLayerFlash, texels);
    const float fade = static_cast<float>((kLightTicks - d->launcher->counter) * 8) * d->factor;
    *dl++ = dl::SetPrimColor(0xFFFFFF00u | (static_cast<uint32_t>(fade) & 0xFF));
    *dl++ = dl::RenderPreset(kPresetPremultiply, 1);
    *dl++ = dl::RenderPreset(kPresetPrimColour, 1);
    // reading: the quad's clear corners round the flash only while their
    // alphas are weighed by the primitive's; replaced by it, the flash
    // stood as a hard square ten times the pod's size.
    *dl++ = dl::RenderPreset(kPresetModulate, 1);
    *dl++ = dl::Call(FlashQuadList());
    *dl++ = dl::RenderPreset(kPresetPremultiply, 0);
    *dl++ = dl::RenderPreset(kPresetAutoReset, 1);
}

// Two numbers below 1024 for the core texture's jump, from the frame drawn
// and the pod's owner.
void CoreJitter(const WeaponLauncher* launcher, uint32_t* r1, uint32_t* r2)
{
    const uint32_t h =
        DrawHash(static_cast<uint32_t>(g_RenderFrameCount), static_cast<uint32_t>(BikeIndex(launcher)));
    *r1 = h & 0x3FF;
    *r2 = h >> 16 & 0x3FF;
}

// The core glow: the core texture, shifted to a new place every frame, over
// part 3. The environment colour's half alpha halves the glow and the draw
// fade's alpha fades it; it adds its light to the core halves it wraps.
bool CoreGlowOn(BodyLayerDraw* d)
{
    const uint32_t texels = LayerTextureAddress(kLayerCore);
    if (texels == 0)
        return false;
    uint32_t r1 = 0;
    uint32_t r2 = 0;
    CoreJitter(d->launcher, &r1, &r2);
    GbiCommand*& dl = d->cursor;
    *dl++ = dl::ClearGeometryMode(kGeomLighting);
    *dl++ = dl::SetOtherModeH(kModeTlut, kTlutNone);
    *dl++ = dl::Texture(0x8000, 0x8000);
    *dl++ = LayerTexture(kLayerCore, texels);
    *dl++ = dl::SetEnvColor(0x80FFFFFFu);
    *dl++ = dl::SetPrimColor(0xFFFFFF00u | static_cast<uint32_t>(d->alpha & 0xFF));
    // reading: the jump is the texture offset, not the tile size the list
    // would set, which the interpreter skips: a tile moved by r quarter
    // texels of the texture's 32 moves it r / 128 of its size, the offset's
    // unit here.
    *dl++ = dl::TexOffset(r1 & 0x7F, r2 & 0x7F);
    *dl++ = dl::RenderPreset(kPresetEnvColour, 1);
    *dl++ = dl::RenderPreset(kPresetPrimColour, 1);
    *dl++ = dl::RenderPreset(kPresetModulate, 1);
    *dl++ = dl::RenderPreset(kPresetPremultiply, 1);
    return true;
}

bool CoreGlowOff(BodyLayerDraw* d)
{
    GbiCommand*& dl = d->cursor;
    *dl++ = dl::TexOffset(0, 0);
    *dl++ = dl::RenderPreset(kPresetPremultiply, 0);
    *dl++ = dl::RenderPreset(kPresetAutoReset, 1);
    *dl++ = dl::SetGeometryMode(kGeomLighting);
    return true;
}

void DrawShockwave(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    ShockArea* a = BodyArea<ShockArea>(launcher);
    // The core halves (slots 3 and 4) are double-sided.
    static constexpr BodyPartDraw kParts[] = {
        {0, 0}, {1, 1},
        {2, 2}, {.slot = 3, .part = 4, .before = ClearPartCulling},
        {4, 5}, {.slot = 5, .part = 3, .before = CoreGlowOn, .after = CoreGlowOff}};
    const bool coreGlows =
        launcher->state < kBodyClosing && (launcher->state != kBodyActive || a->firePhase < kRelease);
    const BodyGlow glows[2] = {{a->lidTips[0], 0x00FFFF00u}, {a->lidTips[1], 0x00FFFF00u}};
    const bool flashes = launcher->state == kBodyActive && a->firePhase == kRelease;
    DrawBodyParts(camera, launcher, parity, kModelSlot, kParts, coreGlows ? 6 : 5, glows, 2, 0.5f,
                  flashes ? FlashLayer : nullptr);
}

}  // namespace

const WeaponBodyKind kShockwaveBody = {.hoverHeight = kHoverSecondHeight,
                                       .hoverBack = kHoverSecondBack,
                                       .step = UpdateShockwave,
                                       .fire = Fire,
                                       .announcer = 133,
                                       .install = Install,
                                       .everyTick = Spin,
                                       .rig = Rig,
                                       .draw = DrawShockwave};
