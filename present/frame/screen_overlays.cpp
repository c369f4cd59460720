#include "present/frame/screen_overlays.h"

// The overlays and the caption come with the frame renderer.
void InitScreenOverlays(int32_t)
{
}

void SplitCaptionText()
{
}
