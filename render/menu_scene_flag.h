// Whether the 3D scene being drawn is a front-end scene. The full-screen
// overlay set-up writes it; the display-list interpreter picks its fog depth
// scale by it and the main loop copies it into the input mode.
#pragma once

#include <cstdint>

// 1 while the scene is a front-end scene, 0 in a race.
extern uint32_t g_MenuSceneFlag;
