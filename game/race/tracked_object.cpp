/*
 * Runs thrown mines as special objects. The launch copies the rider's track tracker and lights.
 * Each update falls along the tracker's gravity and sweeps a sphere over the path it moved, then
 * rolls on, bounces or blows up. The draw sends the stored lights and a camera-relative matrix
 * before the model's display list. Every end goes through Blow, which hands the object to
 * KillSpecialObject.
 */
#include "race/tracked_object.h"

#include <cmath>
#include <cstring>

#include "common/float_matrix.h"
#include "common/random.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/game_manager.h"
#include "race/object_pool.h"
#include "race/race_order.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/track_node_lighting.h"
#include "race/track_tracker.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "weapons/shots.h"
#include "world/effects/blasts.h"

const void* g_TrackedObjectModel = nullptr;

namespace {

// Ticks, counted down by g_FrameTicks, so at 2 ticks a frame it lasts 1800 updates.
constexpr int32_t kLifetime = 3600;
constexpr int32_t kLightFlash = 15;  // the launch and every bounce light it up this long
constexpr int32_t kArmDelay = 20;    // ticks before it can hit a bike
// Scale grows 0.05 a tick from 1 and reaches this cap in 60 ticks; it also widens the collision
// sphere from 9 to 36.
constexpr float kMaxScale = 4.0f;
constexpr float kLeash = 2048.0f;     // once released, this far from the anchor ends it
constexpr float kSteerBand = 384.0f;  // within this of the anchor a bounce steers at random
constexpr int32_t kBounceSoundGap = 7;

// The kind's payload.
struct TrackedObject {
    float velocity[3];
    float angle[3];  // degrees; the second stays 0
    float spin[3];   // degrees per tick
    // Copied from the bike at launch; its progress picks the proximity buckets and its side axis
    // steers bounces.
    TrackTracker tracker;
    int32_t life;
    float anchor[3];   // centre point it rolls along until it first bounces
    float forward[3];  // the lane's forward axis at the launch
    float scale;
    int32_t attached;  // 1 until the first contact
    int32_t armDelay;
    // While positive, the light is registered and dims by 16 per channel each update.
    int32_t lightTimer;
    BikeRecord* owner;
    DynamicLight light;
    ObjectLights lights;
    Mtx matrix;  // scale and spin, without the position
};

// Shared by all tracked objects; starting far back lets the first bounce be heard.
int32_t g_LastBounceSound = -1000;

void Unit(float v[3])
{
    SafeNormalise3(&v[0], &v[1], &v[2]);
}

// The blast is owned by the thrower; swapping the update to KillSpecialObject ends the object.
void Blow(SpecialObject* object, TrackedObject* t)
{
    const float up[3] = {0.0f, 1.0f, 0.0f};
    CreateSmallBlast(t->owner, object->position, t->velocity, up);
    object->update = KillSpecialObject;
}

void FlashLight(TrackedObject* t, const float position[3], const float facing[3])
{
    t->lightTimer = kLightFlash;
    Copy3(facing, t->light.direction);
    t->light.colour[0] = t->light.colour[1] = t->light.colour[2] = 255;
    Copy3(position, t->light.position);
}

// The bounce off a contact: off plain road the reflected direction, steered
// about the anchor; a ray-stop surface ends it; anything else pushes it out.
void Bounce(SpecialObject* object, TrackedObject* t, const CollisionHit& hit)
{
    // The first contact of any kind frees the anchor, so the leash applies from now on.
    t->attached = 0;
    if (hit.topType == kSurfaceRayStop) {
        t->life = 0;
        return;
    }
    float dir[3];
    if (hit.topType == kSurfaceRoad) {
        float n[3] = {hit.push[0], hit.push[1], hit.push[2]};
        Unit(n);
        const float along = Dot3(t->velocity, n);
        for (int i = 0; i < 3; ++i)
            dir[i] = t->velocity[i] - 2.0f * along * n[i];
        Unit(dir);
        const float* side = t->tracker.side[t->tracker.lane & 1];
        float off[3];
        Sub3(object->position, t->anchor, off);
        // Signed offset across the lane from the anchor: at 500, which is past kSteerBand, steer
        // is -0.5 and turns it back toward the anchor.
        const float offset = Dot3(off, side);
        float steer;
        if (std::fabs(offset) <= kSteerBand)
            steer = static_cast<float>(Random(100) - 50) * 0.01f;
        else
            steer = offset > 0.0f ? -0.5f : 0.5f;
        // Adds a random push along the forward axis saved at launch; the steer and the push also
        // set the new spin.
        const float term = static_cast<float>(Random(100)) * 0.02f;
        for (int i = 0; i < 3; ++i)
            dir[i] += side[i] * steer + t->forward[i] * term;
        t->spin[0] = steer * 20.0f;
        t->spin[2] = term * 20.0f;
    } else {
        Copy3(hit.push, dir);
    }
    Unit(dir);
    for (int i = 0; i < 3; ++i)
        t->velocity[i] = dir[i] * 10.0f;
    const float back[3] = {-dir[0], -dir[1], -dir[2]};
    FlashLight(t, object->position, back);
    // At most one bounce sound per kBounceSoundGap frames across all objects; a frame counter
    // below the last sound also lets one play.
    if (g_FrameCounter - g_LastBounceSound >= kBounceSoundGap || g_FrameCounter < g_LastBounceSound) {
        g_LastBounceSound = g_FrameCounter;
        const float pitch = 1.25f + static_cast<float>(Random(100)) * 0.001f;
        PlaySound3DEx(object->position[0], object->position[1], object->position[2], t->velocity[0],
                      t->velocity[1], t->velocity[2], 53, nullptr, pitch, 0x10000);
    }
}

bool HitsABike(SpecialObject* object, TrackedObject* t)
{
    const int32_t progress = t->tracker.progress;
    // The next bucket, or the previous one when there is none, catches a bike just across a bucket
    // edge.
    BikeRecord* buckets[2] = {ProximityBucket(progress), nullptr};
    buckets[1] = ProximityBucketNext(progress);
    if (buckets[1] == nullptr)
        buckets[1] = ProximityBucketPrev(progress);
    for (BikeRecord* head : buckets)
        for (BikeRecord* bike = head; bike != nullptr; bike = bike->bucketNext)
            if (ShotHitsBike(bike, object->position, 40.0f, 10.0f))
                return true;
    return false;
}

}  // namespace

int32_t LaunchTrackedObject(BikeRecord* bike, const float position[3], const float direction[3])
{
    SpecialObject* object = AllocSpecialObject(kTrackedObjectKind);
    if (object == nullptr)
        return 0;
    auto* t = SpecialObjectPayload<TrackedObject>(object);
    // Zeroing first leaves angle, spin[1] and the unset light fields at 0.
    std::memset(static_cast<void*>(t), 0, sizeof(TrackedObject));
    object->update = UpdateTrackedObject;
    object->draw = DrawTrackedObject;
    Copy3(position, object->position);
    float dir[3] = {direction[0], direction[1], direction[2]};
    Unit(dir);
    for (int i = 0; i < 3; ++i)
        t->velocity[i] = dir[i] * 20.0f + bike->velocity[i];
    t->spin[0] = static_cast<float>(Random(100) - 50) * 0.2f;
    t->spin[2] = static_cast<float>(Random(100) - 50) * 0.2f;
    t->tracker = bike->tracker;
    t->life = kLifetime;
    // The anchor starts at the current lane's centre and follows it until the first contact.
    const int lane = t->tracker.lane & 1;
    Copy3(t->tracker.centre[lane], t->anchor);
    Copy3(t->tracker.forward[lane], t->forward);
    t->scale = 1.0f;
    t->attached = 1;
    t->armDelay = kArmDelay;
    t->owner = bike;
    MatIdent(&t->matrix);

    t->light.limit = 160000.0f;
    t->light.spread = 0.7f;
    t->light.kind = kLightPoint;
    const float up[3] = {0.0f, 1.0f, 0.0f};
    FlashLight(t, position, up);
    InitObjectLights(&t->lights);
    // The global parity is set to 0 and then 1 so that the lights for both parities are filled,
    // then it is put back for the rest of the frame.
    const uint32_t parity = g_FrameParity;
    for (uint32_t p = 0; p < 2; ++p) {
        g_FrameParity = p;
        TrackNodeLights(&t->lights, &t->tracker);
    }
    g_FrameParity = parity;

    PostObjectCameraEvent(bike, object, &t->tracker);
    DebugPrintf("weapon: rider %d drops a mine at tick %d\n", static_cast<int>(bike - g_Bikes),
                static_cast<int>(g_FrameCounter));
    PlayBikeSoundEx(bike, 52, 1.2f + static_cast<float>(Random(100)) * 0.001f, 60000);
    return 1;
}

void UpdateTrackedObject(SpecialObject* object, SpecialObject* /*previous*/)
{
    auto* t = SpecialObjectPayload<TrackedObject>(object);
    // Life ran out on an earlier update, by time, by the leash or by a ray-stop surface.
    if (t->life < 1) {
        Blow(object, t);
        return;
    }
    const int32_t ticks = g_FrameTicks;
    t->life -= ticks;

    const TrackTracker& tr = t->tracker;
    float g[3];
    // Gravity is read before the tracker moves and is normalised, so only its direction counts.
    Copy3(tr.gravity[tr.lane & 1], g);
    Unit(g);
    const float from[3] = {object->position[0], object->position[1], object->position[2]};
    // Each tick moves by the old velocity, then gravity adds 0.5 to it.
    for (int32_t k = 0; k < ticks; ++k)
        for (int i = 0; i < 3; ++i) {
            object->position[i] += t->velocity[i];
            t->velocity[i] += g[i] * 0.5f;
        }
    float gravity[3];
    TrackTrackerUpdate(&t->tracker, object->position, gravity);
    CollisionHit hit{};
    hit.topType = -1;
    // Sweeps the whole path of this update; the radius truncates, giving 9 at scale 1.
    CollideSweptSphere(from, object->position, static_cast<int32_t>(9.0f * t->scale), &hit);

    if (hit.topType < 0) {
        if (t->attached) {
            Copy3(t->tracker.centre[t->tracker.lane & 1], t->anchor);
        } else {
            float d[3];
            Sub3(object->position, t->anchor, d);
            // Squared distances, so beyond 2048 units from the anchor the next update blows it.
            if (Dot3(d, d) > kLeash * kLeash)
                t->life = 0;
        }
    } else {
        Bounce(object, t, hit);
    }

    for (int i = 0; i < 3; ++i)
        t->angle[i] = std::fmod(t->angle[i] + t->spin[i] * static_cast<float>(ticks), 360.0f);
    t->scale = std::fmin(t->scale + 0.05f * static_cast<float>(ticks), kMaxScale);

    // The update that brings the delay to 0 or below does not check bikes yet.
    if (t->armDelay > 0) {
        t->armDelay -= ticks;
    } else if (HitsABike(object, t)) {
        Blow(object, t);
        return;
    }

    if (t->lightTimer > 0) {
        t->lightTimer -= ticks;
        // Fades per update, not per tick: 255 falls to 15 after 15 updates.
        for (uint8_t& c : t->light.colour)
            c = c > 16 ? static_cast<uint8_t>(c - 16) : 0;
        Copy3(object->position, t->light.position);
        RegisterDynamicLight(&t->light);
    }

    ComputeSpecialObjectViewMask(object);
    // Rebuilt only while some view sees it; the draw uses the last one built.
    if (object->viewMask != 0) {
        Mtx rotation;
        Mtx size;
        MakeRotXYZ(&rotation, t->angle[0], 0.0f, t->angle[2]);
        MakeScale(&size, t->scale, t->scale, t->scale);
        MatMul(&size, &rotation, &t->matrix);
    }
}

void DrawTrackedObject(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    auto* t = SpecialObjectPayload<TrackedObject>(object);
    if (g_TrackedObjectModel == nullptr)
        return;
    uint32_t list;
    // The first four bytes of the model table hold the display list; 0 draws nothing.
    std::memcpy(&list, g_TrackedObjectModel, 4);
    if (list == 0)
        return;
    ComputeObjectLights(&t->lights, object->position[0], object->position[1], object->position[2]);
    auto* block = static_cast<Lights7*>(FramePoolTake(sizeof(Lights7)));
    Mtx* slot = TakeMatrixSlot();
    // If either frame allocation fails nothing is sent, though the lights were already computed.
    if (block == nullptr || slot == nullptr)
        return;
    *block = t->lights.parity[parity & 1];
    const int32_t count = t->lights.lightCount[parity & 1];
    // Clamped to 1..7: a count of 0 still sends one light, and 9 sends 7.
    const auto n = static_cast<uint32_t>(count < 1 ? 1 : (count > 7 ? 7 : count));
    AppendGbi(dl::NumLights(n));
    // The lights take the first slots and the ambient the slot after them,
    // where the renderer reads it.
    for (uint32_t i = 0; i < n; ++i)
        AppendGbi(dl::MoveMem(MoveMemLight(i), console::ToConsole(&block->light[i])));
    AppendGbi(dl::MoveMem(MoveMemLight(n), console::ToConsole(&block->ambient)));
    OffsetMatrixCopy(&t->matrix, slot, object->position[0] - camera->eye[0],
                     object->position[1] - camera->eye[1], object->position[2] - camera->eye[2]);
    // The matrix is loaded, not multiplied onto what the last object left.
    AppendGbi(dl::Matrix(console::ToConsole(slot), kMtxLoad));
    AppendGbi(dl::Call(list));
}
