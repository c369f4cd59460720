/*
 * Holds the front-end flag; zero before the first write, meaning a race.
 */
#include "render/menu_scene_flag.h"

uint32_t g_MenuSceneFlag;
