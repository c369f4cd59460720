#include "weapons/bike_markers.h"

#include "common/vector_math.h"
#include "race/race.h"
#include "weapons/weapon_launcher.h"

struct BikeShadow {
    WorldObject header;
    float groundNormal[3];
    float normalWeight;  // 0.7
    BikeRecord* bike;
    float forward[3];
    float one;
    uint32_t expired;
    int32_t delay;  // ticks before the shadow is first drawn
    uint8_t pad[3];
    uint8_t shadowAlpha;
    uint32_t frameStamp;
};

namespace {

constexpr int32_t kShadowDelay = 10;

}  // namespace

WorldObject* CreateBikeMarker(BikeRecord* bike)
{
    auto* s = reinterpret_cast<BikeShadow*>(AllocWorldObject(sizeof(BikeShadow)));
    if (s == nullptr)
        return nullptr;
    s->header.flags = kObjectDeferredList;
    s->header.update = UpdateBikeShadow;
    s->header.draw = DrawBikeShadow;
    Copy3(bike->backPoint, s->header.position);
    Set3(s->groundNormal, 0, 1, 0);
    s->normalWeight = 0.7f;
    s->bike = bike;
    Copy3(bike->forward, s->forward);
    s->one = 1.0f;
    s->expired = 0;
    s->delay = kShadowDelay;
    s->shadowAlpha = 160;
    s->frameStamp = 0;
    return &s->header;
}

void UpdateBikeShadow(WorldObject* object, WorldObject*)
{
    auto* s = reinterpret_cast<BikeShadow*>(object);
    Copy3(s->bike->backPoint, object->position);
    if (s->expired != 0)
        return;
    s->delay -= g_FrameTicks;
    if (s->delay < 1)
        s->expired = 1;
}

// stand-in: the shadow's shape lists and the bike's shadow kind and wheel
// radii come with the bike geometry; until then no shadow shows.
void DrawBikeShadow(ViewCamera*, WorldObject* object, uint32_t)
{
    EmptyDeferredList(object);
}
