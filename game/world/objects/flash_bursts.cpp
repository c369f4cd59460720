#include "world/objects/flash_bursts.h"

// stand-in: the bursts come with the world objects.
uint32_t CreateFlashBurstObject(TrackObjectRecord*)
{
    return 24;
}
