#include "race/bike_chassis.h"

BikeChassis g_BikeChassis[8];
