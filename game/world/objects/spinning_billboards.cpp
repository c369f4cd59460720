#include "world/objects/spinning_billboards.h"

// stand-in: the billboards come with the world objects.
uint32_t CreateSpinningBillboard(TrackObjectRecord*)
{
    return 40;
}
