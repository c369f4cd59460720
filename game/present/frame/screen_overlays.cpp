#include "present/frame/screen_overlays.h"

// stand-in: the overlays and the caption come with the frame renderer.
void InitScreenOverlays(int32_t)
{
}
