#include "data/lzhuf.h"
#include "tests/data/codec_fixtures.h"
#include "tools/testdata/lzhuf_encoder.h"

#include <gtest/gtest.h>

#include <memory>

using fixtures::GuardedOutput;
using fixtures::ImageWindow;
using testdata::LzhufWriter;

namespace {

std::vector<uint8_t> Decode(const std::vector<uint8_t>& packed, size_t outLength, uint32_t* written)
{
    std::unique_ptr<uint8_t[]> out(new uint8_t[outLength ? outLength : 1]);
    *written = LzhufDecodeBuffer(packed.data(), static_cast<uint32_t>(packed.size()), out.get(),
                                 static_cast<uint32_t>(outLength));
    return {out.get(), out.get() + *written};
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& packed, size_t outLength)
{
    uint32_t written = 0;
    return Decode(packed, outLength, &written);
}

std::vector<uint8_t> Stream(const std::vector<uint8_t>& packed, size_t count)
{
    LzhufStreamOpenBuffer(packed.data(), static_cast<uint32_t>(packed.size()));
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(LzhufStreamGetByte());
    return out;
}

// What a writer's symbols must decode to: the ring, zeroed, written from
// 4,036, matches copied byte by byte from position + 1 behind.
class RingModel {
public:
    void Literal(uint8_t c) { Put(c); }
    void Match(uint32_t position, uint32_t length)
    {
        uint32_t start = (r_ - position - 1) & 0xFFF;
        for (uint32_t k = 0; k < length; ++k)
            Put(ring_[(start + k) & 0xFFF]);
    }
    std::vector<uint8_t> out;

private:
    void Put(uint8_t c)
    {
        out.push_back(c);
        ring_[r_] = c;
        r_ = (r_ + 1) & 0xFFF;
    }
    std::vector<uint8_t> ring_ = std::vector<uint8_t>(4096, 0);
    uint32_t r_ = testdata::kLzhufRingStart;
};

struct LzhufCase {
    const char* name;
    std::vector<uint8_t> data;
};

std::vector<LzhufCase> RoundTripCases()
{
    std::vector<uint8_t> far = fixtures::RandomBytes(4196, 8);
    std::copy(far.begin(), far.begin() + 100, far.end() - 100);
    return {
        {"empty", {}},
        {"one byte", {0x42}},
        {"zeros from the ring", std::vector<uint8_t>(10000, 0)},
        {"random", fixtures::RandomBytes(5000, 1)},
        {"text", fixtures::TextBytes(30000, 2)},
        {"farthest match", far},
        // Enough literals to rebuild the tree three times.
        {"tree rebuilds", fixtures::RandomBytes(100000, 3)},
    };
}

TEST(Lzhuf, EncodedDataDecodesExactlyOneShotStreamedAndFromTheImage)
{
    for (const LzhufCase& c : RoundTripCases()) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> packed = testdata::LzhufEncode(c.data);
        uint32_t written = 0;
        EXPECT_EQ(Decode(packed, c.data.size(), &written), c.data);
        EXPECT_EQ(written, c.data.size());
        EXPECT_EQ(Stream(packed, c.data.size()), c.data);

        ImageWindow image(packed);
        GuardedOutput out(c.data.size());
        auto size = static_cast<uint32_t>(c.data.size());
        EXPECT_EQ(LzhufDecode(image.Address(), out.data(), size), size);
        EXPECT_EQ(out.Written(size), c.data);
        EXPECT_TRUE(out.GuardIntact());
        LzhufStreamOpen(image.Address());
        std::vector<uint8_t> streamed;
        for (uint32_t i = 0; i < size; ++i)
            streamed.push_back(LzhufStreamGetByte());
        EXPECT_EQ(streamed, c.data);
    }
}

// The first codes of a fresh tree, derived by hand from its construction:
// leaf 0 sits under nodes 314, 471, 549, 588, 608, 618, 623, 625 and the root,
// so its code is 110001100; leaf 1 is its odd sibling, 110001101; leaf 313
// (the longest match) sits under node 470 and has the 8-bit code 11000101.
TEST(Lzhuf, FreshTreeGivesThePublishedFirstCodes)
{
    struct First {
        int symbol;
        std::vector<uint8_t> bits;
    };
    const First cases[] = {{0, {0xC6, 0x00}}, {1, {0xC6, 0x80}}, {313, {0xC5}}};
    for (const First& c : cases) {
        SCOPED_TRACE(c.symbol);
        LzhufWriter w;
        if (c.symbol < 256) {
            w.Literal(static_cast<uint8_t>(c.symbol));
            EXPECT_EQ(w.Bytes(), c.bits);
            EXPECT_EQ(Decode(c.bits, 1), std::vector<uint8_t>{static_cast<uint8_t>(c.symbol)});
        } else {
            w.Match(0, 60);
            EXPECT_EQ(w.Bytes().front(), c.bits.front());
        }
    }
}

// Streams worked out from the format, not by the encoder. In the fresh tree
// leaf s hangs under node 314 + s / 2 and node j > 313 under node
// 314 + (j - 314) / 2 up to the root 626; a node's bit is 0 for the first
// child, 1 for the second. After each symbol its leaf's weight grows and the
// leaf trades places with the last leaf still of weight 1 (node 313), whose
// old code it takes. A match's position is one byte whose value picks the high
// six bits (bytes 0-31: 0, ... 144-147: 12, ... 255: 63) and then as many
// further bits as its class gives; bits run from the top of big-endian words.
TEST(Lzhuf, HandDerivedStreamsDecodeToTheirBytes)
{
    struct Vector {
        const char* name;
        std::vector<uint8_t> packed;
        std::vector<uint8_t> expect;
    };
    std::vector<uint8_t> zeros61(61, 0);
    const Vector vectors[] = {
        // 'A' (65) under nodes 346, 487, 557, 592, 610, 619, 623, 625:
        // 111001101, the rest of the word zeros.
        {"one literal", {0xE6, 0x80, 0x00, 0x00}, {'A'}},
        // 'A', then length 3 (symbol 256, 10001100, a code that update left
        // alone) and position 0 (byte 0, one more bit 0): the byte just
        // written, three times.
        {"a literal repeated by a match", {0xE6, 0xC6, 0x00, 0x00}, {'A', 'A', 'A', 'A'}},
        // 'A' 111001101, 'B' 111001110, length 4 (symbol 257) 10001101,
        // position 1 (byte 0, then bit 1): two back.
        {"a pair repeated", {0xE6, 0xF3, 0xA3, 0x40, 0x20, 0x00, 0x00, 0x00}, {'A', 'B', 'A', 'B', 'A', 'B'}},
        // Byte 0 is 110001100; then symbol 313 (60 bytes) has taken that
        // same code, as its leaf traded places with the first one; position
        // 0.
        {"the longest length takes the first literal's code", {0xC6, 0x63, 0x00, 0x00}, zeros61},
        // Length 3 at position 4095 (byte 255, six more bits 111111: code
        // 10001100 11111111 111111), length 3 at position 768 (symbol 256
        // now 11000101, node 313's old code, byte 144, four more bits 0000), then 'B': the
        // literal lands right only if each position took its own width.
        {"position classes consume their widths",
         {0x8C, 0xFF, 0xFF, 0x16, 0x40, 0x39, 0xC0, 0x00},
         {0, 0, 0, 0, 0, 0, 'B'}},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(Decode(v.packed, v.expect.size()), v.expect);
        EXPECT_EQ(Stream(v.packed, v.expect.size()), v.expect);
    }
}

TEST(Lzhuf, EveryPositionCodeAndTheLengthEdgesDecode)
{
    // Positions at both ends of each prefix-code class.
    const uint32_t positions[] = {0, 63, 64, 255, 256, 767, 768, 1535, 1536, 3071, 3072, 4095};
    LzhufWriter w;
    RingModel model;
    for (int i = 0; i < 5000; ++i) {
        auto c = static_cast<uint8_t>(i * 7 + i / 251);
        w.Literal(c);
        model.Literal(c);
    }
    for (uint32_t p : positions) {
        for (uint32_t length : {3u, 60u}) {
            w.Match(p, length);
            model.Match(p, length);
        }
    }
    EXPECT_EQ(Decode(w.Bytes(), model.out.size()), model.out);
}

TEST(Lzhuf, TreeRebuildKeepsBothEndsInStep)
{
    // Past 0x8000 updates the tree is rebuilt; matches and literals after
    // it must still agree with the writer's model.
    LzhufWriter w;
    RingModel model;
    std::vector<uint8_t> noise = fixtures::RandomBytes(0x8000 + 4000, 9);
    for (uint8_t c : noise) {
        w.Literal(c);
        model.Literal(c);
    }
    for (uint32_t i = 0; i < 300; ++i) {
        w.Match(i * 13 % 4096, 3 + i % 58);
        model.Match(i * 13 % 4096, 3 + i % 58);
        w.Literal(static_cast<uint8_t>(i));
        model.Literal(static_cast<uint8_t>(i));
    }
    ASSERT_GT(w.SymbolCount(), 0x8000u);
    EXPECT_EQ(Decode(w.Bytes(), model.out.size()), model.out);
}

TEST(Lzhuf, RingStartsClearedForEveryDecode)
{
    std::vector<uint8_t> ones(5000, 0xFF);
    ASSERT_EQ(Decode(testdata::LzhufEncode(ones), ones.size()), ones);
    // Position 4,051 from write position 4,036 starts at ring 4,080, in the
    // tail that nothing has written yet.
    LzhufWriter w;
    w.Match(4051, 18);
    EXPECT_EQ(Decode(w.Bytes(), 18), std::vector<uint8_t>(18, 0));
}

TEST(Lzhuf, NeverWritesPastTheOutputLength)
{
    LzhufWriter w;
    w.Literal('a');
    w.Match(0, 60);
    w.Match(0, 60);
    for (uint32_t length : {0u, 1u, 2u, 10u, 61u, 121u}) {
        SCOPED_TRACE(length);
        GuardedOutput out(length);
        std::vector<uint8_t> packed = w.Bytes();
        EXPECT_EQ(LzhufDecodeBuffer(packed.data(), static_cast<uint32_t>(packed.size()), out.data(), length),
                  length);
        EXPECT_TRUE(out.GuardIntact());
        EXPECT_EQ(out.Written(length), std::vector<uint8_t>(length, 'a'));
    }
}

TEST(Lzhuf, TruncatedInputStopsWithWhatItDecoded)
{
    std::vector<uint8_t> data = fixtures::TextBytes(3000, 4);
    std::vector<uint8_t> packed = testdata::LzhufEncode(data);
    for (size_t keep = 0; keep < packed.size(); ++keep) {
        std::vector<uint8_t> part(packed.begin(), packed.begin() + static_cast<long>(keep));
        uint32_t written = 0;
        Decode(part, data.size(), &written);
        ASSERT_LE(written, data.size()) << keep;
        // The stream gives out zeros once its input is gone.
        std::vector<uint8_t> streamed = Stream(part, data.size() + 2000);
        ASSERT_TRUE(LzhufStreamEnded()) << keep;
        EXPECT_EQ(streamed.back(), 0);
    }
}

TEST(Lzhuf, GarbageAndImageEndNeverOverrun)
{
    for (uint32_t seed = 0; seed < 40; ++seed) {
        std::vector<uint8_t> garbage = fixtures::RandomBytes(1 + seed * 41, seed);
        for (size_t length : {size_t{0}, size_t{5}, size_t{900}, size_t{50000}}) {
            uint32_t written = 0;
            Decode(garbage, length, &written);
            ASSERT_LE(written, length);
        }
        Stream(garbage, 200000);
        EXPECT_TRUE(LzhufStreamEnded());
    }
    // A stream whose last word the image holds only in part.
    std::vector<uint8_t> data = fixtures::TextBytes(777, 6);
    ImageWindow image(testdata::LzhufEncode(data));
    GuardedOutput out(data.size());
    EXPECT_EQ(LzhufDecode(image.Address(), out.data(), static_cast<uint32_t>(data.size())), data.size());
    EXPECT_EQ(out.Written(data.size()), data);
    EXPECT_EQ(RomLzhufLoad(0, out.data(), 10), 0u);
}

}  // namespace
