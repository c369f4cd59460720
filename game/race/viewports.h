// The screen size and the viewport table.
//
// The game lays everything out on a 320 × 240 design screen; SetViewportScale
// turns the design values into pixels of the current screen mode (320, 448 or
// 192 wide) and rewrites the records display lists read them from: every
// entry's console viewport and its mirrored twin, the scissor commands of its
// view lists, and the full-screen scissor the frame set-up runs.
//
// A view list is seven commands: load the viewport, set the scissor, clip
// ratio 2 (four words), end. Entries 0 to 8 (the full screen, its halves and
// its quarters) have one with the normal viewport and one with the mirrored
// viewport; the inset entries 9 and 10 have viewports only (the frame code
// places them itself); entry 11 is a lone scissor over the whole screen.
#pragma once

#include <cstdint>

#include "console/os/console_address.h"
#include "render/gbi_command.h"

// Console viewport record, quarter pixels: scale x, y, z, 0 then translate
// x, y, z, 0.
struct ConsoleViewport {
    int16_t scale[4];      // +0
    int16_t translate[4];  // +8
};
static_assert(sizeof(ConsoleViewport) == 16);

struct ViewportDef {
    ConsolePtr<ConsoleViewport> viewport;  // +0  0 = none
    ConsolePtr<ConsoleViewport> mirrored;  // +4  x scale negated; 0 = none
    int16_t designScale[2];                // +8  quarter pixels of the 320 × 240 screen
    int16_t designTranslate[2];            // +12
    ConsolePtr<GbiCommand> scissor[2];     // +16 G_SETSCISSOR commands; 0 = none
    int16_t designScissor[4];              // +24 left, top, right, bottom, pixels
};
static_assert(sizeof(ViewportDef) == 32);

inline constexpr int kViewportDefs = 12;
inline constexpr int kViewListCommands = 7;

enum ViewportEntry : int {
    kViewportFull = 0,
    kViewportTopHalf = 1,
    kViewportBottomHalf = 2,
    kViewportLeftHalf = 3,
    kViewportRightHalf = 4,
    kViewportTopLeft = 5,
    kViewportTopRight = 6,
    kViewportBottomLeft = 7,
    kViewportBottomRight = 8,
    kViewportInset0 = 9,
    kViewportInset1 = 10,
    kViewportScissorOnly = 11,
};

extern int32_t g_ScreenWidth;
extern int32_t g_ScreenHeight;
extern float g_ScreenScaleX;  // width / 320
extern float g_ScreenScaleY;  // height / 240

// The viewport table; its address words are filled by the first
// SetViewportScale.
extern ViewportDef g_ViewportDefs[kViewportDefs];

// Viewport entry 0, the whole screen; display lists load it by address.
extern ConsoleViewport g_FullScreenViewport;

void SetViewportScale(int32_t width, int32_t height);

// The view list of an entry (mirrored: the one with the mirrored viewport),
// or null when the entry has none.
GbiCommand* ViewportViewList(int entry, bool mirrored);
