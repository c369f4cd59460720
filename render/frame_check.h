// QUARNEL_TEST_FRAME_CHECK=1, a test hook: every frame's list is drawn a
// second time, over the pixels and depths the frame began with, from the
// renderer's modes as they stood before the first frame (the render presets
// and the device's render states), and each frame whose pixels come out
// otherwise is logged. A picture that depends on the modes an earlier frame
// left shows up here, and so does a frame that ends with a colour mode on
// (logged whether or not a pixel shows it). The frame then goes on as drawn
// the first time.
#pragma once

#include "host/ddraw.h"
#include "render/gbi_command.h"

// Whether the hook is on; read once.
bool FrameCheckWanted();
// Runs the frame's list as RunDisplayList does, then the check.
void RunFrameListChecked(const GbiCommand* list, IDirectDrawSurface* colour, IDirectDrawSurface* depth);
