#include "world/effects/rider_snapshot.h"

#include "race/race.h"

// stand-in: the snapshot object comes with the effects; until then the rider is put
// straight back on the track and the snapshot is over at once.
void CreateRiderSnapshot(BikeRecord* bike)
{
    PutRiderBack(bike);
    bike->snapshotState = 2;
}

// stand-in: the decoy pair of special objects comes with the effects; until
// then the decoy is out only as its owner's mark.
void CreateRiderSnapshotPair(BikeRecord* bike)
{
    bike->decoyMark = -1;
}
