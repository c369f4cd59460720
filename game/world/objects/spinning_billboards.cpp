#include "world/objects/spinning_billboards.h"

// The billboards come with the world objects.
uint32_t CreateSpinningBillboard(TrackObjectRecord*)
{
    return 40;
}
