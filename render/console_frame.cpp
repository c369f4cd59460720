#include "render/console_frame.h"

ConsoleFrameSize ConsoleFrameFromColourImage(const GbiCommand& setColourImage)
{
    int32_t width = static_cast<int32_t>(setColourImage.w0 & 0xFFF) + 1;
    return {width, width * 240 / 320};
}

ConsoleToDisplay ConsoleToDisplayScale(ConsoleFrameSize frame, int32_t displayWidth, int32_t displayHeight)
{
    return {static_cast<float>(displayWidth) / static_cast<float>(frame.width),
            static_cast<float>(displayHeight) / static_cast<float>(frame.height)};
}
