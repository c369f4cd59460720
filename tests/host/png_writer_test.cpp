// The screenshot's PNG file read back with libpng: the picture comes back
// exactly, and it is compressed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/png_writer.h"
#include "tests/host/png_read.h"

namespace {

TEST(PngWriter, PicturesRoundTripCompressed)
{
    // A pattern of every byte value, and a frame as the game shows one: a
    // few flat areas and a gradient.
    struct Case {
        int width, height;
        bool flat;
    } cases[] = {{3, 2, false}, {200, 120, false}, {640, 480, true}};
    for (host::PngEffort effort : {host::PngEffort::kSmall, host::PngEffort::kQuick})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height
                                            << (effort == host::PngEffort::kQuick ? " quick" : ""));
            std::vector<uint8_t> rgb(static_cast<size_t>(c.width * c.height * 3));
            for (size_t i = 0; i < rgb.size(); ++i) {
                size_t pixel = i / 3;
                rgb[i] =
                    c.flat
                        ? static_cast<uint8_t>(pixel % static_cast<size_t>(c.width) < 320 ? 40 : pixel / 2400)
                        : static_cast<uint8_t>(i * 7 + i / 3);
            }
            std::vector<uint8_t> png = host::EncodePng(rgb.data(), c.width, c.height, effort);
            DecodedPng d = DecodePng(png);
            EXPECT_EQ(d.width, static_cast<uint32_t>(c.width));
            EXPECT_EQ(d.height, static_cast<uint32_t>(c.height));
            EXPECT_EQ(d.rgb, rgb);
            if (c.flat) {
                EXPECT_LT(png.size(), rgb.size() / 50) << "a frame of flat areas packs small";
            }
        }
    EXPECT_TRUE(host::EncodePng(nullptr, 0, 10).empty());
}

}  // namespace
