// The rider's animation on its bike.
#pragma once

struct BikeRecord;

// Chooses the rider animation and its rate from the bike's state and speed.
void SelectRiderAnimation(BikeRecord* bike);
