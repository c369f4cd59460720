#include "world/effects/track_emitters.h"

// stand-in: the emitters and the wind come with the effects.
uint32_t CreateTrackEmitter(TrackObjectRecord*)
{
    return 32;
}

void CreateWindObject()
{
}
