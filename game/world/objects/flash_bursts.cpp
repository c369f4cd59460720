#include "world/objects/flash_bursts.h"

// The bursts come with the world objects.
uint32_t CreateFlashBurstObject(TrackObjectRecord*)
{
    return 24;
}
