// The game's 16-bit pseudo-random generator. Its state is two 16-bit words;
// the race thread seeds them when it starts and saves or restores the pair
// around paused frames, so callers may copy g_RandomState freely.
#pragma once

#include <cstdint>

struct RandomState {
    uint16_t a;
    uint16_t b;
};

// 0xF676, 0x8770 at process start.
extern RandomState g_RandomState;

// Steps the generator and returns a value in 0 .. |n| - 1.
int16_t Random(int16_t n);
