/*
 * Checks that LoadBitmapFile fails on a truncated bitmap and on a missing file, and that with
 * QUARNEL_DEBUG unset each path appears on stderr only once across three failed loads of each.
 */
#include "render/bitmap_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Searches again from one character past each match, so overlapping matches are counted too.
int Occurrences(const std::string& text, const std::string& word)
{
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

TEST(BitmapFile, AMissingOrDamagedFileIsNamedOnceInANormalRun)
{
    unsetenv("QUARNEL_DEBUG");
    const std::string damaged =
        (std::filesystem::path(testing::TempDir()) / ("quarnel-cut-" + std::to_string(getpid()) + ".bmp"))
            .string();
    std::FILE* f = std::fopen(damaged.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The file starts with the bitmap signature but holds no valid header after it, so it exists
    // yet cannot load.
    std::fputs("BM and nothing after", f);
    std::fclose(f);

    testing::internal::CaptureStderr();
    BitmapImage image;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(LoadBitmapFile(damaged.c_str(), &image));
        EXPECT_FALSE(LoadBitmapFile("no such picture.bmp", &image));
    }
    std::string log = testing::internal::GetCapturedStderr();
    std::filesystem::remove(damaged);
    EXPECT_EQ(Occurrences(log, damaged), 1) << log;
    EXPECT_EQ(Occurrences(log, "no such picture.bmp"), 1) << log;
}

}  // namespace
