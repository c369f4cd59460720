// The screen size and the full-screen viewport the frame set-up loads.
//
// The game lays everything out on a 320 × 240 design screen; SetViewportScale
// turns the design values into pixels of the current screen mode (320, 448 or
// 192 wide) and rewrites the records display lists read them from.
#pragma once

#include <cstdint>

// Console viewport record, quarter pixels: scale x, y, z, 0 then translate
// x, y, z, 0.
struct ConsoleViewport {
    int16_t scale[4];      // +0
    int16_t translate[4];  // +8
};
static_assert(sizeof(ConsoleViewport) == 16);

extern int32_t g_ScreenWidth;
extern int32_t g_ScreenHeight;
extern float g_ScreenScaleX;  // width / 320
extern float g_ScreenScaleY;  // height / 240

// Viewport entry 0, the whole screen; display lists load it by address.
extern ConsoleViewport g_FullScreenViewport;

void SetViewportScale(int32_t width, int32_t height);
