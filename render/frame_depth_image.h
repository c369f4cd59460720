// The depth image of the last race frame drawn.
//
// The race's lens-flare test asks, once a frame is on screen, whether
// anything was drawn in front of each flare. The console kept a copy of its
// depth buffer for that; here the renderer reads one from its own depth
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
// The flares read a sample each, so the image is not converted whole when
// the frame is drawn: it is held on the depth surface and each sample is
// converted where it is read, until the surface is about to be drawn again.
// Only then is the image converted whole, if no newer image will take its
// place. The image is taken only for a frame whose builder asked for it (a
// flare in view).
#pragma once

#include <cstdint>

class IDirectDrawSurface;

struct FrameDepthImage {
    const uint16_t* samples;  // the image converted whole; else null
    int32_t width;
    int32_t height;
    bool onSurface = false;  // held on the depth surface and read sample by sample

    bool Present() const { return samples != nullptr || onSurface; }
    // The sample at column x, row y (within the image).
    uint16_t At(int32_t x, int32_t y) const;
};

// Set while a frame is built when its depth image will be read; the next
// capture takes the image and clears it.
extern int32_t g_FrameDepthImageWanted;

// An 18-bit depth (above 0x3FFFF counts as 0x3FFFF) in the compressed form.
uint16_t EncodeConsoleDepth(uint32_t depth);

// After a frame's list has run: takes the image from the depth surface when
// it was asked for. A missing or unreadable surface leaves the image as it
// was.
void CaptureFrameDepthImage(IDirectDrawSurface* zBuffer);

// Before anything draws into the depth surface again: converts an image
// still held there whole, unless `replaced` (the frame about to be drawn
// will capture its own image before anyone reads one).
void SettleFrameDepthImage(bool replaced);

// The image last taken.
FrameDepthImage LastFrameDepthImage();
