#include "world/effects/bike_sparks.h"

#include <cmath>

#include "common/random.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "race/bike_handling.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/race_thread.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "world/effects/blasts.h"
#include "world/objects/bike_lights.h"

namespace {

// The sprite is 10 units across at its first tick and grows to three times
// that as it fades.
constexpr int16_t kSparkHalfSize = 5;

CONSOLE_STATIC GbiCommand g_SparkSetupDL[kGlowTexListLength];
CONSOLE_STATIC Vtx g_SparkVtx[4];
CONSOLE_STATIC GbiCommand g_SparkQuadDL[4];
// A failed load is reported once, not for every bike.
bool g_SparkLoadFailed = false;
// The riders whose sparks were out of play at their last update, so that
// the debug line says each re-placement once.
bool g_SparksOutOfPlay[kMaxBikes];

// The way out of the sparking surface at a contact: its push less the part
// that other surfaces gave. Zero when the contact does not spark.
void ContactDirection(const CollisionHit& hit, float out[3])
{
    out[0] = out[1] = out[2] = 0;
    if ((hit.typeMask & kSparkContact) == 0)
        return;
    Sub3(hit.push, hit.wallPush, out);
    // mended: by the time the sparks look, the rider update has cut the push
    // down to the speed the wheel lost, so where a wheel touches the road
    // beside the plate the road's part can outweigh it and the difference
    // points into the ground, throwing the sparks from above the wheel; the
    // push's own way out is taken then.
    if (Dot3(out, hit.push) <= 0)
        Copy3(hit.push, out);
    SafeNormalise3(&out[0], &out[1], &out[2]);
}

void Emit(BikeSparks* sparks, const float at[3], const float velocity[3], int32_t timer)
{
    sparks->newest = static_cast<int16_t>(sparks->newest == 0 ? kBikeSparks - 1 : sparks->newest - 1);
    Copy3(at, sparks->position[sparks->newest]);
    Copy3(velocity, sparks->velocity[sparks->newest]);
    // mended: at more than ten ticks a frame the early sparks would get a
    // negative life that wraps to thousands of ticks; they start spent.
    sparks->timer[sparks->newest] = static_cast<uint16_t>(timer < 0 ? 0 : timer);
}

}  // namespace

uint32_t g_SparkTexture = 0;

bool LoadSparkTexture()
{
    g_SparkTexture = FindBankTexture(kSparkTextureFormat, "bike sparks", !g_SparkLoadFailed);
    g_SparkLoadFailed = g_SparkTexture == 0;
    WriteGlowTexList(g_SparkSetupDL, g_SparkTexture);
    WriteSpriteQuad(g_SparkVtx, g_SparkQuadDL, kSparkHalfSize);
    return g_SparkTexture != 0;
}

uint32_t CreateBikeSparks(BikeRecord* bike)
{
    auto* sparks = reinterpret_cast<BikeSparks*>(AllocWorldObject(sizeof(BikeSparks)));
    if (!sparks)
        return 1;
    // mended: without the texture the sparks still fly but none is drawn,
    // rather than sprites selecting texels at a stray address.
    LoadSparkTexture();
    sparks->head.flags |= kObjectDeferredList;
    sparks->head.update = UpdateBikeSparks;
    sparks->head.draw = DrawBikeSparks;
    Copy3(bike->backPoint, sparks->head.position);
    sparks->bike = bike;
    if (const auto rider = static_cast<size_t>(bike->playerIndex); rider < kMaxBikes)
        g_SparksOutOfPlay[rider] = false;
    // The wheel points are the centres of the wheels' spheres: the wheels
    // touch the ground a wheel's radius below them.
    sparks->contactRadius = (FrontWheelRadius(bike) + BackWheelRadius(bike)) / 2.0f;
    sparks->newest = 0;
    sparks->emitting = 0;
    for (uint16_t& timer : sparks->timer)
        timer = 0;
    return 1;
}

uint32_t GetBikeSparkPoint(const BikeSparks* sparks, const BikeRecord* bike, float out[3])
{
    float front[3], back[3];
    ContactDirection(bike->frontHit, front);
    ContactDirection(bike->backHit, back);
    if (front[0] + back[0] == 0 && front[1] + back[1] == 0 && front[2] + back[2] == 0)
        return 0;
    const float r = sparks->contactRadius;
    const bool hasFront = (bike->frontHit.typeMask & kSparkContact) != 0;
    const bool hasBack = (bike->backHit.typeMask & kSparkContact) != 0;
    float a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = bike->frontPoint[i] - r * front[i];
        b[i] = bike->backPoint[i] - r * back[i];
    }
    for (int i = 0; i < 3; ++i)
        out[i] = hasFront && hasBack ? (a[i] + b[i]) / 2 : (hasFront ? a[i] : b[i]);
    return 1;
}

void UpdateBikeSparks(WorldObject* object, WorldObject*)
{
    auto* sparks = reinterpret_cast<BikeSparks*>(object);
    const BikeRecord* bike = sparks->bike;
    // reading: "the bike's out-of-play flag" is the re-placement state, 1
    // while a lost rider is held to be put back (2 at its end), which the
    // rider record calls the out-of-play flag; the bracket's "the field whose
    // value 1 takes it out of the proximity buckets" is a flag nothing sets.
    const bool outOfPlay = bike->snapshotState == 1;
    if (outOfPlay) {
        for (uint16_t& timer : sparks->timer)
            timer = 0;
        sparks->newest = 0;
        sparks->emitting = 0;
    }
    const auto rider = static_cast<size_t>(bike->playerIndex);
    if (rider < kMaxBikes) {
        if (outOfPlay && !g_SparksOutOfPlay[rider])
            DebugPrintf("sparks: rider %d is out of play, its sparks cleared\n", static_cast<int>(rider));
        g_SparksOutOfPlay[rider] = outOfPlay;
    }
    const int32_t ticks = g_FrameTicks;
    for (int t = 0; t < ticks; ++t)
        for (int i = 0; i < kBikeSparks; ++i)
            if (sparks->timer[i] > 0) {
                --sparks->timer[i];
                for (int c = 0; c < 3; ++c)
                    sparks->position[i][c] += sparks->velocity[i][c];
            }
    float point[3];
    if (!GetBikeSparkPoint(sparks, bike, point)) {
        sparks->emitting = 0;
        return;
    }
    float velocity[3];
    for (int c = 0; c < 3; ++c)
        velocity[c] = -bike->sparkDirection[c];
    Copy3(point, object->position);
    if (sparks->emitting && ticks > 1) {
        float last[3], step[3];
        Copy3(sparks->position[sparks->newest], last);
        for (int c = 0; c < 3; ++c)
            step[c] = (point[c] - last[c]) / static_cast<float>(ticks);
        for (int i = 0; i < ticks; ++i) {
            float at[3];
            for (int c = 0; c < 3; ++c)
                at[c] = last[c] + step[c] * static_cast<float>(i + 1);
            Emit(sparks, at, velocity, kSparkLife + 1 - ticks + i);
        }
        return;
    }
    Emit(sparks, point, velocity, kSparkLife);
    sparks->emitting = 1;
}

void DrawBikeSparks(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* sparks = reinterpret_cast<BikeSparks*>(object);
    // mended: drawing never steps the race. The turns and tile origins are
    // "Random(360)" and "Random(1024)", but this runs once per view of each
    // drawn frame, and frames are drawn as the frame rate allows, not once per
    // tick: drawn from the race's sequence, they would make the race depend on
    // how often it was drawn. They come from the frame drawn, the rider and
    // the spark instead.
    const auto frame = static_cast<uint32_t>(g_RenderFrameCount);
    const uint32_t rider = sparks->bike != nullptr ? static_cast<uint32_t>(sparks->bike->playerIndex) : 0u;
    auto* dl = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    object->deferredList = console::ToConsole(dl);
    if (g_SparkTexture == 0) {
        *dl++ = dl::End();
        g_FramePoolPtr = reinterpret_cast<uint8_t*>(dl);
        return;
    }
    *dl++ = dl::Call(console::ToConsole(EffectSetupList()));
    *dl++ = dl::Call(console::ToConsole(g_SparkSetupDL));
    Mtx basis;
    AlignBasis(&basis, camera->eye[0] - camera->target[0], camera->eye[1] - camera->target[1],
               camera->eye[2] - camera->target[2], camera->up[0], camera->up[1], camera->up[2]);
    for (int i = 0; i < kBikeSparks; ++i) {
        const int32_t t = sparks->timer[i];
        if (t <= 0)
            continue;
        float offset[3];
        Sub3(sparks->position[i], camera->eye, offset);
        if (std::sqrt(Dot3(offset, offset)) > 32767.0f)
            continue;
        const float scale = static_cast<float>(kSparkLife - t) / 5.0f + 1.0f;
        Mtx m, turn;
        MakeScale(&m, scale, scale, scale);
        const uint32_t salt = (rider * static_cast<uint32_t>(kBikeSparks) + static_cast<uint32_t>(i)) * 3u;
        MakeRotZ(&turn, static_cast<float>(DrawNoise(frame, salt, 360)));
        MatMul(&m, &turn, &m);
        MatMul(&m, &basis, &m);
        Mtx* slot = &g_MatrixPool[g_MatrixCount].parity[parity & 1];
        OffsetMatrixCopy(&m, slot, offset[0], offset[1], offset[2]);
        ++g_MatrixCount;
        *dl++ = dl::Matrix(console::ToConsole(slot), kMtxLoad);
        const auto s = static_cast<uint32_t>(DrawNoise(frame, salt + 1, 1024));
        const auto u = static_cast<uint32_t>(DrawNoise(frame, salt + 2, 1024));
        *dl++ = dl::SetTileSize(0, s, u, 0, 0);
        *dl++ = dl::SetPrimColor(0xFFFFFF00u | (static_cast<uint32_t>(static_cast<float>(t) * 25.5f) & 0xFF));
        *dl++ = dl::RenderPreset(kPresetPremultiply, 1);
        *dl++ = dl::RenderPreset(kPresetPrimColour, 1);
        *dl++ = dl::RenderPreset(kPresetModulate, 0);
        *dl++ = dl::Call(console::ToConsole(g_SparkQuadDL));
        *dl++ = dl::RenderPreset(kPresetPremultiply, 0);
        *dl++ = dl::RenderPreset(kPresetPrimColour, 0);
    }
    *dl++ = dl::End();
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(dl);
}
