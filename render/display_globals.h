// The display's size and the Direct3D device's texture capabilities: set by
// start-up and the device set-up, read by the renderer and the program.
#pragma once

#include <cstdint>

// The command line's options: d picks the display driver (0 the primary
// one, any other value the driver enumerated after it); w and h the display
// size, which follows the display mode actually set.
extern int32_t g_DeviceIndex;
extern int32_t g_DisplayWidth;
extern int32_t g_DisplayHeight;

inline constexpr int32_t kDefaultDisplayWidth = 640;
inline constexpr int32_t kDefaultDisplayHeight = 480;

// Set by RestoreAllTextures after lost surfaces were restored; the main loop
// then asks the window to take its input again.
extern uint32_t g_TexturesRestored;

// 1 once the Direct3D device's capabilities have been read.
extern uint32_t g_CapsRead;

// Palette scratch buffer of the texel converter.
extern uint16_t g_PaletteBuffer[256];

// Capabilities of the Direct3D device, read once when the device exists:
// texture sizes must be powers of two, textures must be square, wrap or
// clamp can be chosen per texture, the device is a hardware device.
extern uint8_t g_TexCapsPow2;
extern uint8_t g_TexCapsSquareOnly;
extern uint8_t g_TexCapsAlpha;
extern uint8_t g_HardwareDevice;
