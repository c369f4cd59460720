// Copies out of the data image into RAM.
//
// The image is named by console address. These reads go through the console's
// cartridge transfer, which copies what the image holds and fills with zeros
// whatever part of a read lies past its end, so a bad address or length from a
// data file never reaches memory outside the image. Address 0 (a file that is
// not loaded) reads as zeros.
#pragma once

#include <cstdint>

// Copies length bytes of the image at romAddress to dst.
void RomCopy(uint32_t romAddress, void* dst, uint32_t length);

// The same copy with the arguments in this order.
void RomReadBytes(uint32_t romAddress, uint32_t length, void* dst);

// A read whose transfers must start on 64-byte boundaries of the image: an
// unaligned start is served through a 64-byte bounce buffer, the rest (if
// any) straight to dst.
void RomReadAligned(uint32_t romAddress, void* dst, uint32_t length);

inline constexpr uint32_t kRomTransferAlign = 64;
