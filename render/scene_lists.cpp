/*
 * Storage for the two list pointers, both null until a list is handed over.
 */
#include "render/scene_lists.h"

GbiCommand* g_OneShotDisplayList = nullptr;
GbiCommand* g_FrameDisplayList = nullptr;
