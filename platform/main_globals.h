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
