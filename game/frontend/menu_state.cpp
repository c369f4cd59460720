#include "frontend/menu_state.h"

int32_t g_MenuScreenState = 0;
uint32_t g_MessageLevel = 0;
const PanelDescriptor* g_MenuScreenPanel = nullptr;
uint32_t g_PakReady[4] = {0, 0, 0, 0};

int32_t FindReadyPak()
{
    for (int32_t i = 0; i < 4; ++i)
        if (g_PakReady[i] != 0)
            return i;
    return -1;
}
