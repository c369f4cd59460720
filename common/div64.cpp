#include "common/div64.h"

namespace {

struct Division {
    uint64_t quotient, remainder;
};

// 64 steps of shift, compare and subtract; a divisor of 0 is subtracted at
// every step, which is where the all-ones quotient comes from.
Division LongDivide(uint64_t a, uint64_t b)
{
    Division d{0, 0};
    for (int bit = 63; bit >= 0; --bit) {
        d.remainder = d.remainder << 1 | (a >> bit & 1);
        d.quotient <<= 1;
        if (d.remainder >= b) {
            d.remainder -= b;
            d.quotient |= 1;
        }
    }
    return d;
}

uint64_t Magnitude(int64_t v)
{
    const auto u = static_cast<uint64_t>(v);
    return v < 0 ? 0 - u : u;
}

}  // namespace

uint64_t UDiv64(uint64_t a, uint64_t b)
{
    return LongDivide(a, b).quotient;
}

uint64_t UMod64(uint64_t a, uint64_t b)
{
    return LongDivide(a, b).remainder;
}

int64_t SDiv64(int64_t a, int64_t b)
{
    const uint64_t q = UDiv64(Magnitude(a), Magnitude(b));
    return static_cast<int64_t>((a < 0) != (b < 0) ? 0 - q : q);
}
