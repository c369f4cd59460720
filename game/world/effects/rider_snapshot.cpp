/*
 * Holds a lost rider at a checkpoint section ahead for 60 ticks, shown as a shrinking chrome shell
 * with four orbiting sparkles. CreateRiderSnapshot picks the first checkpoint from the rider's
 * node, or whatever LapWindowOverride returns, places a working tracker there, raises the object
 * above the lane, aims the rider's camera and hides the bike. On each tick UpdateRiderSnapshot
 * copies the stored tracker and lights back onto the bike and calls PutRiderBack. When the run
 * ends it releases the bike and swaps its own update for KillSpecialObject. DrawRiderSnapshot
 * builds a per-frame list from the matrix and orbit points that the update computed.
 */
#include "world/effects/rider_snapshot.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/float_matrix.h"
#include "common/interpolation.h"
#include "common/random.h"
#include "common/sine_table.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "world/effects/blasts.h"
#include "world/effects/effect_helpers.h"
#include "world/effects/sparkles.h"

namespace {

constexpr uint16_t kSnapshotKind = 15;
// Bit in a TrackSection's flags that CheckpointAhead stops on.
constexpr uint16_t kCheckpointFlag = 2;
// Length of the hold: the timer reaches 4096 once 60 frame ticks have been counted.
constexpr int32_t kRunTicks = 60;
constexpr float kLift = 100.0f;  // the shell floats this far above the lane
constexpr float kCameraBack = 700.0f;
constexpr float kCameraHeight = 300.0f;
constexpr float kOrbitRadius = 80.0f;
// Added to every orbit angle per frame tick; the angles live in 16 bits and are masked with
// 0xFFFF.
constexpr uint32_t kOrbitStep = 0x71C;
// Added to the height of every bike point when a released rider must stay out of play.
constexpr float kOutOfWorld = 1048576.0f;
constexpr int32_t kArriveSound = 80;
constexpr int32_t kReleaseSound = 9;
constexpr int kOrbits = 4;
// One matrix for the shell plus one billboard per orbit; the draw checks that the pool has room
// for all five before writing any.
constexpr int kDrawMatrices = 1 + kOrbits;
// Size of the frame-pool list. The draw writes 16 commands, then 10 in the orbit loop, then 4, for
// 30 in all.
constexpr int kDrawCommands = 48;
// Additive, depth compared, not written.
constexpr uint32_t kShellRenderMode = 0xC81049D8;

// 1 divided by the square root of 3, so a vector with kQ in all three components has unit length.
constexpr float kQ = 0.57735f;
// Row k pairs with row k of kOrbitQ: orbit k's offset is kOrbitRadius times (Q cos + P sin) of its
// angle.
constexpr float kOrbitP[kOrbits][3] = {{0, 1, 0}, {kQ, kQ, kQ}, {1, 0, 0}, {kQ, -kQ, kQ}};
constexpr float kOrbitQ[kOrbits][3] = {{0, 0, 1}, {kQ, kQ, -kQ}, {0, 1, 0}, {kQ, -kQ, -kQ}};

// Per-object state kept in the special object's payload. tracker is the placed tracker that is
// written onto the bike every tick. matrix and orbit are filled by the update and read by the
// draw. reflection is set once at creation.
struct SnapshotPayload {
    TrackTracker tracker;
    ObjectLights lights;
    Mtx matrix;
    LookAt reflection;
    float orbit[kOrbits][3];
    BikeRecord* owner;
    float scale;
    // Always derived from ticks, from 0 to 4096, never accumulated on its own.
    float timer;
    int32_t ticks;
    uint32_t angle[kOrbits];
    // Advance 2 and 4 per tick; the draw keeps only their low 12 bits when setting the tile sizes.
    int32_t scrollS, scrollT;
};

// The shell: a hull lofted through six elliptic rings of eight vertices
// from the tail (z 44) to the nose (z -141), each vertex's colour bytes its
// outward normal for the reflection.
constexpr int kRings = 6;
// The shell list indexes the next ring at slot 8 + j, so it relies on rings of exactly eight
// vertices.
constexpr int kRingVertices = 8;
// One loft station: z along the body, the radii across (rx) and up (ry), and the vertical centre
// yc.
struct Ring {
    float z, rx, ry, yc;
};
constexpr Ring kRingShape[kRings] = {
    {44, 10, 10, 10}, {20, 30, 28, 12},  {-20, 41, 33, 9},
    {-60, 36, 30, 6}, {-100, 22, 20, 2}, {-141, 4, 4, 0},
};
constexpr int kShellCommands = (kRings - 1) * (1 + kRingVertices / 2) + 1 + 3 + 1;

// The environment map is 32 by 32 texels of 16 bits each.
constexpr int kEnvironmentSize = 32;
constexpr uint32_t kRgba16 = 2;

CONSOLE_STATIC Vtx g_ShellVtx[kRings * kRingVertices];
CONSOLE_STATIC GbiCommand g_ReplaceShellDL[kShellCommands];
CONSOLE_STATIC GbiCommand g_ReplaceRenderDL[8];
CONSOLE_STATIC GbiCommand g_SnapshotEmptyDL[1];
CONSOLE_STATIC uint16_t g_ShellEnvironment[kEnvironmentSize * kEnvironmentSize];
// Guards BuildShell so that the vertices, the lists and the map are written only once.
bool g_ShellBuilt = false;

using fx::Addr;
using fx::Put;
using fx::UnitOr;

// Maps a component in -1..1 to a signed byte scaled by 127, truncating toward zero: 0.5 gives 63.
// The clamp keeps 1.0 and above from passing 127.
int8_t NormalByte(float v)
{
    return static_cast<int8_t>(std::clamp(v * 127.0f, -127.0f, 127.0f));
}

// A chrome sweep: white sky, a dark band at the horizon, a blue floor.
void PaintEnvironment()
{
    // Colour depends only on y. For example, y 0 gives 31,31,31; y 11 gives 20,20,31; rows 12 to
    // 15 are 4,4,4; y 31 gives 11,15,23.
    for (int y = 0; y < kEnvironmentSize; ++y) {
        for (int x = 0; x < kEnvironmentSize; ++x) {
            int r, g, b;
            if (y < 12) {
                r = g = 31 - y;
                b = 31;
            } else if (y < 16) {
                r = g = b = 4;
            } else {
                r = 4 + (y - 16) / 2;
                g = 8 + (y - 16) / 2;
                b = 16 + (y - 16) / 2;
            }
            // Packs 5-5-5-1 with red in bits 11 to 15, green in 6 to 10, blue in 1 to 5 and the
            // alpha bit set; the min caps each channel at 31.
            g_ShellEnvironment[y * kEnvironmentSize + x] = static_cast<uint16_t>(
                std::min(r, 31) << 11 | std::min(g, 31) << 6 | std::min(b, 31) << 1 | 1);
        }
    }
}

void BuildShell()
{
    if (g_ShellBuilt)
        return;
    g_ShellBuilt = true;
    // Ring k's vertices occupy slots k*8 to k*8+7, one every 45 degrees around the ring.
    for (int k = 0; k < kRings; ++k) {
        const Ring& ring = kRingShape[k];
        // The ends lean their normals along the body.
        const float lean = k == 0 ? 0.5f : k == kRings - 1 ? -0.7f : 0.0f;
        for (int i = 0; i < kRingVertices; ++i) {
            const float a = static_cast<float>(i) * 6.2831853f / kRingVertices;
            const float c = std::cos(a), s = std::sin(a);
            Vtx& v = g_ShellVtx[k * kRingVertices + i];
            v = Vtx{};
            // Each vertex lies at (cos·rx, yc + sin·ry) across the body, at the ring's z station;
            // lround rounds to the nearest integer.
            v.x = static_cast<int16_t>(std::lround(c * ring.rx));
            v.y = static_cast<int16_t>(std::lround(ring.yc + s * ring.ry));
            v.z = static_cast<int16_t>(ring.z);
            // The normal points outward in x and y. At the tail ring its z is 0.5 and at the nose
            // ring it is -0.7, before normalising.
            float n[3] = {c, s, lean};
            Normalise3InPlace(n);
            v.normal[0] = NormalByte(n[0]);
            v.normal[1] = NormalByte(n[1]);
            v.normal[2] = NormalByte(n[2]);
            v.rgba[3] = 255;
        }
    }
    GbiCommand* out = g_ReplaceShellDL;
    // Each band loads sixteen vertices. j wraps 7 back to 0, so the last quad closes the ring.
    for (int k = 0; k + 1 < kRings; ++k) {
        // Ring k in slots 0-7, ring k + 1 in 8-15; a quad per side.
        *out++ = dl::Vertices(Addr(&g_ShellVtx[k * kRingVertices]), 2 * kRingVertices);
        for (uint32_t i = 0; i < kRingVertices; ++i) {
            const uint32_t j = (i + 1) % kRingVertices;
            *out++ = dl::Tri2(i, j, 8 + j, i, 8 + j, 8 + i);
        }
    }
    // The tail's cap, a fan over its ring.
    *out++ = dl::Vertices(Addr(g_ShellVtx), kRingVertices);
    *out++ = dl::Tri2(0, 2, 1, 0, 3, 2);
    *out++ = dl::Tri2(0, 4, 3, 0, 5, 4);
    *out++ = dl::Tri2(0, 6, 5, 0, 7, 6);
    *out = dl::End();
    // Painted along with the shell so that both are ready before the first draw.
    PaintEnvironment();
    // Lighting with texture generation lets the vertex normals drive the environment lookup
    // through the reflection set in the draw.
    GbiCommand* r = g_ReplaceRenderDL;
    *r++ = dl::SetOtherModeH(kModeColourDither, 0x80);
    *r++ = dl::SetOtherModeH(kModeTlut, 0);
    *r++ = dl::SetGeometryMode(kGeomLighting | kGeomTextureGen);
    *r++ = dl::RenderMode(kShellRenderMode);
    *r++ = dl::SetEnvColor(0x000000FF);
    *r++ = dl::SetPrimColor(0xFF00FF40);
    *r++ = dl::Texture(0x0800, 0x0800);
    *r = dl::End();
    // A list holding only End; the draw falls back to it when it has no room for its own list.
    g_SnapshotEmptyDL[0] = dl::End();
}

// Returns null for a negative index, an index at or past the count, or a missing sections table.
const TrackSection* Section(int32_t n)
{
    const TrackSection* sections = TrackSections();
    return sections != nullptr && n >= 0 && static_cast<uint32_t>(n) < TrackSectionCount() ? &sections[n]
                                                                                           : nullptr;
}

// The first checkpoint from the tracker's current node on (that node
// counts), or the node itself when the track has none ahead.
int32_t CheckpointAhead(const TrackTracker& t)
{
    const int32_t lane = t.lane & 1;
    int32_t n = t.node[lane];
    // A negative node is handed back as is, and the caller then skips placement.
    if (n < 0)
        return n;
    const TrackSection* sections = TrackSections();
    // mended: the walk is bounded by the section count and stops at the
    // track's end, so a track without checkpoints cannot hold the thread.
    for (uint32_t steps = TrackSectionCount(); steps > 0; --steps) {
        const TrackSection* s = Section(n);
        if (s == nullptr)
            return t.node[lane];
        // The starting node is tested first, so a tracker already on a checkpoint stays there.
        if (s->flags & kCheckpointFlag)
            return n;
        const int32_t next = TrackNodeNext(sections, n);
        // A negative next node marks the track's end.
        if (next < 0)
            return t.node[lane];
        n = next;
    }
    return t.node[lane];
}

// Puts the working tracker on node n, lane 0, laid out towards the two
// sections after it.
bool PlaceTracker(TrackTracker* t, int32_t n)
{
    // Needs n and its next two successors to exist; otherwise it returns false and leaves the
    // tracker untouched.
    const TrackSection* sections = TrackSections();
    const TrackSection* a = Section(n);
    const int32_t b = a ? TrackNodeNext(sections, n) : -1;
    const int32_t d = b >= 0 ? TrackNodeNext(sections, b) : -1;
    if (a == nullptr || Section(b) == nullptr || Section(d) == nullptr)
        return false;
    float at[3];
    for (int k = 0; k < 3; ++k)
        at[k] = static_cast<float>(a->position[k]);
    // Lane 0 is the placed lane and lane 1 is cleared to -1.
    t->lane = 0;
    t->node[0] = static_cast<int16_t>(n);
    t->node[1] = -1;
    TrackSegmentLocate(t, at, a, &sections[b], &sections[d], 0, 1);
    return true;
}

// The lost rider's camera cuts to a view of the spot from 700 units back.
void AimCamera(ViewCamera* c, const TrackTracker& placed, const float position[3])
{
    // Works on a copy. It moves the copy 700 units back along the forward direction and updates it
    // there, to get the gravity w at the eye's spot.
    TrackTracker l = placed;
    const int32_t lane = l.lane & 1;
    float e[3], w[3];
    for (int i = 0; i < 3; ++i)
        e[i] = l.centre[lane][i] - kCameraBack * l.forward[lane][i];
    TrackTrackerUpdate(&l, e, w);
    for (int i = 0; i < 3; ++i)
        c->up[i] = -3.0f * w[i];
    UnitOr(w, 0.0f, -1.0f, 0.0f);
    const TrackSection* s = Section(l.node[l.lane & 1]);
    // The eye's height is the section's clearance capped at 300, or 300 when there is no section:
    // a clearance of 180 gives 180, and 500 gives 300.
    const float h = std::min(s ? static_cast<float>(s->clearance) : kCameraHeight, kCameraHeight);
    for (int i = 0; i < 3; ++i) {
        // Eye and target sit against gravity: the eye is h above the back spot and the target 70
        // above the snapshot.
        c->eye[i] = l.centre[l.lane & 1][i] - h * w[i];
        c->target[i] = position[i] - 70.0f * w[i];
    }
    c->tracker = l;
    // Zeroing the eye velocity makes the view cut with no carried motion.
    Set3(c->eyeVelocity, 0.0f, 0.0f, 0.0f);
}

void LiftOutOfWorld(BikeRecord* bike)
{
    // All seven points move by the same amount, so the differences between current and previous
    // points are unchanged.
    for (float* p : {bike->position, bike->frontPoint, bike->frontPointPrev, bike->backPoint,
                     bike->backPointPrev, bike->frontBody, bike->backBody})
        p[1] += kOutOfWorld;
}

void UpdateRiderSnapshot(SpecialObject* object, SpecialObject*)
{
    auto* p = SpecialObjectPayload<SnapshotPayload>(object);
    BikeRecord* bike = p->owner;
    float gravity[3];
    // The tracker follows the object's position, and the object is then kept on the tracked lane
    // centre. The gravity output is not used after the call.
    TrackTrackerUpdate(&p->tracker, object->position, gravity);
    const int32_t lane = p->tracker.lane & 1;
    Copy3(p->tracker.centre[lane], object->position);
    // mended: summing 4096 / 60 in floats falls short of 4096 after 60 ticks
    // and took a 61st; the timer follows the whole ticks run instead.
    p->ticks += g_FrameTicks;
    // ticks can pass 60 when g_FrameTicks is above 1, and the min clamps it. For example, 30 ticks
    // give 2048 and 60 or more give 4096.
    p->timer = static_cast<float>(std::min(p->ticks, kRunTicks)) * 4096.0f / static_cast<float>(kRunTicks);

    // The bike waits on the spot, out of sight, with the laps it had.
    bike->lights = p->lights;
    // Shifts the counted laps by the difference between the whole laps (high 16 bits of progress)
    // of the bike's tracker and the stored one. If the bike's high half is 4 and the stored one is
    // 3, lapsCounted drops by 1.
    bike->lapsCounted -= (bike->tracker.progress >> 16) - (p->tracker.progress >> 16);
    bike->tracker = p->tracker;
    // Runs every tick, so the bike stays pinned to the stored place until release.
    PutRiderBack(bike);

    if (p->timer >= 4096.0f) {
        p->timer = 4096.0f;
        PlayBikeSound(bike, kReleaseSound);
        bike->snapshotState = 2;
        bike->hideLevel = 0;
        // Riders in the target or out states are sent out of the world and stay hidden instead of
        // being shown again.
        if (bike->raceState == kRaceStateTarget || bike->raceState == kRaceStateOut) {
            LiftOutOfWorld(bike);
            bike->hideLevel = 255;
        }
        if (bike->camera != nullptr)
            UpdateCamera(bike->camera, 1);
        // Takes effect from the next tick; the rest of this tick still runs.
        object->update = KillSpecialObject;
        DebugPrintf(
            "snapshot: rider %d released at section %d at tick %d\n", static_cast<int>(bike - g_Bikes),
            static_cast<int>(bike->tracker.node[bike->tracker.lane & 1]), static_cast<int>(g_FrameCounter));
    }
    p->scrollS += 2 * g_FrameTicks;
    p->scrollT += 4 * g_FrameTicks;
    for (uint32_t& a : p->angle)
        a = (a + kOrbitStep * static_cast<uint32_t>(g_FrameTicks)) & 0xFFFF;
    // The scale moves between 8 and 1 as the timer runs from 0 to 4096.
    p->scale = LerpF4096(8.0f, 1.0f, p->timer);

    ComputeSpecialObjectViewMask(object);
    // When no view sees the object, the matrix and orbit points keep their previous values.
    if (object->viewMask == 0)
        return;
    float up[3], v[3];
    Copy3(p->tracker.gravity[lane], up);
    Mtx size, basis;
    MakeScale(&size, p->scale, p->scale, p->scale);
    AlignBasis(&basis, p->tracker.forward[lane][0], p->tracker.forward[lane][1], p->tracker.forward[lane][2],
               up[0], up[1], up[2]);
    // The shell matrix is the uniform scale times a basis aligned to the lane's forward and
    // gravity directions.
    MatMul(&size, &basis, &p->matrix);
    UnitOr(up, 0.0f, -1.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
        v[i] = -kLift * up[i];
    for (int k = 0; k < kOrbits; ++k) {
        // Sine-table values divided by 32768 give about -1 to 1.
        const float c = CosS(static_cast<uint16_t>(p->angle[k])) / 32768.0f;
        const float s = SinS(static_cast<uint16_t>(p->angle[k])) / 32768.0f;
        for (int i = 0; i < 3; ++i)
            p->orbit[k][i] =
                object->position[i] + v[i] + kOrbitRadius * (kOrbitQ[k][i] * c + kOrbitP[k][i] * s);
    }
}

void DrawRiderSnapshot(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    auto* p = SpecialObjectPayload<SnapshotPayload>(object);
    auto* list = static_cast<GbiCommand*>(FramePoolTake(kDrawCommands * sizeof(GbiCommand)));
    // Without a list or five free matrix slots, the object points to the empty list and draws
    // nothing this frame.
    if (list == nullptr || g_MatrixPool == nullptr || g_MatrixCount + kDrawMatrices > kMatrixPoolSlots) {
        object->deferredList = Addr(g_SnapshotEmptyDL);
        return;
    }
    object->deferredList = Addr(list);
    GbiCommand* dl = list;
    // Takes the next pooled matrix, in the half chosen by parity, and offsets it by the point's
    // position relative to the eye.
    const auto slot = [parity](const Mtx& m, const float at[3], const float* eye) {
        Mtx* out = &g_MatrixPool[g_MatrixCount++].parity[parity & 1];
        OffsetMatrixCopy(&m, out, at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]);
        return Addr(out);
    };
    Put(&dl, dl::Matrix(slot(p->matrix, object->position, camera->eye), kMtxLoad));
    // The two look-at entries built at creation feed texture generation for the chrome reflection.
    Put(&dl, dl::MoveMem(kMoveMemLookAtX, Addr(&p->reflection.entry[0])));
    Put(&dl, dl::MoveMem(kMoveMemLookAtY, Addr(&p->reflection.entry[1])));
    Put(&dl, dl::Call(Addr(EffectSetupList())));
    Put(&dl, dl::Call(Addr(g_ReplaceRenderDL)));
    // Comes after the render list, so this scale replaces the 0x0800 that the list set.
    Put(&dl, dl::Texture(0x0400, 0x0400));
    Put(&dl, dl::SetTexture(Addr(g_ShellEnvironment), kEnvironmentSize, kEnvironmentSize, kRgba16));
    Put(&dl, dl::RenderPreset(kPresetPrimColour, 1));
    Put(&dl, dl::RenderPreset(kPresetModulate, 0));
    Put(&dl, dl::RenderPreset(kPresetPremultiply, 1));
    // Tile 0 scrolls by S and by half of T, while tile 1 scrolls only by T, so the two layers
    // drift apart.
    Put(&dl, dl::SetTileSize(0, static_cast<uint32_t>(p->scrollS) & 0xFFF,
                             static_cast<uint32_t>(p->scrollT >> 1) & 0xFFF, 0x7C, 0x7C));
    Put(&dl, dl::SetTileSize(1, 0, static_cast<uint32_t>(p->scrollT) & 0xFFF, 0x7C, 0x7C));
    Put(&dl, dl::Call(Addr(g_ReplaceShellDL)));
    Put(&dl, dl::PipeSync());
    // Lighting and texture generation are turned off before the sparkles, which use their own
    // texture coordinates.
    Put(&dl, dl::ClearGeometryMode(kGeomLighting | kGeomTextureGen));
    Put(&dl, dl::Call(Addr(SparkleRenderList())));
    Mtx size, basis, billboard;
    // Sparkle size is the shell scale less 0.9: 8 gives 7.1, and 1 gives 0.1.
    MakeScale(&size, p->scale - 0.9f, p->scale - 0.9f, p->scale - 0.9f);
    // The billboard faces along eye minus target, with the camera's up vector.
    AlignBasis(&basis, camera->eye[0] - camera->target[0], camera->eye[1] - camera->target[1],
               camera->eye[2] - camera->target[2], camera->up[0], camera->up[1], camera->up[2]);
    MatMul(&size, &basis, &billboard);
    for (int k = 0; k < kOrbits; ++k) {
        // Orbits 0 and 1 share one primitive colour and orbits 2 and 3 another.
        if (k == 0 || k == 2)
            Put(&dl, dl::SetPrimColor(k < 2 ? 0x00FFFFFFu : 0xFF00FFFFu));
        Put(&dl, dl::Matrix(slot(billboard, p->orbit[k], camera->eye), kMtxLoad));
        Put(&dl, dl::Call(Addr(SparkleModel())));
    }
    // Resets the presets that were switched on above.
    Put(&dl, dl::RenderPreset(kPresetPremultiply, 0));
    Put(&dl, dl::RenderPreset(kPresetPrimColour, 0));
    Put(&dl, dl::RenderPreset(kPresetModulate, 0));
    Put(&dl, dl::End());
}

}  // namespace

void CreateRiderSnapshot(BikeRecord* bike)
{
    // The arrival sound plays only for a bike that has a camera.
    if (bike->camera != nullptr)
        PlayBikeSound(bike, kArriveSound);
    SpecialObject* object = AllocSpecialObject(kSnapshotKind);
    if (object == nullptr) {
        // mended: with the pool full the rider is put straight back, so it is
        // never left held without throttle.
        PutRiderBack(bike);
        bike->snapshotState = 2;
        return;
    }
    // Runs before the object can be drawn.
    BuildShell();
    object->update = UpdateRiderSnapshot;
    object->draw = DrawRiderSnapshot;
    object->flags |= 1;
    auto* p = SpecialObjectPayload<SnapshotPayload>(object);
    *p = SnapshotPayload{};
    const int32_t lane = bike->tracker.lane & 1;
    Copy3(bike->tracker.centre[lane], object->position);

    TrackTracker l = bike->tracker;
    // The checkpoint search runs only from a valid node; LapWindowOverride may then replace the
    // chosen node.
    int32_t n = l.node[lane] >= 0 ? CheckpointAhead(l) : l.node[lane];
    n = LapWindowOverride(bike, n);
    // If n is negative or placement fails, l stays a copy of the bike's own tracker.
    if (n >= 0)
        PlaceTracker(&l, n);
    const int32_t placed = l.lane & 1;
    float up[3];
    Copy3(l.gravity[placed], up);
    UnitOr(up, 0.0f, -1.0f, 0.0f);
    // The object starts kLift units against gravity from the placed lane centre.
    for (int i = 0; i < 3; ++i)
        object->position[i] = l.centre[placed][i] - kLift * up[i];

    p->owner = bike;
    p->lights = bike->lights;
    p->tracker = l;
    p->timer = 0.0f;
    p->scale = 10.0f;
    // The low 16 bits come from the placed tracker and the lap half from the bike. For example, a
    // bike at 0x00030ABC and a placed 0x00001234 give 0x00031234, so the first lap correction in
    // the update is zero.
    p->tracker.progress = (l.progress & 0xFFFF) | (bike->tracker.progress & static_cast<int32_t>(0xFFFF0000));
    if (bike->camera != nullptr)
        AimCamera(bike->camera, l, object->position);

    Mtx unused;
    // Only the reflection is kept. It views the origin from 100 units back along the forward
    // direction, with up opposite gravity.
    MatLookAtReflect(&unused, &p->reflection, -100.0f * l.forward[placed][0], -100.0f * l.forward[placed][1],
                     -100.0f * l.forward[placed][2], 0.0f, 0.0f, 0.0f, -l.gravity[placed][0],
                     -l.gravity[placed][1], -l.gravity[placed][2]);
    const auto r = [] { return static_cast<uint32_t>(Random(INT16_MIN)); };
    p->angle[0] = r();
    // Quarter-turn offsets of 16384 out of 65536 spread the four orbits apart at the start.
    p->angle[1] = (r() + 16384) & 0xFFFF;
    p->angle[2] = r() + 32768;
    p->angle[3] = (r() - 16384) & 0xFFFF;
    // Hides the bike until the update releases it.
    bike->hideLevel = 255;
}
