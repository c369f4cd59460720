#include "data/rom_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/os/console_address.h"

namespace {

constexpr uint32_t kImageBytes = 256;

// A small image in the image window: byte i holds i * 7 + 1.
class RomTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (uint32_t i = 0; i < kImageBytes; ++i)
            image_[i] = static_cast<uint8_t>(i * 7 + 1);
        console::MapWindow(console::kImageWindow, image_, kImageBytes);
    }
    void TearDown() override { console::UnmapWindow(console::kImageWindow); }

    uint8_t Expected(uint32_t offset) const { return offset < kImageBytes ? image_[offset] : 0; }

    alignas(64) uint8_t image_[kImageBytes];
};

TEST_F(RomTransferTest, AlignedReadsCopyExactlyTheBytesAsked)
{
    struct {
        uint32_t offset, length;
    } cases[] = {
        {0, 10},    // aligned: one transfer
        {69, 20},   // inside one 64-byte block: the bounce buffer only
        {60, 10},   // 4 bytes from the bounce buffer, 6 straight
        {100, 90},  // over two block boundaries
        {250, 12},  // past the end of the image: zeros
    };
    for (auto c : cases) {
        std::vector<uint8_t> out(c.length + 8, 0xEE);
        RomReadAligned(console::kImageBase + c.offset, out.data(), c.length);
        for (uint32_t i = 0; i < c.length; ++i)
            ASSERT_EQ(out[i], Expected(c.offset + i)) << "offset " << c.offset << " byte " << i;
        for (uint32_t i = c.length; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << "written past the length at offset " << c.offset;
    }
}

TEST_F(RomTransferTest, CopiesTakeTheirArgumentsInEitherOrder)
{
    uint8_t a[5] = {}, b[5] = {};
    RomCopy(console::kImageBase + 3, a, 5);
    RomReadBytes(console::kImageBase + 3, 5, b);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a[i], Expected(3 + i));
        EXPECT_EQ(b[i], a[i]);
    }
}

TEST_F(RomTransferTest, AnAbsentFileReadsAsZeros)
{
    uint8_t out[8];
    std::fill(std::begin(out), std::end(out), 0x55);
    RomCopy(0, out, sizeof out);
    for (uint8_t byte : out)
        EXPECT_EQ(byte, 0);
}

}  // namespace
