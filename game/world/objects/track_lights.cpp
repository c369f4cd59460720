#include "world/objects/track_lights.h"

// stand-in: the lights come with the world objects.
uint32_t CreateTrackLight(TrackObjectRecord*)
{
    return 56;
}
