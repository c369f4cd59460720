/*
 * Turns the keyframe player's list of visible channels into display-list commands for a cut-scene,
 * or for scene objects placed in a race track's view. SceneRender resets the per-frame state (the
 * light table, the lights-built flag, the last bike and the glow eye) and then sends each channel,
 * in list order, to a drawer chosen by its type. Because the list is in type order, the camera
 * channel (1) sets the view, sky and projection matrices, fog and glow eye before any later
 * channel reads them. Light channels (3–10) fill the light table before it is emitted, which
 * happens on the first placed model. Bikes and the ship record themselves so that a later flames
 * channel (42) can find them. Each drawer first checks the frame's command list, data pool and
 * matrix pool with Room. Placements go through ScenePlacement, which uses the scene's own axes or,
 * in track mode, the race view's eye-relative axes.
 */
#include "world/scenes/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/float_matrix.h"
#include "common/random.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "frontend/quad_batch.h"
#include "present/frame/game_frame.h"
#include "present/frame/screen_overlays.h"
#include "present/lighting/object_lights.h"
#include "present/text/sprites.h"
#include "present/text/text_printer.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/viewports.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "world/effects/blasts.h"
#include "world/objects/bike_lights.h"
#include "world/objects/flame_textures.h"
#include "world/objects/lens_flares.h"
#include "world/objects/model_glows.h"
#include "world/objects/spinning_billboards.h"
#include "world/objects/track_emitters.h"
#include "world/scenes/animated_scenes.h"
#include "world/scenes/keyframe_player.h"

// Nonzero selects track mode: the camera channel is skipped, placements are made eye-relative with
// y and z swapped and culled by g_SceneFarLimit, and light directions are remapped the same way.
uint32_t g_SceneTrackMode = 0;
// Added to each channel position in track mode, after its y and z are swapped; ScenePlacement
// relies on it already being relative to the race view's eye.
float g_SceneOrigin[3] = {};
// Track-mode cull distance: a placement whose eye-relative translation is longer than this is not
// drawn.
float g_SceneFarLimit = 0.0f;
// The view that overlays, reflections and effect objects use; the camera channel points it at
// g_SceneCamera.
ViewCamera* g_SceneView = nullptr;
ViewCamera g_SceneCamera = {};
// Entry 0 supplies the ambient colour and entries 1–7 the seven directional lights; light channel
// types 3–10 write entries 0–7, so type 3 sets the ambient.
SceneLight g_SceneLightTable[8] = {};
// Camera view times projection; ViewProjectionBack reloads it after a layer drawn under the sky
// matrix.
Mtx* g_SceneViewMatrix = nullptr;
// The same projection looking from the origin along the camera direction, with no eye translation;
// used for the overlay grid, deferred effect lists and flames.
Mtx* g_SceneSkyMatrix = nullptr;
// Cleared at the start of each SceneRender and set by a drawn bike (13–23, 39) or ship (36); the
// flames channel draws from it.
AnimChannel* g_SceneLastBike = nullptr;
// Copied from the instance's key by SceneRender; the light pulse, title fade, bank presets and
// spinner angle all read it.
uint32_t g_SceneKey = 0;

namespace {

constexpr uint32_t kOpaqueMode = 0xC8103078;
constexpr uint32_t kSceneGeometry = 0x12205;
// Room one channel's draw may need at most.
constexpr int kChannelCommands = 64;
constexpr int kChannelPoolBytes = 256;

// Zero until the first successful placement of a frame emits the light table; SceneRender clears
// it so each frame's light channels are picked up.
uint32_t g_lightsBuilt = 0;
// The last camera channel's fog colour, the overlays' colour.
uint8_t g_sceneFog[3] = {};

// Where the camera looks from, in the space the placements are made in: the
// scene's own space once a camera channel ran, the eye-relative race view in
// track mode. The glows turn to face it.
struct GlowEye {
    bool known;
    float eye[3], forward[3], up[3];
};
GlowEye g_glowEye = {};

// The glow sprite's quad is 100 units across; a glow of size 1 is 25.
constexpr float kGlowQuadScale = 0.25f;

// Computes the pool's end by treating the pool as starting directly after the kFrameListCommands
// command slots and running kFramePoolBytes.
uint8_t* FramePoolEnd()
{
    return reinterpret_cast<uint8_t*>(g_FrameListStart + kFrameListCommands) + kFramePoolBytes;
}

// False when the frame's list or matrix pool is not allocated. Otherwise it requires
// kChannelCommands free commands, kChannelPoolBytes free pool bytes and `matrices` free matrix
// slots; Room(0) checks only the list and the pool.
bool Room(int matrices)
{
    if (!g_FrameListStart || !g_MatrixPool)
        return false;
    return g_FrameListStart + kFrameListCommands - g_DisplayListPtr >= kChannelCommands &&
           FramePoolEnd() - g_FramePoolPtr >= kChannelPoolBytes &&
           g_MatrixCount + matrices <= kMatrixPoolSlots;
}

// Hands out the current pool position and moves it on by the type's size rounded up to 16, so a
// 24-byte type takes 32 bytes. It does no bounds check of its own; callers run Room first.
template <typename T> T* TakeFromPool()
{
    auto* at = reinterpret_cast<T*>(g_FramePoolPtr);
    g_FramePoolPtr += (sizeof(T) + 15) & ~size_t{15};
    return at;
}

// Each matrix-pool entry holds two copies, and the frame parity picks one, so consecutive frames
// write different copies. The count is not checked here; Room(n) accounts for it.
Mtx* TakeMatrix()
{
    return &g_MatrixPool[g_MatrixCount++].parity[g_FrameParity & 1];
}

// The matrix command refers to the pool copy by its console address, not to m, so m may be a
// local.
void LoadMatrix(const Mtx& m, uint32_t params)
{
    Mtx* slot = TakeMatrix();
    *slot = m;
    AppendGbi(dl::Matrix(console::ToConsole(slot), params));
}

// Packs red into the high byte and alpha into the low one.
uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return uint32_t{r} << 24 | uint32_t{g} << 16 | uint32_t{b} << 8 | a;
}

// Subtracts 128 from the random draw to centre it on zero, then scales it by amount;
// SceneDrawCamera uses 1/192.
float Shake(float amount)
{
    return static_cast<float>(static_cast<int32_t>(Random(256)) - 128) * amount;
}

// Builds one Lights7 block in the pool from the light table. The ambient comes from entry 0 and
// lights 0–6 from entries 1–7, and every colour is written to both colour fields. Directions are
// remapped into the placement axes: track mode gives (x, z, −y), with x negated on a mirrored
// track, and scene mode gives (x, −y, z). For example, (10, 20, 30) becomes (10, 30, −20) in track
// mode.
void SceneEmitLights()
{
    auto* lights = TakeFromPool<Lights7>();
    std::memset(lights, 0, sizeof *lights);
    for (int c = 0; c < 3; ++c)
        lights->ambient.colour[c] = lights->ambient.colourCopy[c] = g_SceneLightTable[0].colour[c];
    for (int i = 0; i < 7; ++i) {
        const SceneLight& from = g_SceneLightTable[i + 1];
        ConsoleLight& to = lights->light[i];
        for (int c = 0; c < 3; ++c)
            to.colour[c] = to.colourCopy[c] = from.colour[c];
        const int8_t* d = from.direction;
        if (g_SceneTrackMode) {
            to.direction[0] = static_cast<int8_t>(g_MirrorTrack ? -d[0] : d[0]);
            to.direction[1] = d[2];
            to.direction[2] = static_cast<int8_t>(-d[1]);
        } else {
            to.direction[0] = d[0];
            to.direction[1] = static_cast<int8_t>(-d[1]);
            to.direction[2] = d[2];
        }
    }
    AppendLightLoads(&g_DisplayListPtr, lights);
    // Loaded once per frame: light channels reached after this point no longer reach the lights.
    g_lightsBuilt = 1;
}

// Places the channel as the modelview (kept in `placed` for the glows);
// false when culled or out of room.
bool SceneChannelMatrix(const AnimChannel& channel, float scale, Mtx* placed = nullptr)
{
    Mtx m;
    // Placement is tried first, so a culled channel spends neither a matrix nor the light load.
    // The lights are emitted just before the first modelview, so every model drawn after it is lit
    // by this frame's table.
    if (!ScenePlacement(channel, scale, &m) || !Room(1))
        return false;
    if (!g_lightsBuilt)
        SceneEmitLights();
    LoadMatrix(m, kMtxLoad);
    if (placed)
        *placed = m;
    return true;
}

// Sets the scene camera from a type-1 channel; in track mode the race camera stays in charge and
// nothing happens.
void SceneDrawCamera(AnimChannel& channel)
{
    if (g_SceneTrackMode)
        return;
    const uint8_t* fog = channel.params;
    // The clear-colour hook gets the fog colour; a pipe sync and two-cycle mode follow it before
    // the matrices are built.
    if (g_SceneClearColourHook) {
        g_SceneClearColourHook(fog[0], fog[1], fog[2]);
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleTwo));
    }
    float eye[3], target[3];
    const float* u = channel.up;
    const float* d = channel.direction;
    Copy3(channel.position, eye);
    for (int i = 0; i < 3; ++i)
        target[i] = eye[i] + d[i];
    // Event 3 adds the same random offset per axis to both eye and target, so the view jitters in
    // place while its direction stays exact.
    if (channel.scene.eventId == 3) {
        for (int i = 0; i < 3; ++i) {
            const float s = Shake(1.0f / 192.0f);
            eye[i] += s;
            target[i] += s;
        }
    }
    ViewCamera& cam = g_SceneCamera;
    // ViewCamera holds negated positions with y and z swapped; the up vector is only swapped.
    Set3(cam.eye, -eye[0], -eye[2], -eye[1]);
    Set3(cam.target, -target[0], -target[2], -target[1]);
    Set3(cam.up, u[0], u[2], u[1]);
    // The field of view is value × 33, so a value of 1.0 gives 33; the same figure feeds the
    // perspective below with aspect 1.33, near 160 and far 20000.
    cam.farDistance = 0x4000;
    cam.followedBike = nullptr;
    cam.fieldOfView = channel.value * 33.0f;
    g_SceneView = &cam;

    Mtx projection, look;
    uint16_t perspNorm = 0;
    MatPerspective(&projection, &perspNorm, channel.value * 33.0f, 1.33f, 160.0f, 20000.0f, 1.0f);
    g_SceneViewMatrix = TakeMatrix();
    // Built in placement space, where x and z are negated as in ScenePlacement's scene branch, so
    // placed channels line up with this view.
    MatLookAt(&look, -eye[0], eye[1], -eye[2], -target[0], target[1], -target[2], u[0], -u[1], u[2]);
    MatCatL(&look, &projection, g_SceneViewMatrix);
    // The look-at from the origin along the direction (in ViewCamera axis order) gives the
    // rotation-only sky matrix, which is also stored as the camera's view projection for this
    // parity.
    g_SceneSkyMatrix = TakeMatrix();
    MatLookAt(&look, 0, 0, 0, -d[0], -d[2], -d[1], u[0], u[2], u[1]);
    MatCatL(&look, &projection, g_SceneSkyMatrix);
    cam.viewProjection[g_FrameParity & 1] = *g_SceneSkyMatrix;
    cam.perspNorm = perspNorm;

    // Records the eye in placement space so that glows drawn later this frame can face it.
    g_glowEye.known = true;
    Set3(g_glowEye.eye, -eye[0], eye[1], -eye[2]);
    Set3(g_glowEye.forward, -d[0], d[1], -d[2]);
    Set3(g_glowEye.up, u[0], -u[1], u[2]);

    AppendGbi(dl::PerspNormalise(perspNorm));
    AppendGbi(dl::Matrix(console::ToConsole(g_SceneViewMatrix), kMtxProjection | kMtxLoad));
    // Fog depth comes from params[3] and fog colour from params[0..2]; the colour is kept so the
    // overlays can be drawn in the same fog.
    AppendGbi(dl::MoveWord(kMoveWordFog, 0, SceneFogWord(channel.params[3])));
    AppendGbi(dl::SetFogColor(Rgba(fog[0], fog[1], fog[2], 255)));
    for (int i = 0; i < 3; ++i)
        g_sceneFog[i] = fog[i];
}

// Types 3–10 write table entries 0–7. Each direction component is scaled by 128 and clamped to
// ±127, so 1.0 becomes 127 and 0.5 becomes 64. The colour is params[0..2] scaled by the pulse
// factor, which lies between 0 and 1.
void SceneDrawLight(AnimChannel& channel)
{
    SceneLight& light = g_SceneLightTable[channel.type - 3];
    for (int i = 0; i < 3; ++i)
        light.direction[i] = static_cast<int8_t>(std::clamp(channel.direction[i] * 128.0f, -127.0f, 127.0f));
    const float k = SceneLightPulse(channel.value, g_SceneKey, channel.roll);
    for (int i = 0; i < 3; ++i)
        light.colour[i] = static_cast<uint8_t>(static_cast<int32_t>(channel.params[i] * k));
}

void ViewProjectionBack()
{
    // Does nothing until a camera channel has set the matrix, and always does nothing in track
    // mode, where the race's projection stays.
    if (g_SceneViewMatrix && !g_SceneTrackMode)
        AppendGbi(dl::Matrix(console::ToConsole(g_SceneViewMatrix), kMtxProjection | kMtxLoad));
}

void SkyProjection()
{
    if (g_SceneSkyMatrix && !g_SceneTrackMode)
        AppendGbi(dl::Matrix(console::ToConsole(g_SceneSkyMatrix), kMtxProjection | kMtxLoad));
}

// The render state a channel's draw starts from, after a glow or an effect
// changed it.
void RestoreModelState()
{
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::Texture(0x8000, 0x8000));
    AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleTwo));
    AppendGbi(dl::SetOtherModeH(kModeTlut, 0x8000));
    AppendGbi(dl::RenderMode(kOpaqueMode));
    AppendGbi(dl::SetGeometryMode(kSceneGeometry));
}

// The backdrop and the cloud grid behind a scene, faded by the channel's
// value, in the camera's fog colour; they compare depth rather than clear
// it, so they show only where the scene has drawn nothing.
void SceneDrawOverlays(AnimChannel& channel)
{
    // The layers check their own room in the list and the pool.
    if (channel.value <= 0.01f || g_SceneView == nullptr || !Room(0))
        return;
    const ViewCamera& view = *g_SceneView;
    const uint8_t* p = channel.params;
    // The slot bytes are signed: 0xFF is slot 0.
    if (p[1] < 255)
        DrawOverlaySlot(static_cast<int8_t>(p[0]),
                        static_cast<int32_t>(static_cast<float>(255 - p[1]) * channel.value), view,
                        view.fieldOfView, g_sceneFog, 0, 0);
    SkyProjection();
    if (p[3] < 255)
        DrawOverlayGrid(static_cast<int8_t>(p[2]),
                        static_cast<int32_t>(static_cast<float>(255 - p[3]) * channel.value), view,
                        view.fieldOfView, g_sceneFog, 0, 0);
    RestoreModelState();
    ViewProjectionBack();
}

// Builds reflection look-at data for the next reflective model. It takes the camera's eye-to-`at`
// vector, or the target-to-eye vector when `at` equals the eye, crosses it with the camera up, and
// passes the result as the look direction. The look-at lives in the pool; its two entries are
// moved in and g_LookAtCount is counted up.
void AppendReflection(const float at[3])
{
    float eye[3], target[3], d[3], across[3];
    const ViewCamera* cam = g_SceneView;
    if (!cam)
        return;
    Copy3(cam->eye, eye);
    Copy3(cam->target, target);
    Sub3(at, eye, d);
    if (Dot3(d, d) == 0.0f)
        Sub3(eye, target, d);
    CrossProduct(d, cam->up, across);
    auto* look = TakeFromPool<LookAt>();
    Mtx view;
    MatLookAtReflect(&view, look, 0, 0, 0, across[0], across[1], across[2], cam->up[0], cam->up[1],
                     cam->up[2]);
    AppendGbi(dl::MoveMem(kMoveMemLookAtX, console::ToConsole(&look->entry[0])));
    AppendGbi(dl::MoveMem(kMoveMemLookAtY, console::ToConsole(&look->entry[1])));
    g_LookAtCount++;
}

// Type 13 shows the scene's chosen bike, types 14–23 show slots 0–9 (type 16 gives slot 2), and
// any other type gives slot 0. A slot outside the front-end table gives null.
const BikeModelRoot* BikeOfChannel(int32_t type)
{
    int32_t index = 0;
    if (type == 13)
        index = g_SceneBike;
    else if (type >= 14 && type <= 23)
        index = type - 14;
    if (index < 0 || index >= kFrontEndBikeSlots)
        return nullptr;
    return g_FrontEndBikeModels[index];
}

// Skips a zero list. The translation is pushed, so the pop afterwards returns to the centred model
// matrix for the next part.
void CallPart(uint32_t list, const float at[3])
{
    if (!list)
        return;
    Mtx t;
    MatTranslate(&t, at[0], at[1], at[2]);
    LoadMatrix(t, kMtxPush);
    AppendGbi(dl::Call(list));
    AppendGbi(dl::PopMatrix());
}

void SceneDrawBike(AnimChannel& channel)
{
    const BikeModelRoot* model = BikeOfChannel(channel.type);
    if (!model || !Room(4))
        return;
    const float keptPosition[3] = {channel.position[0], channel.position[1], channel.position[2]};
    const float keptValue = channel.value;
    // Type 39 is drawn at scale 1 with its position shaken by |value − 1| × 0.01; a value of 3
    // shakes by up to about 0.02 × 128 per axis.
    if (channel.type == 39) {
        const float amount = std::fabs(channel.value - 1.0f) * 0.01f;
        for (float& p : channel.position)
            p += Shake(amount);
        channel.value = 1.0f;
    }
    const bool placed = SceneChannelMatrix(channel, channel.value);
    // Position and value are put back straight after placement, so the reflection below and the
    // flames channel see the unshaken values.
    Copy3(keptPosition, channel.position);
    channel.value = keptValue;
    if (!placed)
        return;
    g_SceneLastBike = &channel;
    AppendReflection(channel.position);
    // Points segments 4, 6, 7 and 8 at a single end command in the pool, so any call made through
    // those segments returns at once.
    auto* empty = TakeFromPool<GbiCommand>();
    *empty = dl::End();
    for (uint32_t segment : {4u, 6u, 7u, 8u})
        AppendGbi(dl::Segment(segment, console::ToConsole(empty)));
    AppendGbi(dl::RenderMode(kOpaqueMode));
    const float* a = model->frontReference;
    const float* b = model->rearReference;
    Mtx centre;
    // Moves the model so the midpoint of its front and rear references sits at the placement:
    // front (0, 0, 100) and rear (0, 0, −60) give a translation of (0, 0, −20). The two part lists
    // are then drawn at the reference points.
    MatTranslate(&centre, -(a[0] + b[0]) / 2, -(a[1] + b[1]) / 2, -(a[2] + b[2]) / 2);
    LoadMatrix(centre, 0);
    if (model->displayLists[0])
        AppendGbi(dl::Call(model->displayLists[0]));
    CallPart(model->displayLists[1], a);
    CallPart(model->displayLists[2], b);
}

void SceneDrawRider(AnimChannel& channel)
{
    // Two matrices are needed: the placement and the pose below it.
    if (!Room(2) || !SceneChannelMatrix(channel, channel.value))
        return;
    Mtx pose;
    MatPosition(&pose, 180.0f, 180.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    LoadMatrix(pose, 0);
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleOne));
    AppendGbi(dl::SetOtherModeH(kModeTlut, 0x8000));
    AppendGbi(dl::SetGeometryMode(0x22000));
    AppendGbi(dl::RenderMode(0x552078));
    // Type 24 uses the scene's bike number wrapped into 0–12, so −1 gives 12; types 25–34 give
    // characters 0–9.
    const int32_t character = channel.type == 24 ? ((g_SceneBike % 13) + 13) % 13 : channel.type - 25;
    // Event 0 draws animation 5 at time 0. Any other event uses its mapped animation at the
    // rider's action time, and draws nothing when the mapping gives 0.
    if (channel.scene.eventId == 0) {
        g_SceneRiderHooks.draw(character, 5, 0);
    } else if (uint32_t animation = SceneAnimForEvent(channel.scene.eventId)) {
        g_SceneRiderHooks.draw(character, animation, channel.scene.actionTime);
    }
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleTwo));
}

// Above 1, a value becomes a byte: (value − 1) × scale clamped to 0–255, so 1.5 at scale 255 gives
// 127 and anything at or below 1 gives 0.
uint32_t FadeByte(float value, float scale)
{
    return static_cast<uint32_t>(std::clamp((value - 1.0f) * scale, 0.0f, 255.0f));
}

// Two bars above the title and two below, each pair shading from the faded
// grey at the middle to a warm brown at its outer ends.
void DrawTitleBars(uint32_t grey, uint32_t alpha)
{
    if (!g_QuadBatchBuffer)
        return;
    // The quad batch's colours: red in the low byte, alpha in the high one.
    const uint32_t middle = alpha << 24 | grey << 16 | grey << 8 | grey;
    const uint32_t outer = alpha << 24 | 0x506090u;
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::Texture(0x8000, 0x8000, false));
    // BatchQuad writes through a local cursor, which is stored back after the flush so the batch's
    // commands become part of the list.
    GbiCommand* cursor = g_DisplayListPtr;
    // Rows at y −44 and 28, each made of two 96-wide halves meeting at x 0; the corner colours put
    // the middle colour where the halves meet.
    for (int16_t y : {int16_t{-44}, int16_t{28}}) {
        BatchQuad(&cursor, -96, y, 96, 2, 0, 0, 0, outer, middle, middle, outer);
        BatchQuad(&cursor, 0, y, 96, 2, 0, 0, 0, middle, outer, outer, middle);
    }
    FlushQuadBatch(&cursor);
    g_DisplayListPtr = cursor;
    AppendGbi(dl::Texture(0x8000, 0x8000));
}

void SceneDrawTitle()
{
    // An empty title draws nothing, not even the bars.
    if (g_SceneTitleText[0] == 0)
        return;
    Mtx place;
    MatPosition(&place, -90.0f, 0.0f, 0.0f, 0.65f, -10.0f, -7.0f, 4.0f);
    LoadMatrix(place, 0);
    // The fade starts at key 465 (v 0), reaches 70 at key 500 and is full (255) from key 593. grey
    // runs from 128 to 255 and v serves as both text alpha and bar alpha.
    const int32_t v = std::clamp(static_cast<int32_t>(g_SceneKey) * 2 - 930, 0, 255);
    const uint32_t grey = static_cast<uint32_t>(v / 2 + 128);
    // Text mode: the glyph quads are seen from either side and not fogged;
    // white primitive colour, so a glow or flame drawn before does not tint
    // the title.
    AppendGbi(dl::ClearGeometryMode(kGeomCullBack | kGeomCullFront | kGeomFog | kGeomLighting));
    AppendGbi(dl::SetPrimColor(0xFFFFFFFF));
    GbiCommand* cursor = g_DisplayListPtr;
    BeginText(&cursor);
    SetTextQuadMode(&cursor, 0);
    PrintText(&cursor, "/mzcglrs", 0, 16, grey | grey << 8 | grey << 16, 0xFF808080u, v, 0, -64, 1, 240,
              g_SceneTitleText);
    ClearTextQuadMode(&cursor);
    EndText(&cursor);
    g_DisplayListPtr = cursor;
    DrawTitleBars(grey, static_cast<uint32_t>(v));
    // Restores the geometry mode that the text setup cleared.
    AppendGbi(dl::SetGeometryMode(kSceneGeometry));
}

void DrawSpriteChannel(const SpriteBank* bank, uint32_t frame, int16_t x, int16_t y, uint32_t colour)
{
    // Nothing is drawn without a bank; the colour is set as the primitive colour before the sprite
    // batch begins.
    if (!bank)
        return;
    GbiCommand* cursor = g_DisplayListPtr;
    AppendGbi(&cursor, dl::SetPrimColor(colour));
    BeginSprites(&cursor);
    DrawSprite(&cursor, bank, frame, x, y, 0x10000);
    EndSprites(&cursor);
    g_DisplayListPtr = cursor;
}

// Types 36, 37, 54, 59 and 43–50 are placed at scale 1, because their value drives a shake or a
// fade instead; type 62 is placed at 0.035 and the rest are scaled by their value.
float ModelScale(const AnimChannel& channel)
{
    switch (channel.type) {
    case 36:
    case 37:
    case 54:
    case 59:
        return 1.0f;
    case 62:
        return 0.035f;
    default:
        return channel.type >= 43 && channel.type <= 50 ? 1.0f : channel.value;
    }
}

// Calls the channel's lists of the loaded bank; false when there is none to
// call (no bank, the channel faded out, or its list missing).
bool CallBankLists(const AnimChannel& channel)
{
    // The bank is a table of 32-bit list words read through memcpy, so it needs no alignment; type
    // 43 uses word 0 and type 50 uses word 7.
    const uint8_t* bank = g_SceneResources.bank;
    if (!bank || channel.value <= 1.01f)
        return false;
    auto word = [&](int index) {
        uint32_t w;
        std::memcpy(&w, bank + 4 * index, 4);
        return w;
    };
    const int index = channel.type - 43;
    // Every word from 0 up to the channel's own must be nonzero, so a gap earlier in the table
    // also stops the later channels.
    for (int i = 0; i <= index; ++i)
        if (word(i) == 0)
            return false;
    // Type 43 also calls list 8 when words 0–8 are all set. Preset 8 goes to 3 before that call
    // only while the key is below 120, and to 2 after it.
    if (channel.type == 43) {
        bool reflected = true;
        for (int i = 0; i <= 8 && reflected; ++i)
            reflected = word(i) != 0;
        if (reflected) {
            if (g_SceneKey < 120)
                AppendGbi(dl::RenderPreset(8, 3));
            AppendGbi(dl::Call(word(8)));
            AppendGbi(dl::RenderPreset(8, 2));
        }
    }
    AppendGbi(dl::Call(word(index)));
    return true;
}

void DrawBankList(AnimChannel& channel)
{
    // The primitive grey is the value above 1 made a byte, so 1.5 gives 127.
    const uint8_t grey = static_cast<uint8_t>(FadeByte(channel.value, 255.0f));
    AppendGbi(dl::SetPrimColor(Rgba(grey, grey, grey, 255)));
    AppendGbi(dl::RenderPreset(4, 1));
    AppendGbi(dl::RenderPreset(2, 0));
    AppendGbi(dl::RenderPreset(6, channel.type == 43 ? 0 : 1));
    if (!CallBankLists(channel)) {
        // mended: with no list to draw the presets stayed on, colouring
        // whatever the scene drew after the channel.
        AppendGbi(dl::RenderPreset(4, 0));
        AppendGbi(dl::RenderPreset(6, 0));
        return;
    }
    // After a drawn list, presets 4, 6, 5 and 8 are all switched off.
    for (uint32_t preset : {4u, 6u, 5u, 8u})
        AppendGbi(dl::RenderPreset(preset, 0));
}

void CallList(uint32_t list)
{
    if (list)
        AppendGbi(dl::Call(list));
}

// A glow sprite at (x, y, z) of a model (the placement `placed`, made at the
// model's scale), `size` at that scale, turned to face the camera.
void SceneDrawGlow(float modelScale, const Mtx& placed, const float at[3], float size, uint32_t rgba)
{
    // Skipped until a camera channel or track mode has set the glow eye this frame.
    if (!g_glowEye.known || !Room(1))
        return;
    float centre[3];
    // Transforms the glow point by the placement, with the translation in elements 12–14.
    for (int k = 0; k < 3; ++k)
        centre[k] =
            at[0] * placed.m[k] + at[1] * placed.m[4 + k] + at[2] * placed.m[8 + k] + placed.m[12 + k];
    // In quad units: a glow of size 7 at scale 1 gives 1.75, a quad 175 units across.
    const float s = size * modelScale * kGlowQuadScale;
    Mtx scale, basis, m;
    MakeScale(&scale, s, s, s);
    const GlowEye& e = g_glowEye;
    AlignBasis(&basis, e.forward[0], e.forward[1], e.forward[2], e.up[0], e.up[1], e.up[2]);
    MatMul(&scale, &basis, &m);
    OffsetMatrix(&m, &m, centre[0], centre[1], centre[2]);
    LoadMatrix(m, kMtxLoad);
    AppendGbi(dl::Call(console::ToConsole(EffectSetupList())));
    AppendGbi(dl::SetPrimColor(rgba));
    AppendGbi(dl::Call(console::ToConsole(EffectGlowTexList())));
    for (uint32_t preset : {kPresetPremultiply, kPresetPrimColour, kPresetModulate})
        AppendGbi(dl::RenderPreset(preset, 1));
    AppendGbi(dl::Call(console::ToConsole(EffectGlowQuadList())));
    for (uint32_t preset : {kPresetPremultiply, kPresetPrimColour, kPresetModulate})
        AppendGbi(dl::RenderPreset(preset, 0));
    // The glow's presets are switched back off and the model state restored before the next model.
    RestoreModelState();
}

// A glow on a track model: the point in model units, the size and the colour.
struct SceneGlow {
    float at[3];
    float size;
    uint32_t rgba;
};

// A track scene model and the glows on it; nothing when the track did not
// load the model.
void DrawTrackModel(const AnimChannel& channel, const Mtx& placed, uint32_t list, const SceneGlow* glows,
                    int count)
{
    if (!list)
        return;
    AppendGbi(dl::Call(list));
    for (int i = 0; i < count; ++i)
        SceneDrawGlow(channel.value, placed, glows[i].at, glows[i].size, glows[i].rgba);
}

// The screen picture: the 64 x 32 picture of the cut-scene data on a quad
// five units a texel, centred on the channel.
void DrawScreenPicture(const AnimChannel& channel)
{
    uint8_t* picture = g_SceneResources.screenPicture;
    // Needs a value above 0.01, the picture, a quad batch and at least kScreenPictureBytes of
    // picture data; the palette is read from kScreenPicturePalette inside it.
    if (channel.value <= 0.01f || !picture || !g_QuadBatchBuffer ||
        g_SceneResources.screenPictureSize < kScreenPictureBytes)
        return;
    AppendGbi(dl::RenderMode(0x0C1849D8));
    AppendGbi(dl::SetTlut256(console::ToConsole(picture + kScreenPicturePalette)));
    AppendGbi(dl::SetTexture(console::ToConsole(picture), 64, 32, 1, 2, 0, 1));
    GbiCommand* cursor = g_DisplayListPtr;
    BatchQuadUV(&cursor, -160, -80, 320, 160, 0, 0, 0, 64 << 5, 32 << 5, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                0xFFFFFFFF, false);
    FlushQuadBatch(&cursor);
    g_DisplayListPtr = cursor;
}

// The spinner: a disc turning with the key at the speed of parameter 3,
// swinging round the channel's position, while the roll gives it alpha.
void SceneDrawSpinner(const AnimChannel& channel)
{
    const uint32_t list = g_SceneResources.spinner;
    if (channel.roll <= 0.0f || !list || !Room(1))
        return;
    // params[3] is read as a signed speed. The angle in degrees is key × speed / 16, so key 160 at
    // speed 8 gives 80 degrees; a negative speed turns the other way.
    const int32_t speed = static_cast<int8_t>(channel.params[3]);
    const float angle = static_cast<float>(g_SceneKey) * static_cast<float>(speed) / 16.0f;
    const float sn = SinF(angle * kDegToRad), cs = CosF(angle * kDegToRad);
    Mtx m;
    // The disc's facing leans with the angle and with value − 1, and the offset moves it round a
    // circle of radius 2048.
    AlignBasis(&m, sn / 2.0f - (channel.value - 1.0f), cs / 2.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    OffsetMatrix(&m, &m, sn * 2048.0f, cs * 2048.0f, 0.0f);
    LoadMatrix(m, 0);
    AppendGbi(dl::RenderMode(0x0C1849D8));
    const uint8_t* p = channel.params;
    // The roll, clamped to 0–255, is the disc's alpha; a roll of zero or below was already turned
    // away above.
    const uint8_t alpha = static_cast<uint8_t>(std::clamp(channel.roll, 0.0f, 255.0f));
    AppendGbi(dl::SetPrimColor(Rgba(p[0], p[1], p[2], alpha)));
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::Call(list));
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
}

void SceneDrawModel(AnimChannel& channel)
{
    const int32_t type = channel.type;
    if (!Room(2))
        return;
    // Types 36 and 37 are shaken by |value − 1| × 0.01 (position for 36, direction and up for 37);
    // all three vectors are restored right after placement.
    const float keptPosition[3] = {channel.position[0], channel.position[1], channel.position[2]};
    const float keptDirection[3] = {channel.direction[0], channel.direction[1], channel.direction[2]};
    const float keptUp[3] = {channel.up[0], channel.up[1], channel.up[2]};
    const float amount = std::fabs(channel.value - 1.0f) * 0.01f;
    if (type == 36)
        for (float& p : channel.position)
            p += Shake(amount);
    if (type == 37)
        for (int i = 0; i < 3; ++i) {
            channel.direction[i] += Shake(amount);
            channel.up[i] += Shake(amount);
        }
    Mtx at;
    const bool placed = SceneChannelMatrix(channel, ModelScale(channel), &at);
    Copy3(keptPosition, channel.position);
    Copy3(keptDirection, channel.direction);
    Copy3(keptUp, channel.up);
    if (!placed)
        return;
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetGeometryMode(kGeomLighting));
    AppendGbi(dl::RenderMode(kOpaqueMode));
    const SceneResources& res = g_SceneResources;
    const uint32_t white = 0xFFFFFF00u;
    switch (type) {
    case 35:
        if (res.hall) {
            AppendGbi(dl::RenderMode(0xC8112058));
            AppendGbi(dl::Call(res.hall));
            AppendGbi(dl::RenderMode(kOpaqueMode));
        }
        break;
    case 36:
        CallList(res.ship);
        // The ship counts as the last bike so that the flames channel can draw from it.
        g_SceneLastBike = &channel;
        break;
    case 37:
        CallList(res.tower);
        break;
    case 38:
        // Drawn only when the shot flag is clear and the first reflected list is loaded; the
        // second list is tinted by the channel's four parameters as the environment colour.
        if (!g_SceneShotKind9 && res.reflected[0]) {
            AppendReflection(channel.position);
            AppendGbi(dl::Call(res.reflected[0]));
            AppendGbi(dl::RenderMode(0xC81049D8));
            const uint8_t* p = channel.params;
            AppendGbi(dl::SetEnvColor(Rgba(p[0], p[1], p[2], p[3])));
            CallList(res.reflected[1]);
        }
        break;
    case 40: {
        static const SceneGlow kGlows[4] = {{{221.67f, -520.68f, -299.20f}, 7.0f, 0x0040FFC0},
                                            {{-240.95f, -525.10f, -297.02f}, 7.0f, 0x0040FFC0},
                                            {{210.50f, -542.78f, 752.13f}, 7.0f, 0x0040FFC0},
                                            {{-214.46f, -538.35f, 743.25f}, 7.0f, 0x0040FFC0}};
        DrawTrackModel(channel, at, res.trackModel[0], kGlows, 4);
        break;
    }
    case 41: {
        static const SceneGlow kGlows[1] = {{{5.018f, 3.601f, 1650.21f}, 16.0f, 0xFF8000E0}};
        AppendGbi(dl::RenderPreset(7, 0));
        AppendGbi(dl::RenderMode(0x0C192078));
        DrawTrackModel(channel, at, res.trackModel[1], kGlows, 1);
        break;
    }
    case 52: {
        static const SceneGlow kGlows[2] = {{{232.15f, -101.86f, 947.76f}, 10.0f, 0x0064C8C0},
                                            {{-238.87f, -101.86f, 942.16f}, 10.0f, 0x0064C8C0}};
        DrawTrackModel(channel, at, res.trackModel[2], kGlows, 2);
        break;
    }
    case 53: {
        static const SceneGlow kGlows[1] = {{{8.865f, -61.236f, 1757.83f}, 32.0f, 0x0000FFC0}};
        DrawTrackModel(channel, at, res.trackModel[3], kGlows, 1);
        break;
    }
    case 62:
        SceneDrawSpinner(channel);
        break;
    case 51: {
        // The badge grey is (value − 1) × 208, so a value of 2 gives 208.
        const uint8_t c = static_cast<uint8_t>(static_cast<int32_t>((channel.value - 1.0f) * 208.0f));
        AppendGbi(dl::RenderMode(0x553078));
        for (uint32_t preset : {4u, 6u, 5u})
            AppendGbi(dl::RenderPreset(preset, 1));
        DrawSpriteChannel(res.badge, 0, 560, 400, Rgba(c, c, c, 0xFE));
        for (uint32_t preset : {4u, 6u, 5u})
            AppendGbi(dl::RenderPreset(preset, 0));
        break;
    }
    case 55:
        CallList(res.title);
        SceneDrawTitle();
        break;
    case 56:
    case 57:
    case 58:
    case 63:
    case 64: {
        static const struct {
            int32_t type, frame, x;
        } kStrip[5] = {{56, 4, 792}, {57, 3, 676}, {58, 2, 544}, {63, 1, 424}, {64, 0, 72}};
        // Each strip type draws one sprite frame at its own x and y 336, with alpha (value − 1) ×
        // 255 (127 at 1.5) used both for preset 0 and as the sprite colour's alpha.
        const uint8_t a = static_cast<uint8_t>(static_cast<int32_t>((channel.value - 1.0f) * 255.0f));
        for (const auto& s : kStrip)
            if (s.type == type) {
                AppendGbi(dl::RenderPreset(0, a));
                DrawSpriteChannel(res.strip, static_cast<uint32_t>(s.frame), static_cast<int16_t>(s.x), 336,
                                  white | a);
            }
        break;
    }
    case 60: {
        Mtx turn;
        // Turns the ring by −5 per frame-counter tick, independent of the key.
        MatRotateRPY(&turn, 0.0f, 0.0f, -5.0f * static_cast<float>(g_FrameCounter));
        LoadMatrix(turn, 0);
        AppendReflection(channel.position);
        CallList(res.ring);
        break;
    }
    case 54:
        DrawScreenPicture(channel);
        break;
    case 59:
        // Needs the texture, at least kScreenTextureBytes of it, and the glow list; alpha is
        // (value − 1) × 256, so 1.5 gives 128.
        if (res.screenTexture && res.screenTextureSize >= kScreenTextureBytes && res.glowList) {
            const uint8_t a = static_cast<uint8_t>(static_cast<int32_t>((channel.value - 1.0f) * 256.0f));
            AppendGbi(dl::SetTextureTinted(console::ToConsole(res.screenTexture), 64, 8, 2, 0, 2, 2));
            AppendGbi(dl::SetPrimColor(white | a));
            for (uint32_t preset : {4u, 6u, 5u})
                AppendGbi(dl::RenderPreset(preset, 1));
            AppendGbi(dl::Call(res.glowList));
            for (uint32_t preset : {4u, 6u, 5u})
                AppendGbi(dl::RenderPreset(preset, 0));
        }
        break;
    default:
        // Types 43–50 draw their list from the loaded bank; other types reaching here draw nothing
        // after the placement.
        if (type >= 43 && type <= 50)
            DrawBankList(channel);
        break;
    }
}

// Runs an object's update until its tick reaches the frame counter; an
// object more than 5 ticks behind jumps to the present after one update.
void CatchUp(WorldObject* object, int32_t& tick)
{
    // A tick 10 behind gets one update and then jumps to the counter; a tick 2 behind gets two
    // updates.
    while (tick < g_FrameCounter) {
        if (object->update)
            object->update(object, nullptr);
        tick = g_FrameCounter - tick > 5 ? g_FrameCounter : tick + 1;
    }
}

void DrawInBuildMode(WorldObject* object)
{
    if (!object->draw || !g_SceneView)
        return;
    // The build flag is raised only for the duration of the object's draw call.
    g_SceneBuildMode = 1;
    object->draw(g_SceneView, object, g_FrameParity);
    g_SceneBuildMode = 0;
}

// The channel's effect object placed at the channel; null when it has none
// or no room is left. Its creator left the fields each drawer sets at zero.
WorldObject* PlacedEffectObject(const AnimChannel& channel)
{
    WorldObject* object = channel.scene.object;
    if (!object || !Room(2))
        return nullptr;
    // Writes the position in the object's axes: negated, with y and z swapped.
    Set3(object->position, -channel.position[0], -channel.position[2], -channel.position[1]);
    return object;
}

// params[3] × value / 128: a parameter of 128 at value 1, or 64 at value 2, gives 1.0.
float EffectWidth(const AnimChannel& channel)
{
    return static_cast<float>(channel.params[3]) * channel.value / 128.0f;
}

// Catches an effect object up with the frame counter (a glow steps once) and
// draws it.
void DrawEffectObject(AnimChannel& channel, WorldObject* object)
{
    // Type 67 updates exactly once per draw; other types are caught up with the frame counter.
    if (channel.type == 67) {
        if (object->update)
            object->update(object, nullptr);
    } else {
        CatchUp(object, channel.scene.objectTick);
    }
    // The scene's flame textures step with the quads that show them; the
    // textures of an earlier scene went with a race's arena.
    if (channel.type == 69 && g_SceneProcTexObject && g_SceneProcTexObject == CurrentProceduralTextures()) {
        CatchUp(g_SceneProcTexObject, g_SceneProcTexTick);
        DrawInBuildMode(g_SceneProcTexObject);
    }
    DrawInBuildMode(object);
    // Except for flares (70), a deferred list is drawn under the sky projection, then the view
    // projection and model state are restored.
    if (channel.type != 70 && (object->flags & kObjectDeferredList) && object->deferredList) {
        SkyProjection();
        AppendGbi(dl::Call(object->deferredList));
        ViewProjectionBack();
        RestoreModelState();
    }
}

void SceneDrawModelLinked(AnimChannel& channel)
{
    WorldObject* object = PlacedEffectObject(channel);
    if (!object)
        return;
    // The glow is set from the value, all four parameters and params[3] again as its own argument.
    SetSceneGlow(object, channel.value, channel.params, channel.params[3]);
    DrawEffectObject(channel, object);
}

void SceneDrawTextureAnim(AnimChannel& channel)
{
    WorldObject* object = PlacedEffectObject(channel);
    if (!object)
        return;
    const float* d = channel.direction;
    const float wide = EffectWidth(channel);
    // Width comes from EffectWidth and height from the value; the normal takes the direction in
    // (x, z, y) order.
    const float scale[3] = {wide, channel.value, wide};
    const float normal[3] = {d[0], d[2], d[1]};
    SetSceneFlame(object, channel.params, scale, normal);
    DrawEffectObject(channel, object);
}

void SceneDrawBillboard(AnimChannel& channel)
{
    WorldObject* object = PlacedEffectObject(channel);
    if (!object)
        return;
    const uint8_t* p = channel.params;
    const float* d = channel.direction;
    const float facing[3] = {d[0], d[2], d[1]};
    int16_t axis[3];
    // The facing becomes an int16 axis at 2000 per unit, clamped to the int16 range.
    for (int k = 0; k < 3; ++k)
        axis[k] = static_cast<int16_t>(std::clamp(facing[k] * 2000.0f, -32768.0f, 32767.0f));
    // Size is value × 8; params[3] is read signed and divided by 64, so 0xC0 gives −1.0.
    SetSceneBillboard(object, p, axis, channel.value * 8.0f,
                      static_cast<float>(static_cast<int8_t>(p[3])) / 64.0f);
    DrawEffectObject(channel, object);
}

void SceneDrawEmitter(AnimChannel& channel)
{
    WorldObject* object = PlacedEffectObject(channel);
    if (!object)
        return;
    const uint8_t* p = channel.params;
    const float* d = channel.direction;
    auto* emitter = reinterpret_cast<EmitterObject*>(object);
    // The second kind pales to white and fades out as its roll nears 90.
    const float t = channel.type == 72 ? std::min(std::fabs(channel.roll) / 90.0f, 1.0f) : 0.0f;
    const auto alpha = static_cast<uint8_t>((1.0f - t) * 255.0f);
    for (int k = 0; k < 3; ++k) {
        emitter->colour1[k] = 255;
        emitter->colour2[k] = static_cast<uint8_t>(static_cast<float>(p[k]) * (1.0f - t) + 255.0f * t);
    }
    emitter->colour1[3] = emitter->colour2[3] = alpha;
    emitter->widthScale = emitter->depthScale = EffectWidth(channel);
    emitter->heightScale = channel.value;
    // The direction is doubled and given in (x, z, y) order.
    Set3(emitter->sceneDirection, d[0] * 2.0f, d[2] * 2.0f, d[1] * 2.0f);
    DrawEffectObject(channel, object);
}

void SceneDrawFlare(AnimChannel& channel)
{
    WorldObject* object = PlacedEffectObject(channel);
    if (!object)
        return;
    auto* flare = reinterpret_cast<LensFlare*>(object);
    // The flare's direction is the object position just written, the channel position in object
    // axes.
    Copy3(object->position, flare->direction);
    std::memcpy(flare->colour, channel.params, 3);
    flare->kind = channel.params[3];
    // The flare fades out and in with the value.
    flare->views[0].occluded = channel.value < 0.95f ? 1 : 0;
    DrawEffectObject(channel, object);
}

// The two flame points of a bike model: its lamp points, where the race's
// flame trail leaves the bike too.
void FlamePoints(const BikeModelRoot& model, float out[2][3])
{
    if (!ModelLampPoints(&model, out))
        std::memcpy(out, g_DefaultLampPoints, sizeof(float) * 6);
}

// Flames from the two flame points of the last bike drawn: the channel's
// flame quad stretched by the roll at each point, and a glow at each.
void SceneDrawFlames(AnimChannel& channel)
{
    const AnimChannel* bike = g_SceneLastBike;
    if (!bike || channel.value <= 1.001f || !Room(4))
        return;
    // The ship (36) carries bike 0's flames at seven times its size, facing
    // back; the shaking bike (39) is bike 0 at its own size.
    const bool ship = bike->type == 36;
    const BikeModelRoot* model =
        ship || bike->type == 39 ? g_FrontEndBikeModels[0] : BikeOfChannel(bike->type);
    if (!model)
        return;
    const float b = ship ? 7.0f : bike->type == 39 ? 1.0f : bike->value;
    float points[2][3];
    FlamePoints(*model, points);
    const float* a = model->frontReference;
    const float* r = model->rearReference;
    float offsets[2][3];
    // The flame points are made relative to the reference midpoint, the same centre SceneDrawBike
    // moves the model to.
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k)
            offsets[i][k] = points[i][k] - (a[k] + r[k]) / 2.0f;
    // The ship's points are moved 8 down and 12 back in model units before b scales them.
    if (ship)
        for (float(&o)[3] : offsets) {
            o[1] -= 8.0f;
            o[2] -= 12.0f;
        }
    // Uses a copy so that reversing the ship's direction leaves the recorded channel unchanged.
    AnimChannel placedBike = *bike;
    if (ship)
        for (float& d : placedBike.direction)
            d = -d;
    const float* d = placedBike.direction;
    const float* u = placedBike.up;
    float side[3];
    CrossProduct(d, u, side);
    Normalise3DefaultZ(&side[0], &side[1], &side[2]);
    WorldObject* quad = channel.scene.object;
    if (channel.roll > 0.0f && quad) {
        const uint8_t* p = channel.params;
        // The quad is b/8 wide and b × roll / 16 tall, so b 1 with roll 32 gives a height of 2.
        const float scale[3] = {b / 8.0f, b * channel.roll / 16.0f, b / 8.0f};
        const float normal[3] = {-d[0], -d[2], -d[1]};
        SetSceneFlame(quad, p, scale, normal);
        if (g_SceneProcTexObject && g_SceneProcTexObject == CurrentProceduralTextures()) {
            CatchUp(g_SceneProcTexObject, g_SceneProcTexTick);
            DrawInBuildMode(g_SceneProcTexObject);
        }
        CatchUp(quad, channel.scene.objectTick);
        SkyProjection();
        for (const float(&o)[3] : offsets) {
            float at[3];
            for (int k = 0; k < 3; ++k)
                at[k] = placedBike.position[k] + (side[k] * o[0] + u[k] * o[1] + d[k] * o[2]) * b;
            Set3(quad->position, -at[0], -at[2], -at[1]);
            DrawInBuildMode(quad);
            if ((quad->flags & kObjectDeferredList) && quad->deferredList)
                AppendGbi(dl::Call(quad->deferredList));
        }
        ViewProjectionBack();
        RestoreModelState();
    }
    Mtx placed;
    // The glows use the bike copy's placement directly, without the centring translation, so the
    // centred offsets land on the flame points; a culled placement skips them.
    if (!ScenePlacement(placedBike, b, &placed))
        return;
    const uint8_t* p = channel.params;
    // The glow alpha fades with the value above 1.
    const uint32_t rgba = Rgba(p[0], p[1], p[2], static_cast<uint8_t>(FadeByte(channel.value, 255.0f)));
    for (const float(&o)[3] : offsets) {
        // The placement scales by b already: the offsets are in model units.
        SceneDrawGlow(b, placed, o, 0.6f, rgba);
    }
}

// quirk: a fill rectangle, which the PC renderer passes over, so the tint
// shows on the console only.
void SceneDrawScreenTint(AnimChannel& channel)
{
    // Nothing happens at a value of 1 or below; alpha is the value above 1 made a byte.
    if (channel.value <= 1.0f || !Room(0))
        return;
    const uint8_t* p = channel.params;
    const uint8_t alpha = static_cast<uint8_t>(FadeByte(channel.value, 255.0f));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetOtherModeH(kModeTexturePersp, 0));
    AppendGbi(dl::RenderMode(0x5049D8));
    AppendGbi(dl::SetPrimColor(Rgba(p[0], p[1], p[2], alpha)));
    AppendGbi(dl::FillRect(0, 0, static_cast<uint32_t>(g_ScreenWidth) * 4,
                           static_cast<uint32_t>(g_ScreenHeight) * 4));
    AppendGbi(dl::PipeSync());
    // Restores the texture-perspective mode that was switched off for the fill.
    AppendGbi(dl::SetOtherModeH(kModeTexturePersp, 0x80000));
}

}  // namespace

float SceneLightPulse(float value, uint32_t key, float roll)
{
    // The roll shifts the phase by 4 radians per radian of roll, so a roll of 45 gives π.
    const float phase = roll * 3.14159265f / 45.0f;
    // Above 1.001 the light blinks fully on or off, and a larger value blinks faster.
    if (value > 1.001f)
        return std::sin(static_cast<float>(key) * value / 16.0f + phase) >= 0.0f ? 1.0f : 0.0f;
    // mended: a value of 0 (or below) would divide the key by zero and the
    // colour became whatever the not-a-number converted to; the light is
    // dark instead, as the conversion left it.
    if (value <= 0.0f)
        return 0.0f;
    // Between 0 and 0.999 it pulses smoothly from 0 to 1, faster for smaller values: value 0.5 at
    // key 0 and roll 0 gives 0.5. Values near 1 are steady.
    if (value < 0.999f)
        return (std::sin(static_cast<float>(key) / value / 16.0f + phase) + 1.0f) / 2.0f;
    return 1.0f;
}

uint32_t SceneFogWord(uint8_t depth)
{
    // Fog runs from f to 1000, with f = 996 − depth, so a larger depth brings the fog nearer.
    // Depth 0 gives a span of 4, multiplier 32000 and offset −31744, masked to 0x8400; depth 255
    // gives span 259, multiplier 494 and offset −238, masked to 0xFF12.
    const int32_t f = 996 - depth;
    const int32_t span = 1000 - f;
    const uint32_t multiplier = static_cast<uint32_t>(128000 / span);
    const uint32_t offset = static_cast<uint32_t>((500 - f) * 256 / span) & 0xFFFF;
    return multiplier << 16 | offset;
}

bool ScenePlacement(const AnimChannel& channel, float s, Mtx* out)
{
    float p[3], d[3], u[3];
    // In track mode, y and z swap and the origin is added; direction and up become (x, −z, y).
    if (g_SceneTrackMode) {
        // The origin is already relative to the view's eye, so p is the
        // eye-relative translation the race view's objects carry.
        Set3(p, channel.position[0] + g_SceneOrigin[0], channel.position[2] + g_SceneOrigin[1],
             channel.position[1] + g_SceneOrigin[2]);
        Set3(d, channel.direction[0], -channel.direction[2], channel.direction[1]);
        Set3(u, channel.up[0], -channel.up[2], channel.up[1]);
        // Mirroring reflects x about the eye: with eye x 10, an x of 3 becomes −23.
        if (g_MirrorTrack) {
            const float eyeX = g_SceneView ? g_SceneView->eye[0] : 0.0f;
            p[0] = -2.0f * eyeX - p[0];
            d[0] = -d[0];
            u[0] = -u[0];
        }
        // Compares squared lengths, so no square root is needed.
        if (Dot3(p, p) > g_SceneFarLimit * g_SceneFarLimit)
            return false;
    } else {
        // Scene mode negates x and z, matching the camera's look-at.
        Set3(p, -channel.position[0], channel.position[1], -channel.position[2]);
        Copy3(channel.direction, d);
        Copy3(channel.up, u);
    }
    float side[3];
    CrossProduct(d, u, side);
    Normalise3DefaultZ(&side[0], &side[1], &side[2]);
    // The rows are side, up and direction, scaled by s with their second component negated; the
    // side is normalised, but the direction and up are used as given.
    const float* rows[3] = {side, u, d};
    for (int r = 0; r < 3; ++r) {
        out->m[4 * r + 0] = rows[r][0] * s;
        out->m[4 * r + 1] = -rows[r][1] * s;
        out->m[4 * r + 2] = rows[r][2] * s;
        out->m[4 * r + 3] = 0.0f;
    }
    Set3(&out->m[12], p[0], p[1], p[2]);
    out->m[15] = 1.0f;
    return true;
}

void SceneRender(AnimInstance* instance, AnimChannel** list, int32_t count)
{
    // The key is taken before anything else so that every drawer sees this frame's key.
    g_SceneKey = instance->key;
    if (!Room(0))
        return;
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::Texture(0x8000, 0x8000));
    AppendGbi(dl::SetOtherModeH(kModeTlut, 0x8000));
    AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleTwo));
    AppendGbi(dl::ClearGeometryMode(0x1F3205));
    AppendGbi(dl::SetGeometryMode(kSceneGeometry));
    // Every light is cleared and entry 0 gets its default back; a type-3 channel may still
    // overwrite it.
    for (SceneLight& light : g_SceneLightTable)
        light = SceneLight{};
    g_SceneLightTable[0] = SceneLight{{0, 0, 0}, {255, 255, 255}};
    g_lightsBuilt = 0;
    g_SceneLastBike = nullptr;
    g_glowEye.known = false;
    // In track mode the glows face the race view, whose eye is the origin of the eye-relative
    // placements.
    if (g_SceneTrackMode && g_SceneView) {
        // Track-mode placements are relative to the race view's eye.
        const ViewCamera& view = *g_SceneView;
        g_glowEye.known = true;
        Set3(g_glowEye.eye, 0.0f, 0.0f, 0.0f);
        Sub3(view.target, view.eye, g_glowEye.forward);
        Copy3(view.up, g_glowEye.up);
    }
    bool cameraRan = false;
    for (int32_t i = 0; i < count; ++i) {
        AnimChannel& channel = *list[i];
        const int32_t type = channel.type;
        // The list is in type order, so once a type above 73 appears, nothing later can match.
        if (type > 73)
            break;
        // When room runs out mid-list, the channels already appended stay and the rest are
        // dropped.
        if (!Room(0))
            return;
        if (type == 1) {
            SceneDrawCamera(channel);
            cameraRan = true;
        } else if (type >= 3 && type <= 10) {
            SceneDrawLight(channel);
        } else if (type == 11) {
            SceneDrawOverlays(channel);
            // The four clip words follow the overlays only when a camera channel ran earlier this
            // frame.
            if (cameraRan) {
                AppendGbi(dl::MoveWord(kMoveWordClip, 0x04, 1));
                AppendGbi(dl::MoveWord(kMoveWordClip, 0x0C, 1));
                AppendGbi(dl::MoveWord(kMoveWordClip, 0x14, 0xFFFF));
                AppendGbi(dl::MoveWord(kMoveWordClip, 0x1C, 0xFFFF));
            }
        } else if ((type >= 13 && type <= 23) || type == 39) {
            SceneDrawBike(channel);
        } else if (type >= 24 && type <= 34) {
            SceneDrawRider(channel);
        } else if (type == 42) {
            SceneDrawFlames(channel);
        } else if (type >= 35 && type <= 66) {
            SceneDrawModel(channel);
        } else if (type == 67) {
            SceneDrawModelLinked(channel);
        } else if (type == 68 || type == 72) {
            SceneDrawEmitter(channel);
        } else if (type == 69) {
            SceneDrawTextureAnim(channel);
        } else if (type == 70) {
            SceneDrawFlare(channel);
        } else if (type == 71) {
            SceneDrawBillboard(channel);
        } else if (type == 73) {
            SceneDrawScreenTint(channel);
        }
    }
}
