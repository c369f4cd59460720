// What the sounds read of the race's bikes and views, in one place.
#pragma once

#include <cstdint>

struct BikeRecord;
struct ViewCamera;

// The bike is ridden by the computer: a computer rider, or a human's bike
// the computer drives on after the finish.
bool BikeIsComputerDriven(const BikeRecord* bike);
// 0 hears normally .. 1 deaf.
float BikeDeafness(const BikeRecord* bike);
// The view's place among the views on screen; -1 when it is none of them.
int32_t ViewIndexOf(const ViewCamera* view);
