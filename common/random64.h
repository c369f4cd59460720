// The 64-bit pseudo-random generator. Its state starts at 0 and nothing
// reseeds it, so the sequence is the same in every run.
#pragma once

#include <cstdint>

// Next value: state = state * 1103515245 + 12345, then
// state = (state << 15) ^ (state >> 27); returns the low 32 bits of state >> 4.
uint32_t Random64();
// state = seed (high half 0).
void SeedRandom64(uint32_t seed);
