// The fog ramp: fog factor by depth index, 255 = no fog.
#pragma once

#include <cstdint>

inline constexpr int kFogRampSize = 255;

extern uint8_t g_FogRamp[kFogRampSize];

// Fills the ramp; once at start-up, before the first frame.
void InitFogRamp();
