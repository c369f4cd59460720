// Animated scenes.
#pragma once

#include <cstdint>

// Set while the scene builders create objects: AllocWorldObject then leaves
// the new nodes out of the world object list.
extern uint32_t g_SceneBuildMode;
