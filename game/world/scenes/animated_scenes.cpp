#include "world/scenes/animated_scenes.h"

uint32_t g_SceneBuildMode = 0;
