// 64-bit division with the console game's own semantics (binary long
// division, no trap): a division by 0 gives a quotient of all ones and leaves
// the dividend as the remainder.
#pragma once

#include <cstdint>

uint64_t UDiv64(uint64_t a, uint64_t b);
uint64_t UMod64(uint64_t a, uint64_t b);
// The quotient of the magnitudes, negated when exactly one operand is
// negative.
int64_t SDiv64(int64_t a, int64_t b);
