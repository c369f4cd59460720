#include "present/frame/clear_screen.h"

#include "present/frame/game_frame.h"
#include "race/viewports.h"
#include "render/gbi_builders.h"

// quirk: the colour arguments are not read; the clear is always opaque black,
// and callers pass white too and still get black.
void ClearScreenDL(int32_t, int32_t, int32_t)
{
    // mended: pictures drawn as rectangles write their depth on this
    // platform, so on frames that keep the depth image (the event caption
    // before a race) the black drawn behind everything failed where the last
    // frame's picture lay, and each frame's picture and title piled on the
    // last until the screen was white. The clear puts the depth behind
    // everything as well.
    AppendGbi(dl::ClearZBuffer(0x3FFF));
    auto right = static_cast<uint32_t>(g_ScreenWidth * 4);
    auto bottom = static_cast<uint32_t>(g_ScreenHeight * 4);
    AppendGbi(dl::RenderPreset(kPresetConstantDepth, 254));  // 254 / 255, behind everything
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));      // no additive blend
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::RenderPreset(kPresetModulate, 0));
    AppendGbi(dl::SetPrimColor(0x000000FF));  // opaque black
    AppendGbi(dl::NoTexture(true));
    AppendGbi(dl::TexRect(0, 0, right, bottom));  // to the lower-right corner
    AppendGbi(dl::TexRectOrigin(0, 0));
    AppendGbi(dl::TexRectStep(1, 1));
    AppendGbi(dl::RenderPreset(kPresetConstantDepth, 0));
    AppendGbi(dl::NoTexture(false));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
}
