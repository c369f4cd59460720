/*
 * Defines the process-wide start-up and main-loop globals declared in main_globals.h, each
 * zero-initialised.
 */
#include "pc/main_globals.h"

uint32_t g_FirstRun;
HINSTANCE g_hInstance;
HWND g_hMainWindow;
HACCEL g_hAccel;
D3DWindow* g_MainWindowObject;
D3DScene* g_Scene;
uint32_t g_QuitRequested;
float g_FrameTime;
uint32_t g_PrevFrameTime;
uint32_t g_InputMode;
int32_t g_KeyStickStep;
int32_t g_KeyStickCentreStep;
