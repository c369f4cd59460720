// A PNG reader for the golden-frame references and the play-throughs'
// screenshots: 8-bit RGB or RGBA, not interlaced, any filter; zlib inflates
// the image data.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace golden {

// Only three bytes per pixel are kept: ReadPngFile drops the alpha channel of RGBA sources.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // packed rows of red, green, blue
};

namespace detail {

// Reads four bytes as a big-endian value, as PNG stores chunk lengths and sizes; bytes 00 00 01 02
// give 258.
inline uint32_t Be32(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Picks whichever of left a, above b or upper-left c lies nearest p = a + b - c, preferring a,
// then b, on ties; with a=10, b=20, c=15, p=15 and c wins.
inline int Paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace detail

inline bool ReadPngFile(const std::string& path, Picture* picture, std::string* error)
{
    // Opened at the end so tellg gives the size; a failed open leaves the vector empty, and the
    // signature check then rejects it.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(file ? static_cast<size_t>(std::max<std::streamoff>(file.tellg(), 0)) : 0);
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        bytes.clear();
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) {
        *error = "not a PNG file";
        return false;
    }
    std::vector<uint8_t> z;
    int channels = 0;
    // Each chunk is a length, a type, the data and a CRC, hence 12 bytes around the data; the CRC
    // is not checked, and a truncated chunk ends the walk.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = detail::Be32(&bytes[at]);
        const std::string type(bytes.begin() + static_cast<long>(at + 4),
                               bytes.begin() + static_cast<long>(at + 8));
        if (at + 12 + length > bytes.size())
            break;
        const uint8_t* data = &bytes[at + 8];
        if (type == "IHDR" && length >= 13) {
            picture->width = static_cast<int>(detail::Be32(data));
            picture->height = static_cast<int>(detail::Be32(data + 4));
            // IHDR bytes 8, 9 and 12 are the bit depth, colour type and interlace method.
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0) {
                *error = "only 8-bit RGB or RGBA without interlace is read";
                return false;
            }
            channels = data[9] == 2 ? 3 : 4;
        } else if (type == "IDAT") {
            // All IDAT chunks are joined into one zlib stream before inflating.
            z.insert(z.end(), data, data + length);
        }
        at += 12 + length;
    }
    // A missing IHDR leaves channels at 0; the 16384 cap bounds the allocation below.
    if (channels == 0 || picture->width <= 0 || picture->height <= 0 || picture->width > 1 << 14 ||
        picture->height > 1 << 14) {
        *error = "damaged PNG data";
        return false;
    }
    const size_t stride = static_cast<size_t>(picture->width) * channels;
    // Each row starts with one filter byte before its stride bytes.
    std::vector<uint8_t> raw((stride + 1) * static_cast<size_t>(picture->height));
    uLongf inflated = raw.size();
    const int status = uncompress(raw.data(), &inflated, z.data(), z.size());
    // Z_BUF_ERROR is accepted because output beyond the expected size is not needed; the length
    // check below still rejects short output.
    if (status != Z_OK && status != Z_BUF_ERROR) {
        *error = "damaged PNG data";
        return false;
    }
    if (inflated < raw.size()) {
        *error = "short PNG data";
        return false;
    }
    std::vector<uint8_t> prior(stride, 0), row(stride);
    picture->rgb.clear();
    picture->rgb.reserve(static_cast<size_t>(picture->width) * picture->height * 3);
    for (int y = 0; y < picture->height; ++y) {
        const uint8_t* line = &raw[static_cast<size_t>(y) * (stride + 1)];
        const uint8_t filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            // Neighbours outside the image count as zero, and prior is all zeros for the first
            // row.
            const int a = i >= static_cast<size_t>(channels) ? row[i - channels] : 0;
            const int b = prior[i], c = i >= static_cast<size_t>(channels) ? prior[i - channels] : 0;
            int v = line[1 + i];
            switch (filter) {
            case 1:
                v += a;
                break;
            case 2:
                v += b;
                break;
            case 3:
                v += (a + b) / 2;
                break;
            case 4:
                v += detail::Paeth(a, b, c);
                break;
            default:
                break;
            }
            // The sum wraps modulo 256 when stored, as the filters require.
            row[i] = static_cast<uint8_t>(v);
        }
        for (int x = 0; x < picture->width; ++x)
            for (int c = 0; c < 3; ++c)
                picture->rgb.push_back(row[static_cast<size_t>(x * channels + c)]);
        // The filters refer to the reconstructed bytes above, so prior takes the decoded row.
        prior = row;
    }
    return true;
}

}  // namespace golden
