/*
 * Derives a console frame size from a G_SETCIMG command and the display-per-console-pixel scale
 * factors.
 */
#include "render/console_frame.h"

#include "render/gbi_fields.h"

ConsoleFrameSize ConsoleFrameFromColourImage(const GbiCommand& setColourImage)
{
    int32_t width = static_cast<int32_t>(GbiImageWidth::Get(setColourImage.w0)) + 1;
    // The height keeps 4:3: e.g. a width field of 447 gives 448 wide and 448 × 240 / 320 = 336
    // high.
    int32_t height = width * 240 / 320;
    return {width, height > 0 ? height : 1};  // a list from a file may state any width
}

ConsoleToDisplay ConsoleToDisplayScale(ConsoleFrameSize frame, int32_t displayWidth, int32_t displayHeight)
{
    return {static_cast<float>(displayWidth) / static_cast<float>(frame.width),
            static_cast<float>(displayHeight) / static_cast<float>(frame.height)};
}
