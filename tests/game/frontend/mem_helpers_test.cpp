/*
 * Checks the byte helpers and the Random64 generator. MemMove must copy within one buffer
 * correctly whether the ranges overlap upward or downward and whether or not they are
 * word-aligned. MemSet and MemFill32 must write only the count given. MemCompare must order bytes
 * as unsigned and return exactly -1, 0 or 1. Random64 must start on a fixed sequence that
 * SeedRandom64(0) brings back.
 */
#include "common/mem_helpers.h"
#include "common/random64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(MemHelpers, MemMoveHandlesOverlapAndAlignment)
{
    struct Case {
        const char* name;
        int dst, src;
        uint32_t n;
        const char* want;
    };
    // The buffer is 4-aligned and starts as "0123456789abcdef".
    const Case cases[] = {
        {"up by one", 1, 0, 8, "0012345679abcdef"},
        {"down by one", 0, 1, 8, "1234567889abcdef"},
        {"aligned words and a tail", 8, 0, 7, "012345670123456f"},
        {"aligned, overlapping down", 0, 4, 11, "456789abcdebcdef"},
        {"aligned, overlapping up", 4, 0, 11, "01230123456789af"},
        {"nothing", 3, 9, 0, "0123456789abcdef"},
    };
    for (const Case& c : cases) {
        alignas(4) char buf[17] = "0123456789abcdef";
        MemMove(buf + c.dst, buf + c.src, c.n);
        EXPECT_EQ(std::string(buf, 16), c.want) << c.name;
    }
}

TEST(MemHelpers, FillAndCompare)
{
    uint8_t buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(MemSet(buf, 0xEE, 0), buf);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(MemSet(buf + 1, 0xEE, 3), buf + 1);
    const uint8_t set[8] = {1, 0xEE, 0xEE, 0xEE, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(buf, set, 8), 0);

    uint32_t words[3] = {0, 0, 7};
    MemFill32(words, 0xDEADBEEF, 2);
    EXPECT_EQ(words[0], 0xDEADBEEFu);
    EXPECT_EQ(words[1], 0xDEADBEEFu);
    EXPECT_EQ(words[2], 7u);

    struct Case {
        const char *a, *b;
        uint32_t n;
        int32_t want;
    };
    const Case cases[] = {
        {"abc", "abd", 3, -1}, {"abd", "abc", 3, 1},
        {"abc", "abd", 2, 0},  {"\x80", "\x7f", 1, 1},  // unsigned
        {"x", "y", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MemCompare(c.a, c.b, c.n), c.want) << c.a << " " << c.b << " " << c.n;
    }
}

TEST(Random64, FirstValuesAreFixed)
{
    EXPECT_EQ(Random64(), 25282560u);  // 12345 << 15 >> 4
    EXPECT_EQ(Random64(), 434248667u);
    EXPECT_EQ(Random64(), 386136297u);
    SeedRandom64(0);
    EXPECT_EQ(Random64(), 25282560u);
}

}  // namespace
