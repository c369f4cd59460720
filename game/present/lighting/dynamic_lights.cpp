#include "present/lighting/dynamic_lights.h"

uint32_t g_DynamicLights = 0;
