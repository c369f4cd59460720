/*
 * Makes glow discs from 40-byte track records and draws each one as a tinted, scrolling textured
 * quad that turns about a fixed axis. Creation loads one 64×64 texture that every disc shares and
 * fills a cleared node. Each tick the update advances a 16-bit tick counter, and advances the turn
 * angle by the rate for each tick. Drawing rebuilds the disc's world matrix at most once per
 * render frame. It then fills a deferred list with the effect set-up, the texture scrolled by the
 * tick counter, and an env colour of colour times intensity. An animated scene can overwrite a
 * disc's colour, axis, scale and rate through SetSceneBillboard.
 */
#include "world/objects/spinning_billboards.h"

#include "common/float_matrix.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "data/resource_bank.h"
#include "frontend/menu_scene.h"
#include "present/frame/game_frame.h"
#include "present/frame/screen_overlays.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/track_objects.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "world/effects/blasts.h"
#include "world/objects/object_drawing.h"
#include "world/objects/track_object_nodes_internal.h"

namespace {

constexpr uint32_t kRecordLength = 40;
constexpr uint32_t kSpinnerTexture = 0x10;
// Loaded beside the disc's texture; nothing here draws with it.
constexpr uint32_t kSpinnerSecondResource = 0x11;
constexpr uint32_t kSpinnerSide = 64;
// Two texels per byte: 64 × 64 / 2 = 2048 bytes.
constexpr uint32_t kSpinnerBytes = kSpinnerSide * kSpinnerSide / 2;  // 4-bit grey
constexpr int kListCommands = 20;
// Fog blender, translucent depth mode, compared but not written.
constexpr uint32_t kDiscRenderMode = kRenderModeFogBlender | 0x001049D8;

const uint8_t* g_SpinnerTexture = nullptr;

CONSOLE_STATIC GbiCommand g_SpinnerStateDL[5] = {
    dl::SetOtherModeH(kModeTlut, kTlutNone),
    dl::SetOtherModeH(kModeColourDither, kColourDitherNoise),
    dl::SetOtherModeH(kModeAlphaDither, kAlphaDitherNoise),
    dl::Texture(0x8000, 0x8000),
    dl::End(),
};

uint32_t Scaled(uint8_t colour, uint8_t intensity)
{
    // Colour times intensity over 256: 255 at intensity 128 gives 127, and even 255 at 255 gives
    // 254, so a channel never reaches full.
    return (static_cast<uint32_t>(colour) * intensity) >> 8;
}

}  // namespace

uint32_t CreateSpinningBillboard(TrackObjectRecord* record)
{
    // Discs are only made in single-view races; every early return still gives the record length
    // so the stream moves on.
    if (g_NumViews >= 2 || !TrackObjectOnRoute(record))
        return kRecordLength;
    // The x of the position and of the axis is mirrored only when this call converted the record.
    if (ConvertTrackObjectRecord(record, {2, 4, 6}, {8, 12, 16, 20, 24}) && g_MirrorTrack)
        MirrorRecordX(record, offsetof(SpinningBillboardRecord, position),
                      offsetof(SpinningBillboardRecord, axis));
    // While the menu's scene holds its resources the textures are not
    // loaded again; the discs keep the texture loaded last.
    if (!g_MenuSceneActive) {
        g_SpinnerTexture = LoadTextureResource(kSpinnerTexture, kSpinnerBytes, "spinning billboard");
        GetResource(MakeResourceId(kCommonBankSlot, kSpinnerSecondResource));
    }
    // Reached when loading failed, or when the menu scene holds its resources and no texture has
    // been loaded yet.
    if (!g_SpinnerTexture)
        return kRecordLength;
    auto* node = AllocClearedNode<BillboardNode>("spinning billboard");
    if (!node)
        return kRecordLength;
    const auto fields = TrackObjectFields<SpinningBillboardRecord>(record);
    node->head.update = UpdateSpinningBillboard;
    node->head.draw = DrawSpinningBillboard;
    node->head.flags = kObjectDeferredList | kObjectNoFacingTest;
    for (int k = 0; k < 3; ++k) {
        node->head.position[k] = static_cast<float>(fields.position[k]);
        node->axis[k] = fields.axis[k];
        node->colour[k] = fields.colour[k];
        node->intensity[k] = fields.intensity[k];
    }
    // 16.16 fixed point: 65536 is 1.0, 98304 is 1.5.
    node->scale = static_cast<float>(fields.scale) / 65536.0f;
    node->rate = static_cast<float>(fields.rate) / 65536.0f;
    // One behind the current frame count, so the first draw sees a stamp that differs and builds
    // the matrix.
    node->frameStamp = static_cast<uint16_t>(g_RenderFrameCount - 1);
    MatIdent(&node->model);
    return kRecordLength;
}

void SetSceneBillboard(WorldObject* disc, const uint8_t colour[3], const int16_t axis[3], float scale,
                       float rate)
{
    auto* node = reinterpret_cast<BillboardNode*>(disc);
    for (int k = 0; k < 3; ++k) {
        // The scene colour goes to both colour and intensity, so a channel of 200 draws as 200 ×
        // 200 >> 8 = 156.
        node->colour[k] = node->intensity[k] = colour[k];
        node->axis[k] = axis[k];
    }
    node->scale = scale;
    node->rate = rate;
}

void UpdateSpinningBillboard(WorldObject* object, WorldObject*)
{
    auto* node = reinterpret_cast<BillboardNode*>(object);
    // Wraps at 16 bits; the draw uses only its low 12 bits as the texture's t offset.
    node->ticks = static_cast<uint16_t>(node->ticks + g_FrameTicks);
    node->angle += static_cast<float>(g_FrameTicks) * node->rate;
}

void DrawSpinningBillboard(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* node = reinterpret_cast<BillboardNode*>(object);
    // Every view that draws in the same render frame reuses the matrix built by the first.
    if (node->frameStamp != static_cast<uint16_t>(g_RenderFrameCount)) {
        node->frameStamp = static_cast<uint16_t>(g_RenderFrameCount);
        Mtx scale, turn, basis, scaledTurn;
        MakeScale(&scale, node->scale, node->scale, node->scale);
        MakeRotZ(&turn, node->angle);
        MatMul(&scale, &turn, &scaledTurn);
        const float ax = node->axis[0], ay = node->axis[1], az = node->axis[2];
        AlignBasis(&basis, ax, ay, az, ax, az, -ay);
        MatMul(&scaledTurn, &basis, &node->model);
        // The position is folded into the stored matrix, so it holds a full world placement.
        OffsetMatrix(&node->model, &node->model, object->position[0], object->position[1],
                     object->position[2]);
    }
    // Without room for 20 commands the disc is skipped this frame.
    if (!BeginDeferredList(object, kListCommands))
        return;
    // A failed matrix append leaves the list empty, but the list is still closed below, pairing
    // the Begin above.
    if (AppendObjectMatrix(node->model, camera, parity, kMtxLoad)) {
        AppendGbi(dl::Call(console::ToConsole(EffectSetupList())));
        AppendGbi(dl::Call(console::ToConsole(g_SpinnerStateDL)));
        AppendGbi(dl::RenderMode(DepthComparedRenderMode(kDiscRenderMode)));
        AppendGbi(dl::SetTextureTinted(console::ToConsole(g_SpinnerTexture), kSpinnerSide, kSpinnerSide));
        AppendGbi(dl::TexOffset(node->secondCounter & 0xFFFu, node->ticks & 0xFFFu));
        AppendGbi(dl::SetEnvColor(Scaled(node->colour[0], node->intensity[0]) << 24 |
                                  Scaled(node->colour[1], node->intensity[1]) << 16 |
                                  Scaled(node->colour[2], node->intensity[2]) << 8 | 255u));
        // The presets are switched on only around the glow quad and switched off after it, so
        // later draws see them off.
        for (uint32_t preset : {kPresetEnvColour, kPresetModulate, kPresetPremultiply})
            AppendGbi(dl::RenderPreset(preset, 1));
        AppendGbi(dl::Call(console::ToConsole(EffectGlowQuadList())));
        for (uint32_t preset : {kPresetEnvColour, kPresetModulate, kPresetPremultiply})
            AppendGbi(dl::RenderPreset(preset, 0));
    }
    EndDeferredList();
}
