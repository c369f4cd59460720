/*
 * Turns placed-object records of the track stream into scenery objects or sound zones, each
 * confined to an oriented box decoded from the record. SpawnPlacedObject converts the record,
 * mirrors it on a mirrored track, builds the box and passes it either to the sound-zone creator or
 * to CreateScenery, which dispatches on the selector to one creator per kind. Each creator loads
 * its model into a file-level pointer shared by every node of that kind, then allocates a node.
 * The node's update callback moves it inside the box each frame, and its draw callback reads the
 * position, direction and up vectors the update left. Jumpers and flocks get only an update and
 * are flagged not drawn, and with more than one player no record creates anything.
 */
#include "world/objects/placed_objects.h"

#include <algorithm>
#include <cmath>

#include "common/float_matrix.h"
#include "common/interpolation.h"
#include "common/random.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/resource_bank.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/track_objects.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "world/effects/blasts.h"
#include "world/effects/sparkles.h"
#include "world/objects/object_drawing.h"
#include "world/objects/placed_objects_internal.h"
#include "world/objects/sound_zones.h"
#include "world/objects/track_object_records.h"

namespace {

// Values of the record's selector. A kind spanning several values passes the offset from its base
// as the variant: selector 3 is wanderer variant 1, and selector 7 is flock variant 2.
enum PlacedKind : int32_t {
    kCircling = 0,
    kGlider = 1,
    kWanderer = 2,  // and 3
    kJumpers = 4,
    kFlock = 5,  // 5..7
    kFlyBy = 8,
};

// Loaded when a node of the kind is created and shared by every node of that kind. Each later
// creation of the same kind reloads the model and overwrites the pointer.
const void* g_CirclingModel = nullptr;
const void* g_GliderModel = nullptr;
const void* g_WandererModels[2] = {};
const void* g_FlyByModel = nullptr;
uint32_t g_NextGliderPhase = 0;

// The absolute frame counter as a float. The circling, glider and wing motions are functions of
// it, so they do not depend on how many ticks a frame took.
float Tick()
{
    return static_cast<float>(g_FrameCounter);
}

// A random fraction in steps of 1/256, used to pick offsets inside the box.
float Unit256()
{
    return static_cast<float>(Random(256)) / 256.0f;
}

// The axes are unit length or zero, so a, b and c are distances from the corner. For example, a =
// extents[0] reaches the far face along axis 0.
void BoxPoint(const PlacementBox& box, float a, float b, float c, float out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = box.corner[k] + box.axes[0][k] * a + box.axes[1][k] * b + box.axes[2][k] * c;
}

void SafeNormalise(float v[3])
{
    SafeNormalise3(&v[0], &v[1], &v[2]);
}

// A piecewise-quadratic ease with zero slope at both ends. It maps 0, 0.25, 0.5, 0.75 and 1 to 0,
// 0.125, 0.5, 0.875 and 1.
float Ease(float u)
{
    return u < 0.5f ? 2.0f * u * u : 1.0f - 2.0f * (1.0f - u) * (1.0f - u);
}

const void* LoadModel(uint32_t index)
{
    return LoadCommonModel(index, "placed scenery");
}

// Wings see-through, the fly-by fading: blended, depth compared, not
// written. Opaque: depth compared and written.
constexpr uint32_t kSeeThroughMode = 0xC81049D8u;
constexpr uint32_t kFadingMode = 0xC81049F8u;
constexpr uint32_t kOpaqueMode = 0xC8103078u;

// mended: the see-through and blending states a wanderer's wings and the
// fly-by's sparkles leave are put back, or the next object drawn that sets
// no mode of its own (a spin object, a circling craft) came out see-through,
// and only in the views where one of them happened to be drawn first.
void EndSeeThrough()
{
    // The sync comes before the state changes so that primitives still in the pipeline finish with
    // the old modes.
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
    AppendGbi(dl::RenderPreset(kPresetAutoReset, 1));
    AppendGbi(dl::RenderMode(kOpaqueMode));
}

// Every drawn kind appends this before DrawBody, so the body is drawn after the object setup list
// and lit by the scenery lights.
void AppendBodySetup()
{
    AppendGbi(dl::Call(console::ToConsole(g_ObjectSetupDL)));
    AppendGbi(dl::Texture(0x8000, 0x8000));
    AppendSceneryLights();
}

// Loads rather than pushes the placement matrix, so it replaces whatever the previously drawn
// object left, and DrawWings then pushes onto it. When the matrix pool is full, neither the model
// nor the trailing sync is appended.
void DrawBody(SceneryNode* node, ViewCamera* camera, uint32_t parity, const void* model, float scale,
              const float forward[3], const float up[3])
{
    Mtx m;
    PlaceModel(&m, scale, forward, up, node->head.position);
    if (!AppendObjectMatrix(m, camera, parity, kMtxLoad))
        return;
    AppendModelList(model, 0);
    AppendGbi(dl::PipeSync());
}

// Wing lists 1 and 2 are each drawn under a pushed Z rotation of +degrees and -degrees relative to
// the body matrix. The pop lets the second wing start from the body again. A full pool stops at
// the failing wing, so the first wing may already be drawn.
void DrawWings(uint32_t parity, const void* model, float degrees)
{
    for (int wing = 0; wing < 2; ++wing) {
        Mtx r;
        MakeRotZ(&r, wing == 0 ? degrees : -degrees);
        if (!AppendRelativeMatrix(r, parity, kMtxPush))
            return;
        AppendModelList(model, 1 + wing);
        AppendGbi(dl::PopMatrix());
    }
}

void DrawCirclingScenery(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* node = reinterpret_cast<SceneryNode*>(object);
    // The reverse of the travel direction is passed as forward, with scale 0.75.
    float forward[3] = {-node->direction[0], -node->direction[1], -node->direction[2]};
    AppendBodySetup();
    DrawBody(node, camera, parity, g_CirclingModel, 0.75f, forward, node->up);
}

void DrawGliderScenery(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* node = reinterpret_cast<SceneryNode*>(object);
    float forward[3];
    // Forward runs from the current position back to the previous one, which is the same backward
    // convention as the circling craft. Up is the box's third axis.
    Sub3(node->previous, node->head.position, forward);
    SafeNormalise(forward);
    AppendBodySetup();
    DrawBody(node, camera, parity, g_GliderModel, 0.15f, forward, node->box.axes[2]);
    // A flap of ±15 degrees with a period of 2π·19, about 119 frames.
    DrawWings(parity, g_GliderModel, 15.0f * std::sin(Tick() / 19.0f));
}

void DrawWandererScenery(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* node = reinterpret_cast<SceneryNode*>(object);
    float forward[3] = {-node->direction[0], -node->direction[1], -node->direction[2]};
    // Only variants 0 and 1 are created. Variant 1 uses model 0x69 at scale 0.65, and variant 0
    // uses model 0x61 at scale 0.035.
    const void* model = g_WandererModels[node->variant & 1];
    AppendBodySetup();
    DrawBody(node, camera, parity, model, node->variant ? 0.65f : 0.035f, forward, node->box.axes[2]);
    AppendGbi(dl::RenderMode(kSeeThroughMode));
    AppendGbi(dl::SetEnvColor(128));
    // sin(Tick()) in radians gives a fast flap of about 6.3 frames per beat, drawn in the
    // see-through mode set just before.
    DrawWings(parity, model, 25.0f * std::sin(Tick()));
    EndSeeThrough();
}

void DrawFlyByScenery(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* node = reinterpret_cast<SceneryNode*>(object);
    float phase = node->phase;
    // Alpha ramps from 0 to 255 over the first fifth of the pass, holds in the middle and ramps
    // back down over the last fifth. For example, phase 0.1 gives 127.5, truncated to 127.
    float alpha = phase < 0.2f   ? 255.0f * phase / 0.2f
                  : phase > 0.8f ? (1.0f - phase) * 255.0f / 0.2f
                                 : 255.0f;
    const auto a = static_cast<uint32_t>(alpha) & 0xFF;
    AppendBodySetup();
    AppendGbi(dl::SetEnvColor(a));
    // The opaque mode is used only when the alpha is exactly 255. Any lower value draws blended.
    AppendGbi(dl::RenderMode(a == 255 ? kOpaqueMode : kFadingMode));
    DrawBody(node, camera, parity, g_FlyByModel, 0.75f, node->direction, node->up);
    // Two sparkles trail behind it, low and either side.
    AppendGbi(dl::Call(console::ToConsole(EffectSetupList())));
    AppendGbi(dl::Call(console::ToConsole(SparkleRenderList())));
    // The low byte of each colour carries a/2, so the sparkles fade along with the body at half
    // its alpha.
    AppendGbi(dl::SetPrimColor(0x0000FF00u | a / 2));
    AppendGbi(dl::SetEnvColor(0xC0D0FF00u | a / 2));
    float side[3];
    // side = up × direction, which is the axis for the ±192 sideways offsets.
    CrossProduct(node->up, node->direction, side);
    Mtx grow;
    MakeScale(&grow, 36.0f, 36.0f, 36.0f);
    for (float across : {-192.0f, 192.0f}) {
        float p[3], look[3], toward[3];
        for (int k = 0; k < 3; ++k)
            p[k] =
                node->head.position[k] - node->direction[k] * 768.0f - node->up[k] * 48.0f + side[k] * across;
        Sub3(camera->eye, camera->target, look);
        Sub3(p, camera->eye, toward);
        Mtx facing, sprite;
        // The basis faces the sprite along the view's look vector, with the eye-to-sparkle vector
        // as the second vector. The 36× scale is applied first, then the translation to p, and
        // AppendObjectMatrix makes the result relative to the eye.
        AlignBasis(&facing, look[0], look[1], look[2], toward[0], toward[1], toward[2]);
        MatMul(&grow, &facing, &sprite);
        OffsetMatrix(&sprite, &sprite, p[0], p[1], p[2]);
        if (!AppendObjectMatrix(sprite, camera, parity, kMtxLoad))
            return;
        AppendGbi(dl::Call(console::ToConsole(SparkleModel())));
        AppendGbi(dl::PipeSync());
    }
    EndSeeThrough();
}

// Each update has about a 3-in-256 chance of picking a new target on the box floor. While the
// wanderer is farther than sqrt(800), about 28.3 units, from the target, the direction blends
// toward it by 0.05 per tick and the wanderer moves 20 units per tick.
void UpdateWandererScenery(WorldObject* object, WorldObject*)
{
    auto* node = reinterpret_cast<SceneryNode*>(object);
    const PlacementBox& box = node->box;
    float ticks = static_cast<float>(g_FrameTicks);
    if (Random(256) < 3) {
        float a = Unit256() * box.extents[0];
        float b = Unit256() * box.extents[1];
        BoxPoint(box, a, b, 0.0f, node->target);
    }
    float d[3];
    Sub3(node->target, node->current, d);
    if (Dot3(d, d) > 800.0f) {
        Normalise3InPlace(d);
        float k = ticks * 0.05f;
        for (int i = 0; i < 3; ++i)
            node->direction[i] = node->direction[i] * (1.0f - k) + d[i] * k;
        Normalise3InPlace(node->direction);
        for (int i = 0; i < 3; ++i)
            node->current[i] += node->direction[i] * 20.0f * ticks;
    }
    if (Random(256) < 15)
        node->heightTarget = (static_cast<float>(Random(256)) / 512.0f + 0.25f) * box.extents[2];
    if (std::fabs(node->height - node->heightTarget) > 8.0f)
        node->height += node->height < node->heightTarget ? 8.0f : -8.0f;
    // A bob of ±extents[2]/4 with a period of 2π·96 frames is added to the height and applied
    // along the box's up axis.
    float lift = std::sin(Tick() / 96.0f) * box.extents[2] / 4.0f + node->height;
    for (int i = 0; i < 3; ++i)
        node->head.position[i] = node->current[i] + box.axes[2][i] * lift;
}

// The coordinate of a point along axis k of the box, from its corner.
float AlongAxis(const PlacementBox& box, const float p[3], int k)
{
    float d[3];
    Sub3(p, box.corner, d);
    return Dot3(d, box.axes[k]);
}

// The take-off is random on the box floor. The peak rises 0.5 to just under 1.0 of the box height
// over the midpoint. The rate of 0.01 to about 0.0175 per tick makes a jump last about 57 to 100
// ticks.
void StartJump(const PlacementBox& box, Jumper& j)
{
    float a = Unit256() * box.extents[0];
    float b = Unit256() * box.extents[1];
    // The landing lies within a quarter of the box's floor either way of the
    // take-off, inside the box.
    float la = std::clamp(a + (Unit256() - 0.5f) * box.extents[0] / 2.0f, 0.0f, box.extents[0]);
    float lb = std::clamp(b + (Unit256() - 0.5f) * box.extents[1] / 2.0f, 0.0f, box.extents[1]);
    float height = (static_cast<float>(Random(256)) / 512.0f + 0.5f) * box.extents[2];
    j.rate = 0.01f + static_cast<float>(Random(256)) * 0.0075f / 256.0f;
    j.phase = 0.0f;
    float from[3], peak[3];
    BoxPoint(box, a, b, 0.0f, from);
    BoxPoint(box, la, lb, 0.0f, j.landing);
    BoxPoint(box, (a + la) / 2.0f, (b + lb) / 2.0f, height, peak);
    // Straight up off the floor, level over the peak, straight down onto the
    // landing: the tangents at the peak run along the jump.
    for (int k = 0; k < 3; ++k) {
        // The rise ends with the segment peak − (peak − half) = half, and the fall starts with
        // (peak + half) − peak = half. The tangent is therefore continuous across the peak and
        // runs along the travel, with half being a quarter of it.
        float up = box.axes[2][k] * height * 0.75f;
        float half = (j.landing[k] - from[k]) / 4.0f;
        j.rise[k] = from[k];
        j.rise[3 + k] = from[k] + up;
        j.rise[6 + k] = peak[k] - half;
        j.rise[9 + k] = peak[k];
        j.fall[k] = peak[k];
        j.fall[3 + k] = peak[k] + half;
        j.fall[6 + k] = j.landing[k] + up;
        j.fall[9 + k] = j.landing[k];
    }
    // The position starts at the take-off, so the update's step is measured from there.
    Copy3(from, j.position);
}

}  // namespace

// An idle jumper starts when Random(256) falls below 4·ticks, so longer frames start jumps more
// often. A jump started here advances in the same update. The first half of the phase follows the
// rise curve at twice the phase, and the second half follows the fall curve. At 1 the jumper snaps
// to the landing and goes idle. step holds this update's displacement.
void UpdateJumperScenery(WorldObject* object, WorldObject*)
{
    auto* node = reinterpret_cast<JumperNode*>(object);
    const PlacementBox& box = node->scenery.box;
    const int32_t ticks = g_FrameTicks;
    for (Jumper& j : node->jumpers) {
        if (j.phase < 0.0f) {
            if (Random(256) >= 4 * ticks)
                continue;
            StartJump(box, j);
        }
        float old[3];
        Copy3(j.position, old);
        j.phase += j.rate * static_cast<float>(ticks);
        if (j.phase >= 1.0f) {
            Copy3(j.landing, j.position);
            j.phase = -1.0f;
        } else if (j.phase < 0.5f) {
            BezierPoint(j.rise, j.phase * 2.0f, j.position);
        } else {
            BezierPoint(j.fall, (j.phase - 0.5f) * 2.0f, j.position);
        }
        Sub3(j.position, old, j.step);
    }
}

void UpdateFlockScenery(WorldObject* object, WorldObject*)
{
    auto* node = reinterpret_cast<FlockNode*>(object);
    const PlacementBox& box = node->scenery.box;
    const int32_t ticks = g_FrameTicks;
    const auto t = static_cast<float>(ticks);
    // step is a velocity per tick. Each member moves by it, is pushed back inside the box along
    // any axis it crossed, and is marked to steer away from any face within 64 units.
    for (int i = 0; i < kFlockMembers; ++i) {
        FlockMember& m = node->members[i];
        for (int k = 0; k < 3; ++k)
            m.position[k] += m.step[k] * t;
        // inward[k]: +1 or -1 to steer back from a face of axis k, 0 when
        // clear of both.
        float inward[3] = {};
        bool steer = false;
        for (int k = 0; k < 3; ++k) {
            const float at = AlongAxis(box, m.position, k);
            const float put = std::clamp(at, 0.0f, box.extents[k]);
            // The correction moves the member only along axis k, back onto the face it crossed.
            if (put != at) {
                for (int c = 0; c < 3; ++c)
                    m.position[c] += box.axes[k][c] * (put - at);
            }
            if (put < 64.0f)
                inward[k] = 1.0f;
            else if (put > box.extents[k] - 64.0f)
                inward[k] = -1.0f;
            steer = steer || inward[k] != 0.0f;
        }
        // A new heading is chosen near a face or by a chance of 8·ticks in 256. Usually it points
        // at another member, drawn by Random(4); a member that draws itself takes the next one.
        if (steer || Random(256) < 8 * ticks) {
            if (Random(256) < 224) {
                int other = Random(4);
                if (other == i)
                    other = (i + 1) % kFlockMembers;
                Sub3(node->members[other].position, m.position, m.heading);
            } else {
                float wander[3];
                for (int k = 0; k < 3; ++k) {
                    // Inside the box's own axes, the wander uses the inward sign on axes near a
                    // face and a random value from -1 to 1 elsewhere, damped to 0.15 on axis 2.
                    // BoxPoint minus the corner turns that into a world direction.
                    wander[k] = inward[k];
                    if (inward[k] == 0.0f)
                        wander[k] =
                            (static_cast<float>(Random(256)) / 128.0f - 1.0f) * (k == 2 ? 0.15f : 1.0f);
                }
                BoxPoint(box, wander[0], wander[1], wander[2], m.heading);
                Sub3(m.heading, box.corner, m.heading);
            }
            SafeNormalise(m.heading);
            // A quarter of the component along axis 1 is removed, and the rest is scaled to 12
            // units per tick, which is the velocity that step eases toward.
            const float across = Dot3(m.heading, box.axes[1]) * 0.25f;
            for (int k = 0; k < 3; ++k)
                m.heading[k] = (m.heading[k] - box.axes[1][k] * across) * 12.0f;
        }
        // step moves 0.025·t of the way to the heading. For example, at two ticks it moves 5% of
        // the way.
        const float follow = 0.025f * t;
        for (int k = 0; k < 3; ++k)
            m.step[k] = m.step[k] * (1.0f - follow) + m.heading[k] * follow;
    }
}

namespace {

// Axis 0 is crossed linearly over the whole pass. The lateral offset eases from stop 0 to stop 1
// in the first half and from stop 1 to stop 2 in the second, each a fraction of extents[1]. The
// rise arcs from 0 at the ends to the full height at mid-pass; phase 0.25 gives Ease(0.5), which
// is half the height.
void StepFlyBy(SceneryNode* node)
{
    const PlacementBox& box = node->box;
    float phase = node->phase;
    float lateral;
    if (phase >= 0.5f) {
        float e = Ease((phase - 0.5f) * 2.0f);
        lateral = box.extents[1] * (node->stops[2] * e + node->stops[1] * (1.0f - e));
    } else {
        float e = Ease(phase * 2.0f);
        lateral = box.extents[1] * (node->stops[1] * e + node->stops[0] * (1.0f - e));
    }
    float rise = box.extents[2] * Ease(1.0f - 2.0f * std::fabs(0.5f - phase));
    BoxPoint(box, box.extents[0] * phase, lateral, rise, node->head.position);
}

// Zeroes the SceneryNode part but keeps the head AllocWorldObject set up. The larger jumper and
// flock nodes' extra members are left for their creators to fill. Every position vector starts at
// the corner, the direction along axis 0 and up along axis 2.
SceneryNode* NewScenery(const PlacementBox& box, int32_t kind, WorldObjectUpdate update, WorldObjectDraw draw,
                        uint32_t size = sizeof(SceneryNode))
{
    auto* node = reinterpret_cast<SceneryNode*>(AllocWorldObject(size));
    if (!node)
        return nullptr;
    auto head = node->head;
    *node = SceneryNode{};
    node->head = head;
    node->head.update = update;
    node->head.draw = draw;
    node->box = box;
    node->kind = kind;
    Copy3(box.corner, node->head.position);
    Copy3(box.corner, node->previous);
    Copy3(box.corner, node->current);
    Copy3(box.corner, node->target);
    Copy3(box.axes[0], node->direction);
    Copy3(box.axes[2], node->up);
    return node;
}

// mended: a kind whose model is missing is not made (it drew nothing and
// took matrix slots every frame).
void CreateCirclingScenery(const PlacementBox& box)
{
    g_CirclingModel = LoadModel(0x62);
    if (g_CirclingModel)
        NewScenery(box, kCircling, UpdateCirclingScenery, DrawCirclingScenery);
}

void CreateGliderScenery(const PlacementBox& box)
{
    g_GliderModel = LoadModel(0x63);
    if (!g_GliderModel)
        return;
    SceneryNode* node = NewScenery(box, kGlider, UpdateGliderScenery, DrawGliderScenery);
    if (node) {
        // Each glider its own phase, so neighbours never fly in step.
        node->phaseOffset = g_NextGliderPhase;
        g_NextGliderPhase = (g_NextGliderPhase + 9973) & 0xFFFF;
    }
}

void CreateWandererScenery(const PlacementBox& box, int32_t variant)
{
    g_WandererModels[variant] = LoadModel(variant == 0 ? 0x61 : 0x69);
    if (!g_WandererModels[variant])
        return;
    SceneryNode* node = NewScenery(box, kWanderer + variant, UpdateWandererScenery, DrawWandererScenery);
    if (node)
        node->variant = variant;
}

// The jumpers and the flock are drawn by nothing: they move unseen. Each
// still loads the common bank's resource 8, which nothing then reads.
constexpr ResourceId kUnseenSceneryResource = 0x10008;

// All four jumpers start idle at the corner, so any of them can start on the first update.
void CreateJumperScenery(const PlacementBox& box)
{
    GetResource(kUnseenSceneryResource);
    SceneryNode* node = NewScenery(box, kJumpers, UpdateJumperScenery, nullptr, sizeof(JumperNode));
    if (!node)
        return;
    node->head.flags = kObjectNotDrawn;
    DebugPrintf("scenery: jumpers placed\n");
    auto* jumpers = reinterpret_cast<JumperNode*>(node);
    for (Jumper& j : jumpers->jumpers) {
        j = Jumper{};
        j.phase = -1.0f;
        Copy3(box.corner, j.position);
    }
}

void CreateFlockScenery(const PlacementBox& box, int32_t variant)
{
    GetResource(kUnseenSceneryResource);
    SceneryNode* node = NewScenery(box, kFlock + variant, UpdateFlockScenery, nullptr, sizeof(FlockNode));
    if (!node)
        return;
    node->head.flags = kObjectNotDrawn;
    node->variant = variant;
    DebugPrintf("scenery: flock %d placed\n", static_cast<int>(variant));
    auto* flock = reinterpret_cast<FlockNode*>(node);
    // Members start at random points in the middle half of each extent. Their step and heading are
    // the unit axis 0, so their first move is one unit per tick along it.
    for (FlockMember& m : flock->members) {
        float at[3];
        for (float& a : at)
            a = static_cast<float>(Random(256)) / 512.0f + 0.25f;
        BoxPoint(box, at[0] * box.extents[0], at[1] * box.extents[1], at[2] * box.extents[2], m.position);
        Copy3(box.axes[0], m.step);
        Copy3(box.axes[0], m.heading);
    }
}

void CreateFlyByScenery(const PlacementBox& box)
{
    g_FlyByModel = LoadModel(0x68);
    if (!g_FlyByModel)
        return;
    SceneryNode* node = NewScenery(box, kFlyBy, UpdateFlyByScenery, DrawFlyByScenery);
    if (node) {
        // Phase 1.0 makes the first update restart the pass at once, drawing stops and spin before
        // any position is used. The direction and up set here are replaced by that update.
        node->phase = 1.0f;
        Set3(node->direction, 0.0f, 0.0f, 1.0f);
        Set3(node->up, 0.0f, 0.0f, 1.0f);
    }
}

// Unknown selectors create nothing. A creator's failure to load a model or allocate a node is not
// reported to the caller.
void CreateScenery(const PlacementBox& box, int32_t kind)
{
    switch (kind) {
    case kCircling:
        CreateCirclingScenery(box);
        break;
    case kGlider:
        CreateGliderScenery(box);
        break;
    case kWanderer:
    case kWanderer + 1:
        CreateWandererScenery(box, kind - kWanderer);
        break;
    case kJumpers:
        CreateJumperScenery(box);
        break;
    case kFlock:
    case kFlock + 1:
    case kFlock + 2:
        CreateFlockScenery(box, kind - kFlock);
        break;
    case kFlyBy:
        CreateFlyByScenery(box);
        break;
    default:
        break;
    }
}

}  // namespace

// Reads the fields as the spawn leaves them after conversion. Extents are copied as lengths. The
// axes are normalised, so box coordinates along them are in the same units as the extents.
void BuildPlacementBox(const TrackObjectRecord* record, PlacementBox* box)
{
    const auto fields = TrackObjectFields<PlacedObjectRecord>(record);
    for (int k = 0; k < 3; ++k) {
        box->corner[k] = static_cast<float>(fields.corner[k]);
        box->extents[k] = static_cast<float>(fields.extents[k]);
        for (int i = 0; i < 3; ++i)
            box->axes[k][i] = static_cast<float>(fields.axes[k][i]);
        // An axis of zero length stays zero rather than turning into NaNs
        // that would spread through every position drawn from the box.
        SafeNormalise(box->axes[k]);
    }
}

uint32_t SpawnPlacedObject(TrackObjectRecord* record)
{
    // Every path returns the record length, whether or not anything is created, so the stream
    // always advances by 64.
    if (!TrackObjectOnRoute(record))
        return kPlacedRecordLength;
    if (ConvertTrackObjectRecord(record, {2, 4, 6}, {8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56}) &&
        g_MirrorTrack) {
        // offsetof names the first word of the corner and of each axis row, so only the x
        // components are negated, which mirrors the box across x. Mirroring runs only when the
        // conversion returns true.
        for (size_t offset : {offsetof(PlacedObjectRecord, corner), offsetof(PlacedObjectRecord, axes[0]),
                              offsetof(PlacedObjectRecord, axes[1]), offsetof(PlacedObjectRecord, axes[2])}) {
            // mended: negated as a 32-bit wrap, so the most negative value does not overflow.
            auto x = static_cast<uint32_t>(TrackObjectS32(record, offset));
            SetTrackObjectS32(record, offset, static_cast<int32_t>(0u - x));
        }
    }
    // With more than one player the record is still converted but nothing is created.
    if (g_NumPlayers > 1)
        return kPlacedRecordLength;
    PlacementBox box;
    BuildPlacementBox(record, &box);
    const auto fields = TrackObjectFields<PlacedObjectRecord>(record);
    // The same selector picks the sound of a sound zone or the kind of a scenery object.
    const int32_t selector = fields.selector;
    if (TrackObjectTypeOf(record) == kTrackObjectSoundZone) {
        CreateSoundZone(box, selector, fields.volume, fields.edgeGain, fields.positional);
    } else {
        CreateScenery(box, selector);
    }
    return kPlacedRecordLength;
}

// a and b are sin and cos of t/80 mapped to 0..1, so the craft circles the box floor every 2π·80,
// about 503 frames, while c drifts vertically over about 1571 frames. The direction is this
// update's step, normalised. Up is reset to the box's third axis.
void UpdateCirclingScenery(WorldObject* object, WorldObject*)
{
    auto* node = reinterpret_cast<SceneryNode*>(object);
    const PlacementBox& box = node->box;
    float t = Tick();
    float old[3];
    Copy3(node->head.position, old);
    float a = std::sin(t / 80.0f) / 2.0f + 0.5f;
    float b = std::cos(t / 80.0f) / 2.0f + 0.5f;
    float c = std::sin(t / 250.0f) / 2.0f + 0.5f;
    BoxPoint(box, a * box.extents[0], b * box.extents[1], c * box.extents[2], node->head.position);
    Sub3(node->head.position, old, node->direction);
    SafeNormalise(node->direction);
    Copy3(box.axes[2], node->up);
    SafeNormalise(node->up);
}

void UpdateGliderScenery(WorldObject* object, WorldObject*)
{
    auto* node = reinterpret_cast<SceneryNode*>(object);
    const PlacementBox& box = node->box;
    float s = Tick() + static_cast<float>(node->phaseOffset);
    // The position is saved before moving, so the draw can face along the last step.
    Copy3(node->head.position, node->previous);
    // Weights 2 and 1 plus 3, divided by 6, keep a and b between 0 and the extent: the extremes
    // are (2+1+3)/6 = 1 and (−2−1+3)/6 = 0. c spans 0 to the full height.
    float a = (2.0f * std::sin(s / 56.0f) + std::sin(s / 61.0f) + 3.0f) * box.extents[0] / 6.0f;
    float b = (2.0f * std::cos(s / 56.0f) + std::cos(s / 73.0f) + 3.0f) * box.extents[1] / 6.0f;
    float c = (std::sin(s / 38.0f) + 1.0f) * box.extents[2] / 2.0f;
    BoxPoint(box, a, b, c, node->head.position);
}

void UpdateFlyByScenery(WorldObject* object, WorldObject*)
{
    auto* node = reinterpret_cast<SceneryNode*>(object);
    float ticks = static_cast<float>(g_FrameTicks);
    // At 0.01 per tick a pass lasts 100 ticks. On restart each stop is drawn afresh and the roll
    // spin becomes ±540.
    node->phase += 0.01f * ticks;
    bool restarted = false;
    if (node->phase >= 1.0f) {
        node->phase = 0.0f;
        for (float& stop : node->stops)
            stop = static_cast<float>(Random(256)) / 255.0f;
        node->spin = (static_cast<float>(Random(256)) / 255.0f - 0.5f) * 1080.0f;
        restarted = true;
    }
    float old[3];
    Copy3(node->head.position, old);
    StepFlyBy(node);
    // After a restart, old would be the previous pass's end. Measuring from phase 0 to 0.01
    // instead takes the direction from the new pass.
    if (restarted) {
        // The direction of a fresh pass comes from its first hundredth.
        Copy3(node->head.position, old);
        node->phase += 0.01f;
        StepFlyBy(node);
    }
    Sub3(node->head.position, old, node->direction);
    SafeNormalise(node->direction);
    // World y is made perpendicular to the direction by two cross products, then rolled about the
    // direction by (phase − 0.5)·spin. The roll is zero at mid-pass and ±spin/2 at the ends.
    float up[3] = {0.0f, 1.0f, 0.0f};
    float side[3];
    CrossProduct(node->direction, up, side);
    CrossProduct(side, node->direction, up);
    SafeNormalise(up);
    Mtx roll;
    MatRotate(&roll, (node->phase - 0.5f) * node->spin, node->direction[0], node->direction[1],
              node->direction[2]);
    MatXFML(&roll, up[0], up[1], up[2], &node->up[0], &node->up[1], &node->up[2]);
    float velocity[3];
    Sub3(node->head.position, old, velocity);
    // The velocity is the displacement per tick, with zero ticks treated as one.
    for (float& v : velocity)
        v /= ticks > 0.0f ? ticks : 1.0f;
    float phase = node->phase;
    // The volume ramps 0 to 55000 over the first 30% of the pass, holds, and falls over the last
    // 30%. For example, phase 0.15 gives 27500.
    float volume = phase < 0.3f   ? 55000.0f * phase / 0.3f
                   : phase > 0.7f ? (1.0f - phase) * 55000.0f / 0.3f
                                  : 55000.0f;
    UpdateLoopSound3D(node->head.position, velocity, 75, 0.8f, static_cast<int32_t>(volume), &node->sound);
}
