// A PNG reader for the golden-frame references: 8-bit RGB or RGBA, not
// interlaced, any filter, zlib data in stored or compressed deflate blocks.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace golden {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // packed rows of red, green, blue
};

namespace detail {

class BitReader {
public:
    explicit BitReader(const std::vector<uint8_t>& data) : data_(data) {}
    bool failed() const { return failed_; }
    uint32_t Bits(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (pos_ >= data_.size() * 8) {
                failed_ = true;
                return 0;
            }
            v |= static_cast<uint32_t>((data_[pos_ / 8] >> (pos_ % 8)) & 1) << i;
            ++pos_;
        }
        return v;
    }
    void AlignToByte() { pos_ = (pos_ + 7) & ~size_t{7}; }
    size_t BytePos() const { return pos_ / 8; }
    void SkipBytes(size_t n) { pos_ += n * 8; }
    const std::vector<uint8_t>& data() const { return data_; }

private:
    const std::vector<uint8_t>& data_;
    size_t pos_ = 0;
    bool failed_ = false;
};

// A canonical Huffman code from its code lengths.
struct Huffman {
    std::array<uint16_t, 16> counts{};
    std::vector<uint16_t> symbols;
    explicit Huffman(const std::vector<uint8_t>& lengths)
    {
        for (uint8_t l : lengths)
            ++counts[l];
        counts[0] = 0;
        std::array<uint16_t, 16> offs{};
        for (int i = 1; i < 16; ++i)
            offs[i] = static_cast<uint16_t>(offs[i - 1] + counts[i - 1]);
        symbols.resize(lengths.size());
        for (size_t s = 0; s < lengths.size(); ++s)
            if (lengths[s])
                symbols[offs[lengths[s]]++] = static_cast<uint16_t>(s);
    }
    int Decode(BitReader& in) const
    {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= static_cast<int>(in.Bits(1));
            const int count = counts[len];
            if (code - count < first)
                return symbols[static_cast<size_t>(index + (code - first))];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
            if (in.failed())
                return -1;
        }
        return -1;
    }
};

inline bool InflateBlock(BitReader& in, std::vector<uint8_t>& out, const Huffman& lit, const Huffman& dist)
{
    static const uint16_t kLenBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const uint8_t kLenExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const uint16_t kDistBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                         33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                         1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const uint8_t kDistExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
        const int sym = lit.Decode(in);
        if (sym < 0 || in.failed())
            return false;
        if (sym < 256) {
            out.push_back(static_cast<uint8_t>(sym));
            continue;
        }
        if (sym == 256)
            return true;
        const int l = sym - 257;
        if (l >= 29)
            return false;
        const size_t length = kLenBase[l] + in.Bits(kLenExtra[l]);
        const int d = dist.Decode(in);
        if (d < 0 || d >= 30)
            return false;
        const size_t distance = kDistBase[d] + in.Bits(kDistExtra[d]);
        if (distance > out.size())
            return false;
        for (size_t i = 0; i < length; ++i)
            out.push_back(out[out.size() - distance]);
    }
}

inline bool Inflate(const std::vector<uint8_t>& z, std::vector<uint8_t>* out)
{
    if (z.size() < 6)
        return false;
    BitReader in(z);
    in.SkipBytes(2);  // zlib header
    for (bool last = false; !last;) {
        last = in.Bits(1) != 0;
        const uint32_t type = in.Bits(2);
        if (type == 0) {
            in.AlignToByte();
            const size_t at = in.BytePos();
            if (at + 4 > z.size())
                return false;
            const size_t len = z[at] | z[at + 1] << 8;
            if (at + 4 + len > z.size())
                return false;
            out->insert(out->end(), z.begin() + static_cast<long>(at + 4),
                        z.begin() + static_cast<long>(at + 4 + len));
            in.SkipBytes(4 + len);
        } else if (type == 1) {
            std::vector<uint8_t> lengths(288, 8);
            std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
            std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
            if (!InflateBlock(in, *out, Huffman(lengths), Huffman(std::vector<uint8_t>(30, 5))))
                return false;
        } else if (type == 2) {
            const uint32_t hlit = in.Bits(5) + 257, hdist = in.Bits(5) + 1, hclen = in.Bits(4) + 4;
            static const uint8_t kOrder[] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                             11, 4,  12, 3, 13, 2, 14, 1, 15};
            std::vector<uint8_t> codeLengths(19, 0);
            for (uint32_t i = 0; i < hclen; ++i)
                codeLengths[kOrder[i]] = static_cast<uint8_t>(in.Bits(3));
            const Huffman lengthCode(codeLengths);
            std::vector<uint8_t> lengths;
            while (lengths.size() < hlit + hdist) {
                const int sym = lengthCode.Decode(in);
                if (sym < 0 || in.failed())
                    return false;
                if (sym < 16) {
                    lengths.push_back(static_cast<uint8_t>(sym));
                } else if (sym == 16) {
                    if (lengths.empty())
                        return false;
                    lengths.insert(lengths.end(), 3 + in.Bits(2), lengths.back());
                } else {
                    lengths.insert(lengths.end(), (sym == 17 ? 3 + in.Bits(3) : 11 + in.Bits(7)), 0);
                }
            }
            lengths.resize(hlit + hdist);
            const std::vector<uint8_t> litLengths(lengths.begin(), lengths.begin() + hlit);
            const std::vector<uint8_t> distLengths(lengths.begin() + hlit, lengths.end());
            if (!InflateBlock(in, *out, Huffman(litLengths), Huffman(distLengths)))
                return false;
        } else {
            return false;
        }
        if (in.failed())
            return false;
    }
    return true;
}

inline uint32_t Be32(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

inline int Paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace detail

inline bool ReadPngFile(const std::string& path, Picture* picture, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) {
        *error = "not a PNG file";
        return false;
    }
    std::vector<uint8_t> z;
    int channels = 0;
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
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0) {
                *error = "only 8-bit RGB or RGBA without interlace is read";
                return false;
            }
            channels = data[9] == 2 ? 3 : 4;
        } else if (type == "IDAT") {
            z.insert(z.end(), data, data + length);
        }
        at += 12 + length;
    }
    std::vector<uint8_t> raw;
    if (channels == 0 || picture->width <= 0 || picture->height <= 0 || !detail::Inflate(z, &raw)) {
        *error = "damaged PNG data";
        return false;
    }
    const size_t stride = static_cast<size_t>(picture->width) * channels;
    if (raw.size() < (stride + 1) * static_cast<size_t>(picture->height)) {
        *error = "short PNG data";
        return false;
    }
    std::vector<uint8_t> prior(stride, 0), row(stride);
    picture->rgb.clear();
    for (int y = 0; y < picture->height; ++y) {
        const uint8_t* line = &raw[static_cast<size_t>(y) * (stride + 1)];
        const uint8_t filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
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
            row[i] = static_cast<uint8_t>(v);
        }
        for (int x = 0; x < picture->width; ++x)
            for (int c = 0; c < 3; ++c)
                picture->rgb.push_back(row[static_cast<size_t>(x * channels + c)]);
        prior = row;
    }
    return true;
}

}  // namespace golden
