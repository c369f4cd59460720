/*
 * Steps a file-local 64-bit state by multiply-add, then shift and xor, and returns bits 4 to 35.
 */
#include "common/random64.h"

namespace {

uint64_t s_random64State = 0;

}  // namespace

uint32_t Random64()
{
    uint64_t x = s_random64State * 1103515245u + 12345u;
    x = (x << 15) ^ (x >> 27);
    s_random64State = x;
    return static_cast<uint32_t>(x >> 4);
}

void SeedRandom64(uint32_t seed)
{
    s_random64State = seed;
}
