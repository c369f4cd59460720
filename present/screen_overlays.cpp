/*
 * Defines the menu-scene flag; it starts at 0, the race value.
 */
#include "present/screen_overlays.h"

uint32_t g_MenuSceneFlag;
