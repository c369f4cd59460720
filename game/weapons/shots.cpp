#include "weapons/shots.h"

// stand-in: the shots come with the weapons.
void ResetShots()
{
}

void UpdateShots()
{
}

void DrawShots(ViewCamera*, uint32_t)
{
}
