#include "frontend/menu_state.h"

int32_t g_MenuState = 0;
uint32_t g_MessageLevel = 0;
const PanelDescriptor* g_MenuScreenPanel = nullptr;
uint32_t g_PakReady[4] = {0, 0, 0, 0};

int32_t FindReadyPak()
{
    for (int32_t i = 0; i < 4; ++i)
        // mended: a pak is ready in state 5 only; the other states are steps
        // of finding one.
        if (g_PakReady[i] == kPakStateReady)
            return i;
    return -1;
}
