// The snapshot a lost or stuck rider leaves behind while it is put back.
#pragma once

struct BikeRecord;

// Creates the snapshot object of the rider (the rider sets its snapshot flag
// and state first).
void CreateRiderSnapshot(BikeRecord* bike);

// The decoy a rider leaves on the track when it fires a decoy; it marks its
// owner's decoy word -1 while it is out.
void CreateRiderSnapshotPair(BikeRecord* bike);
