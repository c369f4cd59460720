// The console controller pad record the game reads, and the four pads the
// PC input layer writes once per main-loop pass.
#pragma once

#include <cstdint>

struct OSContPad {
    uint16_t button;  // +0 button bits, masks below
    int8_t stickX;    // +2 positive right, -70..70 from the PC layer
    int8_t stickY;    // +3 positive up
    uint8_t error;    // +4 controller error bits
    uint8_t pad;      // +5
};
static_assert(sizeof(OSContPad) == 6);

inline constexpr uint16_t kPadA = 0x8000;
inline constexpr uint16_t kPadB = 0x4000;
inline constexpr uint16_t kPadZ = 0x2000;
inline constexpr uint16_t kPadStart = 0x1000;
inline constexpr uint16_t kPadUp = 0x0800;
inline constexpr uint16_t kPadDown = 0x0400;
inline constexpr uint16_t kPadLeft = 0x0200;
inline constexpr uint16_t kPadRight = 0x0100;
inline constexpr uint16_t kPadL = 0x0020;
inline constexpr uint16_t kPadR = 0x0010;
inline constexpr uint16_t kPadCUp = 0x0008;
inline constexpr uint16_t kPadCDown = 0x0004;
inline constexpr uint16_t kPadCLeft = 0x0002;
inline constexpr uint16_t kPadCRight = 0x0001;

inline constexpr int kNumContPads = 4;

extern OSContPad g_ContPads[kNumContPads];
