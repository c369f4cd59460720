/*
 * Checks the 64-bit divide helpers against hand-worked quotients and remainders, including the
 * fixed results for division by zero and for the most negative value divided by -1.
 */
#include "common/div64.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Div64, LongDivisionWithoutATrapOnZero)
{
    constexpr uint64_t kAll = ~uint64_t{0};
    struct Case {
        uint64_t a, b, quotient, remainder;
    } cases[] = {
        {10, 3, 3, 1},           {kAll, 1, kAll, 0},
        {kAll, kAll, 1, 0},      {uint64_t{1} << 63, 3, 3074457345618258602u, 2},
        {12345, 0, kAll, 12345},  // by 0: all ones, the dividend left over
        {0, 0, kAll, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UDiv64(c.a, c.b), c.quotient) << c.a << " / " << c.b;
        EXPECT_EQ(UMod64(c.a, c.b), c.remainder) << c.a << " % " << c.b;
    }
}

// Signed results truncate toward zero. Dividing by zero gives an all-ones magnitude, read as -1,
// which is negated for a negative dividend. kMin by -1 wraps back to kMin.
TEST(Div64, SignedQuotientFromTheMagnitudes)
{
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t a, b, want;
    } cases[] = {
        {-7, 2, -3},     {7, -2, -3},      {-7, -2, 3}, {7, 2, 3},
        {kMin, 1, kMin}, {kMin, -1, kMin}, {5, 0, -1},  {-5, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SDiv64(c.a, c.b), c.want) << c.a << " / " << c.b;
}

}  // namespace
