#include "present/rider_animation.h"

// stand-in: the animation choice comes with the rider models.
void SelectRiderAnimation(BikeRecord*)
{
}
