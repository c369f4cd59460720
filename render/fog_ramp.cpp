#include "render/fog_ramp.h"

uint8_t g_FogRamp[kFogRampSize];

// Falls from 255 at index 0 to 7 at index 254, slowly at first.
void InitFogRamp()
{
    for (uint32_t i = 0; i < kFogRampSize; ++i) {
        uint32_t square = (i * i) >> 8;
        g_FogRamp[i] = static_cast<uint8_t>(255 - ((square * square) >> 8));
    }
}
