// The screenshot's PNG file read back by a minimal reader: signature,
// chunk checksums, header, stored deflate blocks and the zlib checksum.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/png_writer.h"

namespace {

uint32_t Be32(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint32_t Crc(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

struct Decoded {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> header;
    std::vector<uint8_t> pixels;  // rows without their filter bytes
    std::vector<std::string> chunks;
};

// Reads the file; any fault fails the calling test.
Decoded Decode(const std::vector<uint8_t>& png)
{
    Decoded out;
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(png.size() > 8 && std::equal(signature, signature + 8, png.begin()));
    std::vector<uint8_t> zlib;
    for (size_t pos = 8; pos + 12 <= png.size();) {
        uint32_t length = Be32(&png[pos]);
        EXPECT_LE(pos + 12 + length, png.size());
        std::string type(png.begin() + static_cast<long>(pos) + 4, png.begin() + static_cast<long>(pos) + 8);
        EXPECT_EQ(Crc(&png[pos + 4], length + 4), Be32(&png[pos + 8 + length])) << type;
        const uint8_t* data = &png[pos + 8];
        out.chunks.push_back(type);
        if (type == "IHDR") {
            out.width = Be32(data);
            out.height = Be32(data + 4);
            out.header.assign(data + 8, data + length);
        } else if (type == "IDAT") {
            zlib.insert(zlib.end(), data, data + length);
        }
        pos += 12 + length;
    }
    // zlib header, stored blocks, Adler-32 of the raw bytes.
    EXPECT_GE(zlib.size(), 6u);
    EXPECT_EQ((zlib[0] * 256 + zlib[1]) % 31, 0);
    EXPECT_EQ(zlib[0] & 0x0F, 8);
    std::vector<uint8_t> raw;
    size_t pos = 2;
    bool last = false;
    while (!last && pos + 5 <= zlib.size()) {
        last = zlib[pos] & 1;
        EXPECT_EQ((zlib[pos] >> 1) & 3, 0) << "not a stored block";
        uint32_t len = zlib[pos + 1] | zlib[pos + 2] << 8;
        uint32_t nlen = zlib[pos + 3] | zlib[pos + 4] << 8;
        EXPECT_EQ(len ^ 0xFFFF, nlen);
        raw.insert(raw.end(), zlib.begin() + static_cast<long>(pos) + 5,
                   zlib.begin() + static_cast<long>(pos + 5 + len));
        pos += 5 + len;
    }
    EXPECT_TRUE(last);
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(pos + 4, zlib.size());
    EXPECT_EQ(Be32(&zlib[pos]), b << 16 | a);
    size_t row = size_t{out.width} * 3 + 1;
    EXPECT_EQ(raw.size(), row * out.height);
    for (size_t y = 0; y < out.height && (y + 1) * row <= raw.size(); ++y) {
        EXPECT_EQ(raw[y * row], 0) << "filter of row " << y;
        out.pixels.insert(out.pixels.end(), raw.begin() + static_cast<long>(y * row + 1),
                          raw.begin() + static_cast<long>((y + 1) * row));
    }
    return out;
}

TEST(PngWriter, ImagesRoundTripThroughOneOrSeveralStoredBlocks)
{
    // 3 x 2 fits one block; 200 x 120 needs two.
    for (auto [w, h] : {std::pair{3, 2}, std::pair{200, 120}}) {
        std::vector<uint8_t> rgb(static_cast<size_t>(w * h * 3));
        for (size_t i = 0; i < rgb.size(); ++i) {
            rgb[i] = static_cast<uint8_t>(i * 7 + i / 3);
        }
        Decoded d = Decode(host::EncodePng(rgb.data(), w, h));
        EXPECT_EQ(d.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
        EXPECT_EQ(d.width, static_cast<uint32_t>(w));
        EXPECT_EQ(d.height, static_cast<uint32_t>(h));
        EXPECT_EQ(d.header, (std::vector<uint8_t>{8, 2, 0, 0, 0}));
        EXPECT_EQ(d.pixels, rgb) << w << "x" << h;
    }
}

}  // namespace
