/*
 * Builds the glows placed by 32-byte stream records and runs each one through three hooks. The
 * creator fills a GlowNode and installs an init hook. On its first update that hook binds the glow
 * to a flicker-scripted piece, then hands over to the per-frame update. The update runs the
 * shown/hidden blink timer and rebuilds the node's scale matrix. The draw hook writes a
 * camera-facing, tinted textured quad into the object's deferred list, building the two 4-bit
 * textures on the first draw.
 */
#include "world/objects/model_glows.h"

#include <cmath>

#include "common/float_matrix.h"
#include "common/random.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/track_objects.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "world/effects/blasts.h"
#include "world/objects/object_drawing.h"
#include "world/objects/track_object_nodes_internal.h"
#include "world/objects/transform_scripts.h"
#include "world/scenes/animated_scenes.h"

namespace {

// Every path of the creator returns this length, including skipped records and failed allocations,
// so the stream always advances by one whole record.
constexpr uint32_t kModelLinkedRecordLength = 32;
constexpr int32_t kFlickerScript = 99;
constexpr int kGlowListCommands = 24;

constexpr int kGlowSide = 32;
// Two texels share a byte, so each texture is 32 * 32 / 2 = 512 bytes.
constexpr int kGlowBytes = kGlowSide * kGlowSide / 2;  // 4-bit grey

// A bound glow is a flame standing on its point: 100 wide, 70 high.
CONSOLE_STATIC Vtx g_LinkedFlameVtx[4];
CONSOLE_STATIC GbiCommand g_LinkedFlameQuadDL[3];
// Both textures are white, so the glow shows the record's colour: a round
// soft glow, and a tongue narrowing towards its tip for the bound glow.
CONSOLE_STATIC uint8_t g_GlowTexture[kGlowBytes];
CONSOLE_STATIC uint8_t g_LinkedFlameTexture[kGlowBytes];
// reading: the glow's own state, which the design names without its
// commands: added to what lies behind without hiding it (the effects' set-up
// leaves a depth-writing mode, in which the glow's clear corners hid what was
// drawn after it), grey texels, the glow texture once across.
CONSOLE_STATIC GbiCommand g_LinkedGlowStateDL[4] = {
    dl::RenderMode(kRenderModeFogBlender | 0x001049D8),
    dl::SetOtherModeH(kModeTlut, kTlutNone),
    dl::Texture(0x4000, 0x4000),
    dl::End(),
};
bool g_GlowArtBuilt = false;

// Clamps level to 0..1 and rounds it to a 0..15 nibble, so 0.5 gives 8. Even x writes the high
// nibble and odd x the low one, keeping the other nibble; x = 3, y = 1 writes the low nibble of
// byte 17.
void PutGrey(uint8_t* texels, int x, int y, double level)
{
    const int nibble = level <= 0.0 ? 0 : level >= 1.0 ? 15 : static_cast<int>(level * 15.0 + 0.5);
    uint8_t& byte = texels[(y * kGlowSide + x) / 2];
    byte = static_cast<uint8_t>(x % 2 == 0 ? (byte & 0x0F) | nibble << 4 : (byte & 0xF0) | nibble);
}

void BuildGlowArt()
{
    if (g_GlowArtBuilt)
        return;
    g_GlowArtBuilt = true;
    for (int y = 0; y < kGlowSide; ++y)
        for (int x = 0; x < kGlowSide; ++x) {
            // Centring on 15.5 makes the pattern symmetric about the middle of the 32 texels, and
            // r is about 0.03 next to the centre.
            const double dx = (x - 15.5) / 16.0, dy = (y - 15.5) / 16.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            PutGrey(g_GlowTexture, x, y, (1.0 - r) * (1.0 - r));
            // t runs from the tip (row 0) to the base (row 31).
            const double along = y / 31.0, half = 0.15 + 0.85 * along * (2.0 - along);
            PutGrey(g_LinkedFlameTexture, x, y, (1.0 - std::fabs(dx) / half) * (0.4 + 0.6 * along));
        }
}

const GbiCommand* LinkedFlameQuad()
{
    // The zero-initialised list has w0 of 0 only until the first call, so the vertices and
    // commands are built once. Triangles 0,2,1 and 0,3,2 together cover the four corners.
    if (!g_LinkedFlameQuadDL[0].w0) {
        const int16_t corners[4][4] = {
            {-50, 0, 128, 3968}, {50, 0, 3968, 3968}, {50, -70, 3968, 128}, {-50, -70, 128, 128}};
        PutFlatVertices(g_LinkedFlameVtx, corners, 4);
        g_LinkedFlameQuadDL[0] = dl::Vertices(console::ToConsole(g_LinkedFlameVtx), 4);
        g_LinkedFlameQuadDL[1] = dl::Tri2(0, 2, 1, 0, 3, 2);
        g_LinkedFlameQuadDL[2] = dl::End();
    }
    return g_LinkedFlameQuadDL;
}

// Valid only for objects made by CreateModelLinkedObject, whose GlowNode starts with the
// WorldObject head.
GlowNode* Node(WorldObject* object)
{
    return reinterpret_cast<GlowNode*>(object);
}

// For a bound glow the stored position is local to the piece's transform; otherwise it is already
// a world point.
void WorldPoint(const GlowNode* node, float out[3])
{
    if (node->bound)
        TransformPoint(&node->bound->transform, node->head.position, out);
    else
        Copy3(node->head.position, out);
}

}  // namespace

uint32_t CreateModelLinkedObject(TrackObjectRecord* record)
{
    if (!TrackObjectOnRoute(record))
        return kModelLinkedRecordLength;
    // The record's X is mirrored only when the conversion returns true and the track is mirrored.
    if (ConvertTrackObjectRecord(record, {2, 24, 26, 28}, {4, 8, 12, 16}) && g_MirrorTrack)
        MirrorRecordX(record, offsetof(ModelLinkedRecord, position));
    auto* node = AllocClearedNode<GlowNode>("glow");
    if (!node)
        return kModelLinkedRecordLength;
    const auto fields = TrackObjectFields<ModelLinkedRecord>(record);
    node->head.update = ModelLinkedObjectInit;
    node->head.draw = DrawModelLinkedObject;
    node->head.flags = kObjectDeferredList | kObjectByViewMask;
    for (int k = 0; k < 3; ++k)
        node->head.position[k] = static_cast<float>(fields.position[k]);
    // The scale field is 16.16 fixed point, so 98304 gives a size of 1.5.
    node->size = static_cast<float>(fields.scale) / 65536.0f;
    node->sparkle = fields.sparkle;
    node->colour[0] = fields.colour[0];
    node->colour[1] = fields.colour[1];
    node->colour[2] = fields.colour[2];
    node->colour[3] = 255;
    node->startDelay = fields.startDelay;
    node->shownTime = fields.shownTime;
    node->hiddenTime = fields.hiddenTime;
    node->blinking = fields.blinking;
    // A non-zero start delay keeps the glow hidden for that many ticks before its first shown
    // phase; otherwise it starts shown for shownTime.
    node->state = node->startDelay != 0 ? kGlowHidden : kGlowShown;
    node->timer = node->startDelay != 0 ? node->startDelay : node->shownTime;
    node->bindRequested = fields.bind != 0;
    node->bound = nullptr;
    node->drawable = 1;
    MatIdent(&node->scale);
    return kModelLinkedRecordLength;
}

void SetSceneGlow(WorldObject* glow, float size, const uint8_t colour[3], int16_t sparkle)
{
    GlowNode* node = Node(glow);
    node->size = size;
    for (int k = 0; k < 3; ++k)
        node->colour[k] = colour[k];
    node->sparkle = sparkle;
}

// Runs once, on the first update, because it switches the hook before anything else. The glow
// binds to the first scripted piece whose first script word is kFlickerScript, so every bound glow
// shares that piece. If no piece matches, drawable is cleared.
void ModelLinkedObjectInit(WorldObject* object, WorldObject*)
{
    GlowNode* node = Node(object);
    object->update = UpdateModelLinkedObject;
    if (!node->bindRequested)
        return;
    node->bindRequested = false;
    for (int32_t i = 0; i < g_ScriptedPieceCount; ++i) {
        const ScriptedPiece& piece = g_ScriptedPieces[i];
        if (piece.script.words && piece.script.count > 0 && piece.script.words[0] == kFlickerScript) {
            node->bound = &piece;
            return;
        }
    }
    node->drawable = 0;
}

void UpdateModelLinkedObject(WorldObject* object, WorldObject*)
{
    GlowNode* node = Node(object);
    // A shown glow counts down only while blinking, but a hidden one always does. A non-blinking
    // glow with a start delay therefore shows for good once the delay ends.
    if (node->state == kGlowShown) {
        if (node->blinking != 0) {
            node->timer -= g_FrameTicks;
            if (node->timer < 1) {
                // Adding rather than assigning keeps the overshoot: timer 2 with 5 frame ticks
                // gives -3, and with hiddenTime 30 the next phase lasts 27.
                node->timer += node->hiddenTime;
                node->state = kGlowHidden;
            }
        }
    } else {
        node->timer -= g_FrameTicks;
        if (node->timer < 1) {
            node->timer += node->shownTime;
            node->state = kGlowShown;
        }
    }
    // A hidden glow, or one out of every view, keeps the scale from its last shown update.
    if (node->state != kGlowShown)
        return;
    if (!g_SceneBuildMode) {
        ComputeObjectViewMask(object);
        if (object->viewMask == 0)
            return;
    }
    // Bound glows flicker in height only: 1.0 to 2.5 times their width, new
    // every update.
    const float k = node->bound ? static_cast<float>(Random(1536)) / 1024.0f + 1.0f : 1.0f;
    MakeScale(&node->scale, node->size, node->size * k, node->size);
}

void DrawModelLinkedObject(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    GlowNode* node = Node(object);
    // On failure the object already has the empty list and the output was not redirected, so
    // returning without EndDeferredList is correct here.
    if (!BeginDeferredList(object, kGlowListCommands))
        return;
    if (node->drawable != 0) {
        float point[3];
        WorldPoint(node, point);
        Mtx basis, m;
        // The basis turns the quad to face along the camera's view direction with the camera's up,
        // and the scale is applied before it.
        AlignBasis(&basis, camera->target[0] - camera->eye[0], camera->target[1] - camera->eye[1],
                   camera->target[2] - camera->eye[2], camera->up[0], camera->up[1], camera->up[2]);
        MatMul(&node->scale, &basis, &m);
        OffsetMatrix(&m, &m, point[0], point[1], point[2]);
        if (AppendObjectMatrix(m, camera, parity, kMtxLoad)) {
            AppendGbi(dl::Call(console::ToConsole(EffectSetupList())));
            // Packs RGBA with alpha 255, so colour (255, 128, 0) gives 0xFF8000FF.
            AppendGbi(dl::SetPrimColor(static_cast<uint32_t>(node->colour[0]) << 24 |
                                       static_cast<uint32_t>(node->colour[1]) << 16 |
                                       static_cast<uint32_t>(node->colour[2]) << 8 | 255u));
            BuildGlowArt();
            AppendGbi(dl::Call(console::ToConsole(g_LinkedGlowStateDL)));
            // mended: the flame blends by the glow's presets as well; without
            // them its tinted texture was drawn as an opaque dark block.
            AppendGbi(
                dl::SetTextureTinted(console::ToConsole(node->bound ? g_LinkedFlameTexture : g_GlowTexture),
                                     kGlowSide, kGlowSide));
            for (uint32_t preset : {kPresetPremultiply, kPresetPrimColour, kPresetModulate})
                AppendGbi(dl::RenderPreset(preset, 1));
            AppendGbi(dl::Call(console::ToConsole(node->bound ? LinkedFlameQuad() : EffectGlowQuadList())));
            // Turning the presets back off keeps them from carrying into whatever is drawn after
            // this list.
            for (uint32_t preset : {kPresetPremultiply, kPresetPrimColour, kPresetModulate})
                AppendGbi(dl::RenderPreset(preset, 0));
        }
    }
    // Reached even when drawable is 0, and then the deferred list holds only the End command.
    EndDeferredList();
}
