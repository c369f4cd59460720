#include "data/codec_memory.h"
#include "data/huff.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Sends one symbol through an encoder and a decoder the way a stream would:
// the buffer from its last byte to its first. Returns the decoded symbol, or
// -1 when the decoder did not finish exactly on the last bit.
int Transmit(HuffCoder* encoder, HuffCoder* decoder, int symbol)
{
    int count = HuffEncode(encoder, symbol);
    if (count == 0)
        return -1;
    for (int i = count - 1; i >= 0; --i) {
        int done = HuffDecodeBit(decoder, encoder->bits[i]);
        if (done != (i == 0 ? 1 : 0))
            return -1;
    }
    return HuffDecodedSymbol(decoder);
}

std::vector<int> Skewed(int n, size_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::geometric_distribution<int> pick(0.05);
    std::vector<int> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back((pick(rng) * 7 + static_cast<int>(rng() % 3)) % n);
    return out;
}

std::string TempPath(const char* name)
{
    return ::testing::TempDir() + "huff_" + std::to_string(getpid()) + "_" + name;
}

TEST(Huff, SymbolsSurviveTheRoundTrip)
{
    struct Case {
        int n;
        std::vector<int> symbols;
    };
    const Case cases[] = {
        {2, {1, 1, 0, 1, 0, 0, 0, 1}},
        // Three symbols seen with weights 4, 2, 1 put the escape three deep;
        // with the 2-bit literal the last symbol takes more bits than there
        // are symbols.
        {4, {0, 0, 0, 0, 1, 1, 2, 3, 3, 2}},
        {3, Skewed(3, 2000, 1)},
        {256, Skewed(256, 20000, 2)},
        {300, Skewed(300, 20000, 3)},
        {1000, Skewed(1000, 20000, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        HuffCoder* encoder = HuffCreate(c.n);
        HuffCoder* decoder = HuffCreate(c.n);
        ASSERT_TRUE(encoder && decoder);
        for (size_t i = 0; i < c.symbols.size(); ++i)
            ASSERT_EQ(Transmit(encoder, decoder, c.symbols[i]), c.symbols[i]) << i;
        HuffFree(encoder);
        HuffFree(decoder);
    }
}

TEST(Huff, NewSymbolsGoAsEscapeAndLiteral)
{
    HuffCoder* coder = HuffCreate(256);
    // The first symbol: the tree is the escape node alone, so only the
    // literal goes, least significant bit first.
    ASSERT_EQ(HuffEncode(coder, 0x35), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(coder->bits[i], (0x35 >> i) & 1) << i;
    // Seen once, it is the root's second child: one bit, 1.
    ASSERT_EQ(HuffEncode(coder, 0x35), 1);
    EXPECT_EQ(coder->bits[0], 1);
    // A new one: its literal, then the escape's path (the root's first child).
    ASSERT_EQ(HuffEncode(coder, 0x80), 9);
    EXPECT_EQ(coder->bits[7], 1);
    EXPECT_EQ(coder->bits[8], 0);
    EXPECT_EQ(HuffEncode(coder, 256), 0);  // outside the alphabet
    EXPECT_EQ(HuffEncode(coder, -1), 0);
    HuffFree(coder);
    EXPECT_EQ(HuffCreate(1), nullptr);
}

// Bit strings worked out by hand from the adaptive tree, not by the encoder,
// fed root first as a receiver sees them.
TEST(Huff, HandDerivedBitsDecodeToTheirSymbols)
{
    struct Vector {
        const char* name;
        int n;
        const char* bits;
        std::vector<int> symbols;  // -1: the bits name no symbol
    };
    const Vector vectors[] = {
        // Four symbols: two-bit literals. 2 first goes as the literal 10
        // alone (the tree is the escape node). It splits the escape into
        // [escape, 2], so 2 is then 1, and 0 is the escape 0 with literal
        // 00; the tree is [[escape, 0], 2]. 0 again is 01, twice; before the
        // third increment 0 (weight 2) trades places with 2 (also 2, higher
        // in the order), so 0 is now 1 and 2 is 01.
        {"escapes, leaves and a swap",
         4,
         "10"
         "1"
         "0"
         "00"
         "01"
         "01"
         "1"
         "01",
         {2, 2, 0, 0, 0, 0, 2}},
        // Five symbols are not a power of two: literals take one extra bit.
        {"three-bit literals",
         5,
         "100"
         "1"
         "0"
         "011",
         {4, 4, 3}},
        // The escape followed by the literal of a symbol already seen names
        // nothing: the symbol is dropped.
        {"a seen symbol sent again as a literal",
         4,
         "10"
         "0"
         "10",
         {2, -1}},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.name);
        HuffCoder* coder = HuffCreate(v.n);
        ASSERT_NE(coder, nullptr);
        std::vector<int> got;
        for (const char* b = v.bits; *b; ++b) {
            int done = HuffDecodeBit(coder, *b - '0');
            if (done == 1)
                got.push_back(HuffDecodedSymbol(coder));
            else if (done == -1)
                got.push_back(-1);
        }
        EXPECT_EQ(got, v.symbols);
        HuffFree(coder);
    }
}

TEST(Huff, ArbitraryBitsNeverLeaveTheAlphabet)
{
    for (int n : {2, 5, 256, 1000}) {
        HuffCoder* decoder = HuffCreate(n);
        std::mt19937 rng(static_cast<uint32_t>(n));
        for (int i = 0; i < 50000; ++i) {
            int done = HuffDecodeBit(decoder, static_cast<int>(rng() & 1));
            ASSERT_GE(done, -1);
            if (done == 1) {
                int symbol = HuffDecodedSymbol(decoder);
                ASSERT_GE(symbol, 0);
                ASSERT_LT(symbol, n);
            }
        }
        HuffFree(decoder);
    }
}

TEST(Huff, StatsPrimeBothEndsAlike)
{
    std::string path = TempPath("stats");
    HuffCoder* counter = HuffCreate(4);
    for (int s : {0, 0, 0, 3, 3, 1})
        HuffEncode(counter, s);
    ASSERT_TRUE(HuffWriteStats(counter, path.c_str()));
    HuffFree(counter);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "4 3 1 0 2 ");

    HuffCoder* encoder = HuffCreateFromStats(4, path.c_str());
    HuffCoder* decoder = HuffCreateFromStats(4, path.c_str());
    // A primed symbol goes without its literal.
    EXPECT_LT(HuffEncode(encoder, 0), 3);
    HuffFree(encoder);
    encoder = HuffCreateFromStats(4, path.c_str());
    for (int s : {0, 2, 3, 3, 1, 2, 2, 0, 1})
        ASSERT_EQ(Transmit(encoder, decoder, s), s);
    HuffFree(encoder);
    HuffFree(decoder);
    std::remove(path.c_str());
}

TEST(Huff, BadStatsLeaveTheCoderEmpty)
{
    struct Case {
        const char* name;
        const char* text;  // null: no file
    };
    const Case cases[] = {{"missing", nullptr},
                          {"other alphabet", "5 1 1 1 1 1 "},
                          {"short", "4 1 2 "},
                          {"negative", "4 1 -2 1 1 "},
                          {"not numbers", "four"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = TempPath("bad");
        std::remove(path.c_str());
        if (c.text)
            std::ofstream(path) << c.text;
        HuffCoder* coder = HuffCreateFromStats(4, path.c_str());
        ASSERT_NE(coder, nullptr);
        EXPECT_EQ(coder->root, coder->escape);
        EXPECT_EQ(HuffEncode(coder, 2), 2);  // the literal alone
        EXPECT_EQ(HuffReadStats(coder, 4, path.c_str()), 0);
        HuffFree(coder);
        std::remove(path.c_str());
    }
}

TEST(Huff, StaticCoderFollowsItsSavedTree)
{
    //        0
    //      /   \          symbol 2 = "0", symbol 0 = "10", symbol 1 = "11"
    //   1(s2)   2
    //         /   \        .
    //      3(s0)  4(s1)
    const HuffSavedNode tree[] = {
        {3, -1, 1, 2, -1}, {1, 0, -1, -1, 2}, {2, 0, 3, 4, -1}, {1, 2, -1, -1, 0}, {1, 2, -1, -1, 1},
    };
    HuffCoder* coder = HuffCreateStatic(4, tree, 5, 0);
    ASSERT_NE(coder, nullptr);
    ASSERT_EQ(HuffEncode(coder, 1), 2);
    EXPECT_EQ(coder->bits[0], 1);
    EXPECT_EQ(coder->bits[1], 1);
    ASSERT_EQ(HuffEncode(coder, 2), 1);
    EXPECT_EQ(coder->bits[0], 0);
    EXPECT_EQ(HuffEncode(coder, 3), 0);  // not in the tree
    EXPECT_EQ(HuffDecodeBit(coder, 1), 0);
    EXPECT_EQ(HuffDecodeBit(coder, 0), 1);
    EXPECT_EQ(HuffDecodedSymbol(coder), 0);
    HuffFree(coder);

    struct Bad {
        const char* name;
        int index;
        HuffSavedNode node;
    };
    const Bad bad[] = {
        {"duplicate symbol", 4, {1, 2, -1, -1, 0}},
        {"symbol outside the alphabet", 4, {1, 2, -1, -1, 4}},
        {"child that names another parent", 3, {1, 0, -1, -1, 0}},
        {"cycle back to the root", 2, {2, 0, 3, 0, -1}},
        {"child out of range", 2, {2, 0, 3, 9, -1}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        HuffSavedNode broken[5];
        std::copy(std::begin(tree), std::end(tree), broken);
        broken[b.index] = b.node;
        EXPECT_EQ(HuffCreateStatic(4, broken, 5, 0), nullptr);
    }
    EXPECT_EQ(HuffCreateStatic(4, tree, 5, 2), nullptr);  // a root with a parent
}

TEST(Huff, OutOfMemoryFailsWithoutEndingTheProgram)
{
    for (int failAt = 0; failAt < 4; ++failAt) {
        static int s_left;
        s_left = failAt;
        SetCodecMemory({[](size_t size) { return s_left-- > 0 ? std::malloc(size) : nullptr; }, nullptr});
        EXPECT_EQ(HuffCreate(100), nullptr);
        SetCodecMemory({});
    }
}

}  // namespace
