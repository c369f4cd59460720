// A pickup as each view sees it: its icon facing the camera, the glow ring
// turning round it and, while it changes icon, its flash.
#include <algorithm>
#include <cmath>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "race/cameras.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "weapons/pickups.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"

namespace {

constexpr float kQuadHalf = 20.0f;  // the half-size of WeaponQuadList
constexpr float kIconHalf = 90.0f;
constexpr float kRingRadius = 200.0f;
constexpr float kFlashHalf = 160.0f;
constexpr uint32_t kArtTextureScale = 0x8000;   // the glow set-up's
constexpr uint32_t kIconTextureScale = 0xFFFF;  // about twice that

uint32_t Alpha(float level)
{
    return static_cast<uint32_t>(std::clamp(level, 0.0f, 255.0f));
}

uint32_t Colour(const uint8_t rgb[3], uint32_t alpha)
{
    return static_cast<uint32_t>(rgb[0]) << 24 | static_cast<uint32_t>(rgb[1]) << 16 |
           static_cast<uint32_t>(rgb[2]) << 8 | alpha;
}

// A camera-facing quad of `half` turned by `angle` (degrees) about the view
// axis, or `list` scaled as that quad would be; false when the frame's
// matrix slots have run out.
bool Quad(GbiCommand** dl, const ViewCamera& camera, const float offset[3], float half, float angle,
          uint32_t parity, uint32_t list = WeaponQuadList())
{
    Mtx facing, turn, m;
    FacingBasis(&facing, camera, half / kQuadHalf);
    MakeRotZ(&turn, angle);
    MatMul(&turn, &facing, &m);
    uint32_t slot = NextWeaponMatrix(m, offset, parity);
    if (slot == 0)
        return false;
    *(*dl)++ = dl::Matrix(slot, kMtxLoad);
    *(*dl)++ = dl::Call(list);
    return true;
}

void DrawParts(GbiCommand** dl, const ViewCamera& camera, const PickupRecord& p, uint32_t parity)
{
    const PickupManager* m = g_PickupManager;
    float offset[3];
    Sub3(p.header.position, camera.eye, offset);
    const float k = std::sqrt(Dot3(offset, offset));
    const float scale = p.scale;

    // The icon; a ready pickup is drawn opaque, one changing icon see-through.
    *(*dl)++ = dl::Call(WeaponGlowSetupList());
    *(*dl)++ = dl::RenderPreset(kPresetPremultiply, 0);
    const uint32_t iconAlpha = Alpha(255.0f * scale);
    if (p.state != kPickupReady)
        *(*dl)++ = dl::RenderPreset(kPresetConstantAlpha, iconAlpha);
    *(*dl)++ = dl::SetPrimColor(0xFFFFFF00u | iconAlpha);
    // The icon is twice as wide as the images the quad is made for: its
    // coordinates are scaled to match (before the texture, which this
    // command would otherwise unbind).
    *(*dl)++ = dl::Texture(kIconTextureScale, kIconTextureScale);
    *(*dl)++ = dl::SetOtherModeH(kModeTlut, kTlutRgba16);
    *(*dl)++ = dl::SetTlut16(console::ToConsole(p.icon));
    *(*dl)++ = WeaponIconTexture(console::ToConsole(p.iconPalette));
    const bool drawn = Quad(dl, camera, offset, kIconHalf * std::max(0.5f, k / (k + 40.0f)), 0.0f, parity);
    *(*dl)++ = dl::SetOtherModeH(kModeTlut, kTlutNone);
    *(*dl)++ = dl::Texture(kArtTextureScale, kArtTextureScale);
    if (!drawn)
        return;
    if (p.state != kPickupReady)
        *(*dl)++ = dl::RenderPreset(kPresetOpaque, 0);

    // The ring and the flash lie in the icon's plane and are added to what
    // lies behind: they leave the depth buffer alone (DrawPickup switches
    // its writes back on). Written to it, the ring hid the flash drawn after
    // it in straight-edged patches where their depths met.
    *(*dl)++ = dl::RenderPreset(kPresetZWrite, 0);
    // The ring: two layers, each turned round the pickup by its phase, whose
    // outer points lie on a circle of radius 200 (WeaponRingList). Each
    // scroll turns its layer's image round the pickup, so the glow fades out
    // towards the ring's edges wherever it stands.
    *(*dl)++ = dl::RenderPreset(kPresetPremultiply, 1);
    *(*dl)++ = dl::RenderPreset(kPresetPrimColour, 1);
    if (void* ring = g_ResourceSlots[30]) {
        const float half = kQuadHalf * kRingRadius / kWeaponRingRadius;
        const int32_t spin = m != nullptr ? m->spin : 0, angle = m != nullptr ? m->angle : 0;
        const int32_t scrollA = m != nullptr ? m->scrollA : 0, scrollB = m != nullptr ? m->scrollB : 0;
        *(*dl)++ = WeaponRingTexture(console::ToConsole(ring), 0);
        *(*dl)++ = dl::TexOffset(static_cast<uint32_t>(scrollA >> 7) & 0x7F, 0);
        *(*dl)++ = dl::SetPrimColor(Colour(p.colour, Alpha(32.0f * scale)));
        const bool first =
            Quad(dl, camera, offset, half, static_cast<float>(spin & 0xFFFF) * (360.0f / 65536.0f), parity,
                 WeaponRingList(0));
        *(*dl)++ = dl::TexOffset(0, 0);
        if (!first)
            return;
        *(*dl)++ = WeaponRingTexture(console::ToConsole(ring), 1);
        *(*dl)++ = dl::TexOffset(0, static_cast<uint32_t>(scrollB >> 7) & 0x7F);
        *(*dl)++ = dl::SetPrimColor(Colour(p.colour, Alpha(80.0f * scale)));
        const bool second = Quad(dl, camera, offset, half, static_cast<float>(angle) * (360.0f / 65536.0f),
                                 parity, WeaponRingList(1));
        *(*dl)++ = dl::TexOffset(0, 0);
        if (!second)
            return;
    }
    // The flash while the icon changes.
    const bool flashing = p.state == kPickupIconStep || p.state == kPickupFlash || p.state == kPickupTaken ||
                          p.state == kPickupFadingOut;
    if (flashing && p.flash > 0 && g_ResourceSlots[32] != nullptr) {
        *(*dl)++ = WeaponTexture(console::ToConsole(g_ResourceSlots[32]));
        *(*dl)++ = dl::SetPrimColor(0xFFFFFF00u | Alpha(static_cast<float>(p.flash) * scale));
        Quad(dl, camera, offset, kFlashHalf, 0.0f, parity);
    }
}

}  // namespace

void DrawPickup(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    const auto* p = reinterpret_cast<const PickupRecord*>(object);
    if (p->state == kPickupWaiting || p->state == kPickupDisabled) {
        EmptyDeferredList(object);
        return;
    }
    auto* dl = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    object->deferredList = console::ToConsole(dl);
    DrawParts(&dl, *camera, *p, parity);
    *dl++ = dl::RenderPreset(kPresetZWrite, 1);
    *dl++ = dl::RenderPreset(kPresetPremultiply, 0);
    *dl++ = dl::RenderPreset(kPresetPrimColour, 0);
    *dl++ = dl::End();
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(dl);
}
