// Process-wide words of the start-up and main loop that other parts of the
// platform layer read.
#pragma once

#include <cstdint>

// 1 when the first-run marker file was found at start; the stored controller
// settings are then not read.
extern uint32_t g_FirstRun;

// The input mode handed to ReadPCInput: 0 in a race, non-zero in menus.
extern uint32_t g_InputMode;

// Per-pass steps, scaled by the frame time, by which a key pushes a stick and
// by which a released stick returns towards the centre.
extern int32_t g_KeyStickStep;
extern int32_t g_KeyStickCentreStep;

// Display size in pixels (the command line's w and h; 640 and 480 unless
// given). The display-list interpreter scales the 320 x 240 design frame to
// it.
extern int32_t g_DisplayWidth;
extern int32_t g_DisplayHeight;

// Palette scratch buffer of the texel converter.
extern uint16_t g_PaletteBuffer[256];

// Capabilities of the Direct3D device, read once when the device exists:
// texture sizes must be powers of two, textures must be square, wrap or
// clamp can be chosen per texture, the device is a hardware device.
extern uint8_t g_TexCapsPow2;
extern uint8_t g_TexCapsSquareOnly;
extern uint8_t g_TexCapsAlpha;
extern uint8_t g_HardwareDevice;
