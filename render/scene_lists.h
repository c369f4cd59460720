// The two display lists the scene render runs on each main-loop pass: the
// one-shot list before the scene begins, the frame list inside it. Whoever
// fills a pointer hands its list over; the window object clears the frame
// list pointer once the frame has been presented.
#pragma once

#include "render/gbi_command.h"

extern GbiCommand* g_OneShotDisplayList;
extern GbiCommand* g_FrameDisplayList;
