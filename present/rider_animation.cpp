#include "present/rider_animation.h"

// The animation choice comes with the rider models.
void SelectRiderAnimation(BikeRecord*)
{
}
