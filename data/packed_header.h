// Headers of packed data in the data image.
//
// A packed file (the common and track banks, the animation bank, the
// character models) starts with a 24-byte PackedHeader of little-endian
// words; a model file (PackedRomFile) starts with just its unpacked size and
// continues with LZSS data.
#pragma once

#include "data/pack_method.h"

#include <cstdint>

struct PackedHeader {
    uint32_t unused0;       // +0  not read
    uint32_t unused4;       // +4  not read
    uint32_t dataOffset;    // +8  offset of the packed data from the header
    uint32_t method;        // +12 PackMethod
    uint32_t unpackedSize;  // +16
    uint32_t packedSize;    // +20 read by LZSS only
};
inline constexpr uint32_t kPackedHeaderSize = 24;

// PackedRomFile: +0 unpacked size (u32), +4 LZSS data.
inline constexpr uint32_t kPackedRomFileDataOffset = 4;

// Reads the header at romAddress; false when the image does not hold it.
bool ReadPackedHeader(uint32_t romAddress, PackedHeader* header);

// The header in the 24 bytes at `bytes` (file byte order).
PackedHeader PackedHeaderFromBytes(const uint8_t* bytes);

enum class UnpackResult {
    Unpacked,       // dst holds unpackedSize bytes
    UnknownMethod,  // nothing written: the method is none of the three
    Truncated,      // the input ended before unpackedSize bytes were produced
};

// Unpacks the data at romAddress by method into dst: stored data is copied,
// LZHUF decoded to unpackedSize, LZSS decoded to unpackedSize reading at most
// packedSize bytes.
UnpackResult UnpackByMethod(uint32_t method, uint32_t romAddress, void* dst, uint32_t unpackedSize,
                            uint32_t packedSize);
