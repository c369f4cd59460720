// The snapshot a lost or stuck rider leaves behind while it is put back.
#pragma once

struct BikeRecord;

// Creates the snapshot object of the rider (the rider sets its snapshot flag
// and state first).
void CreateRiderSnapshot(BikeRecord* bike);
