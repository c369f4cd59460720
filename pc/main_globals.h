// Process-wide words of the start-up and main loop that other parts of the
// program read.
#pragma once

#include "host/win32_types.h"
#include "render/display_globals.h"

#include <cstdint>

class D3DWindow;
class D3DScene;

// 1 when the first-run marker file was found at start; the stored controller
// settings are then not read.
extern uint32_t g_FirstRun;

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
