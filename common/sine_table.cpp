/*
 * Builds the quarter-wave table once, on the first call, and folds each angle into it. For
 * example, 0x4000 gives x = 0x400 and index 0, which mirrors to entry 1023, so 32767. 0xC000 also
 * sets bit 0x800, so the same entry is negated.
 */
#include "common/sine_table.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

std::array<uint16_t, kSineTableSize> BuildSineTable()
{
    std::array<uint16_t, kSineTableSize> table{};
    for (int i = 0; i < kSineTableSize; ++i) {
        table[i] = static_cast<uint16_t>(std::floor(32767.0 * std::sin(i * std::numbers::pi / 2046.0)));
    }
    return table;
}

}  // namespace

const uint16_t* SineTable()
{
    static const std::array<uint16_t, kSineTableSize> table = BuildSineTable();
    return table.data();
}

int16_t SinS(uint16_t angle)
{
    const uint16_t* table = SineTable();
    unsigned x = angle >> 4;
    unsigned i = x & 0x3FF;
    int v = (x & 0x400) ? table[1023 - i] : table[i];
    return static_cast<int16_t>((x & 0x800) ? -v : v);
}

int16_t CosS(uint16_t angle)
{
    return SinS(static_cast<uint16_t>(angle + 0x4000));
}
