/*
 * Covers reading from the mapped image. RomRead clamps a copy to the image, RomStream yields bytes
 * one at a time until its limit or the image's end, and UnpackByMethod decodes packed files
 * located through their header. The fixtures map byte vectors into the image window and surround
 * the output with guard bytes, so each test checks both the bytes produced and that nothing was
 * written past them.
 */
#include "data/packed_header.h"
#include "data/rom_read.h"
#include "data/rom_stream.h"
#include "tests/data/codec_fixtures.h"
#include "tools/testdata/packed_file.h"

#include <gtest/gtest.h>

using fixtures::GuardedOutput;
using fixtures::ImageWindow;

namespace {

TEST(RomRead, CopiesOnlyWhatTheImageHolds)
{
    std::vector<uint8_t> bytes = fixtures::RandomBytes(100, 1);
    ImageWindow image(bytes);
    struct Case {
        uint32_t address;
        uint32_t length;
        uint32_t expect;
    };
    // Traced: from offset 90 only 10 of the 100 bytes remain. Addresses at or past the end,
    // address 0, an address with extra segment bits and low console RAM all copy nothing.
    const Case cases[] = {
        {image.Address(0), 100, 100},
        {image.Address(10), 20, 20},
        {image.Address(90), 20, 10},               // runs off the end
        {image.Address(100), 1, 0},                // the end itself
        {image.Address(5000), 1, 0},               // past it
        {0, 10, 0},                                // a missing file
        {console::kImageBase | 0x01000000, 4, 0},  // segment bits
        {0x00001000, 4, 0},                        // console RAM, not the image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        GuardedOutput out(c.length);
        EXPECT_EQ(RomRead(c.address, out.data(), c.length), c.expect);
        // When nothing is copied the offset may wrap, so the expected range below starts at 0 with
        // length 0.
        uint32_t offset = c.address - image.Address();
        EXPECT_EQ(out.Written(c.expect),
                  std::vector<uint8_t>(bytes.begin() + (c.expect ? offset : 0),
                                       bytes.begin() + (c.expect ? offset : 0) + c.expect));
        EXPECT_TRUE(out.GuardIntact());
    }
}

std::vector<uint8_t> ReadAll(RomStream* stream)
{
    std::vector<uint8_t> out;
    // RomStreamByte returns a negative value once the stream has ended.
    for (int b; (b = RomStreamByte(stream)) >= 0;)
        out.push_back(static_cast<uint8_t>(b));
    return out;
}

TEST(RomStream, ReadsAcrossChunksAndStopsAtItsLimitOrTheImageEnd)
{
    std::vector<uint8_t> bytes = fixtures::RandomBytes(3001, 2);
    ImageWindow image(bytes);
    // Limits straddle 1024 and 2048, and reading starts at offset 7, so at most 2994 bytes remain.
    // Limit 5000 or unlimited yields 2994 bytes, and limit 2500 yields 2500.
    for (uint32_t limit : {0u, 1u, 1024u, 1025u, 2048u, 2500u, 3001u, 5000u, kRomStreamUnlimited}) {
        SCOPED_TRACE(limit);
        RomStream stream;
        RomStreamOpen(&stream, image.Address(7), limit);
        size_t expect = std::min<size_t>(limit, bytes.size() - 7);
        EXPECT_EQ(ReadAll(&stream),
                  std::vector<uint8_t>(bytes.begin() + 7, bytes.begin() + 7 + static_cast<long>(expect)));
        EXPECT_EQ(RomStreamByte(&stream), -1);  // and stays ended
    }
    RomStream stream;
    // A stream over host memory yields exactly the 2049 bytes given, one past 2048.
    RomStreamOpenBuffer(&stream, bytes.data(), 2049);
    EXPECT_EQ(ReadAll(&stream), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2049));
}

TEST(PackedFile, EveryMethodUnpacksThroughItsHeader)
{
    std::vector<uint8_t> data = fixtures::TextBytes(9000, 3);
    struct Case {
        testdata::Packing packing;
        PackMethod method;
        const char* fileBytes;
    };
    const Case cases[] = {{testdata::Packing::Stored, PackMethod::COPY, "YPOC"},
                          {testdata::Packing::Lzss, PackMethod::LZSS, "SSZL"},
                          {testdata::Packing::Lzhuf, PackMethod::LHUF, "FUHL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileBytes);
        std::vector<uint8_t> file = testdata::BuildPackedFile(c.packing, data);
        // Bytes 12 to 15 hold the method's name spelled backwards.
        EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), c.fileBytes);
        ImageWindow image(file);
        PackedHeader h;
        ASSERT_TRUE(ReadPackedHeader(image.Address(), &h));
        // The data starts right after the header, and the packed size is the rest of the file.
        EXPECT_EQ(h.dataOffset, kPackedHeaderSize);
        EXPECT_EQ(h.method, static_cast<uint32_t>(c.method));
        EXPECT_EQ(h.unpackedSize, data.size());
        EXPECT_EQ(h.packedSize, file.size() - kPackedHeaderSize);
        GuardedOutput out(h.unpackedSize);
        EXPECT_EQ(
            UnpackByMethod(h.method, image.Address(h.dataOffset), out.data(), h.unpackedSize, h.packedSize),
            UnpackResult::Unpacked);
        EXPECT_EQ(out.Written(data.size()), data);
        EXPECT_TRUE(out.GuardIntact());
    }
}

TEST(PackedFile, UnknownMethodAndShortDataAreReported)
{
    std::vector<uint8_t> data = fixtures::TextBytes(4000, 4);
    std::vector<uint8_t> file = testdata::BuildPackedFile(testdata::Packing::Lzss, data);
    // Cutting the file in half ends the packed data early.
    file.resize(file.size() / 2);
    ImageWindow image(file);
    PackedHeader h;
    ASSERT_TRUE(ReadPackedHeader(image.Address(), &h));
    GuardedOutput out(h.unpackedSize);
    EXPECT_EQ(
        UnpackByMethod(0x12345678, image.Address(h.dataOffset), out.data(), h.unpackedSize, h.packedSize),
        UnpackResult::UnknownMethod);
    // An unknown method writes nothing, so the first output byte is still the fill.
    EXPECT_EQ(out.bytes[0], GuardedOutput::kFill);
    for (uint32_t method : {static_cast<uint32_t>(PackMethod::COPY), static_cast<uint32_t>(PackMethod::LZSS),
                            static_cast<uint32_t>(PackMethod::LHUF)}) {
        // Each known method reports Truncated rather than reading past the cut, and it stays
        // inside the output buffer.
        EXPECT_EQ(
            UnpackByMethod(method, image.Address(h.dataOffset), out.data(), h.unpackedSize, h.packedSize),
            UnpackResult::Truncated);
        EXPECT_TRUE(out.GuardIntact());
    }
    // A header read starting ten bytes before the end fails.
    EXPECT_FALSE(ReadPackedHeader(image.Address(static_cast<uint32_t>(file.size()) - 10), &h));
}

TEST(PackedFile, ModelFileIsItsSizeThenLzss)
{
    std::vector<uint8_t> data = fixtures::TextBytes(3000, 5);
    std::vector<uint8_t> file = testdata::BuildPackedRomFile(data);
    ImageWindow image(file);
    uint8_t sizeBytes[4];
    ASSERT_EQ(RomRead(image.Address(), sizeBytes, 4), 4u);
    // The size is read little-endian, and the top byte is cast first so that shifting it into bit
    // 31 cannot overflow an int.
    uint32_t size =
        sizeBytes[0] | sizeBytes[1] << 8 | sizeBytes[2] << 16 | static_cast<uint32_t>(sizeBytes[3]) << 24;
    ASSERT_EQ(size, data.size());
    GuardedOutput out(size);
    // The packed length is passed as unlimited, so only the size word bounds the output.
    EXPECT_EQ(UnpackByMethod(static_cast<uint32_t>(PackMethod::LZSS), image.Address(kPackedRomFileDataOffset),
                             out.data(), size, kRomStreamUnlimited),
              UnpackResult::Unpacked);
    EXPECT_EQ(out.Written(size), data);
}

}  // namespace
