/*
 * Encodes bytes as LZHUF: literals and match lengths share one adaptive Huffman tree, and each
 * match position follows as a fixed prefix code plus six raw bits. The tree is held in arrays
 * ordered by frequency, with leaves marked by child_ values of kNodes or more. EncodeSymbol sends
 * a leaf's path, then Update raises its counts the same way after every symbol, so the tree
 * changes in step with the output. LzhufEncode runs LzMatcher over the data behind a zero-filled
 * prefix and writes each match or literal in turn.
 */
#include "tools/testdata/lzhuf_encoder.h"

#include "tools/testdata/lz_match.h"

#include <stdexcept>

namespace testdata {

namespace {

// The prefix code of a position's high 6 bits: its length in bits and the
// code, left-aligned in a byte.
constexpr uint8_t kPrefixLen[64] = {
    3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};
constexpr uint8_t kPrefixCode[64] = {
    0x00, 0x20, 0x30, 0x40, 0x50, 0x58, 0x60, 0x68, 0x70, 0x78, 0x80, 0x88, 0x90, 0x94, 0x98, 0x9C,
    0xA0, 0xA4, 0xA8, 0xAC, 0xB0, 0xB4, 0xB8, 0xBC, 0xC0, 0xC2, 0xC4, 0xC6, 0xC8, 0xCA, 0xCC, 0xCE,
    0xD0, 0xD2, 0xD4, 0xD6, 0xD8, 0xDA, 0xDC, 0xDE, 0xE0, 0xE2, 0xE4, 0xE6, 0xE8, 0xEA, 0xEC, 0xEE,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

}  // namespace

LzhufWriter::LzhufWriter()
{
    // Leaves 0..313 in order, then each internal node over the next pair.
    for (int s = 0; s < kSymbols; ++s) {
        // child_[s] = s + kNodes marks a leaf, and parent_[s + kNodes] finds the node holding
        // symbol s; internal node n starts as parent of node 2(n - kSymbols) and the node after
        // it.
        freq_[s] = 1;
        child_[s] = s + kNodes;
        parent_[s + kNodes] = s;
    }
    for (int n = kSymbols; n < kNodes; ++n) {
        int first = 2 * (n - kSymbols);
        freq_[n] = freq_[first] + freq_[first + 1];
        child_[n] = first;
        parent_[first] = n;
        parent_[first + 1] = n;
    }
    // freq_[kNodes] is a sentinel above any count that stops Update's search for a swap partner;
    // parent_[kRoot] of 0 is what ends Update's climb.
    freq_[kNodes] = 0xFFFF;
    parent_[kRoot] = 0;
}

void LzhufWriter::PutBits(uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        // Bits fill each byte from its top bit down, and a fresh zero byte is started once the
        // last one holds 8.
        if (bitsInLast_ == 8) {
            out_.push_back(0);
            bitsInLast_ = 0;
        }
        if ((value >> i) & 1)
            out_.back() |= static_cast<uint8_t>(0x80 >> bitsInLast_);
        ++bitsInLast_;
    }
}

void LzhufWriter::EncodeSymbol(int symbol)
{
    // Collect the path leaf to root (an odd node is its parent's second
    // child), then send it root first. Paths can pass 16 bits, so no word
    // holds them.
    std::vector<uint8_t> path;
    for (int node = parent_[symbol + kNodes]; node != kRoot; node = parent_[node])
        path.push_back(static_cast<uint8_t>(node & 1));
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        PutBits(*it, 1);
    // The tree is updated only after the path is sent, so each code is read from the tree as it
    // stood before this symbol.
    Update(symbol);
    ++symbols_;
}

void LzhufWriter::Rebuild()
{
    // Keep the leaves, halved (rounding up), in their present order.
    std::vector<uint32_t> leafFreq;
    std::vector<int> leafChild;
    for (int n = 0; n < kNodes; ++n) {
        if (child_[n] >= kNodes) {
            // Halving rounds up so no count falls to 0 (5 becomes 3, 1 stays 1), and it keeps the
            // leaves' order by frequency.
            leafFreq.push_back((freq_[n] + 1) / 2);
            leafChild.push_back(child_[n]);
        }
    }
    for (int n = 0; n < kSymbols; ++n) {
        freq_[n] = leafFreq[n];
        child_[n] = leafChild[n];
    }
    // Each new parent joins the next pair and goes in after every node of
    // equal or lower frequency.
    for (int n = kSymbols, first = 0; n < kNodes; ++n, first += 2) {
        uint32_t f = freq_[first] + freq_[first + 1];
        int at = n;
        // Shifting larger nodes up keeps freq_ non-decreasing by index, the order Update's swaps
        // depend on.
        while (at > 0 && freq_[at - 1] > f)
            --at;
        for (int m = n; m > at; --m) {
            freq_[m] = freq_[m - 1];
            child_[m] = child_[m - 1];
        }
        freq_[at] = f;
        child_[at] = first;
    }
    for (int n = 0; n < kNodes; ++n) {
        int c = child_[n];
        parent_[c] = n;
        if (c < kNodes)
            parent_[c + 1] = n;
    }
}

void LzhufWriter::Update(int symbol)
{
    // Counts are halved once the root reaches 0x8000, which keeps them bounded.
    if (freq_[kRoot] == 0x8000)
        Rebuild();
    int node = parent_[symbol + kNodes];
    while (true) {
        uint32_t f = ++freq_[node];
        if (f > freq_[node + 1]) {
            // Swap with the highest-placed node still below the new weight.
            int other = node + 1;
            // Example: counts 4, 4, 4, 6 with the first raised to 5 move other to the third node,
            // whose 4 trades places with the 5, giving 4, 4, 5, 6; the two subtrees swap with
            // their counts and both child pairs get new parents.
            while (freq_[other + 1] < f)
                ++other;
            freq_[node] = freq_[other];
            freq_[other] = f;
            int a = child_[node];
            int b = child_[other];
            child_[node] = b;
            child_[other] = a;
            parent_[a] = other;
            if (a < kNodes)
                parent_[a + 1] = other;
            parent_[b] = node;
            if (b < kNodes)
                parent_[b + 1] = node;
            node = other;
        }
        node = parent_[node];
        if (node == 0)
            break;
    }
}

void LzhufWriter::Literal(uint8_t byte)
{
    EncodeSymbol(byte);
}

void LzhufWriter::Match(uint32_t position, uint32_t length)
{
    if (position > 0xFFF || length < 3 || length > 60)
        throw std::invalid_argument("LZHUF match out of range");
    // Lengths 3 to 60 become symbols 256 to 313, after the 256 byte values.
    EncodeSymbol(static_cast<int>(253 + length));
    uint32_t high = position >> 6;
    // The high six bits go as a prefix code stored left-aligned, shifted down to its own length;
    // position 100 sends the code for 1, then 36 in six bits.
    PutBits(kPrefixCode[high] >> (8 - kPrefixLen[high]), kPrefixLen[high]);
    PutBits(position & 0x3F, 6);
}

std::vector<uint8_t> LzhufWriter::Bytes() const
{
    return out_;
}

std::vector<uint8_t> LzhufEncode(std::span<const uint8_t> data)
{
    // The zero-filled prefix is inserted before any data so the first bytes can already copy from
    // it.
    std::vector<uint8_t> text(kLzhufRingStart, 0);
    text.insert(text.end(), data.begin(), data.end());
    LzMatcher matcher(text, 60);
    for (uint32_t t = 0; t < kLzhufRingStart; ++t)
        matcher.Insert(t);

    LzhufWriter writer;
    uint32_t pos = kLzhufRingStart;
    while (pos < text.size()) {
        LzMatcher::Match m = matcher.Find(pos);
        uint32_t step = 1;
        if (m.length >= 3) {
            // Positions are sent as distance minus one, so distances 1 to 4,096 fit 0 to 0xFFF,
            // the same window Find keeps to.
            writer.Match(pos - m.source - 1, m.length);
            step = m.length;
        } else {
            writer.Literal(text[pos]);
        }
        // Every position a step covers is inserted after Find, so later matches can start inside
        // it.
        for (uint32_t k = 0; k < step; ++k)
            matcher.Insert(pos + k);
        pos += step;
    }
    return writer.Bytes();
}

}  // namespace testdata
