#include "present/lighting/dynamic_lights.h"

uint32_t g_DynamicLights = 0;
int32_t g_DynamicLightReset = 0;

// stand-in: the frame's light list comes with the frame renderer.
void RegisterDynamicLight(DynamicLight*)
{
}
