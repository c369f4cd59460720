#include "data/viewports.h"

#include "platform/os/console_address.h"
#include "present/frame/game_frame.h"

int32_t g_ScreenWidth = 320;
int32_t g_ScreenHeight = 240;
float g_ScreenScaleX = 1.0f;
float g_ScreenScaleY = 1.0f;

CONSOLE_STATIC ConsoleViewport g_FullScreenViewport = {{640, 480, 511, 0}, {640, 480, 511, 0}};

namespace {

constexpr int32_t kDesignWidth = 320;
constexpr int32_t kDesignHeight = 240;

// mended: the design values were multiplied by the f32 scale and truncated,
// which loses a quarter pixel at 448 wide (1.4 is not exact in f32) and left
// the full-screen scissor one pixel short; integer scaling is exact for every
// screen mode.
int32_t ScaleX(int32_t design)
{
    return design * g_ScreenWidth / kDesignWidth;
}

int32_t ScaleY(int32_t design)
{
    return design * g_ScreenHeight / kDesignHeight;
}

}  // namespace

void SetViewportScale(int32_t width, int32_t height)
{
    g_ScreenWidth = width;
    g_ScreenHeight = height;
    g_ScreenScaleX = static_cast<float>(width) / kDesignWidth;
    g_ScreenScaleY = static_cast<float>(height) / kDesignHeight;

    ConsoleViewport& vp = g_FullScreenViewport;
    vp.scale[0] = static_cast<int16_t>(ScaleX(640));
    vp.scale[1] = static_cast<int16_t>(ScaleY(480));
    vp.translate[0] = static_cast<int16_t>(ScaleX(640));
    vp.translate[1] = static_cast<int16_t>(ScaleY(480));

    GbiCommand& scissor = g_FrameRdpSetupDL[0];
    scissor.w0 = 0xED000000;
    scissor.w1 =
        static_cast<uint32_t>((ScaleX(kDesignWidth * 4) & 0xFFF) << 12 | (ScaleY(kDesignHeight * 4) & 0xFFF));
}
