// The full-screen clear appended by the game manager to a frame nobody draws
// and by the front end under its screens.
#pragma once

#include <cstdint>

// Appends a full-screen clear at g_DisplayListPtr.
void ClearScreenDL(int32_t red, int32_t green, int32_t blue);
