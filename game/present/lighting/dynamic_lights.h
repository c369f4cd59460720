// This frame's dynamic lights.
#pragma once

#include <cstdint>

// Console address of the first registered DynamicLight; 0 = none. The race
// thread empties the list at the start of every tick.
extern uint32_t g_DynamicLights;
