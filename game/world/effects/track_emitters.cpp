#include "world/effects/track_emitters.h"

// The emitters and the wind come with the effects.
uint32_t CreateTrackEmitter(TrackObjectRecord*)
{
    return 32;
}

void CreateWindObject()
{
}
