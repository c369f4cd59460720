#include "world/effects/delayed_blast.h"

#include <cstdint>

#include "common/vector_math.h"
#include "race/race.h"
#include "sound/sound.h"
#include "world/effects/blasts.h"

namespace {

constexpr float kReach = 3072.0f;
constexpr float kThrowSpeed = 30.0f;

struct DelayedBlastPayload {
    float velocity[3];
    float start[3];
    float up[3];
    BikeRecord* owner;
};

// stand-in: the bomb's arc, model and fuse come with the effects; until then
// it flies straight along the throw and bursts as the effect says.
void UpdateDelayedBlast(SpecialObject* object, SpecialObject*)
{
    auto* p = SpecialObjectPayload<DelayedBlastPayload>(object);
    for (int32_t k = 0; k < g_FrameTicks; ++k) {
        float from[3];
        Copy3(object->position, from);
        for (int i = 0; i < 3; ++i)
            object->position[i] += p->velocity[i];
        CollisionHit hit{};
        CollideSweptSphere(from, object->position, 20, &hit);
        float gone[3];
        Sub3(object->position, p->start, gone);
        if (hit.topType >= 0 || Dot3(gone, gone) > kReach * kReach) {
            float facing[3];
            Copy3(p->velocity, facing);
            Normalise3InPlace(facing);
            CreateMediumBlast(nullptr, object->position, facing, p->up);
            object->update = KillSpecialObject;
            return;
        }
    }
    ComputeSpecialObjectViewMask(object);
}

}  // namespace

void SpawnDelayedBlastObject(BikeRecord* bike, const float position[3])
{
    SpecialObject* object = AllocSpecialObject(static_cast<uint16_t>(bike->heldWeapon));
    if (object == nullptr)
        return;
    auto* p = SpecialObjectPayload<DelayedBlastPayload>(object);
    *p = DelayedBlastPayload{};
    for (int i = 0; i < 3; ++i)
        p->velocity[i] = bike->velocity[i] + bike->forward[i] * kThrowSpeed;
    Copy3(position, p->start);
    Copy3(bike->up, p->up);
    p->owner = bike;
    Copy3(position, object->position);
    object->update = UpdateDelayedBlast;
    PlayBikeSound(bike, 51);
}
