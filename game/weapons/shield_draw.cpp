// The shield's shimmer and the invulnerability bubble, drawn over the bike
// model's own shape of the level of detail the camera's distance picks.
#include <algorithm>
#include <cmath>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_world.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "weapons/bike_shield.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"

namespace {

constexpr int kShieldTextureSlot = 14;
constexpr float kNearLevel = 830.0f;
constexpr float kFarLevel = 2700.0f;
constexpr uint32_t kTexelRgba16 = 2;

// The level from the camera's table by the distance to the bike; always the
// finest in placed-start races.
int32_t ShapeLevel(const ViewCamera& camera, const BikeRecord& bike)
{
    if (g_PlacedStartMode != 0)
        return 0;
    float d[3];
    Sub3(bike.position, camera.eye, d);
    const float distance = std::sqrt(Dot3(d, d));
    return BikeLevelsOfDetail(camera)[distance < kNearLevel ? 0 : (distance < kFarLevel ? 1 : 2)];
}

// The shimmer's colour by what the shield is doing: a hit red, shield
// recharge blue, energy recharge green, both cyan.
constexpr uint32_t kModeColours[4] = {0xC0404000u, 0x4040C000u, 0x40C04000u, 0x40C0C000u};

GbiCommand Wrapped(const void* texels)
{
    return dl::SetTexture(console::ToConsole(texels), kArtTexels, kArtTexels, kTexelRgba16);
}

const void* BubbleTexture(const BikeShield& e, int i)
{
    return e.bubbleTextures[i] != nullptr ? e.bubbleTextures[i]
                                          : console::ToHost(WeaponArtAddress(i == 0 ? kArtGlow : kArtBubble));
}

}  // namespace

uint32_t BikeShieldShape(const ViewCamera& camera, const BikeRecord& bike)
{
    // The model has three shapes; level 3 has none.
    const int32_t level = ShapeLevel(camera, bike);
    if (bike.model == nullptr || level < 0 || level > 2)
        return 0;
    return bike.model->shieldShapes[level];
}

void DrawBikeShield(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* e = reinterpret_cast<BikeShield*>(object);
    const BikeRecord& b = *e->bike;
    const bool shimmer =
        e->state == kShieldContact || e->state == kShieldFading || e->state == kShieldLastFade;
    const bool bubble = e->state >= kShieldBubbleOpening && e->state <= kShieldBubbleClosing;
    if (!shimmer && !bubble) {
        EmptyDeferredList(object);
        return;
    }
    auto* dl = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    object->deferredList = console::ToConsole(dl);
    Mtx basis;
    AlignBasis(&basis, -b.forward[0], -b.forward[1], -b.forward[2], b.up[0], b.up[1], b.up[2]);
    float offset[3];
    Sub3(b.position, camera->eye, offset);
    // A level the bike has no shape for draws nothing.
    const uint32_t shape = BikeShieldShape(*camera, b);
    const uint32_t slot = shape != 0 ? NextWeaponMatrix(basis, offset, parity) : 0;
    if (slot != 0) {
        *dl++ = dl::Matrix(slot, kMtxLoad);
        *dl++ = dl::Call(WeaponGlowSetupList());
        *dl++ = dl::RenderPreset(kPresetModulate, 1);
        if (shimmer) {
            const void* texture = g_ResourceSlots[kShieldTextureSlot] != nullptr
                                      ? g_ResourceSlots[kShieldTextureSlot]
                                      : console::ToHost(WeaponArtAddress(kArtShield));
            *dl++ = Wrapped(texture);
            *dl++ = dl::TexOffset(static_cast<uint32_t>(e->spin >> 7) & 0x7F,
                                  static_cast<uint32_t>(std::max<int32_t>(e->size, 0) >> 2) & 0x7F);
            *dl++ = dl::SetPrimColor(kModeColours[e->mode & 3] | e->shieldAlpha);
            *dl++ = dl::Call(shape);
        } else {
            // The lookup, then two bands scrolling across each other in white
            // at a quarter of the bubble's alpha.
            *dl++ = dl::SetTlut16(console::ToConsole(BubbleTexture(*e, 0)));
            *dl++ = dl::SetPrimColor(0xFFFFFF00u | e->bubbleAlpha / 4u);
            const auto scroll = static_cast<uint32_t>(e->spin >> 9) & 0x7F;
            *dl++ = Wrapped(BubbleTexture(*e, 2));
            *dl++ = dl::TexOffset(scroll, 0);
            *dl++ = dl::Call(shape);
            *dl++ = Wrapped(BubbleTexture(*e, 1));
            *dl++ = dl::TexOffset(0, scroll);
            *dl++ = dl::Call(shape);
        }
        *dl++ = dl::TexOffset(0, 0);
        *dl++ = dl::RenderPreset(kPresetPremultiply, 0);
        *dl++ = dl::RenderPreset(kPresetPrimColour, 0);
        // mended: the list's "preset 6" is closed by nothing; the modulate
        // mode goes off with the others rather than tint what follows.
        *dl++ = dl::RenderPreset(kPresetModulate, 0);
    }
    *dl++ = dl::End();
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(dl);
}
