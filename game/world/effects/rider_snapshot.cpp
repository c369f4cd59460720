#include "world/effects/rider_snapshot.h"

#include "race/race.h"

// stand-in: the snapshot object comes with the effects; until then the rider is put
// straight back on the track and the snapshot is over at once.
void CreateRiderSnapshot(BikeRecord* bike)
{
    PutRiderBack(bike);
    bike->snapshotState = 2;
}
