/*
 * Holds the byte writers and the packed-file builders the other test-data files use. PackData
 * picks an encoder by Packing. BuildPackedFile wraps its output in a header, and
 * BuildPackedRomFile wraps LZSS output in one. PackingMethodWord gives the four-character tag that
 * names the method.
 */
#include "tools/testdata/packed_file.h"

#include "tools/testdata/lzhuf_encoder.h"
#include "tools/testdata/lzss_encoder.h"

namespace testdata {

void PutLe32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutLe16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutBe32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutBe16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

uint32_t PackingMethodWord(Packing packing)
{
    auto word = [](const char(&text)[5]) {
        // The first character becomes the top byte, so PutLe32 writes the characters in reverse
        // order.
        return static_cast<uint32_t>(text[0]) << 24 | static_cast<uint32_t>(text[1]) << 16 |
               static_cast<uint32_t>(text[2]) << 8 | static_cast<uint32_t>(text[3]);
    };
    switch (packing) {
    case Packing::Stored:
        return word("COPY");
    case Packing::Lzss:
        return word("LZSS");
    case Packing::Lzhuf:
        return word("LHUF");
    }
    // Reached only for a Packing value outside the three named ones.
    return 0;
}

std::vector<uint8_t> PackData(Packing packing, std::span<const uint8_t> data)
{
    switch (packing) {
    case Packing::Lzss:
        return LzssEncode(data);
    case Packing::Lzhuf:
        return LzhufEncode(data);
    case Packing::Stored:
        break;
    }
    // Stored data is copied unchanged.
    return {data.begin(), data.end()};
}

std::vector<uint8_t> BuildPackedFile(Packing packing, std::span<const uint8_t> data)
{
    std::vector<uint8_t> packed = PackData(packing, data);
    std::vector<uint8_t> out;
    PutLe32(out, 0);
    PutLe32(out, 0);
    // 24 is the header's own size, six words, so the packed data follows at once.
    PutLe32(out, 24);
    PutLe32(out, PackingMethodWord(packing));
    PutLe32(out, static_cast<uint32_t>(data.size()));
    PutLe32(out, static_cast<uint32_t>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

std::vector<uint8_t> BuildPackedRomFile(std::span<const uint8_t> data)
{
    std::vector<uint8_t> out;
    PutLe32(out, static_cast<uint32_t>(data.size()));
    // Always LZSS, with no method word; the only header is the leading unpacked size.
    std::vector<uint8_t> packed = LzssEncode(data);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

}  // namespace testdata
