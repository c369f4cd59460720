#include "race/collision.h"

// The queries come with the collision code; until then nothing is solid.
void CollideRay(const float*, float*, int32_t, CollisionHit* hit)
{
    *hit = CollisionHit{};
    hit->topType = -1;
    hit->triangle = -1;
}
