/*
 * Defines the process-wide start-up and main-loop words. All start at zero or null except the
 * display size, which starts at the default 640 × 480.
 */
#include "platform/main_globals.h"

uint32_t g_FirstRun;
int32_t g_DeviceIndex;
int32_t g_DisplayWidth = kDefaultDisplayWidth;
int32_t g_DisplayHeight = kDefaultDisplayHeight;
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
uint32_t g_TexturesRestored;
uint32_t g_CapsRead;
uint16_t g_PaletteBuffer[256];
uint8_t g_TexCapsPow2;
uint8_t g_TexCapsSquareOnly;
uint8_t g_TexCapsAlpha;
uint8_t g_HardwareDevice;
