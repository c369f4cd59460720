/*
 * Writes LZSS streams: LzssWriter packs items eight to a flag byte whose set bits mark literals,
 * and LzssEncode feeds it greedy matches found over the zero-prefixed text.
 */
#include "tools/testdata/lzss_encoder.h"

#include "tools/testdata/lz_match.h"

#include <stdexcept>

namespace testdata {

void LzssWriter::NextItem(bool literal)
{
    // items_ starts at 8, so the first item opens a flag byte; each later ninth item opens
    // another.
    if (items_ == 8) {
        flagAt_ = out_.size();
        out_.push_back(0);
        items_ = 0;
    }
    if (literal)
        out_[flagAt_] |= static_cast<uint8_t>(1u << items_);
    ++items_;
}

void LzssWriter::Literal(uint8_t byte)
{
    NextItem(true);
    out_.push_back(byte);
}

void LzssWriter::Match(uint32_t ringPosition, uint32_t length)
{
    if (ringPosition > 0xFFF || length < 3 || length > 18)
        throw std::invalid_argument("LZSS match out of range");
    NextItem(false);
    out_.push_back(static_cast<uint8_t>(ringPosition & 0xFF));
    // The second byte holds the position's top nibble high and length minus 3 low: position 0xABC,
    // length 5 gives 0xBC, 0xA2.
    out_.push_back(static_cast<uint8_t>(((ringPosition >> 4) & 0xF0) | (length - 3)));
}

std::vector<uint8_t> LzssEncode(std::span<const uint8_t> data)
{
    // The text is the ring's zeroed part followed by the data, so that text
    // index t sits at ring position t & 0xFFF when the decoder reads it.
    std::vector<uint8_t> text(kLzssRingStart, 0);
    text.insert(text.end(), data.begin(), data.end());
    LzMatcher matcher(text, 18);
    // Seeding the matcher with the zeroed prefix lets the first data bytes match against zeros.
    for (uint32_t t = 0; t < kLzssRingStart; ++t)
        matcher.Insert(t);

    LzssWriter writer;
    uint32_t pos = kLzssRingStart;
    while (pos < text.size()) {
        LzMatcher::Match m = matcher.Find(pos);
        uint32_t step = 1;
        // Matches shorter than 3 cannot be coded, so they fall back to a literal.
        if (m.length >= 3) {
            writer.Match(m.source & 0xFFF, m.length);
            step = m.length;
        } else {
            writer.Literal(text[pos]);
        }
        for (uint32_t k = 0; k < step; ++k)
            matcher.Insert(pos + k);
        pos += step;
    }
    return writer.Bytes();
}

}  // namespace testdata
