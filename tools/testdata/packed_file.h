// Packed files as the data image holds them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace testdata {

enum class Packing { Stored, Lzss, Lzhuf };

// The method word of a packing ("COPY", "LZSS", "LHUF" as little-endian
// words, so the file bytes read "YPOC", "SSZL", "FUHL").
uint32_t PackingMethodWord(Packing packing);

// The packed form of data alone.
std::vector<uint8_t> PackData(Packing packing, std::span<const uint8_t> data);

// A file that starts with the 24-byte packed header: words 0 and 1 zero,
// the data offset (24), the method word, the unpacked and the packed size,
// then the packed data.
std::vector<uint8_t> BuildPackedFile(Packing packing, std::span<const uint8_t> data);

// A model file: the unpacked size, then the LZSS data.
std::vector<uint8_t> BuildPackedRomFile(std::span<const uint8_t> data);

// Appends a little-endian word.
void PutLe32(std::vector<uint8_t>& out, uint32_t value);
void PutLe16(std::vector<uint8_t>& out, uint16_t value);
void PutBe32(std::vector<uint8_t>& out, uint32_t value);
void PutBe16(std::vector<uint8_t>& out, uint16_t value);

}  // namespace testdata
