#include "weapons/shots.h"

// The shots come with the weapons.
void ResetShots()
{
}

void UpdateShots()
{
}

void DrawShots(ViewCamera*, uint32_t)
{
}
