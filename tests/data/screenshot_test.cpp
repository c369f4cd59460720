/*
 * Checks the screenshot writer against a hand-built frame of 16-bit pixels. Two writes with one
 * prefix must give two identical numbered files, each an 18-byte header followed by three bytes
 * per pixel, with the frame's last row stored first. A second case points the prefix into a
 * directory that does not exist and expects the write and the file opener both to fail.
 */
#include "data/screenshot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Screenshot, WritesABottomUpTgaOfTheFrame)
{
    // The process id keeps concurrent runs from sharing file names in the common temp directory.
    std::string prefix = ::testing::TempDir() + "shot_" + std::to_string(getpid()) + "_";
    std::vector<uint16_t> frame(kScreenshotWidth * kScreenshotHeight, 0);
    // The last row: white, red, green, blue, then a mixed pixel; the first
    // row stays black.
    uint16_t* last = frame.data() + (kScreenshotHeight - 1) * kScreenshotWidth;
    last[0] = 0xFFFF;
    last[1] = 0xF800;
    last[2] = 0x07E0;
    last[3] = 0x001F;
    last[4] = (3 << 11) | (5 << 5) | 7;

    ASSERT_TRUE(ScreenshotWrite(prefix.c_str(), frame.data()));
    // Each call takes the next number after the prefix, so the two writes give 0.tga and 1.tga.
    ASSERT_TRUE(ScreenshotWrite(prefix.c_str(), frame.data()));
    std::vector<uint8_t> file = ReadFile(prefix + "0.tga");
    EXPECT_EQ(ReadFile(prefix + "1.tga"), file);
    // 18 header bytes plus exactly three bytes per pixel, with no row padding.
    ASSERT_EQ(file.size(), 18u + kScreenshotWidth * kScreenshotHeight * 3);
    const std::vector<uint8_t> header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x02, 0xE0, 0x01, 24, 0};
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 18), header);
    // Stored bottom row first, each pixel blue, green, red.
    const std::vector<uint8_t> firstStored = {248, 252, 248, 0,  0,  248, 0, 252, 0,
                                              248, 0,   0,   56, 20, 24,  0, 0,   0};
    // White stores as 248, 252, 248: each field is shifted to the top of its byte, five bits for
    // red and blue and six for green, with the low bits zero. The mixed pixel stores as blue 56,
    // green 20, red 24.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 18, file.begin() + 18 + 18), firstStored);
    size_t lastStored = 18 + (kScreenshotHeight - 1) * kScreenshotWidth * 3;
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + static_cast<long>(lastStored), file.end()),
              std::vector<uint8_t>(kScreenshotWidth * 3, 0));
    std::filesystem::remove(prefix + "0.tga");
    std::filesystem::remove(prefix + "1.tga");
}

TEST(Screenshot, AFileThatCannotBeOpenedIsNotWritten)
{
    std::vector<uint16_t> frame(kScreenshotWidth * kScreenshotHeight, 0x1234);
    std::string prefix = ::testing::TempDir() + "no_such_dir_" + std::to_string(getpid()) + "/shot";
    EXPECT_FALSE(ScreenshotWrite(prefix.c_str(), frame.data()));
    EXPECT_EQ(OpenPicFile(prefix.c_str()), nullptr);
}

}  // namespace
