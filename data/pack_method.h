// The method word of packed data. It is stored little-endian and compared as
// one 32-bit word, so in file order its four bytes read backwards: "YPOC",
// "FUHL", "SSZL".
#pragma once

#include <cstdint>

enum class PackMethod : uint32_t {
    COPY = 0x434F5059,  // stored
    LHUF = 0x4C485546,  // LZHUF
    LZSS = 0x4C5A5353,  // LZSS
};
