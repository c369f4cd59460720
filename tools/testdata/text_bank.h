// The text bank (packed entry 84 of the packed directory): a table of u32
// offsets by text id, then the 16-bit texts, each ended by a 0 character,
// all big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testdata {

inline constexpr uint32_t kTextBankEntry = 84;

std::vector<uint8_t> BuildTextBank(const std::vector<std::u16string>& texts);

}  // namespace testdata
