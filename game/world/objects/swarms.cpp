#include "world/objects/swarms.h"

// The swarms come with the world objects.
uint32_t CreateSwarmObject(TrackObjectRecord*)
{
    return 24;
}
