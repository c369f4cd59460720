#include "platform/main_globals.h"

uint32_t g_FirstRun;
uint32_t g_InputMode;
int32_t g_KeyStickStep;
int32_t g_KeyStickCentreStep;
int32_t g_DisplayWidth = 640;
int32_t g_DisplayHeight = 480;
uint16_t g_PaletteBuffer[256];
uint8_t g_TexCapsPow2;
uint8_t g_TexCapsSquareOnly;
uint8_t g_TexCapsAlpha;
uint8_t g_HardwareDevice;
