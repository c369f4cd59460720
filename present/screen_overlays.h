// The full-screen overlays and the kind of 3D scene they belong to.
#pragma once

#include <cstdint>

// 1 while the 3D scene is a front-end scene, 0 in a race; written by the
// overlay set-up, copied into the input mode by every main-loop pass.
extern uint32_t g_MenuSceneFlag;
