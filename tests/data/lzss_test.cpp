#include "data/lzss.h"
#include "data/rom_stream.h"
#include "tests/data/codec_fixtures.h"
#include "tools/testdata/lzss_encoder.h"

#include <gtest/gtest.h>

#include <memory>

using fixtures::GuardedOutput;
using fixtures::ImageWindow;
using testdata::LzssWriter;

namespace {

struct LzssCase {
    const char* name;
    std::vector<uint8_t> data;
};

std::vector<LzssCase> LzssRoundTripCases()
{
    std::vector<uint8_t> far = fixtures::RandomBytes(4196, 7);
    // The last 100 bytes repeat the first 100 from exactly 4,096 back, the
    // farthest a match can reach.
    std::copy(far.begin(), far.begin() + 100, far.end() - 100);
    std::vector<uint8_t> alternating;
    for (int i = 0; i < 3000; ++i)
        alternating.push_back(i & 1 ? 'b' : 'a');
    return {
        {"empty", {}},
        {"one byte", {0x42}},
        {"zeros from the ring", std::vector<uint8_t>(5000, 0)},
        {"random", fixtures::RandomBytes(5000, 1)},
        {"text", fixtures::TextBytes(20000, 2)},
        {"overlapping run", alternating},
        {"farthest match", far},
    };
}

std::vector<uint8_t> DecodeBuffer(const std::vector<uint8_t>& packed, size_t outLength, uint32_t* written)
{
    // Exactly outLength bytes, so the sanitizer sees any write past them.
    std::unique_ptr<uint8_t[]> out(new uint8_t[outLength ? outLength : 1]);
    *written = LzssDecodeBuffer(packed.data(), static_cast<uint32_t>(packed.size()), out.get(),
                                static_cast<uint32_t>(outLength));
    return {out.get(), out.get() + *written};
}

TEST(Lzss, EncodedDataDecodesExactlyFromBufferAndImage)
{
    for (const LzssCase& c : LzssRoundTripCases()) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> packed = testdata::LzssEncode(c.data);
        uint32_t written = 0;
        EXPECT_EQ(DecodeBuffer(packed, c.data.size(), &written), c.data);
        EXPECT_EQ(written, c.data.size());

        ImageWindow image(packed);
        GuardedOutput out(c.data.size());
        auto size = static_cast<uint32_t>(c.data.size());
        EXPECT_EQ(RomLzssLoad(image.Address(), out.data(), size), size);
        EXPECT_EQ(out.Written(size), c.data);
        EXPECT_TRUE(out.GuardIntact());
    }
}

TEST(Lzss, CompressesRepetitiveData)
{
    std::vector<uint8_t> text = fixtures::TextBytes(20000, 3);
    EXPECT_LT(testdata::LzssEncode(text).size(), text.size() / 2);
    // Nothing but longest matches: two bytes and a flag bit per 18 zeros.
    EXPECT_LT(testdata::LzssEncode(std::vector<uint8_t>(5000, 0)).size(), 5000u / 8);
}

// Hand-built streams, checked against the bytes the ring must give.
TEST(Lzss, MatchesCopyFromTheRingByteByByte)
{
    struct Built {
        const char* name;
        void (*build)(LzssWriter&);
        std::vector<uint8_t> expect;
    };
    std::vector<uint8_t> abc18;
    for (int i = 0; i < 18; ++i)
        abc18.push_back(static_cast<uint8_t>("abc"[i % 3]));
    std::vector<uint8_t> longest = {'a', 'b', 'c'};
    longest.insert(longest.end(), abc18.begin(), abc18.end());
    const Built cases[] = {
        {"a first match reads the zeroed ring",
         [](LzssWriter& w) {
             w.Match(0, 3);
             w.Literal('x');
         },
         {0, 0, 0, 'x'}},
        {"shortest match",
         [](LzssWriter& w) {
             w.Literal('a');
             w.Literal('b');
             w.Literal('c');
             w.Match(testdata::kLzssRingStart, 3);
         },
         {'a', 'b', 'c', 'a', 'b', 'c'}},
        {"longest match overlaps its own output",
         [](LzssWriter& w) {
             w.Literal('a');
             w.Literal('b');
             w.Literal('c');
             w.Match(testdata::kLzssRingStart, 18);
         },
         longest},
    };
    for (const Built& c : cases) {
        SCOPED_TRACE(c.name);
        LzssWriter w;
        c.build(w);
        uint32_t written = 0;
        EXPECT_EQ(DecodeBuffer(w.Bytes(), c.expect.size(), &written), c.expect);
    }
}

// Streams written byte by byte from the format, not by the encoder: a flag
// byte read from its low bit (1 literal, 0 match), a match as b1 b2 with the
// ring position b1 | (b2 & 0xF0) << 4 and the length (b2 & 15) + 3; the ring
// is zeros and the first byte lands at 0xFEE.
TEST(Lzss, HandDerivedStreamsDecodeToTheirBytes)
{
    struct Vector {
        const char* name;
        std::vector<uint8_t> packed;
        std::vector<uint8_t> expect;
    };
    std::vector<uint8_t> ab20;
    for (int i = 0; i < 20; ++i)
        ab20.push_back(i & 1 ? 'b' : 'a');
    std::vector<uint8_t> wrapped;
    for (uint8_t c = 'A'; c <= 'R'; ++c)
        wrapped.push_back(c);
    wrapped.insert(wrapped.end(), {'Q', 'R', 'Q', 'R'});
    const Vector vectors[] = {
        // Flags 0b0111: three literals at 0xFEE.., then a match of 0xFEE
        // (b1 0xEE, b2 high nibble 0xF) and length 3 (low nibble 0).
        {"literals then a match", {0x07, 'a', 'b', 'c', 0xEE, 0xF0}, {'a', 'b', 'c', 'a', 'b', 'c'}},
        // Flags 0b10: a match of position 0 length 3 reads the zeroed ring,
        // then a literal.
        {"a match of the fresh ring", {0x02, 0x00, 0x00, 'x'}, {0, 0, 0, 'x'}},
        // Flags 0b011: "ab", then 0xFEE with the longest length (nibble 15,
        // 18 bytes) copies from its own output as it grows.
        {"longest match overlapping itself", {0x03, 'a', 'b', 0xEE, 0xFF}, ab20},
        // Eight literals use up a flag byte; the ninth item takes a new one.
        {"a second flag byte",
         {0xFF, '1', '2', '3', '4', '5', '6', '7', '8', 0x01, '9'},
         {'1', '2', '3', '4', '5', '6', '7', '8', '9'}},
        // 18 literals fill 0xFEE..0xFFF and the ring wraps to 0; a match of
        // 0xFFE, length 4 (b1 0xFE, b2 0xF1) reads Q R, then the Q R it has
        // just written at 0x000 and 0x001.
        {"a match across the ring's end",
         {0xFF, 'A', 'B', 'C', 'D', 'E', 'F',  'G', 'H', 0xFF, 'I', 'J',
          'K',  'L', 'M', 'N', 'O', 'P', 0x03, 'Q', 'R', 0xFE, 0xF1},
         wrapped},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.name);
        uint32_t written = 0;
        EXPECT_EQ(DecodeBuffer(v.packed, v.expect.size(), &written), v.expect);
    }
    // A flag byte with nothing after it ends the output at once; a match
    // missing its second byte gives only what came before it.
    uint32_t written = 0;
    EXPECT_TRUE(DecodeBuffer({0x01}, 4, &written).empty());
    EXPECT_EQ(DecodeBuffer({0x01, 'z', 0xEE}, 4, &written), std::vector<uint8_t>{'z'});
}

TEST(Lzss, RingStartsClearedForEveryDecode)
{
    // Fill the whole ring with 0xFF, then read its tail (4,078 to 4,095)
    // before anything is written there.
    std::vector<uint8_t> ones(5000, 0xFF);
    std::vector<uint8_t> packed = testdata::LzssEncode(ones);
    uint32_t written = 0;
    ASSERT_EQ(DecodeBuffer(packed, ones.size(), &written), ones);

    LzssWriter w;
    w.Match(4080, 18);
    EXPECT_EQ(DecodeBuffer(w.Bytes(), 18, &written), std::vector<uint8_t>(18, 0));
}

TEST(Lzss, NeverWritesPastTheOutputLength)
{
    LzssWriter w;
    w.Literal('a');
    w.Literal('b');
    w.Literal('c');
    w.Match(testdata::kLzssRingStart, 18);
    w.Match(testdata::kLzssRingStart, 18);
    for (uint32_t length : {0u, 1u, 3u, 4u, 10u, 20u, 21u}) {
        SCOPED_TRACE(length);
        GuardedOutput out(length);
        EXPECT_EQ(
            LzssDecodeBuffer(w.Bytes().data(), static_cast<uint32_t>(w.Bytes().size()), out.data(), length),
            length);
        EXPECT_TRUE(out.GuardIntact());
    }
}

TEST(Lzss, TruncatedInputStopsWithWhatItDecoded)
{
    std::vector<uint8_t> data = fixtures::TextBytes(1500, 4);
    data.insert(data.end(), 300, 0);
    std::vector<uint8_t> packed = testdata::LzssEncode(data);
    for (size_t keep = 0; keep <= packed.size(); ++keep) {
        std::vector<uint8_t> part(packed.begin(), packed.begin() + static_cast<long>(keep));
        uint32_t written = 0;
        std::vector<uint8_t> out = DecodeBuffer(part, data.size(), &written);
        ASSERT_LE(written, data.size());
        ASSERT_TRUE(std::equal(out.begin(), out.end(), data.begin())) << keep;
        if (keep == packed.size()) {
            EXPECT_EQ(written, data.size());
        }
    }
}

TEST(Lzss, PackedLengthAndImageEndBoundTheInput)
{
    std::vector<uint8_t> data = fixtures::TextBytes(6000, 5);
    std::vector<uint8_t> packed = testdata::LzssEncode(data);
    // The stream ends the image: an unlimited read must stop there.
    ImageWindow image(packed);
    for (size_t limit : {size_t{0}, size_t{1}, size_t{1023}, size_t{1024}, size_t{1025}, packed.size() / 2}) {
        SCOPED_TRACE(limit);
        std::vector<uint8_t> part(packed.begin(), packed.begin() + static_cast<long>(limit));
        uint32_t fromBuffer = 0;
        std::vector<uint8_t> expect = DecodeBuffer(part, data.size(), &fromBuffer);
        GuardedOutput out(data.size());
        uint32_t written = LzssDecode(image.Address(), out.data(), static_cast<uint32_t>(data.size()),
                                      static_cast<uint32_t>(limit));
        EXPECT_EQ(written, fromBuffer);
        EXPECT_EQ(out.Written(written), expect);
    }
    GuardedOutput whole(data.size() + 100);
    EXPECT_EQ(RomLzssLoad(image.Address(), whole.data(), static_cast<uint32_t>(data.size() + 100)),
              data.size());
}

TEST(Lzss, GarbageAndMissingInputNeverOverrun)
{
    for (uint32_t seed = 0; seed < 40; ++seed) {
        std::vector<uint8_t> garbage = fixtures::RandomBytes(1 + seed * 37, seed);
        for (size_t length : {size_t{0}, size_t{5}, size_t{700}, size_t{40000}}) {
            uint32_t written = 0;
            DecodeBuffer(garbage, length, &written);
            ASSERT_LE(written, length);
        }
    }
    // Address 0 is what a missing file leaves.
    GuardedOutput out(16);
    EXPECT_EQ(RomLzssLoad(0, out.data(), 16), 0u);
    EXPECT_EQ(out.bytes[0], GuardedOutput::kFill);
}

}  // namespace
