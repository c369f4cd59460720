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

// Numbers for drawing only: a hash of the frame drawn and a salt naming the
// thing drawn (an object, a part). Each view draws every frame, so a draw
// that stepped the race's generator would make the race depend on how many
// views there are and how often frames are drawn; these never touch it.
uint32_t DrawHash(uint32_t frame, uint32_t salt);

// DrawHash scaled to 0 .. n - 1 (0 when n is not positive).
int32_t DrawNoise(uint32_t frame, uint32_t salt, int32_t n);
