// LZHUF streams for the data decoders: a symbol writer for hand-built cases
// and an encoder whose output the decoder turns back into its input exactly.
// The writer keeps its own copy of the adaptive model, written apart from the
// decoder's so that a fault in either shows up as a mismatch.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace testdata {

inline constexpr uint32_t kLzhufRingStart = 4036;  // first ring write position

class LzhufWriter {
public:
    LzhufWriter();
    void Literal(uint8_t byte);
    // A copy of `length` bytes (3 to 60) starting position + 1 bytes behind
    // the ring's write position (position 0 to 4,095).
    void Match(uint32_t position, uint32_t length);
    // The stream so far, its last byte completed with zero bits.
    std::vector<uint8_t> Bytes() const;
    // Symbols coded so far.
    uint32_t SymbolCount() const { return symbols_; }

private:
    static constexpr int kSymbols = 314;
    static constexpr int kNodes = 2 * kSymbols - 1;
    static constexpr int kRoot = kNodes - 1;

    void EncodeSymbol(int symbol);
    void Update(int symbol);
    void Rebuild();
    void PutBits(uint32_t value, int count);  // the low `count` bits, high first

    std::array<uint32_t, kNodes + 1> freq_{};
    std::array<int, kNodes + kSymbols> parent_{};
    std::array<int, kNodes> child_{};
    std::vector<uint8_t> out_;
    int bitsInLast_ = 8;
    uint32_t symbols_ = 0;
};

// Packs data so that the LZHUF decoder, given data.size() as its output
// length, reproduces it. Matches reach back into the zeroed ring.
std::vector<uint8_t> LzhufEncode(std::span<const uint8_t> data);

}  // namespace testdata
