/*
 * Places flash bursts from the track stream, in single-player races only. An object that comes
 * into a view after resting may roll a burst of one to four flashes, each starting at full
 * intensity and fading at a random rate, with a sound. The draw callback draws a textured quad
 * facing the camera and records when the object was last seen. It also hands each camera the
 * brightest burst ahead of it through its flash fields, which the update keeps current. The
 * texture and both display lists are shared by every burst.
 */
#include "world/objects/flash_bursts.h"

#include "common/random.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/start_sequence.h"
#include "race/track_objects.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "world/effects/blasts.h"
#include "world/objects/object_drawing.h"
#include "world/objects/track_object_nodes_internal.h"

namespace {

constexpr uint32_t kRecordLength = 24;
constexpr uint32_t kFlashTexture = 0x02;
constexpr uint32_t kFlashSide = 64;
// 64 × 64 texels at 4 bits each is 2048 bytes.
constexpr uint32_t kFlashBytes = kFlashSide * kFlashSide / 2;  // 4-bit grey
constexpr int32_t kBurstSound = 11;
constexpr int32_t kMaxLoopSounds = 20;
// A burst may start only when a draw saw the object within the last 3 frame-counter ticks.
constexpr int32_t kSightTicks = 3;
constexpr int32_t kRestTicks = 300;
constexpr int kListCommands = 24;

const uint8_t* g_FlashBurstTexture = nullptr;
// Ids count up from 1, leaving -1 to mean a camera follows no burst.
int32_t g_FlashBurstCount = 0;

// Called before each burst's texture: no TLUT, and the texture scale for the quad.
CONSOLE_STATIC GbiCommand g_FlashStateDL[3] = {
    dl::SetOtherModeH(kModeTlut, kTlutNone),
    dl::Texture(0x8000, 0x8000),
    dl::End(),
};

// The flash quad: fog off, one cycle and the translucent surface without
// depth writes for a textured square of 100 facing the view, then the two
// modes back. Built on first use (its vertices' address is the console's).
constexpr uint32_t kGeometryFog = 0x10000;
constexpr uint32_t kFlashRenderMode = 0x00504A50;
constexpr int16_t kFlashHalfSize = 50;
// So s and t run across all 64 texels over the quad.
constexpr int16_t kFlashTexels = kFlashSide * 32;  // 10.5 texture coordinates
CONSOLE_STATIC Vtx g_FlashQuadVtx[4];
CONSOLE_STATIC GbiCommand g_FlashQuadDL[9];

// Built on the first call; a zero first command word marks it unbuilt, since the static array
// starts zeroed. The corners run (-50, -50), (50, -50), (50, 50), (-50, 50), are split into
// triangles 0-1-2 and 0-2-3, and are white and opaque.
const GbiCommand* FlashQuadList()
{
    if (g_FlashQuadDL[0].w0 != 0)
        return g_FlashQuadDL;
    const int16_t corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        Vtx& v = g_FlashQuadVtx[i];
        v = Vtx{};
        v.x = static_cast<int16_t>(corners[i][0] * kFlashHalfSize);
        v.y = static_cast<int16_t>(corners[i][1] * kFlashHalfSize);
        v.s = corners[i][0] < 0 ? 0 : kFlashTexels;
        v.t = corners[i][1] < 0 ? 0 : kFlashTexels;
        v.rgba[0] = v.rgba[1] = v.rgba[2] = v.rgba[3] = 255;
    }
    g_FlashQuadDL[0] = dl::ClearGeometryMode(kGeometryFog);
    g_FlashQuadDL[1] = dl::SetOtherModeH(kModeCycleType, kCycleOne);
    g_FlashQuadDL[2] = dl::RenderMode(kFlashRenderMode);
    g_FlashQuadDL[3] = dl::Vertices(console::ToConsole(g_FlashQuadVtx), 4);
    g_FlashQuadDL[4] = dl::Tri2(0, 1, 2, 0, 2, 3);
    g_FlashQuadDL[5] = dl::PipeSync();
    g_FlashQuadDL[6] = dl::SetOtherModeH(kModeCycleType, kCycleTwo);
    g_FlashQuadDL[7] = dl::SetGeometryMode(kGeometryFog);
    g_FlashQuadDL[8] = dl::End();
    return g_FlashQuadDL;
}

// decay is 8 to 39 per tick, so a flash lasts from 32 ticks (255 − 8 × 32 < 1) down to 7. flip
// mirrors the facing and narrow halves the width.
void StartFlash(FlashBurstNode* node)
{
    node->intensity = 255;
    node->decay = 8 + Random(32);
    node->flip = static_cast<uint8_t>(Random(2));
    node->narrow = static_cast<uint8_t>(Random(2));
}

// Flashes in a burst for a draw r of Random(256); none for most draws.
int32_t BurstLength(int32_t r)
{
    if (r < 16)
        return 1;
    if (r < 64)
        return 2;
    if (r < 128)
        return 3;
    return r < 144 ? 4 : 0;
}

}  // namespace

uint32_t CreateFlashBurstObject(TrackObjectRecord* record)
{
    // Nothing is made in races with more than one player or off the route; the record length still
    // comes back.
    if (!TrackObjectOnRoute(record) || g_NumPlayers > 1)
        return kRecordLength;
    if (ConvertTrackObjectRecord(record, {2, 4, 6}, {8, 12, 16}) && g_MirrorTrack)
        MirrorRecordX(record, offsetof(FlashBurstRecord, position), offsetof(FlashBurstRecord, direction));
    // Loaded again for each record, with all bursts drawing from this pointer; a failed load makes
    // no burst.
    g_FlashBurstTexture = LoadTextureResource(kFlashTexture, kFlashBytes, "flash burst");
    if (!g_FlashBurstTexture)
        return kRecordLength;
    auto* node = AllocClearedNode<FlashBurstNode>("flash burst");
    if (!node)
        return kRecordLength;
    const auto fields = TrackObjectFields<FlashBurstRecord>(record);
    node->head.update = FlashBurstObjectInit;
    node->head.draw = DrawFlashBurstObject;
    node->head.flags = kObjectDeferredList | kObjectAllViews;
    for (int k = 0; k < 3; ++k) {
        node->head.position[k] = static_cast<float>(fields.position[k]);
        node->up[k] = -static_cast<float>(fields.direction[k]);
    }
    // mended: a zero direction gives a zero up axis, not NaN (the draw then
    // aligns to a default basis).
    SafeNormalise3(&node->up[0], &node->up[1], &node->up[2]);
    node->id = ++g_FlashBurstCount;
    node->lastSeen = kFlashNeverTick;
    node->lastIdle = kFlashNeverTick;
    return kRecordLength;
}

// Swaps in the regular update and runs it at once, so the first tick is not lost.
void FlashBurstObjectInit(WorldObject* object, WorldObject* previous)
{
    object->update = UpdateFlashBurstObject;
    UpdateFlashBurstObject(object, previous);
}

void UpdateFlashBurstObject(WorldObject* object, WorldObject*)
{
    auto* node = reinterpret_cast<FlashBurstNode*>(object);
    const int32_t now = g_FrameCounter;
    if (node->flashesLeft == 0) {
        // lastIdle is renewed on each update that finds the object seen and idle. So a roll comes
        // only on the first such update after more than 300 ticks unseen or bursting, as when the
        // object comes back into view. A roll of no flashes still renews it.
        if (node->lastSeen >= now - kSightTicks) {
            if (node->lastIdle < now - kRestTicks) {
                const int32_t r = Random(256);
                // The draw is made even while the start sequence holds bursts back.
                node->flashesLeft = g_StartSequenceState != 0 ? 0 : BurstLength(r);
                if (node->flashesLeft > 0) {
                    StartFlash(node);
                    // No sound when 20 or more loop sounds are already counted.
                    if (g_LoopSoundCount < kMaxLoopSounds)
                        PlaySoundNearestListener(kBurstSound, object->position[0], object->position[1],
                                                 object->position[2], 0x10000);
                }
            }
            node->lastIdle = now;
        }
    } else {
        // Intensity can drop below zero before the test, e.g. 255 − 39 × 7 = −18. The next flash
        // resets it to 255, and the last flash sets it to 0.
        node->intensity -= node->decay * g_FrameTicks;
        if (node->intensity < 1) {
            if (--node->flashesLeft == 0) {
                node->intensity = 0;
                node->lastIdle = now;
            } else {
                StartFlash(node);
            }
        }
    }
    // Each camera following this burst gets its intensity on every update, so the view's flash
    // follows the fade between draws.
    for (ViewCamera& camera : g_ViewCameras)
        if (camera.flashObjectId == node->id)
            camera.flashIntensity = node->intensity;
}

void DrawFlashBurstObject(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* node = reinterpret_cast<FlashBurstNode*>(object);
    float d[3], look[3];
    Sub3(camera->eye, object->position, d);
    Sub3(camera->target, camera->eye, look);
    const float distanceSq = Dot3(d, d);
    const float far = static_cast<float>(camera->farDistance);
    // The view's flash is followed even when the frame pool is full.
    const bool listed = BeginDeferredList(object, kListCommands);
    // Drawn and counted only within √0.95 of the far distance (about 974 for a far distance of
    // 1000). It must also be ahead: d, from the object to the eye, must point against the look
    // direction.
    if (distanceSq < 0.95f * far * far && Dot3(d, look) < 0.0f) {
        if (listed && node->intensity > 0) {
            const float sign = node->flip ? -1.0f : 1.0f;
            Mtx m;
            // Faces the quad along the horizontal part of d, negated when flip is set, using the
            // node's up axis.
            AlignBasis(&m, sign * d[0], 0.0f, sign * d[2], node->up[0], node->up[1], node->up[2]);
            if (node->narrow) {
                Mtx scale, basis;
                MakeScale(&scale, 0.5f, 1.0f, 0.5f);
                MatCopy(&m, &basis);
                MatMul(&scale, &basis, &m);
            }
            OffsetMatrix(&m, &m, object->position[0], object->position[1], object->position[2]);
            if (AppendObjectMatrix(m, camera, parity, kMtxLoad)) {
                // Intensity, 0 to 255, becomes the alpha of both the white primitive colour and
                // the blue environment colour.
                const auto alpha = static_cast<uint32_t>(node->intensity);
                AppendGbi(dl::SetPrimColor(0xFFFFFF00u | alpha));
                AppendGbi(dl::SetEnvColor(0x0000FF00u | alpha));
                AppendGbi(dl::Call(console::ToConsole(EffectSetupList())));
                AppendGbi(dl::Call(console::ToConsole(g_FlashStateDL)));
                AppendGbi(
                    dl::SetTextureTinted(console::ToConsole(g_FlashBurstTexture), kFlashSide, kFlashSide));
                AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
                AppendGbi(dl::RenderPreset(kPresetModulate, 0));
                AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
                AppendGbi(dl::RenderPreset(kPresetAlphaAsFog, 0));
                AppendGbi(dl::Call(console::ToConsole(FlashQuadList())));
                AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
                AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
            }
        }
        // Set even when the list had no room or the intensity is 0, since the update's roll
        // depends on it.
        node->lastSeen = g_FrameCounter;
        // The camera keeps the brightest burst ahead of it. Its followed burst is refreshed, and
        // another burst replaces it only when brighter.
        if (camera->flashObjectId == node->id) {
            camera->flashDistanceSq = distanceSq;
            camera->flashIntensity = node->intensity;
        } else if (node->intensity > camera->flashIntensity) {
            camera->flashObjectId = node->id;
            camera->flashDistanceSq = distanceSq;
            camera->flashIntensity = node->intensity;
        }
    } else if (camera->flashObjectId == node->id) {
        camera->flashObjectId = -1;
        camera->flashDistanceSq = 2147483648.0f;
        camera->flashIntensity = 0;
    }
    if (listed)
        EndDeferredList();
}
