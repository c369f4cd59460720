#include "world/objects/swinging_scenery.h"

// The swinging pieces come with the world objects.
uint32_t CreateSwingObject(TrackObjectRecord*)
{
    return 40;
}
