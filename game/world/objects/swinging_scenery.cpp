#include "world/objects/swinging_scenery.h"

// stand-in: the swinging pieces come with the world objects.
uint32_t CreateSwingObject(TrackObjectRecord*)
{
    return 40;
}
