#include "weapons/weapon_resources.h"

void* g_ResourceSlots[kResourceSlots];
void* g_DisplayListSlots[kDisplayListSlots];

// stand-in: the lists come with the weapons.
int32_t PreloadResourceList(int32_t type)
{
    return type >= 0 && type <= 30 ? 0 : 1;
}
