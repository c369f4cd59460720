#include "race/trackside_cameras.h"

#include <algorithm>
#include <cmath>

#include "common/random.h"
#include "common/random64.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/track_objects.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"

struct TracksideCameraPoint {
    WorldObject head;
    float direction[3];
    int32_t kind;
    int32_t fieldOfView;
    int32_t counter;
};

TracksideRiderState g_TracksideRiders[kTracksideRiders];

namespace {

// Stream type 22: a trackside camera point.
struct TracksideCameraRecord {
    TrackObjectRecord head;  // +0
    int16_t direction[3];    // +2  used by kinds 1 and 6
    int32_t position[3];     // +8
    uint16_t kind;           // +20 0..6
    uint16_t fieldOfView;    // +22
};
static_assert(sizeof(TracksideCameraRecord) == 24);

constexpr int32_t kKinds = 7;
// How far above its lane the kind-2 point behind the rider stands.
constexpr float kBehindRise = 160.0f;

float Distance2(const float a[3], const float b[3])
{
    float d[3];
    Sub3(a, b, d);
    return Dot3(d, d);
}

void PointStep(WorldObject* object, WorldObject*)
{
    auto* point = reinterpret_cast<TracksideCameraPoint*>(object);
    int32_t riders = std::min(g_NumBikes, kTracksideRiders);
    for (int32_t r = 0; r < riders; ++r) {
        TracksideRiderState& s = g_TracksideRiders[r];
        float d2 = Distance2(point->head.position, g_Bikes[r].position);
        if (s.nearest == point) {
            s.distance2 = d2;
            ++s.hold;
        } else if (s.nearest == nullptr || s.distance2 > d2) {
            // An equally near point does not take over.
            s = TracksideRiderState{point, d2, 1, 0};
        }
    }
}

void PointSetUp(WorldObject* object, WorldObject* previous)
{
    object->update = PointStep;
    PointStep(object, previous);
}

// Moves v towards goal by the weight a frame of k per tick gives.
void Blend(float v[3], const float goal[3], float k, int32_t cut)
{
    float w = cut ? 1.0f : std::min(static_cast<float>(g_FrameTicks) * k, 1.0f);
    for (int i = 0; i < 3; ++i)
        v[i] += (goal[i] - v[i]) * w;
}

void Unit(float v[3], float x, float y, float z)
{
    Set3(v, x, y, z);
    if (Dot3(v, v) == 0.0f)
        Set3(v, 0.0f, 1.0f, 0.0f);
    Normalise3InPlace(v);
}

// Up from gravity leaning towards the line of sight.
void GravityUp(float out[3], const float g[3], const float target[3], const float c[3], float scale)
{
    Unit(out, -g[0] - (target[0] - c[0]) / scale, -g[1] - (target[1] - c[1]) / scale,
         -g[2] - (target[2] - c[2]) / scale);
}

void FollowNewRider(ViewCamera* camera, int32_t followed)
{
    // mended: at a new point "the followed bike loses its camera link" and
    // the chosen rider takes it; the inset camera, set up on bike 0 before
    // the view, cut first and took the link, so the view lost its rider and
    // froze. Only the view cuts between riders.
    if (g_GameMode != kGameModeDemo || g_NumViews != 1 || camera != &g_ViewCameras[0])
        return;
    int32_t candidates[kTracksideRiders];
    int32_t count = 0;
    for (int32_t r = 0; r < std::min(g_NumBikes, kTracksideRiders); ++r) {
        if (r != followed && g_TracksideRiders[r].hold < 3)
            candidates[count++] = r;
    }
    if (count == 0)
        return;
    camera->followedBike->camera = nullptr;
    // The pick draws on the 64-bit generator, not on the race's.
    BikeRecord* next = &g_Bikes[candidates[Random64() % static_cast<uint32_t>(count)]];
    camera->followedBike = next;
    next->camera = camera;
}

}  // namespace

uint32_t CreateTracksideCamera(TrackObjectRecord* record)
{
    for (TracksideRiderState& s : g_TracksideRiders)
        s = TracksideRiderState{};
    if (ConvertTrackObjectRecord(record, {2, 4, 6, 20, 22}, {8, 12, 16}) && g_MirrorTrack) {
        // mended: x is negated as a 32-bit wrap, so the most negative value does not overflow.
        constexpr uint32_t x = offsetof(TracksideCameraRecord, position);
        SetTrackObjectS32(record, x,
                          static_cast<int32_t>(0u - static_cast<uint32_t>(TrackObjectS32(record, x))));
        constexpr uint32_t directionX = offsetof(TracksideCameraRecord, direction);
        SetTrackObjectS16(record, directionX, static_cast<int16_t>(-TrackObjectS16(record, directionX)));
    }
    if (!TrackObjectOnRoute(record))
        return kTracksideCameraLength;
    auto* point = reinterpret_cast<TracksideCameraPoint*>(AllocWorldObject(sizeof(TracksideCameraPoint)));
    if (!point)
        return kTracksideCameraLength;
    point->head.flags = kObjectNotDrawn;
    point->head.update = PointSetUp;
    point->head.draw = nullptr;
    const auto fields = TrackObjectFields<TracksideCameraRecord>(record);
    for (int k = 0; k < 3; ++k) {
        point->head.position[k] = static_cast<float>(fields.position[k]);
        point->direction[k] = static_cast<float>(fields.direction[k]);
    }
    // mended: a kind outside 0..6 from the data films as kind 0.
    int32_t kind = fields.kind;
    point->kind = kind < kKinds ? kind : 0;
    point->fieldOfView = fields.fieldOfView;
    point->counter = 0;
    return kTracksideCameraLength;
}

const float* TracksideCameraPosition(const TracksideCameraPoint* point)
{
    return point->head.position;
}

int32_t TracksideCameraKind(const TracksideCameraPoint* point)
{
    return point->kind;
}

void TracksideCameraView(ViewCamera* camera, int32_t cut)
{
    BikeRecord* bike = camera->followedBike;
    if (!bike)
        return;
    auto rider = static_cast<int32_t>(bike - g_Bikes);
    if (rider < 0 || rider >= kTracksideRiders || !g_TracksideRiders[rider].nearest)
        return;
    TracksideRiderState& state = g_TracksideRiders[rider];
    if (state.newPoint) {
        FollowNewRider(camera, rider);
        bike = camera->followedBike;
        state.newPoint = 0;
        cut = 1;
    }
    rider = static_cast<int32_t>(bike - g_Bikes);
    TracksideCameraPoint* point = g_TracksideRiders[rider].nearest;
    if (!point)
        return;
    g_SuppressRadialGravity = 1;
    float c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = (bike->frontPoint[k] + bike->backPoint[k]) * 0.5f;
    const TrackTracker& t = bike->tracker;
    int lane = t.lane & 1;
    float up[3], forward[3], side[3];
    Unit(up, -t.gravity[lane][0], -t.gravity[lane][1], -t.gravity[lane][2]);
    Copy3(t.forward[lane], forward);
    Copy3(t.side[lane], side);
    float g[3] = {0.0f, -1.0f, 0.0f};
    if (!cut)
        TrackTrackerUpdate(&camera->tracker, camera->eye, g);
    const float* p = point->head.position;
    float eye[3], target[3], goalUp[3];
    switch (point->kind) {
    case 0:
    default:
        Copy3(p, camera->eye);
        Blend(camera->target, c, 0.2f, cut);
        if (cut)
            Unit(goalUp, -g[0], -g[1], -g[2]);
        else
            GravityUp(goalUp, g, camera->target, c, 256.0f);
        Blend(camera->up, goalUp, 0.01f, cut);
        break;
    case 1: {
        Copy3(p, camera->eye);
        float view[3];
        Sub3(p, c, view);
        Unit(view, view[0], view[1], view[2]);
        for (int k = 0; k < 3; ++k)
            camera->target[k] = camera->eye[k] - view[k] * 256.0f;
        float d[3], across[3];
        Unit(d, point->direction[0], point->direction[1], point->direction[2]);
        CrossProduct(d, view, across);
        CrossProduct(view, across, goalUp);
        Unit(goalUp, goalUp[0], goalUp[1], goalUp[2]);
        if (Dot3(goalUp, up) < 0.0f)
            Set3(goalUp, -goalUp[0], -goalUp[1], -goalUp[2]);
        Blend(camera->up, goalUp, 0.4f, cut);
        break;
    }
    case 2: {
        // mended: the point 512 back along the lane is also raised
        // kBehindRise along the lane's up, so that the step of 384 away from
        // the rider takes the eye further up, above the road, looking down at
        // its rider (on the centre line itself it looked up from under the
        // road at the rider's middle).
        const float* centre = t.centre[lane];
        float back[3], toward[3];
        for (int k = 0; k < 3; ++k)
            back[k] = centre[k] - 512.0f * forward[k] + kBehindRise * up[k];
        Sub3(c, back, toward);
        Unit(toward, toward[0], toward[1], toward[2]);
        for (int k = 0; k < 3; ++k)
            camera->eye[k] = back[k] - 384.0f * toward[k];
        Copy3(c, camera->target);
        // mended: the up is the lane's up, not its forward axis, which lies
        // along the line of sight from behind the rider: the picture's roll
        // was left to the sideways and upward parts of the view, a rider off
        // the centre line tipping the horizon over and one above the eye
        // turning it upside down.
        Copy3(up, camera->up);
        break;
    }
    case 3: {
        float a = static_cast<float>(g_FrameCounter) / 48.0f;
        for (int k = 0; k < 3; ++k)
            eye[k] =
                c[k] + 96.0f * up[k] + 256.0f * std::sin(a) * forward[k] + 256.0f * std::cos(a) * side[k];
        Blend(camera->eye, eye, 0.4f, cut);
        Blend(camera->target, c, 0.4f, cut);
        Blend(camera->up, up, 0.2f, cut);
        break;
    }
    case 4:
        for (int k = 0; k < 3; ++k) {
            eye[k] = c[k] + 120.0f * up[k] + 600.0f * forward[k];
            target[k] = c[k] + 48.0f * up[k];
        }
        Blend(camera->eye, eye, 0.2f, cut);
        Blend(camera->target, target, 0.2f, cut);
        Blend(camera->up, up, 0.1f, cut);
        break;
    case 5: {
        float n = static_cast<float>(point->counter);
        float along = 32.0f * (1.0f - 1.0f / (1.0f + n / 20.0f));
        float high = 96.0f * (1.0f - 1.0f / (1.0f + n / 50.0f));
        point->counter += g_FrameTicks;
        for (int k = 0; k < 3; ++k) {
            eye[k] = c[k] - along * 8.0f * forward[k] + high * up[k] + along * side[k];
            target[k] = c[k] + 48.0f * up[k];
        }
        Blend(camera->eye, eye, 0.2f, cut);
        Blend(camera->target, target, 0.3f, cut);
        Blend(camera->up, up, 0.1f, cut);
        break;
    }
    case 6: {
        if (cut)
            point->counter = 0;
        float away[3];
        Sub3(p, c, away);
        if (Dot3(away, point->direction) >= 0.0f)
            point->counter += g_FrameTicks;
        float s = std::min(static_cast<float>(point->counter) / 120.0f, 1.0f);
        for (int k = 0; k < 3; ++k) {
            float goal = c[k] - 160.0f * forward[k] + 64.0f * up[k];
            camera->eye[k] = p[k] + (goal - p[k]) * s;
        }
        Copy3(c, camera->target);
        GravityUp(goalUp, g, camera->target, c, 128.0f);
        Blend(camera->up, goalUp, 0.01f, cut);
        break;
    }
    }
    if (cut) {
        DebugPrintf("trackside camera: kind %d\n", point->kind);
        TrackTrackerInit(camera->eye, &camera->tracker, 1);
    } else
        TrackTrackerUpdate(&camera->tracker, camera->eye, g);
    camera->fieldOfView = static_cast<float>(point->fieldOfView);
    g_SuppressRadialGravity = 0;
}
