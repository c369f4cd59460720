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
// A frame whose builder asks for it (a flare in view) gets its image; the
// flares read one sample each, so they name their points and only those are
// written (the rest of the image holds the far depth), which spares a pass
// over the whole frame.
#pragma once

#include <cstdint>

class IDirectDrawSurface;

struct FrameDepthImage {
    const uint16_t* samples;  // null until an image was written
    int32_t width;
    int32_t height;
};

// Set while a frame is built when its depth image will be read; the next
// capture writes the image and clears it. Set with no point named, the whole
// image is written.
extern int32_t g_FrameDepthImageWanted;

// Asks the next capture for the sample at column x, row y of the frame (and
// sets g_FrameDepthImageWanted). A point outside the frame reads nothing.
void WantFrameDepthSample(int32_t x, int32_t y);

// An 18-bit depth (above 0x3FFFF counts as 0x3FFFF) in the compressed form.
uint16_t EncodeConsoleDepth(uint32_t depth);

// After a frame's list has run: writes the image from the depth surface
// when it was asked for, at the points named or else whole, and forgets the
// points. A missing or unreadable surface leaves the image as it was.
void CaptureFrameDepthImage(IDirectDrawSurface* zBuffer);

// The image last written.
FrameDepthImage LastFrameDepthImage();
