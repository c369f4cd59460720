#include "world/objects/placed_objects.h"

// stand-in: the placed objects come with the world objects.
uint32_t SpawnPlacedObject(TrackObjectRecord*)
{
    return 64;
}
