// The renderer's 15-bit pseudo-random generator: values 0 to 32767, the range
// the game's random numbers and the palette scratch fill were written for,
// whatever the C library's rand offers. One state for the process.
#pragma once

#include <cstdint>

// Next value, 0 to 32767: state = state x 1103515245 + 12345, value = bits
// 16 to 30 of the state.
uint32_t Random15();
// Restarts the sequence; the state is 1 until the first seed.
void SeedRandom15(uint32_t seed);
