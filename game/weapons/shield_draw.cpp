// The shield's shimmer and the invulnerability bubble, drawn over a shell
// round the bike in the bike's axes.
#include <algorithm>
#include <cmath>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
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

// The shell: an ellipsoid of rings about the bike's length, finer when near.
// Half-extents across, up and along; the bike's centre is lifted by `kRise`.
// quirk: the shimmer and the bubble are drawn over these shells, three
// levels picked by the camera's table, not over "one of the three
// level-of-detail shape lists of the bike's model": the part lists of the
// bike models the data tool writes set their own paint, colour modes and
// texture switch, which would replace the shimmer's texture, colour and
// alpha with the bike's own paint.
constexpr float kShellHalf[3] = {52.0f, 62.0f, 112.0f};
constexpr float kRise = 18.0f;
constexpr int kAround = 8;
constexpr int kMaxRings = 3;
constexpr int kShellVertices = kMaxRings * kAround + 2;
constexpr int kShellCommands = 1 + kMaxRings * kAround + 1;

struct ShellMesh {
    Vtx vertices[kShellVertices];
    GbiCommand list[kShellCommands];
};
CONSOLE_STATIC ShellMesh g_Shells[3];
bool g_ShellsMade = false;

void MakeShell(ShellMesh* m, int rings)
{
    // Texture: twice round in s, pole to pole in t (64 units per texel).
    const int top = rings * kAround, bottom = top + 1;
    for (int r = 0; r < rings; ++r) {
        const float polar = 3.14159265f * static_cast<float>(r + 1) / static_cast<float>(rings + 1);
        for (int i = 0; i < kAround; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kAround;
            PutWeaponVtx(&m->vertices[r * kAround + i], kShellHalf[0] * std::sin(polar) * std::cos(a),
                         kRise + kShellHalf[1] * std::cos(polar),
                         kShellHalf[2] * std::sin(polar) * std::sin(a), i * 4096 / kAround,
                         (r + 1) * 2048 / (rings + 1), 255);
        }
    }
    PutWeaponVtx(&m->vertices[top], 0, kRise + kShellHalf[1], 0, 0, 0, 255);
    PutWeaponVtx(&m->vertices[bottom], 0, kRise - kShellHalf[1], 0, 0, 2048, 255);
    GbiCommand* dl = m->list;
    *dl++ = dl::Vertices(console::ToConsole(m->vertices), static_cast<uint32_t>(bottom + 1));
    for (int i = 0; i < kAround; ++i) {
        const int j = (i + 1) % kAround;
        *dl++ = dl::Tri2(top, i, j, bottom, (rings - 1) * kAround + j, (rings - 1) * kAround + i);
        for (int r = 0; r + 1 < rings; ++r) {
            const int a = r * kAround;
            *dl++ = dl::Tri2(a + i, a + kAround + i, a + kAround + j, a + i, a + kAround + j, a + j);
        }
    }
    *dl = dl::End();
}

// The shell of a level of detail 0 (finest) .. 2; the bike has none for 3.
uint32_t ShellList(int32_t level)
{
    if (level < 0 || level > 2)
        return 0;
    if (!g_ShellsMade) {
        g_ShellsMade = true;
        for (int k = 0; k < 3; ++k)
            MakeShell(&g_Shells[k], kMaxRings - k);
    }
    return console::ToConsole(g_Shells[level].list);
}

// The level from the camera's table by the distance to the bike; always the
// finest in placed-start races.
int32_t ShellLevel(const ViewCamera& camera, const BikeRecord& bike)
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
    return ShellList(ShellLevel(camera, bike));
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
    // A level the bike has no shell for draws nothing.
    const uint32_t shape = BikeShieldShape(*camera, b);
    const uint32_t slot = shape != 0 ? NextWeaponMatrix(basis, offset, parity) : 0;
    if (slot != 0) {
        *dl++ = dl::Matrix(slot, kMtxLoad);
        *dl++ = dl::Call(WeaponGlowSetupList());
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
            // A faint white glow inside, then two bands scrolling across each other.
            const uint32_t alpha = e->bubbleAlpha / 4u;
            *dl++ = Wrapped(BubbleTexture(*e, 0));
            *dl++ = dl::SetPrimColor(0xFFFFFF00u | alpha);
            *dl++ = dl::Call(shape);
            *dl++ = Wrapped(BubbleTexture(*e, 1));
            *dl++ = dl::TexOffset(static_cast<uint32_t>(e->spin >> 9) & 0x7F, 0);
            *dl++ = dl::SetPrimColor(0xC0E0FF00u | e->bubbleAlpha);
            *dl++ = dl::Call(shape);
            *dl++ = Wrapped(BubbleTexture(*e, 2));
            *dl++ = dl::TexOffset(0, static_cast<uint32_t>(e->spin >> 9) & 0x7F);
            *dl++ = dl::Call(shape);
        }
        *dl++ = dl::TexOffset(0, 0);
        *dl++ = dl::RenderPreset(kPresetPremultiply, 0);
        *dl++ = dl::RenderPreset(kPresetPrimColour, 0);
    }
    *dl++ = dl::End();
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(dl);
}
