// LZSS decoder of packed data (4,096-byte ring, matches of 3 to 18 bytes).
//
// Stream: a flag byte, read from its least significant bit, announces eight
// items; a set bit is one literal byte, a clear bit a match of two bytes b1,
// b2 that copies (b2 & 15) + 3 bytes from the absolute ring position
// b1 | (b2 & 0xF0) << 4. The ring starts as zeros with the write position at
// 4,078; the output length comes from the caller (a header), not the stream.
#pragma once

#include <cstdint>

// Decodes the LZSS data at romAddress in the data image into dst. Reads at
// most packedLength bytes (kRomStreamUnlimited: up to the end of the image)
// and writes at most outLength bytes. Returns the bytes written: outLength,
// or fewer when the input ended first.
uint32_t LzssDecode(uint32_t romAddress, void* dst, uint32_t outLength, uint32_t packedLength);

// LzssDecode with no limit on the packed length.
uint32_t RomLzssLoad(uint32_t romAddress, void* dst, uint32_t outLength);

// The same decoder over a host buffer of srcLength bytes.
uint32_t LzssDecodeBuffer(const void* src, uint32_t srcLength, void* dst, uint32_t outLength);
