// 16-bit sine and cosine. Angles are u16 with 65536 units to a full turn;
// results are s16 with 32767 standing for 1.0. The table holds one quarter
// wave, so the lookups fold the angle into it by its top two bits.
#pragma once

#include <cstdint>

inline constexpr int kSineTableSize = 1024;

// Entry i = floor(32767 * sin(i * pi / 2046)): entry 0 is 0, entry 1023 is 32767.
const uint16_t* SineTable();

// The low 4 bits of the angle are ignored.
int16_t SinS(uint16_t angle);
int16_t CosS(uint16_t angle);
