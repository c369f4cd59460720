/*
 * Animates and draws swarms of twelve textured sprites placed by 24-byte track records, with one
 * texture for each variant 0 to 3. The first update takes a lift direction opposite the track's
 * gravity at the swarm's section. Each update then moves the members: variants 0 and 1 emit
 * members that fly off and expire with age, and variants 2 and 3 ease members out of the centre
 * onto circles between two random points. Drawing happens only for a view following a bike with no
 * cut, and it stamps lastSeen, which gates emission and circling, so swarms left undrawn stop
 * emitting and circling. The eight frame quads are built on the first draw and shared by every
 * swarm.
 */
#include "world/objects/swarms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/byte_order.h"
#include "common/float_matrix.h"
#include "common/random.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/track_objects.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "world/effects/blasts.h"
#include "world/objects/object_drawing.h"
#include "world/objects/track_object_nodes_internal.h"

namespace {

constexpr uint32_t kRecordLength = 24;
constexpr uint32_t kFirstSwarmTexture = 0x03;
constexpr uint32_t kStripWidth = 192;
constexpr uint32_t kStripHeight = 20;
// The palette follows the 4-bit texels: 192 × 20 / 2 = 1920 bytes in, with 32 bytes of 16-bit
// entries after it (1952 in all).
constexpr uint32_t kPaletteOffset = kStripWidth * kStripHeight / 2;
constexpr uint32_t kTextureBytes = kPaletteOffset + 32;
constexpr uint32_t kClampedSize = 2;
// Far below the frame counts in use, so a new swarm counts as unseen until a draw stamps it.
constexpr int32_t kNeverSeen = -65536;
// A swarm counts as seen when drawn within the last 6 frames: at frame 100 a stamp of 94 is seen,
// but 93 is not.
constexpr int32_t kSeenWithin = 6;
constexpr float kMaxAge = 384.0f;
constexpr float kFlySpeed = 12.0f;
constexpr float kCircleReach = 1024.0f;
constexpr int kFrames = 8;
constexpr int kListCommandsPerMember = 4;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Eight frames of 24 × 20 side by side, each a 128-unit square.
CONSOLE_STATIC Vtx g_SwarmFrameQuads[kFrames][4];
bool g_SwarmQuadsBuilt = false;

void BuildSwarmQuads()
{
    if (g_SwarmQuadsBuilt)
        return;
    g_SwarmQuadsBuilt = true;
    for (int k = 0; k < kFrames; ++k) {
        // Each frame spans 3072 in s, the same 128 per texel as 2560 for the 20 rows; frame 7 runs
        // 21504 to 24576, inside int16.
        const auto s0 = static_cast<int16_t>(3072 * k), s1 = static_cast<int16_t>(3072 * (k + 1));
        const int16_t rows[4][4] = {
            {-64, 64, s0, 0}, {64, 64, s1, 0}, {64, -64, s1, 2560}, {-64, -64, s0, 2560}};
        PutFlatVertices(g_SwarmFrameQuads[k], rows, 4);
        for (Vtx& v : g_SwarmFrameQuads[k])
            v.rgba[0] = v.rgba[1] = v.rgba[2] = 0;
    }
}

// (Random(256) - 128) / 40, a fresh draw each time.
float Jitter()
{
    // With Random(256) in 0..255, each call lies between -3.2 and 3.175.
    return static_cast<float>(Random(256) - 128) / 40.0f;
}

void FlyingMember(SwarmObject* swarm, SwarmMember& m, float t)
{
    for (int k = 0; k < 3; ++k) {
        m.position[k] += t * m.motion[k];
        // The velocity eases toward the target: after one tick it is 0.8 of itself plus 0.2 of the
        // target.
        m.motion[k] = m.motion[k] * (1.0f - 0.2f * t) + 0.2f * t * m.target[k];
    }
    // Variant 0 retargets along its direction with chance 16t/256, one in sixteen for a one-tick
    // update; variant 1 keeps the target set at emission.
    if (swarm->variant == 0 && static_cast<float>(Random(256)) < 16.0f * t)
        for (int k = 0; k < 3; ++k)
            m.target[k] = swarm->direction[k] * kFlySpeed + Jitter();
    m.phase += t;
    // Past 384 ticks of age the member goes back to phase 0 and stays inactive until Emit picks
    // its slot again.
    if (m.phase > kMaxAge)
        m.phase = 0.0f;
}

// Places circle points A (target) and B 1024 along lift from the centre. Each is scattered by
// -2048..2047 in x and z, and in y by -512..511 for variant 3 or -512..2559 otherwise. The member
// is put back at the centre.
void SeedCircle(const SwarmObject* swarm, SwarmMember& m)
{
    const float* at = swarm->head.position;
    const float* lift = swarm->lift;
    const int16_t upSpread = swarm->variant == 3 ? 1024 : 3072;
    m.target[0] = lift[0] * kCircleReach + at[0] + static_cast<float>(Random(4096) - 2048);
    m.target[2] = lift[2] * kCircleReach + at[2] + static_cast<float>(Random(4096) - 2048);
    m.pointB[2] = lift[2] * kCircleReach + at[2] + static_cast<float>(Random(4096) - 2048);
    m.pointB[0] = lift[0] * kCircleReach + at[0] + static_cast<float>(Random(4096) - 2048);
    m.target[1] = lift[1] * kCircleReach + at[1] + static_cast<float>(Random(upSpread) - 512);
    m.pointB[1] = lift[1] * kCircleReach + at[1] + static_cast<float>(Random(upSpread) - 512);
    Copy3(at, m.position);
}

void CirclingMember(const SwarmObject* swarm, SwarmMember& m, int i, float t)
{
    // A phase of 256 is one full turn round the circle.
    const float a = m.phase * kTwoPi / 256.0f;
    float d[3], q[3], side[3];
    Sub3(m.pointB, m.target, d);
    for (int k = 0; k < 3; ++k)
        q[k] = m.target[k] + d[k] * (std::cos(a) / 2.0f + 0.5f);
    const float length = std::sqrt(Dot3(d, d));
    if (length >= 0.001f)
        for (float& v : d)
            v /= length;
    CrossProduct(d, swarm->lift, side);
    SafeNormalise3(&side[0], &side[1], &side[2]);
    // The side offset is length/2 × sin, at right angles to AB. With the swing of length/2 about
    // the midpoint, the path is a circle of diameter |B − A|.
    for (int k = 0; k < 3; ++k)
        q[k] += side[k] * length * (std::sin(a) / 2.0f);
    const float s = std::clamp(m.phase / 140.0f, 0.0f, 1.0f);
    // An ease-in-out over the first 140 of phase: s 0.25 gives e 0.125 and s 0.75 gives 0.875, so
    // the member glides from the centre out to its circle.
    const float e = s < 0.5f ? 2.0f * s * s : 1.0f - 2.0f * (1.0f - s) * (1.0f - s);
    for (int k = 0; k < 3; ++k) {
        const float previous = m.position[k];
        m.position[k] = swarm->head.position[k] * (1.0f - e) + q[k] * e;
        // Motion holds the last step, which the draw uses to choose which way the sprite faces.
        m.motion[k] = m.position[k] - previous;
    }
    const float fi = static_cast<float>(i);
    // The circling speed varies between 0 and 1 phase per tick with the sine of the second phase.
    m.phase += (std::sin(m.secondPhase) / 2.0f + 0.5f) * t;
    if (swarm->variant == 3) {
        m.secondPhase += (fi / 256.0f + 0.01f) * t;
        // Variant 3 bobs ±128 in y; the position is recomputed from scratch each update, so the
        // bob does not build up.
        m.position[1] += std::sin(static_cast<float>(g_FrameCounter) / 30.0f + fi) * 128.0f;
    } else {
        m.secondPhase += (fi / 768.0f + 0.004f) * t;
    }
    m.frameCounter += g_FrameTicks;
    if (m.frameCounter >= 32)
        m.frameCounter = static_cast<int32_t>((std::sin(m.secondPhase) + 1.0f) * 12.0f - 24.0f);
}

void Emit(SwarmObject* swarm)
{
    // Indices 12 to 17 emit nothing, so an update emits at most one member, with a chance of 12/18
    // at best, and only into an inactive slot.
    const int32_t k = Random(18);
    if (k >= kSwarmMembers || swarm->members[k].phase > 0.0f)
        return;
    SwarmMember& m = swarm->members[k];
    m.phase = 1.0f;
    Copy3(swarm->head.position, m.position);
    // Members leave along lift; variant 0 aims first at lift and retargets along direction later,
    // while variant 1 aims at direction from the start.
    const float* toward = swarm->variant == 0 ? swarm->lift : swarm->direction;
    for (int j = 0; j < 3; ++j)
        m.motion[j] = swarm->lift[j] * kFlySpeed + Jitter();
    for (int j = 0; j < 3; ++j)
        m.target[j] = toward[j] * kFlySpeed + Jitter();
}

int32_t FrameOf(const SwarmObject* swarm, const SwarmMember& m, int i)
{
    switch (swarm->variant) {
    case 0:
    case 1:
        // One frame every 3 ticks of age, cycling, so age 24 shows frame 0 again.
        return (static_cast<int32_t>(m.phase) / 3) & 7;
    case 3:
        // Offset by index so that neighbours show different frames of the same cycle.
        return (g_FrameCounter / 2 + i) & 7;
    default:
        // The counter stays below 32 between updates; the mask keeps a
        // counter set from outside inside the strip.
        return std::max(0, m.frameCounter / 4) & 7;
    }
}

}  // namespace

uint32_t CreateSwarmObject(TrackObjectRecord* record)
{
    // Only in single-player races; every early return still gives the record length.
    if (!TrackObjectOnRoute(record) || g_NumPlayers > 1)
        return kRecordLength;
    // The variant decides the texture, looked for before anything is made
    // or swapped: a swarm without its texture is not made.
    const uint32_t variant =
        IsTrackObjectConverted(record)
            ? TrackObjectFields<SwarmRecord>(record).variant
            : LoadBe32(reinterpret_cast<const uint8_t*>(record) + offsetof(SwarmRecord, variant));
    const uint8_t* texture = nullptr;
    // Variants 0 to 3 load texture 3 + variant; higher variants load nothing and are still made.
    if (variant < kSwarmVariants) {
        texture = LoadTextureResource(kFirstSwarmTexture + variant, kTextureBytes, "swarm");
        if (!texture)
            return kRecordLength;
    }
    auto* swarm = AllocClearedNode<SwarmObject>("swarm");
    if (!swarm)
        return kRecordLength;
    // Converted only once a node exists, so a swarm that is not made leaves its record as it was.
    if (ConvertTrackObjectRecord(record, {2, 4, 6}, {8, 12, 16, 20}) && g_MirrorTrack)
        MirrorRecordX(record, offsetof(SwarmRecord, position), offsetof(SwarmRecord, direction));
    // A variant beyond the four has no texture: such a swarm moves but is
    // drawn by nothing.
    swarm->texture = texture;
    swarm->variant = variant;
    swarm->head.update = SwarmObjectInit;
    swarm->head.draw = SwarmObjectDraw;
    swarm->head.flags = kObjectAllViews;
    const auto fields = TrackObjectFields<SwarmRecord>(record);
    for (int k = 0; k < 3; ++k) {
        swarm->head.position[k] = static_cast<float>(fields.position[k]);
        swarm->direction[k] = static_cast<float>(fields.direction[k]);
    }
    SafeNormalise3(&swarm->direction[0], &swarm->direction[1], &swarm->direction[2]);
    swarm->lastSeen = kNeverSeen;
    // Members start at the centre, with phase 0 from the cleared node.
    for (SwarmMember& m : swarm->members)
        Copy3(swarm->head.position, m.position);
    return kRecordLength;
}

void SwarmObjectInit(WorldObject* object, WorldObject* previous)
{
    auto* swarm = reinterpret_cast<SwarmObject*>(object);
    object->update = SwarmObjectUpdate;
    TrackTracker tracker{};
    tracker.node[0] =
        static_cast<int16_t>(FindTrackSection(object->position[0], object->position[1], object->position[2]));
    tracker.node[1] = -1;
    // mended: a swarm off every section lifts straight up instead of
    // reading section -1.
    Set3(swarm->lift, 0.0f, 1.0f, 0.0f);
    // Lift is the section's gravity reversed; with no section, or zero gravity, it stays straight
    // up.
    if (tracker.node[0] >= 0) {
        float g[3];
        TrackTrackerUpdate(&tracker, object->position, g);
        SafeNormalise3(&g[0], &g[1], &g[2]);
        if (Dot3(g, g) > 0.0f)
            Set3(swarm->lift, -g[0], -g[1], -g[2]);
    }
    // The first tick also moves the members, through the regular update.
    SwarmObjectUpdate(object, previous);
}

void SwarmObjectUpdate(WorldObject* object, WorldObject*)
{
    auto* swarm = reinterpret_cast<SwarmObject*>(object);
    const auto t = static_cast<float>(g_FrameTicks);
    const bool seen = swarm->lastSeen >= g_FrameCounter - kSeenWithin;
    // Flying members age on every update whether seen or not; circling members and emission wait
    // for a recent draw.
    const bool flying = swarm->variant < 2;
    for (int i = 0; i < kSwarmMembers; ++i) {
        SwarmMember& m = swarm->members[i];
        if (flying) {
            if (m.phase > 0.0f)
                FlyingMember(swarm, m, t);
        } else if (seen) {
            if (m.phase <= 0.0f)
                SeedCircle(swarm, m);
            CirclingMember(swarm, m, i, t);
        }
    }
    if (flying && seen)
        Emit(swarm);
}

void SwarmObjectDraw(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* swarm = reinterpret_cast<SwarmObject*>(object);
    const BikeRecord* bike = camera->followedBike;
    // Nothing is drawn or stamped without a followed bike, during a cut, or for a variant with no
    // texture.
    if (bike == nullptr || camera->cut != 0 || swarm->variant >= kSwarmVariants || swarm->texture == nullptr)
        return;
    float offset[3], look[3];
    Sub3(object->position, camera->eye, offset);
    Sub3(camera->target, camera->eye, look);
    const float far = static_cast<float>(camera->farDistance);
    const float d2 = Dot3(offset, offset);
    // Culled beyond √5 of the far distance or behind the eye: with far at 1000, beyond about 2236.
    if (d2 >= 5.0f * far * far || Dot3(offset, look) <= 0.0f)
        return;
    // Sprites are drawn only within √1.5 of far (about 1225 for 1000) and with room for 12 + 4 ×
    // 12 = 60 commands; farther swarms can still be stamped below.
    if (d2 < 1.5f * far * far && FrameListHasRoom(12 + kListCommandsPerMember * kSwarmMembers)) {
        BuildSwarmQuads();
        const uint32_t texture = console::ToConsole(swarm->texture);
        // The sprite set-up is the effects' list; the palette is read in
        // the palette mode it sets.
        AppendGbi(dl::Call(console::ToConsole(EffectSetupList())));
        AppendGbi(dl::SetTlut16(texture + kPaletteOffset));
        AppendGbi(dl::SetPrimColor(0xFFFFFFFF));
        AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
        AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
        AppendGbi(dl::Texture(0x4000, 0x4000));
        AppendGbi(dl::SetTexture(texture, kStripWidth, kStripHeight, 0, kClampedSize));
        // The sprites' up is the followed bike's gravity for its current lane, reversed, or world
        // up when that is zero.
        const int lane = bike->tracker.lane & 1;
        float up[3] = {-bike->tracker.gravity[lane][0], -bike->tracker.gravity[lane][1],
                       -bike->tracker.gravity[lane][2]};
        SafeNormalise3(&up[0], &up[1], &up[2]);
        if (Dot3(up, up) <= 0.0f)
            Set3(up, 0.0f, 1.0f, 0.0f);
        Mtx bases[2];
        // Two bases face toward and away from the view direction; variant 0 always uses the
        // second, and the others pick by which way their motion crosses the view.
        AlignBasis(&bases[0], look[0], look[1], look[2], up[0], up[1], up[2]);
        AlignBasis(&bases[1], -look[0], -look[1], -look[2], up[0], up[1], up[2]);
        const float scale = swarm->variant == 3 ? 1.25f : (swarm->variant == 2 ? 2.0f : 1.0f);
        for (int i = 0; i < kSwarmMembers; ++i) {
            const SwarmMember& m = swarm->members[i];
            if (m.phase <= 0.0f)
                continue;
            int b = 1;
            if (swarm->variant != 0) {
                float away[3], across[3];
                Sub3(m.position, camera->eye, away);
                CrossProduct(away, camera->up, across);
                b = Dot3(m.motion, across) < 0.0f ? 0 : 1;
            }
            Mtx sized, m4;
            MakeScale(&sized, scale, scale, scale);
            MatMul(&sized, &bases[b], &m4);
            OffsetMatrix(&m4, &m4, m.position[0], m.position[1], m.position[2]);
            // After a failed matrix append no further members are drawn, but the presets are still
            // reset below.
            if (!AppendObjectMatrix(m4, camera, parity, kMtxLoad))
                break;
            AppendGbi(dl::Vertices(console::ToConsole(g_SwarmFrameQuads[FrameOf(swarm, m, i)]), 4));
            AppendGbi(dl::Tri2(0, 1, 2, 0, 2, 3));
        }
        AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
        AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
        AppendGbi(dl::PipeSync());
    }
    // Flying variants are stamped whenever in front and within √5 of far; circling ones only
    // within √2 of far, so they stop circling sooner as the view moves away.
    if (swarm->variant < 2 || d2 < 2.0f * far * far)
        swarm->lastSeen = g_FrameCounter;
}
