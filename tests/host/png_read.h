// Reading a PNG file back with libpng, for the tests of what writes them.
#pragma once

#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <vector>

struct DecodedPng {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top first, 3 bytes a pixel
};

// Any fault fails the calling test.
inline DecodedPng DecodePng(const std::vector<uint8_t>& png)
{
    DecodedPng out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
    image.format = PNG_FORMAT_RGB;
    out.width = image.width;
    out.height = image.height;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) << image.message;
    png_image_free(&image);
    return out;
}
