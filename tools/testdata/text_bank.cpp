/*
 * Builds a bank of 16-bit texts: a table of big-endian 32-bit byte offsets, one per text, followed
 * by the texts, each ended by a 0 character.
 */
#include "tools/testdata/text_bank.h"

namespace testdata {

std::vector<uint8_t> BuildTextBank(const std::vector<std::u16string>& texts)
{
    std::vector<uint8_t> bank;
    auto put16 = [&](uint32_t v) {
        bank.push_back(static_cast<uint8_t>(v >> 8));
        bank.push_back(static_cast<uint8_t>(v));
    };
    // Offsets count from the bank's start and skip the 4-byte table: with two texts the first
    // starts at 8, and if it is "ab" the second starts at 8 + 3 × 2 = 14.
    uint32_t offset = static_cast<uint32_t>(texts.size() * 4);
    for (const std::u16string& text : texts) {
        // The high half goes first, so each offset is a big-endian 32-bit value.
        put16(offset >> 16);
        put16(offset & 0xFFFF);
        offset += static_cast<uint32_t>((text.size() + 1) * 2);
    }
    for (const std::u16string& text : texts) {
        for (char16_t c : text)
            put16(c);
        put16(0);
    }
    return bank;
}

}  // namespace testdata
