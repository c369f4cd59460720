// LZSS streams for the data decoders: a token writer for hand-built cases and
// an encoder whose output the decoder turns back into its input exactly.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace testdata {

inline constexpr uint32_t kLzssRingStart = 4078;  // first ring write position

class LzssWriter {
public:
    void Literal(uint8_t byte);
    // A copy of `length` bytes (3 to 18) from the absolute ring position.
    void Match(uint32_t ringPosition, uint32_t length);
    const std::vector<uint8_t>& Bytes() const { return out_; }

private:
    void NextItem(bool literal);

    std::vector<uint8_t> out_;
    size_t flagAt_ = 0;
    int items_ = 8;
};

// Packs data so that the LZSS decoder, given data.size() as its output
// length, reproduces it. Matches reach back into the zeroed ring.
std::vector<uint8_t> LzssEncode(std::span<const uint8_t> data);

}  // namespace testdata
