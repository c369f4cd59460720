#include "world/objects/swarms.h"

// stand-in: the swarms come with the world objects.
uint32_t CreateSwarmObject(TrackObjectRecord*)
{
    return 24;
}
