/*
 * Implements LzMatcher's hash chains: head_ holds the latest inserted position for each hash of
 * three bytes, and prev_ links each position to the earlier one with the same hash, with -1 ending
 * a chain. Find must run before Insert of the same position, or the chain's head would be the
 * position itself.
 */
#include "tools/testdata/lz_match.h"

namespace testdata {

LzMatcher::LzMatcher(std::span<const uint8_t> text, uint32_t maxLength)
    : text_(text), maxLength_(maxLength), head_(1u << kHashBits, -1), prev_(text.size(), -1)
{
}

uint32_t LzMatcher::Hash(uint32_t pos) const
{
    uint32_t v = text_[pos] | text_[pos + 1] << 8 | text_[pos + 2] << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

void LzMatcher::Insert(uint32_t pos)
{
    if (pos + 3 > text_.size())
        return;
    uint32_t h = Hash(pos);
    prev_[pos] = head_[h];
    head_[h] = static_cast<int32_t>(pos);
}

LzMatcher::Match LzMatcher::Find(uint32_t pos) const
{
    Match best;
    if (pos + 3 > text_.size())
        return best;
    uint32_t limit = static_cast<uint32_t>(text_.size()) - pos;
    if (limit > maxLength_)
        limit = maxLength_;
    int32_t cand = head_[Hash(pos)];
    // Chains run newest first, so the strict > below keeps the nearest of equal-length matches;
    // the walk stops after 96 links or beyond 4,096 bytes back.
    for (int depth = 0; cand >= 0 && depth < kChainDepth; ++depth, cand = prev_[cand]) {
        uint32_t s = static_cast<uint32_t>(cand);
        if (pos - s > kWindow)
            break;
        uint32_t len = 0;
        while (len < limit && text_[s + len] == text_[pos + len])
            ++len;
        if (len > best.length) {
            best = {s, len};
            if (len == limit)
                break;
        }
    }
    if (best.length < 3)
        best = {};
    return best;
}

}  // namespace testdata
