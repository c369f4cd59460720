// Process-wide words of the start-up and main loop that other parts of the
// program read.
#pragma once

#include "host/win32_types.h"

#include <cstdint>

class D3DWindow;
class D3DScene;

// 1 when the first-run marker file was found at start; the stored controller
// settings are then not read.
extern uint32_t g_FirstRun;

// The command line's options: d picks the display driver (0 the primary
// one, any other value the driver enumerated after it); w and h the display
// size, which follows the display mode actually set.
extern int32_t g_DeviceIndex;
extern int32_t g_DisplayWidth;
extern int32_t g_DisplayHeight;

inline constexpr int32_t kDefaultDisplayWidth = 640;
inline constexpr int32_t kDefaultDisplayHeight = 480;

extern HINSTANCE g_hInstance;
extern HWND g_hMainWindow;  // null when there is none
extern HACCEL g_hAccel;     // accelerator table 113
extern D3DWindow* g_MainWindowObject;
extern D3DScene* g_Scene;

// The main loop runs while it is 0; the front end's quit choice sets it.
extern uint32_t g_QuitRequested;

// Frame time of the current pass in units of 6 ms: valid between its
// measurement and the input read, 0 otherwise.
extern float g_FrameTime;
// The millisecond clock at the previous pass; 0 at start.
extern uint32_t g_PrevFrameTime;

// The input mode handed to ReadPCInput: 0 in a race, non-zero in menus.
extern uint32_t g_InputMode;

// Per-pass steps, scaled by the frame time, by which a key pushes a stick and
// by which a released stick returns towards the centre.
extern int32_t g_KeyStickStep;
extern int32_t g_KeyStickCentreStep;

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
