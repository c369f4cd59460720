#include "world/objects/track_lights.h"

// The lights come with the world objects.
uint32_t CreateTrackLight(TrackObjectRecord*)
{
    return 56;
}
