#include "world/objects/placed_objects.h"

// The placed objects come with the world objects.
uint32_t SpawnPlacedObject(TrackObjectRecord*)
{
    return 64;
}
