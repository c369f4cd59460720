// Console pixels and display pixels.
//
// Every pixel coordinate a display list carries (viewports, scissors, texture
// and fill rectangles, the 2D drawing pre-scaled by the screen scale) is a
// pixel of the console frame the list draws into. That frame is as wide as
// the game's screen mode: 320, 448 with the high-resolution option, 192 with
// the narrow-screen cheat, and always width × 240 / 320 high. The game states
// the width in the G_SETCIMG command it writes at every frame start, so each
// list carries its own frame size, also across a width switch.
//
// The interpreter maps a console pixel onto the display by display size /
// frame size: it takes the frame size from each G_SETCIMG it meets (keeping it
// for later lists until the next one; 320 × 240 before the first) and uses it
// wherever a fixed 320 × 240 would otherwise stand.
#pragma once

#include <cstdint>

#include "render/gbi_command.h"

struct ConsoleFrameSize {
    int32_t width;
    int32_t height;
};

inline constexpr ConsoleFrameSize kDesignFrameSize = {320, 240};
inline constexpr uint8_t kGbiSetColourImage = 0xFF;

// mended: the console's frame size was assumed to be 320 × 240, so the 448-
// and 192-wide frames, already laid out in their own pixels, were scaled a
// second time; the size now comes from the frame's own G_SETCIMG.
ConsoleFrameSize ConsoleFrameFromColourImage(const GbiCommand& setColourImage);

// Display pixels per console pixel, across and down.
struct ConsoleToDisplay {
    float x;
    float y;
};
ConsoleToDisplay ConsoleToDisplayScale(ConsoleFrameSize frame, int32_t displayWidth, int32_t displayHeight);
