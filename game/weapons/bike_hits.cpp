#include "weapons/bike_hits.h"

#include "race/race.h"

namespace {

constexpr uint32_t kHitFlag = 8;

}  // namespace

// stand-in: the rumble and hit sounds come with the weapons.
void ApplyBikeHitImpulse(BikeRecord* bike, float impulse[3], float scale)
{
    if (impulse[0] == 0.0f && impulse[1] == 0.0f && impulse[2] == 0.0f)
        impulse[0] = impulse[1] = impulse[2] = 0.05f;
    for (int i = 0; i < 3; ++i)
        bike->hitImpulse[i] = impulse[i];
    if (scale > 0.0f) {
        bike->statusBits |= kHitFlag;
        bike->hitTick = g_FrameCounter;
    }
}

void RequestWeapon(BikeRecord* bike, int32_t type)
{
    bike->weaponRequest = type;
}
