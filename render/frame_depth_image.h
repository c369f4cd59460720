// The depth image of the last race frame drawn.
//
// The race's lens-flare test asks, once a frame is on screen, whether
// anything was drawn in front of each flare. The console kept a copy of its
// depth buffer for that; here the renderer writes one from its own depth
// surface after the frame's list has run, one 16-bit sample per pixel of the
// console frame the list drew (its own G_SETCIMG size, so 320, 448 or 192
// wide), row after row.
//
// A sample holds the projected depth z/w of the nearest surface drawn there,
// clamped to 0..1 and scaled to 18 bits (0x3FFFF where nothing was drawn), in
// the console's compressed depth format: an exponent in bits 13-15 and an
// 11-bit mantissa in bits 2-12. That is the scale the flare test compares
// a flare's own projected depth in.
//
// Writing it costs a pass over the frame, so it is written only for a frame
// whose builder asked for it (a flare in view).
#pragma once

#include <cstdint>

class IDirectDrawSurface;

struct FrameDepthImage {
    const uint16_t* samples;  // null until an image was written
    int32_t width;
    int32_t height;
};

// Set while a frame is built when its depth image will be read; the next
// capture writes the image and clears it.
extern int32_t g_FrameDepthImageWanted;

// An 18-bit depth (above 0x3FFFF counts as 0x3FFFF) in the compressed form.
uint16_t EncodeConsoleDepth(uint32_t depth);

// After a frame's list has run: writes the image from the depth surface
// when it was asked for. A missing or unreadable surface leaves the image
// as it was.
void CaptureFrameDepthImage(IDirectDrawSurface* zBuffer);

// The image last written.
FrameDepthImage LastFrameDepthImage();
