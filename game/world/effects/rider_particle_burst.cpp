/*
 * Spawns and runs a stream of particles that trails a bike's lamp or a followed special object,
 * and draws it as a chain of camera-facing textured quads. SpawnRiderParticleBurst fills a
 * RiderBurstPayload and hooks in the update and draw functions. Each update moves the object to
 * what it follows and lays a new head particle every two ticks into a ring walked backwards. When
 * the life runs out it switches to phase 2, fading until the object is killed. Drawing resamples
 * the chain into spaced points, each becoming a quad that widens and dims along the trail. The
 * texture and shared list are built once, by spawn or RiderBurstTexture.
 */
#include "world/effects/rider_particle_burst.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/interpolation.h"
#include "common/sine_table.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "world/effects/blasts.h"
#include "world/objects/bike_lights.h"

namespace {

// Ticks of laying before the fade starts; a knocked-out owner gets the longer count.
constexpr int32_t kStreamTicks = 600;
constexpr int32_t kKnockedOutStreamTicks = 1000;
constexpr int32_t kSpawnEvery = 2;
// In phase 2 life restarts at 255 and drops 4 per tick, so the fade lasts 64 ticks (255 - 64*4 =
// -1 < 1).
constexpr int32_t kFadeStart = 255;
constexpr int32_t kFadeStep = 4;
constexpr int32_t kMaxPoints = kBurstParticles;
// Vertices loaded per vertex command: 32 vertices are eight quads.
constexpr int32_t kBatchVertices = 32;
// A bike flashes when its nearest particle lies within 512 units. At 256 or nearer the flash input
// x is 0, and it reaches 4096 at 512.
constexpr float kFlashReach = 512.0f;
constexpr float kFlashFull = 256.0f;
constexpr uint32_t kRgba16Format = 2;
// Fog blender, translucent, depth compared but not written.
constexpr uint32_t kBurstRenderMode = 0xC8104B50;

CONSOLE_STATIC uint16_t g_BurstTexture[32 * 32];
CONSOLE_STATIC GbiCommand g_BurstTexDL[7];
CONSOLE_STATIC GbiCommand g_BurstEmptyDL[1];
bool g_BurstListsBuilt = false;

uint32_t Addr(const void* p)
{
    return console::ToConsole(p);
}

// A soft white dot, opaque in its middle and clear at its rim.
void BuildBurstLists()
{
    // Built only once: both spawning and RiderBurstTexture call this.
    if (g_BurstListsBuilt)
        return;
    g_BurstListsBuilt = true;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Centred at 15.5 so the disc is symmetric over the texel centres.
            const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
            const bool inside = dx * dx + dy * dy < 15.0f * 15.0f;
            // Brightness is 31 at the centre and falls 2 per texel of distance, reaching 0 at
            // 15.5; e.g. distance 10 gives 11. It is packed into the three 5-bit colour fields,
            // with the low alpha bit set only inside radius 15.
            const uint32_t level =
                static_cast<uint32_t>(std::max(0.0f, 31.0f - std::sqrt(dx * dx + dy * dy) * 2.0f));
            g_BurstTexture[y * 32 + x] =
                static_cast<uint16_t>((level << 11) | (level << 6) | (level << 1) | (inside ? 1u : 0u));
        }
    g_BurstTexDL[0] = dl::RenderMode(kBurstRenderMode);
    g_BurstTexDL[1] = dl::SetEnvColor(0xFFFFFFFF);
    g_BurstTexDL[2] = dl::SetOtherModeH(kModeAlphaDither, 0x20);
    g_BurstTexDL[3] = dl::SetOtherModeH(kModeTlut, 0);
    g_BurstTexDL[4] = dl::Texture(0x4000, 0x4000);
    g_BurstTexDL[5] = dl::SetPrimColor(0xFFFFFFFF);
    g_BurstTexDL[6] = dl::End();
    g_BurstEmptyDL[0] = dl::End();
}

int8_t ToByte(float v)
{
    // Maps a -1..1 component to a signed byte, truncating toward zero; e.g. 0.5 gives 63.
    return static_cast<int8_t>(static_cast<int32_t>(v * 127.0f));
}

// The emission point of a base position: with an owner, the lamp offset in
// the owner's axes is added.
void EmissionPoint(const RiderBurstPayload* p, const float base[3], float out[3])
{
    Copy3(base, out);
    if (p->owner == nullptr)
        return;
    // The offset's third part is subtracted along forward, so the +25 at spawn moves the point
    // back and the -100 for a knocked-out owner moves it forward.
    const BikeRecord* b = p->owner;
    for (int i = 0; i < 3; ++i)
        out[i] += p->offset[0] * b->side[i] + p->offset[1] * b->up[i] - p->offset[2] * b->forward[i];
}

// Lays the head particle at base, drifting along the tracker's lane; without
// a tracker (the followed object has gone) along the particle laid before it.
void LayParticle(RiderBurstPayload* p, const TrackTracker* tracker, const float base[3])
{
    BurstParticle& q = p->particles[p->head];
    EmissionPoint(p, base, q.position);
    q.state = 1;
    if (tracker == nullptr) {
        // Head moves backwards through the ring, so the slot after head holds the particle laid
        // just before.
        const BurstParticle& before = p->particles[p->head == kBurstParticles - 1 ? 0 : p->head + 1];
        std::copy(std::begin(before.drift), std::end(before.drift), q.drift);
        std::copy(std::begin(before.across), std::end(before.across), q.across);
        return;
    }
    const int lane = tracker->lane & 1;
    float drift[3];
    Copy3(tracker->forward[lane], drift);
    // Only the lane direction is normalised before packing; the side vector is packed as read.
    Normalise3InPlace(drift);
    for (int i = 0; i < 3; ++i) {
        q.drift[i] = ToByte(drift[i]);
        q.across[i] = ToByte(tracker->side[lane][i]);
    }
}

// mended: the followed object is read for the burst's whole life, "position
// = source position" and "the source's speed", though it is usually freed
// before the burst has faded; the burst holds it by generation and reads
// what it lends only while that object lives.
const BurstSource* LiveSource(const RiderBurstPayload* p)
{
    // Source is null for a bike's stream. The reference fails to resolve once the followed object
    // is gone, so its tracker and position are no longer read.
    if (p->source == nullptr || ResolveSpecialObject(p->sourceRef) == nullptr)
        return nullptr;
    return p->source;
}

// The lane the particles drift along; null once a followed object has gone.
const TrackTracker* Tracker(const RiderBurstPayload* p)
{
    // An owner takes precedence over a source.
    if (p->owner != nullptr)
        return &p->owner->tracker;
    const BurstSource* source = LiveSource(p);
    return source != nullptr ? source->tracker : nullptr;
}

void FlashNearbyBikes(const RiderBurstPayload* p)
{
    for (int i = 0; i < g_NumBikes; ++i) {
        BikeRecord* bike = &g_Bikes[i];
        if (bike == p->owner)
            continue;
        // Starts beyond any reach, so a bike with no live particle is never flashed.
        float nearest = 99999.0f;
        for (const BurstParticle& q : p->particles) {
            if (q.state == 0)
                continue;
            float d[3];
            Sub3(bike->position, q.position, d);
            nearest = std::min(nearest, std::sqrt(Dot3(d, d)));
        }
        if (nearest >= kFlashReach)
            continue;
        const float x = std::max(nearest - kFlashFull, 0.0f) * 16.0f;
        SetBikeViewFlash(bike, LerpF4096(1.0f, 0.1f, x), 2.0f, 0);
    }
}

}  // namespace

SpecialObject* SpawnRiderParticleBurst(BikeRecord* bike, const BurstSource* source, int32_t mode)
{
    // One of bike or source is required; the bike wins when both are given.
    if (bike == nullptr && source == nullptr)
        return nullptr;
    SpecialObject* object =
        bike != nullptr ? AllocSpecialObject(kRiderBurstKind) : AllocSpecialObjectAfterHead(kRiderBurstKind);
    if (object == nullptr)
        return nullptr;
    BuildBurstLists();
    const float* start = bike != nullptr ? bike->backPoint : source->object->position;
    object->flags |= kObjectDeferredList;
    object->update = UpdateRiderParticleBurst;
    object->draw = DrawRiderParticleBurst;
    Copy3(start, object->position);
    object->radius = 1024.0f;
    auto* p = SpecialObjectPayload<RiderBurstPayload>(object);
    *p = RiderBurstPayload{};
    // Side picks the sprite spin direction when drawing and the sideways drift sign when updating.
    p->side = 1;
    if (bike == nullptr) {
        p->source = source;
        p->sourceRef = SpecialObjectRefOf(source->object);
        p->sourceSpeed = source->speed != nullptr ? *source->speed : 0.0f;
        DebugPrintf("effect: stream behind an object of kind %d at tick %d\n",
                    static_cast<int>(source->object->kind), static_cast<int>(g_FrameCounter));
    } else {
        // quirk: the knocked-out pair is spawned after the state is set, so
        // both of its members take the second lamp.
        const int lamp = mode == 1 || bike->raceState == kRaceStateKnockedOut ? 1 : 0;
        p->owner = bike;
        float points[2][3];
        BikeLampPoints(bike, points);
        Copy3(points[lamp], p->offset);
        p->offset[2] += 25.0f;
        p->side = lamp == 1 ? -1 : 1;
    }
    p->life = kStreamTicks;
    // A knocked-out owner overrides both the lamp depth and the life.
    if (bike != nullptr && bike->raceState == kRaceStateKnockedOut) {
        p->offset[2] = -100.0f;
        p->life = kKnockedOutStreamTicks;
    }
    p->countdown = kSpawnEvery;
    // Unlaid slots get unit drift and across vectors, so a particle laid without a tracker can
    // copy sane vectors from a neighbour never laid.
    for (BurstParticle& q : p->particles) {
        q.drift[1] = 1;
        q.across[0] = 1;
    }
    EmissionPoint(p, start, p->emission);
    LayParticle(p, Tracker(p), start);
    return object;
}

void UpdateRiderParticleBurst(SpecialObject* object, SpecialObject*)
{
    auto* p = SpecialObjectPayload<RiderBurstPayload>(object);
    // At least one tick, so the step division below never divides by zero and each frame runs the
    // loop.
    const int32_t ticks = std::max(g_FrameTicks, 1);
    float base[3], step[3] = {0, 0, 0};
    Copy3(object->position, base);
    const float* follow = nullptr;
    if (p->owner != nullptr && p->owner->raceState == kRaceStateOut) {
        // The phase test makes the switch happen once; otherwise life would be reset to 255 every
        // frame.
        if (p->phase != 2) {
            p->phase = 2;
            p->life = kFadeStart;
        }
    } else if (p->owner != nullptr) {
        follow = p->owner->backPointPrev;  // the copy of the back chassis point
    } else if (const BurstSource* source = LiveSource(p); source != nullptr) {
        // A faded source stream stops following but keeps reading the source's speed for drawing.
        if (p->phase != 2)
            follow = source->object->position;
        if (source->speed != nullptr)
            p->sourceSpeed = *source->speed;
    }
    if (follow != nullptr) {
        // Spreads the frame's move over its ticks, so particles laid in a multi-tick frame space
        // out along the path; e.g. 30 units over 3 ticks advances base 10 per tick.
        for (int i = 0; i < 3; ++i)
            step[i] = (follow[i] - object->position[i]) / static_cast<float>(ticks);
        Copy3(follow, object->position);
    }
    if (p->owner != nullptr) {
        // Applied once per frame, not per tick. With packed values near 127, each particle moves
        // about 5 units along its lane and 10 across, its sign set by side.
        const float turn = p->side == 1 ? -10.0f / 127.0f : 10.0f / 127.0f;
        for (BurstParticle& q : p->particles)
            if (q.state != 0)
                for (int i = 0; i < 3; ++i)
                    q.position[i] += q.drift[i] * (5.0f / 127.0f) + q.across[i] * turn;
    }
    for (int32_t k = 0; k < ticks; ++k) {
        if (p->phase != 2) {
            for (int i = 0; i < 3; ++i)
                base[i] += step[i];
            if (--p->countdown <= 0) {
                // Head steps backwards, wrapping from 0 to the last slot, overwriting the oldest
                // particle.
                p->head = p->head == 0 ? kBurstParticles - 1 : p->head - 1;
                if (p->owner != nullptr || p->source != nullptr)
                    LayParticle(p, Tracker(p), base);
                p->countdown = kSpawnEvery;
            }
            if (--p->life < 1) {
                p->phase = 2;
                p->life = kFadeStart;
            }
        } else {
            // Fade: the object switches to KillSpecialObject once life drops below 1.
            p->life -= kFadeStep;
            if (p->life < 1) {
                p->life = 0;
                object->update = KillSpecialObject;
                break;
            }
        }
    }
    if (p->phase != 2)
        EmissionPoint(p, object->position, p->emission);
    ComputeSpecialObjectViewMask(object);
    // Other bikes are flashed only while the owner is still racing.
    if (p->owner != nullptr && p->owner->raceState != kRaceStateKnockedOut &&
        p->owner->raceState != kRaceStateOut)
        FlashNearbyBikes(p);
}

void DrawRiderParticleBurst(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    const auto* p = SpecialObjectPayload<RiderBurstPayload>(object);
    float speed = 0.0f;
    if (p->owner != nullptr)
        speed =
            p->owner->raceState == kRaceStateOut ? 0.0f : std::sqrt(Dot3(p->owner->motion, p->owner->motion));
    else if (p->source != nullptr)
        speed = p->sourceSpeed;
    // Speed is clamped to 0..40, so sigma runs from 5 at rest to 0.1 at speed 40 (40*102.4 =
    // 4096).
    speed = std::clamp(speed, 0.0f, 40.0f);
    const float sigma = LerpF4096(5.0f, 0.1f, speed * 102.4f);

    // The chain: the emission point, then the particles from the newest on.
    float chain[kBurstParticles + 1][3];
    int32_t nodes = 0;
    Copy3(p->emission, chain[nodes++]);
    int32_t index = p->head;
    // Just after a lay, when countdown is back at kSpawnEvery, the walk starts one slot past head
    // and skips the newest particle.
    if (p->countdown == kSpawnEvery)
        index = index == kBurstParticles - 1 ? 0 : index + 1;
    // Stops at the first unused slot or after the whole ring.
    for (int n = 0; n < kBurstParticles && p->particles[index].state != 0; ++n) {
        Copy3(p->particles[index].position, chain[nodes++]);
        index = index == kBurstParticles - 1 ? 0 : index + 1;
    }
    const int32_t segments = nodes - 1;
    float points[kMaxPoints][3];
    int32_t count = 0;
    float u = 0.0f;
    // The step grows with k; with sigma 1, u runs 0, 1, 2, 4, 7, 11. Step k=0 always emits a
    // point, even with no segments, so count is at least 1 for the divisions below.
    for (int32_t k = 0; count < kMaxPoints; ++k) {
        const int32_t seg = static_cast<int32_t>(u);
        if (k > 0 && seg >= segments)
            break;
        const float f = u - static_cast<float>(seg);
        for (int i = 0; i < 3; ++i) {
            const float a = chain[seg][i];
            const float b = seg < segments ? chain[seg + 1][i] : a;
            // Points are made relative to the emission point, which the matrix places, keeping
            // vertex coordinates small enough for int16.
            points[count][i] = a + (b - a) * f - p->emission[i];
        }
        ++count;
        u += sigma * static_cast<float>(std::max(k, 1));
    }

    const int32_t vertexCount = count * 4;
    auto* vtx = static_cast<Vtx*>(FramePoolTake(static_cast<uint32_t>(vertexCount) * sizeof(Vtx)));
    const int32_t batches = (vertexCount + kBatchVertices - 1) / kBatchVertices;
    // Twelve fixed commands cover the setup and closing, plus one load per batch and three per
    // quad.
    const int32_t commands = 12 + batches + count * 3 + 1;
    auto* list =
        static_cast<GbiCommand*>(FramePoolTake(static_cast<uint32_t>(commands) * sizeof(GbiCommand)));
    Mtx* slot = g_MatrixPool != nullptr ? &g_MatrixPool[g_MatrixCount].parity[parity & 1] : nullptr;
    // If any pool is exhausted, an empty list is set so the object draws nothing this frame.
    if (vtx == nullptr || list == nullptr || slot == nullptr || g_MatrixCount >= kMatrixPoolSlots) {
        object->deferredList = Addr(g_BurstEmptyDL);
        return;
    }

    Mtx basis;
    // Basis from the view direction and camera up; r and up become screen-facing axes for the
    // quads.
    AlignBasis(&basis, camera->eye[0] - camera->target[0], camera->eye[1] - camera->target[1],
               camera->eye[2] - camera->target[2], camera->up[0], camera->up[1], camera->up[2]);
    const float unitX[3] = {1, 0, 0}, unitY[3] = {0, 1, 0};
    float r[3], up[3];
    TransformPoint(&basis, unitX, r);
    TransformPoint(&basis, unitY, up);
    // Four degrees per frame, scaled by 182 into a 16-bit angle; e.g. frame 10 gives 40 degrees,
    // 7280. Side flips the spin.
    const int32_t angle = (((g_FrameCounter * 4) % 360) * 182 * p->side) & 0xFFFF;
    const float c = CosS(static_cast<uint16_t>(angle)) / 32768.0f;
    const float s = SinS(static_cast<uint16_t>(angle)) / 32768.0f;
    float w = 5.0f;
    const float grow = (p->owner != nullptr ? 280.0f : 140.0f) / static_cast<float>(count);
    // Each quad turns the axes by the same angle again, twisting each quad against the last. Width
    // starts at 5 and grows by grow, so an owner's last quad is near 285.
    for (int32_t k = 0; k < count; ++k) {
        for (int i = 0; i < 3; ++i) {
            const float rr = r[i] * c + up[i] * s;
            up[i] = up[i] * c - r[i] * s;
            r[i] = rr;
        }
        float p1[3], p2[3];
        for (int i = 0; i < 3; ++i) {
            // The two diagonals of the square, scaled by w.
            p1[i] = (r[i] + up[i]) * w;
            p2[i] = (r[i] - up[i]) * w;
        }
        const float* at = points[k];
        const float corners[4][3] = {{at[0] - p1[0], at[1] - p1[1], at[2] - p1[2]},
                                     {at[0] + p1[0], at[1] + p1[1], at[2] + p1[2]},
                                     {at[0] + p2[0], at[1] + p2[1], at[2] + p2[2]},
                                     {at[0] - p2[0], at[1] - p2[1], at[2] - p2[2]}};
        const int16_t st[4][2] = {{0, 0}, {4096, 4096}, {4096, 0}, {0, 4096}};
        for (int v = 0; v < 4; ++v) {
            Vtx& out = vtx[k * 4 + v];
            out = Vtx{};
            out.x = static_cast<int16_t>(corners[v][0]);
            out.y = static_cast<int16_t>(corners[v][1]);
            out.z = static_cast<int16_t>(corners[v][2]);
            out.s = st[v][0];
            out.t = st[v][1];
            // Vertices are white; the primitive colour set per quad supplies tint and alpha.
            out.rgba[0] = out.rgba[1] = out.rgba[2] = out.rgba[3] = 255;
        }
        w += grow;
    }

    GbiCommand* dl = list;
    object->deferredList = Addr(list);
    float offset[3];
    Sub3(p->emission, camera->eye, offset);
    // Translation is emission minus eye, matching the eye-relative points.
    MakeTranslateFast(slot, offset[0], offset[1], offset[2]);
    ++g_MatrixCount;
    *dl++ = dl::Matrix(Addr(slot), kMtxLoad);
    *dl++ = dl::Call(Addr(EffectSetupList()));
    *dl++ = dl::Call(Addr(g_BurstTexDL));
    *dl++ = dl::RenderPreset(kPresetPrimColour, 1);
    *dl++ = dl::RenderPreset(kPresetPremultiply, 1);
    *dl++ = dl::RenderPreset(kPresetModulate, 0);
    *dl++ = dl::Texture(0x4000, 0x4000);
    *dl++ = dl::SetTexture(Addr(g_BurstTexture), 32, 32, kRgba16Format);

    // Alpha starts at level/2 and drops by fadeStep per quad, so a live stream falls by up to 192
    // levels along its length. In the fade, level starts at the remaining life.
    int32_t level = 255, fadeStep = 192 / count;
    if (p->phase == 2) {
        level = p->life;
        fadeStep = (p->life < 192 ? p->life : 192) / count;
    }
    uint32_t rgb = 0xFFFFFF00u;
    // A source stream is tinted with no red. A knocked-out or out owner's stream is black. On the
    // owner's own camera, level and step are halved.
    if (p->owner == nullptr) {
        rgb = 0x00FFFF00u;
    } else if (p->owner->raceState == kRaceStateKnockedOut || p->owner->raceState == kRaceStateOut) {
        rgb = 0;
    } else if (p->owner->camera == camera) {
        level /= 2;
        fadeStep /= 2;
    }
    for (int32_t first = 0; first < vertexCount; first += kBatchVertices) {
        const int32_t n = std::min(kBatchVertices, vertexCount - first);
        *dl++ = dl::Vertices(Addr(vtx + first), static_cast<uint32_t>(n));
        // i indexes the quad's first vertex within this batch; Tri2 covers the quad with two
        // triangles.
        for (int32_t i = 0; i < n; i += 4) {
            *dl++ = dl::PipeSync();
            *dl++ = dl::SetPrimColor(rgb | (static_cast<uint32_t>(level / 2) & 0xFF));
            const uint32_t v = static_cast<uint32_t>(i);
            *dl++ = dl::Tri2(v, v + 1, v + 2, v, v + 3, v + 1);
            level -= fadeStep;
        }
    }
    *dl++ = dl::RenderPreset(kPresetPrimColour, 0);
    *dl++ = dl::RenderPreset(kPresetPremultiply, 0);
    *dl++ = dl::End();
}

uint32_t RiderBurstTexture()
{
    BuildBurstLists();
    return Addr(g_BurstTexture);
}
