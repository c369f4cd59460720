/*
 * Lens flares from the track stream and from a pool of spare slots, in single-player races only.
 * Each flare keeps one state per player view. Its draw callback projects the flare into that view,
 * marks it in view and, for directional flares, draws a glow sprite at once.
 * TestLensFlareOcclusion reads the frame's depth image, which positional flares ask for, to mark
 * states hidden. UpdateLensFlare fades each state's alpha towards 255 or 0 from those marks, and
 * DrawLensFlares lays the chain of reflections across each view for kinds 0 and 1.
 * CreateLensFlareManager fills the slot pool handed out by GetFreeFlareSlot.
 */
#include "world/objects/lens_flares.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "data/view_layouts.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "present/hud/hud_drivers.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/track_objects.h"
#include "race/viewports.h"
#include "race/world_objects.h"
#include "render/frame_depth_image.h"
#include "render/gbi_builders.h"
#include "world/objects/object_drawing.h"
#include "world/objects/track_object_nodes_internal.h"

// Every flare made, in creation order, up to kMaxLensFlares; LoadLensFlareTextures empties it for
// a new race.
LensFlare* g_LensFlares[kMaxLensFlares];
int32_t g_NumLensFlares = 0;
FlareManager* g_FlareManager = nullptr;

namespace {

constexpr uint32_t kRecordLength = 32;
constexpr uint32_t kFlareTexture = 0x00;
constexpr uint32_t kFlareGlowTexture = 0x01;
// The flare texture's palette lies 920 bytes in, after the element images. It holds 32 bytes, 16
// entries of 16-bit colour, making 952 bytes in all.
constexpr uint32_t kPaletteOffset = 920;
constexpr uint32_t kFlareTextureBytes = kPaletteOffset + 32;
constexpr uint32_t kGlowSide = 64;
// Two 64 × 64 glows at 4 bits a texel, 2048 bytes each; the second starts at kSecondGlow.
constexpr uint32_t kGlowBytes = 2 * kGlowSide * kGlowSide / 2;
constexpr uint32_t kSecondGlow = kGlowSide * kGlowSide / 2;
// Alpha moves by 16 per update, so a full fade in or out takes 16 updates.
constexpr int32_t kFadeStep = 16;
// Projected x and y within ±1.1, with z at least −0.5, count as in the window.
constexpr float kWindow = 1.1f;
// A directional flare is hidden by anything whose decoded depth is under 261120. Positional flares
// compare against a depth scaled to 262143, the largest 18-bit value.
constexpr float kDirectionalDepth = 261120.0f;
constexpr float kFullDepth = 262143.0f;
// Fog blender off, translucent, depth compared: the glow and the chain.
constexpr uint32_t kGlowRenderMode = 0x00504A50;
constexpr uint32_t kChainRenderMode = 0x00504340;
constexpr uint32_t kGlowGeometryOff = 0x001F3000;
constexpr uint32_t kGlowGeometryOn = 0x00000205;
constexpr uint32_t kClampedSize = 2;
constexpr uint32_t kClamp = 2;
constexpr uint32_t kGlowSize = 3;
constexpr int kGlowCommands = 32;
constexpr int kElementCommands = 12;

const uint8_t* g_FlareTexture = nullptr;
const uint8_t* g_FlareGlowTexture = nullptr;

// A white positional flare that starts hidden: the manager's spare slots.
LensFlareRecord g_FlareTemplateRecord;

// The shared glow quad, 64 units square with black vertex colours; rebuilt each time a flare is
// created.
CONSOLE_STATIC Vtx g_FlareQuad[4];

// The console's compressed depth format: (shift, add) by exponent.
constexpr uint32_t g_DepthFormatTable[8][2] = {
    {6, 0}, {5, 0x20000}, {4, 0x30000}, {3, 0x38000}, {2, 0x3C000}, {1, 0x3E000}, {0, 0x3F000}, {0, 0x3F800},
};

// t places an element on the line from the flare through the screen centre: 0 at the flare, 1 at
// the centre, above 1 past the centre, and negative outward beyond the flare. image is a byte
// offset into the flare texture.
struct Element {
    float t;
    uint32_t image;
    uint32_t width, height;
};
constexpr Element kChain[6] = {
    {-0.5f, 64, 32, 20}, {-0.2f, 0, 16, 8},  {0.3f, 384, 16, 17},
    {0.9f, 520, 32, 25}, {1.2f, 64, 32, 20}, {1.6f, 0, 16, 8},
};

// Loads on every call; without withGlow, the glow pointer keeps whatever it held.
void LoadTextures(bool withGlow)
{
    g_FlareTexture = LoadTextureResource(kFlareTexture, kFlareTextureBytes, "lens flare");
    if (withGlow)
        g_FlareGlowTexture = LoadTextureResource(kFlareGlowTexture, kGlowBytes, "lens flare glow");
}

void BuildFlareQuad()
{
    const int16_t rows[4][4] = {
        {-32, 32, 0, 0}, {32, 32, 8192, 0}, {32, -32, 8192, 8192}, {-32, -32, 0, 8192}};
    PutFlatVertices(g_FlareQuad, rows, 4);
    for (Vtx& v : g_FlareQuad)
        v.rgba[0] = v.rgba[1] = v.rgba[2] = 0;
}

// The flare view state a camera writes: its followed bike's player index.
// mended: an index outside the four states (a bike without a player) is
// refused instead of writing past them.
FlareViewState* StateOf(LensFlare* flare, const ViewCamera* camera)
{
    const int32_t index = camera->followedBike ? camera->followedBike->playerIndex : 0;
    if (index < 0 || index >= kFlareViews)
        return nullptr;
    return &flare->views[index];
}

bool InWindow(const float p[3])
{
    return p[0] >= -kWindow && p[0] <= kWindow && p[1] >= -kWindow && p[1] <= kWindow && p[2] >= -0.5f;
}

// Packs red, green, blue and alpha from the high byte down: (255, 128, 0) with alpha 64 gives
// 0xFF800040.
uint32_t Rgba(const uint8_t c[3], uint32_t alpha)
{
    return static_cast<uint32_t>(c[0]) << 24 | static_cast<uint32_t>(c[1]) << 16 |
           static_cast<uint32_t>(c[2]) << 8 | (alpha & 0xFF);
}

// Draws the directional glow in screen space, and draws nothing without room for 32 commands and
// two matrix slots. The screen projection is loaded, and the sprite matrix places the rotated,
// scaled quad at (sx, sy). The camera's own projection, copied into the second slot, is loaded
// back afterward. Kind 1 uses the first glow at alpha 255. Other kinds use the second glow at
// alpha 64, and kind 3 draws it at three quarters of the state's scale.
void DrawGlowSprite(const ViewCamera* camera, const LensFlare* flare, const FlareViewState& state, float sx,
                    float sy, uint32_t parity)
{
    if (!g_FlareGlowTexture || !FrameListHasRoom(kGlowCommands))
        return;
    Mtx* sprite = TakeMatrixSlot();
    Mtx* restore = TakeMatrixSlot();
    if (!sprite || !restore)
        return;
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleOne));
    AppendGbi(dl::ClearGeometryMode(kGlowGeometryOff));
    AppendGbi(dl::SetGeometryMode(kGlowGeometryOn));
    AppendGbi(dl::Texture(0x4000, 0x4000));
    AppendGbi(dl::SetOtherModeH(kModeTlut, kTlutNone));
    AppendGbi(dl::RenderMode(kGlowRenderMode));
    AppendGbi(dl::SetPrimColor(Rgba(flare->colour, 255)));
    AppendGbi(dl::SetEnvColor(0xFFFFFFFF));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
    if (flare->kind != 1)
        AppendGbi(dl::SetPrimColor(Rgba(flare->colour, 64)));
    const uint32_t glow = console::ToConsole(g_FlareGlowTexture) + (flare->kind == 1 ? 0 : kSecondGlow);
    AppendGbi(dl::SetTexture(glow, kGlowSide, kGlowSide, 0, kGlowSize));

    Mtx basis, scale, both;
    AlignBasis(&basis, 0.0f, 0.0f, -1.0f, state.up[0], state.up[1], state.up[2]);
    const float s = flare->kind == 3 ? 0.75f * state.scale : state.scale;
    MakeScale(&scale, s, s, s);
    MatMul(&basis, &scale, &both);
    OffsetMatrixCopy(&both, sprite, sx, sy, 0.0f);
    *restore = camera->viewProjection[parity & 1];
    AppendGbi(dl::Matrix(console::ToConsole(&g_ScreenProjection), kMtxProjection | kMtxLoad));
    AppendGbi(dl::Matrix(console::ToConsole(sprite), kMtxLoad));
    AppendGbi(dl::Vertices(console::ToConsole(g_FlareQuad), 4));
    AppendGbi(dl::RenderPreset(kPresetAlphaAsFog, 0));
    AppendGbi(dl::RenderPreset(kPresetConstantDepth, 0xFA));
    AppendGbi(dl::Tri2(0, 1, 2, 0, 2, 3));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::Matrix(console::ToConsole(restore), kMtxProjection | kMtxLoad));
    AppendGbi(dl::SetOtherModeL(kModeDepthSource, 0));
    AppendGbi(dl::SetOtherModeH(kModeTlut, kTlutRgba16));
    AppendGbi(dl::SetGeometryMode(kGeomFog));
    AppendGbi(dl::Texture(0x4000, 0x4000));
    // mended: the sprite's "4 ... with argument 1" is closed by nothing; the
    // primitive-colour mode goes off rather than colour what follows.
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
}

// Truncates to 16 bits and clamps anything below 1 to 0: 12.9 gives 12, and −3.2 gives 0.
uint32_t ToRect(float v)
{
    const auto i = static_cast<int16_t>(v);
    return i < 1 ? 0u : static_cast<uint32_t>(i);
}

// A start texel moved in by what a negative corner clips away.
uint32_t ClippedStart(float corner, uint32_t step)
{
    // A corner at −40 with a step of 1024 starts at (40 × 1024) >> 7 = 320.
    const auto c = static_cast<int32_t>(static_cast<int16_t>(corner));
    return c < 0 ? static_cast<uint32_t>((-(c * static_cast<int32_t>(step))) >> 7) & 0xFFFF : 0u;
}

// Places one chain element at t along the flare's line, flipping x in a mirrored view, and skips
// it when more than 24 pixels outside the view. Its alpha falls with its distance from the centre:
// a chain alpha of 255 at the centre gives 255 × 96 / 256 = 95, sent doubled as 190. From distance
// 1.2 on it is 0. The rectangle is in quarter pixels scaled to the screen, with each corner kept
// to 12 bits.
void DrawFlareElement(const Element& e, float x, float y, int32_t chainAlpha, int32_t view)
{
    const ViewLayout& l = g_ViewLayouts[view];
    const float px = x - x * e.t, py = y - y * e.t;
    const float sy = l.centreY - py * l.halfHeight;
    const bool mirrored = g_ViewCameras[view].mirrored != 0;
    const float sx = mirrored ? l.centreX - px * l.halfWidth : l.centreX + px * l.halfWidth;
    if (sx < static_cast<float>(l.x - 24) || sx > static_cast<float>(l.x + l.width + 24) ||
        sy < static_cast<float>(l.y - 24) || sy > static_cast<float>(l.y + l.height + 24))
        return;
    if (!FrameListHasRoom(kElementCommands))
        return;
    const auto a = static_cast<int32_t>(static_cast<float>(chainAlpha) *
                                        std::max(0.0f, 96.0f - 80.0f * FlareCentreDistance(px, py)) / 256.0f);
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetPrimColor(0xFFFFFF00u | (static_cast<uint32_t>(2 * a) & 0xFF)));
    AppendGbi(dl::SetTexture(console::ToConsole(g_FlareTexture + e.image), e.width, e.height, 0, kClampedSize,
                             kClamp, kClamp));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::RenderPreset(kPresetModulate, 0));
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
    const float halfW = static_cast<float>(e.width / 2), halfH = static_cast<float>(e.height / 2);
    const float right = (sx + halfW) * 4.0f * g_ScreenScaleX, bottom = (sy + halfH) * 4.0f * g_ScreenScaleY;
    const float left = (sx - halfW) * 4.0f * g_ScreenScaleX, top = (sy - halfH) * 4.0f * g_ScreenScaleY;
    const auto stepS = static_cast<uint32_t>(1024.0f / g_ScreenScaleX);
    const auto stepT = static_cast<uint32_t>(1024.0f / g_ScreenScaleY);
    AppendGbi(dl::TexRect(ToRect(left) & 0xFFF, ToRect(top) & 0xFFF, ToRect(right) & 0xFFF,
                          ToRect(bottom) & 0xFFF));
    AppendGbi(dl::TexRectOrigin(ClippedStart(left, stepS), ClippedStart(top, stepT)));
    AppendGbi(dl::TexRectStep(stepS & 0xFFFF, stepT & 0xFFFF));
    for (uint32_t preset : {kPresetPrimColour, kPresetModulate, kPresetPremultiply})
        AppendGbi(dl::RenderPreset(preset, 0));
}

// Draws only kinds 0 and 1 that are in view, have some alpha, and have the flare texture loaded.
// The first such flare of the view sets up the shared state once, through setUp. Chain alpha is
// alpha × max(0, 255 − 128 d) × intensity / 256, so alpha 255, d 0.5 and intensity 1 give 190.
void DrawLensFlare(const LensFlare* flare, int32_t view, bool* setUp)
{
    const FlareViewState& state = flare->views[view];
    if (!state.inView || flare->kind > 1 || state.alpha < 1 || !g_FlareTexture)
        return;
    if (!*setUp) {
        if (!FrameListHasRoom(12))
            return;
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleOne));
        AppendGbi(dl::SetOtherModeH(kModeTlut, kTlutRgba16));
        AppendGbi(dl::SetOtherModeH(kModeTexturePersp, 0));
        AppendGbi(dl::SetTlut16(console::ToConsole(g_FlareTexture + kPaletteOffset)));
        AppendGbi(dl::RenderMode(kChainRenderMode));
        AppendGbi(dl::ClearGeometryMode(kGlowGeometryOff));
        AppendGbi(dl::SetGeometryMode(kGlowGeometryOn));
        AppendGbi(dl::Texture(0x4000, 0x4000));
        *setUp = true;
    }
    const float d = FlareCentreDistance(state.x, state.y);
    const auto chain = static_cast<int32_t>(static_cast<float>(state.alpha) *
                                            std::max(0.0f, 255.0f - 128.0f * d) * state.intensity / 256.0f);
    for (const Element& e : kChain)
        DrawFlareElement(e, state.x, state.y, chain, view);
    // A kind-1 flare also tints the whole view. Each channel maps to 239 to 254 by its top four
    // bits, at a strength that reaches 0 once d passes about 0.5.
    if (flare->kind == 1) {
        const auto tint = static_cast<uint32_t>(
            static_cast<float>(state.alpha) * std::max(0.0f, 255.0f - 512.0f * d) * state.intensity / 256.0f);
        SetViewTint(static_cast<uint8_t>((flare->colour[0] >> 4) + 239),
                    static_cast<uint8_t>((flare->colour[1] >> 4) + 239),
                    static_cast<uint8_t>((flare->colour[2] >> 4) + 239), tint);
    }
}

}  // namespace

// Approximates distance from the screen centre as the larger offset plus half the smaller: (0.6,
// −0.4) gives 0.8.
float FlareCentreDistance(float a, float b)
{
    const float x = std::fabs(a), y = std::fabs(b);
    return std::max(x, y) + std::min(x, y) / 2.0f;
}

// Starts a race with an empty flare list and no manager.
void LoadLensFlareTextures(int32_t withGlow)
{
    g_NumLensFlares = 0;
    g_FlareManager = nullptr;
    LoadTextures(withGlow != 0);
}

// Makes nothing in multi-player races or once the list is full; the record length comes back
// either way. Directional flares load the glow and take kind group + 1, while positional ones are
// kind 0. Each view state starts out of view, with up along y and scale 1. A manager slot in range
// is filled and marked valid only when the flare exists.
uint32_t CreateLensFlare(TrackObjectRecord* record, uint32_t directional, FlareManager* manager, int32_t slot)
{
    if (g_NumPlayers > 1 || g_NumLensFlares >= kMaxLensFlares)
        return kRecordLength;
    auto* flare = AllocClearedNode<LensFlare>("lens flare");
    if (!flare)
        return kRecordLength;
    LoadTextures(directional != 0);
    BuildFlareQuad();
    if (ConvertTrackObjectRecord(record, {2, 4, 6, 20, 22}, {8, 12, 16}) && g_MirrorTrack)
        MirrorRecordX(record, offsetof(LensFlareRecord, position), offsetof(LensFlareRecord, direction));
    const auto fields = TrackObjectFields<LensFlareRecord>(record);
    flare->head.update = UpdateLensFlare;
    flare->head.draw = DrawLensFlareObject;
    flare->head.flags = kObjectAllViews;
    for (int k = 0; k < 3; ++k) {
        flare->head.position[k] = static_cast<float>(fields.position[k]);
        flare->direction[k] = static_cast<float>(fields.direction[k]);
        flare->colour[k] = fields.colour[k];
    }
    flare->kind = directional ? static_cast<uint8_t>(fields.group + 1) : 0;
    flare->hidden = fields.hidden;
    for (FlareViewState& state : flare->views) {
        state = FlareViewState{};
        state.up[1] = 1.0f;
        state.scale = 1.0f;
    }
    g_LensFlares[g_NumLensFlares++] = flare;
    if (manager && slot >= 0 && slot < kFlareSlots) {
        manager->flares[slot] = flare;
        manager->valid[slot] = 1;
    }
    return kRecordLength;
}

// Each step stops at the end points: alpha 250 in view goes to 255, and alpha 10 out of view goes
// to 0. States of views past g_NumViews or kFlareViews keep their alpha.
void UpdateLensFlare(WorldObject* object, WorldObject*)
{
    auto* flare = reinterpret_cast<LensFlare*>(object);
    for (int32_t v = 0; v < g_NumViews && v < kFlareViews; ++v) {
        FlareViewState& state = flare->views[v];
        if (state.inView && !state.occluded && flare->hidden == 0)
            state.alpha += std::min(kFadeStep, 255 - state.alpha);
        else
            state.alpha -= std::min(kFadeStep, state.alpha);
    }
}

// Cameras on a cut draw nothing and leave the state as it was. A positional flare is in view when
// ahead of the eye, within 1.5 × the far distance and inside the window. Its intensity falls from
// 1 at the eye to 0 at that range, 0.5 halfway. A directional flare projects its direction instead
// and takes its up from the projected unit up, with y flipped. Its scale is 60 / field of view, so
// 30 gives 2.
void DrawLensFlareObject(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* flare = reinterpret_cast<LensFlare*>(object);
    if (camera->cut != 0)
        return;
    FlareViewState* state = StateOf(flare, camera);
    if (!state)
        return;
    float look[3], p[3];
    Sub3(camera->target, camera->eye, look);
    const Mtx& projection = camera->viewProjection[parity & 1];
    if (flare->kind == 0) {
        const float range = 1.5f * static_cast<float>(camera->farDistance);
        float offset[3];
        Sub3(object->position, camera->eye, offset);
        const float d2 = Dot3(offset, offset);
        state->inView = 0;
        if (d2 < range * range && Dot3(offset, look) > 0.0f) {
            ProjectPoint(&projection, offset, p);
            if (InWindow(p)) {
                state->inView = 1;
                // Asks for the frame's depth image, which TestLensFlareOcclusion reads.
                g_FrameDepthImageWanted = 1;
                state->x = p[0];
                state->y = p[1];
                state->z = p[2];
                state->intensity = 1.0f - std::sqrt(d2) / range;
            }
        }
        return;
    }
    state->inView = 0;
    if (Dot3(flare->direction, look) <= 0.0f)
        return;
    ProjectPoint(&projection, flare->direction, p);
    if (!InWindow(p))
        return;
    state->inView = 1;
    state->x = p[0];
    state->y = p[1];
    state->z = p[2];
    const float unitUp[3] = {0.0f, 1.0f, 0.0f};
    TransformPoint(&projection, unitUp, state->up);
    state->up[1] = -state->up[1];
    state->intensity = 1.0f;
    state->scale = camera->fieldOfView > 0.0f ? 60.0f / camera->fieldOfView : 1.0f;
    // The state's index among the flare's views picks the layout whose screen bounds the glow must
    // lie within, with a 32-pixel margin.
    const int32_t view = static_cast<int32_t>(state - flare->views);
    const ViewLayout& l = g_ViewLayouts[view];
    const float sx = l.centreX + p[0] * l.halfWidth, sy = l.centreY - p[1] * l.halfHeight;
    if (sx <= static_cast<float>(l.x - 32) || sx >= static_cast<float>(l.x + l.width + 32) ||
        sy <= static_cast<float>(l.y - 32) || sy >= static_cast<float>(l.y + l.height + 32))
        return;
    DrawGlowSprite(camera, flare, *state, sx, sy, parity);
}

// The projected depth of the point 1% nearer the eye than one at depth z:
// the projection makes 1 - z inversely proportional to the distance.
float NearerDepth(float z)
{
    // z = 0.9 gives 1 − 0.1 / 0.99 ≈ 0.899; z is held to 0..1 first, and the result never goes
    // below 0.
    return std::max(0.0f, 1.0f - (1.0f - std::clamp(z, 0.0f, 1.0f)) / 0.99f);
}

// Bits 15 to 13 pick the row of g_DepthFormatTable, and bits 12 to 2 form the mantissa, shifted
// and offset by that row. For example, 0x2004 gives (1 << 5) + 0x20000 = 0x20020.
uint32_t DecodeFlareDepth(uint16_t sample)
{
    const uint32_t e = (sample & 0xE000u) >> 13;
    const uint32_t mantissa = (sample & 0x1FFCu) >> 2;
    return (mantissa << g_DepthFormatTable[e][0]) + g_DepthFormatTable[e][1];
}

// Each state starts every test unoccluded, so without an image every in-view flare stays visible
// to the fade. A flare is occluded when the depth stored at its pixel decodes below its reference,
// that is, when something lies nearer.
void TestLensFlareOcclusion(const FrameDepthImage& depth)
{
    for (int32_t f = 0; f < g_NumLensFlares; ++f) {
        LensFlare* flare = g_LensFlares[f];
        for (int32_t v = 0; v < g_NumViews && v < kFlareViews; ++v) {
            FlareViewState& state = flare->views[v];
            state.occluded = 0;
            if (!state.inView || !depth.Present())
                continue;
            const ViewLayout& l = g_ViewLayouts[v];
            const auto sx = static_cast<int32_t>(state.x * l.halfWidth + l.centreX);
            const auto sy = static_cast<int32_t>(l.centreY - state.y * l.halfHeight);
            if (sx < l.x || sx >= l.x + l.width || sy < l.y || sy >= l.y + l.height)
                continue;
            // mended: the image is as large as the frame and its rows are the
            // frame's width; read with rows of 320 at the screen scale, the
            // index ran past the image above 320 × 240.
            const auto px = static_cast<int32_t>(static_cast<float>(sx) * g_ScreenScaleX);
            const auto py = static_cast<int32_t>(static_cast<float>(sy) * g_ScreenScaleY);
            if (px < 0 || px >= depth.width || py < 0 || py >= depth.height)
                continue;
            // mended: a positional flare is hidden by what lies more than 1%
            // of its distance nearer. Taken as 0.99 of the projected depth,
            // which crowds towards 1 with distance, the margin spanned
            // everything beyond about half way to a distant flare, so it
            // shone through the scenery in front of it.
            const float reference = flare->kind == 0 ? NearerDepth(state.z) * kFullDepth : kDirectionalDepth;
            const uint32_t stored = DecodeFlareDepth(depth.At(px, py));
            if (static_cast<float>(stored) < reference)
                state.occluded = 1;
        }
    }
}

// Restores two-cycle mode and perspective textures only when some flare of the view set up the
// state and three commands fit.
void DrawLensFlares(int32_t view)
{
    if (view < 0 || view >= kFlareViews)
        return;
    bool setUp = false;
    for (int32_t f = 0; f < g_NumLensFlares; ++f)
        DrawLensFlare(g_LensFlares[f], view, &setUp);
    if (setUp && FrameListHasRoom(3)) {
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleTwo));
        AppendGbi(dl::SetOtherModeH(kModeTexturePersp, kTexturePerspOn));
    }
}

// Builds the spare-slot pool: a manager that is never drawn, with an empty update, and one hidden
// white positional flare per slot made from the template record. Each slot starts free; a slot
// whose flare could not be made stays invalid.
void CreateLensFlareManager()
{
    auto* manager = AllocClearedNode<FlareManager>("lens flare manager");
    if (!manager)
        return;
    LoadTextures(false);
    manager->head.flags = kObjectNotDrawn;
    manager->head.update = [](WorldObject*, WorldObject*) {};
    g_FlareTemplateRecord = LensFlareRecord{};
    g_FlareTemplateRecord.head = {kTrackObjectLensFlare, 0xFF};
    g_FlareTemplateRecord.colour[0] = g_FlareTemplateRecord.colour[1] = g_FlareTemplateRecord.colour[2] = 255;
    g_FlareTemplateRecord.hidden = 1;
    for (int32_t slot = 0; slot < kFlareSlots; ++slot) {
        manager->flares[slot] = nullptr;
        manager->valid[slot] = 0;
        manager->free[slot] = 1;
        // The template is converted in place by the first slot; the others
        // find it converted already.
        CreateLensFlare(&g_FlareTemplateRecord.head, 0, manager, slot);
    }
    g_FlareManager = manager;
}

// Hands out the first free slot, unhides its flare and moves it to position; returns −1 without a
// manager or a free slot. The search ends at the first invalid slot, so later slots are never
// handed out.
int32_t GetFreeFlareSlot(const float position[3])
{
    FlareManager* m = g_FlareManager;
    if (!m)
        return -1;
    for (int32_t slot = 0; slot < kFlareSlots; ++slot) {
        if (!m->valid[slot])
            return -1;
        if (m->free[slot]) {
            m->flares[slot]->hidden = 0;
            Copy3(position, m->flares[slot]->head.position);
            m->free[slot] = 0;
            return slot;
        }
    }
    return -1;
}

// Ignored unless the slot is in range, valid and taken.
void SetFlareSlotPosition(const float position[3], int32_t slot)
{
    FlareManager* m = g_FlareManager;
    if (m && slot >= 0 && slot < kFlareSlots && m->valid[slot] && !m->free[slot])
        Copy3(position, m->flares[slot]->head.position);
}

// Hides the flare and frees the slot; UpdateLensFlare then fades it out over up to 16 updates.
void KillFlareSlot(int32_t slot)
{
    FlareManager* m = g_FlareManager;
    if (m && slot >= 0 && slot < kFlareSlots && m->valid[slot] && !m->free[slot]) {
        m->flares[slot]->hidden = 1;
        m->free[slot] = 1;
    }
}
