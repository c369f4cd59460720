/*
 * A simpler kind-18 thrown object. Launching copies the bike's track tracker and sets velocity,
 * spin and life. Each update applies a fall of 0.5 a tick, stops dead on any swept-sphere contact
 * and kills itself once its life runs out.
 */
#include "race/tracked_objects.h"

#include <cstdint>

#include "common/random.h"
#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/object_pool.h"
#include "race/race_thread.h"

namespace {

constexpr int32_t kLife = 3600;
constexpr float kFall = 0.5f;

struct TrackedPayload {
    float velocity[3];
    float spin[3];
    int32_t life;
    TrackTracker tracker;
};

// stand-in: the bounce, the proximity burst and the model of the thrown
// mine come with the tracked objects; until then it falls, settles where it
// lands and lasts out its life.
void UpdateTrackedObject(SpecialObject* object, SpecialObject*)
{
    auto* p = SpecialObjectPayload<TrackedPayload>(object);
    for (int32_t k = 0; k < g_FrameTicks; ++k) {
        float from[3];
        Copy3(object->position, from);
        // Per tick the fall comes first, then the move, then a sweep of radius 20 from the tick's
        // start. A contact zeroes the velocity, so each later tick falls 0.5, hits and stops
        // again, which leaves it settled.
        p->velocity[1] -= kFall;
        for (int i = 0; i < 3; ++i)
            object->position[i] += p->velocity[i];
        CollisionHit hit{};
        CollideSweptSphere(from, object->position, 20, &hit);
        if (hit.topType >= 0)
            Set3(p->velocity, 0, 0, 0);
    }
    p->life -= g_FrameTicks;
    // Life is counted in ticks; KillSpecialObject replaces this update once it reaches 0.
    if (p->life <= 0)
        object->update = KillSpecialObject;
    ComputeSpecialObjectViewMask(object);
}

}  // namespace

void LaunchTrackedObject(BikeRecord* bike, const float position[3], const float direction[3])
{
    SpecialObject* object = AllocSpecialObject(kTrackedObjectKind);
    if (object == nullptr)
        return;
    auto* p = SpecialObjectPayload<TrackedPayload>(object);
    *p = TrackedPayload{};
    float d[3];
    Copy3(direction, d);
    Normalise3InPlace(d);
    for (int i = 0; i < 3; ++i) {
        p->velocity[i] = 20.0f * d[i] + bike->velocity[i];
        p->spin[i] = static_cast<float>(Random(64) - 32);
    }
    p->life = kLife;
    p->tracker = bike->tracker;
    Copy3(position, object->position);
    object->update = UpdateTrackedObject;
    object->radius = 50.0f;
    PostObjectCameraEvent(bike, object, &p->tracker);
}
