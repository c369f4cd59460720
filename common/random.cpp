#include "common/random.h"

RandomState g_RandomState = {0xF676, 0x8770};

int16_t Random(int16_t n)
{
    uint16_t a = g_RandomState.a;
    uint16_t b = g_RandomState.b;
    a = static_cast<uint16_t>((a ^ b) + 7);
    b = static_cast<uint16_t>((b - 0x5347) ^ 0x7C9F);
    a = static_cast<uint16_t>((a << 1) | (a >> 15));
    b = static_cast<uint16_t>((b >> 1) | (b << 15));
    g_RandomState.a = a;
    g_RandomState.b = b;
    // mended: a range of 0 gives 0 instead of dividing by zero; the state still
    // steps, so the sequence after it is unchanged.
    if (n == 0) {
        return 0;
    }
    return static_cast<int16_t>((a & 0x7FFF) % n);
}

uint32_t DrawHash(uint32_t frame, uint32_t salt)
{
    uint32_t h = frame * 0x9E3779B1u;
    h = (h ^ salt) * 0x85EBCA6Bu;
    return h ^ h >> 13;
}

int32_t DrawNoise(uint32_t frame, uint32_t salt, int32_t n)
{
    if (n <= 0)
        return 0;
    // The high half is the well-mixed one.
    return static_cast<int32_t>((DrawHash(frame, salt) >> 16) * static_cast<uint32_t>(n) >> 16);
}
