// The game's own command line: options "d<n>", "w<n>" and "h<n>" cut apart at
// every space and hyphen, so "-d1 -w800 -h600" and "d1 w800 h600" say the
// same.
#pragma once

#include <cstdint>

// The sizes a display may have.
inline constexpr int32_t kMinDisplayWidth = 320;
inline constexpr int32_t kMinDisplayHeight = 240;
inline constexpr int32_t kMaxDisplayWidth = 7680;
inline constexpr int32_t kMaxDisplayHeight = 4320;

// Reads the options into g_DeviceIndex, g_DisplayWidth and g_DisplayHeight.
void ParseCommandLine(const char* commandLine);
