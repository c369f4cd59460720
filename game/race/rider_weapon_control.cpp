#include "race/rider_weapon_control.h"

// stand-in: the weapon use comes with the special objects.
void RiderWeaponControl(const OSContPad*, BikeRecord*, uint16_t, const RiderControlMap*)
{
}
