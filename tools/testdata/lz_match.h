// Longest-match search shared by the LZSS and LZHUF encoders of the builder.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace testdata {

// Searches `text` for earlier copies of the bytes at a position, within a
// window of 4,096 bytes back, by hash chains over 3-byte prefixes. Matches
// may overlap the position itself (the decoders copy byte by byte).
class LzMatcher {
public:
    struct Match {
        uint32_t source = 0;  // text index the copy starts at
        uint32_t length = 0;  // 0 when nothing of at least 3 bytes was found
    };

    LzMatcher(std::span<const uint8_t> text, uint32_t maxLength);

    // Makes text[pos] a candidate for later searches; call for every
    // position in order.
    void Insert(uint32_t pos);

    // The longest match for text[pos...], the nearest among equals.
    Match Find(uint32_t pos) const;

private:
    static constexpr uint32_t kWindow = 4096;
    static constexpr uint32_t kHashBits = 15;
    static constexpr int kChainDepth = 96;

    uint32_t Hash(uint32_t pos) const;

    std::span<const uint8_t> text_;
    uint32_t maxLength_;
    std::vector<int32_t> head_;
    std::vector<int32_t> prev_;
};

}  // namespace testdata
