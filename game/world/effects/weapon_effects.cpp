#include "world/effects/weapon_effects.h"

#include "race/race.h"
#include "sound/sound.h"
#include "world/effects/blasts.h"

// stand-in: the trail object with its 16-point flame strands comes with the
// flame effect; until then the flamethrower shows only its nozzle glows.
void CreateBikeTrailEffect(BikeRecord*)
{
}

// stand-in: the sphere that swells over the bikes comes with the flash
// effect; until then a medium blast at the point hits the bikes near it.
void CreateShockwaveFlash(BikeRecord* owner, const float position[3])
{
    if (owner == nullptr)
        return;
    PlayBikeSound(owner, 54);
    CreateMediumBlast(owner, position, owner->forward, owner->up);
}
