/*
 * Copies, fills and compares raw memory, stepping through bytes or 32-bit words by index.
 */
#include "common/mem_helpers.h"

#include <cstring>

void MemMove(void* destination, const void* source, uint32_t n)
{
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    auto da = reinterpret_cast<uintptr_t>(d);
    auto sa = reinterpret_cast<uintptr_t>(s);

    // When the destination starts inside the source range, a forward copy would overwrite source
    // bytes before reading them, so the copy runs from the end: s = 100, d = 102, n = 4 copies
    // byte 3 first.
    if (da > sa && da < sa + n) {
        while (n > 0) {
            --n;
            d[n] = s[n];
        }
        return;
    }
    // Word copies happen only when both addresses are 4-aligned; the leftover bytes, or every byte
    // of a misaligned copy, go one at a time.
    if (da % 4 == 0 && sa % 4 == 0) {
        for (; n >= 4; n -= 4, d += 4, s += 4) {
            std::memcpy(d, s, 4);
        }
    }
    for (; n > 0; --n) {
        *d++ = *s++;
    }
}

void* MemSet(void* destination, uint8_t value, uint32_t n)
{
    auto* d = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i < n; ++i) {
        d[i] = value;
    }
    return destination;
}

void MemFill32(void* destination, uint32_t value, uint32_t count)
{
    auto* d = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(d + i * 4, &value, 4);
    }
}

int32_t MemCompare(const void* a, const void* b, uint32_t n)
{
    const auto* pa = static_cast<const uint8_t*>(a);
    const auto* pb = static_cast<const uint8_t*>(b);
    for (uint32_t i = 0; i < n; ++i) {
        if (pa[i] < pb[i]) {
            return -1;
        }
        if (pa[i] > pb[i]) {
            return 1;
        }
    }
    return 0;
}
