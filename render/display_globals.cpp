/*
 * Defines the display and Direct3D capability globals; width and height start at 640 by 480, the
 * rest at zero.
 */
#include "render/display_globals.h"

int32_t g_DeviceIndex;
int32_t g_DisplayWidth = kDefaultDisplayWidth;
int32_t g_DisplayHeight = kDefaultDisplayHeight;
uint32_t g_TexturesRestored;
uint32_t g_CapsRead;
uint16_t g_PaletteBuffer[256];
uint8_t g_TexCapsPow2;
uint8_t g_TexCapsSquareOnly;
uint8_t g_TexCapsAlpha;
uint8_t g_HardwareDevice;
