/*
 * A linear congruential generator whose one file-local state starts at 1.
 */
#include "render/random15.h"

namespace {

uint32_t g_state = 1;

}  // namespace

uint32_t Random15()
{
    g_state = g_state * 1103515245u + 12345u;
    return (g_state >> 16) & 0x7FFF;
}

void SeedRandom15(uint32_t seed)
{
    g_state = seed;
}
