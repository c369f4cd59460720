/*
 * Turns the 24 header bytes of a packed file into a PackedHeader and unpacks data by its method
 * word. ReadPackedHeader accepts only a header the image holds whole. UnpackByMethod sends stored,
 * LZHUF and LZSS data to their readers, then tells complete data from truncated by the count of
 * bytes produced.
 */
#include "data/packed_header.h"
#include "common/byte_order.h"

#include "data/lzhuf.h"
#include "data/lzss.h"
#include "data/rom_image.h"
#include "data/rom_read.h"

PackedHeader PackedHeaderFromBytes(const uint8_t* bytes)
{
    PackedHeader h;
    h.unused0 = LoadLe32(bytes + 0);
    h.unused4 = LoadLe32(bytes + 4);
    h.dataOffset = LoadLe32(bytes + 8);
    h.method = LoadLe32(bytes + 12);
    h.unpackedSize = LoadLe32(bytes + 16);
    h.packedSize = LoadLe32(bytes + 20);
    return h;
}

bool ReadPackedHeader(uint32_t romAddress, PackedHeader* header)
{
    uint8_t bytes[kPackedHeaderSize];
    // mended: a file shorter than its header had the rest read from the file
    // after it; such a file has no header.
    if (RomFileBytesFrom(romAddress) < sizeof bytes ||
        RomRead(romAddress, bytes, sizeof bytes) != sizeof bytes)
        return false;
    *header = PackedHeaderFromBytes(bytes);
    return true;
}

UnpackResult UnpackByMethod(uint32_t method, uint32_t romAddress, void* dst, uint32_t unpackedSize,
                            uint32_t packedSize)
{
    uint32_t got;
    // The raw word is cast unchecked, so any value that is none of the three enumerators reaches
    // the default case before anything is written.
    switch (static_cast<PackMethod>(method)) {
    case PackMethod::COPY:
        got = RomRead(romAddress, dst, unpackedSize);
        break;
    case PackMethod::LHUF:
        got = LzhufDecode(romAddress, dst, unpackedSize);
        break;
    case PackMethod::LZSS:
        got = LzssDecode(romAddress, dst, unpackedSize, packedSize);
        break;
    default:
        return UnpackResult::UnknownMethod;
    }
    // A count below unpackedSize from any of the three readers gives Truncated; packedSize reaches
    // only the LZSS reader.
    return got == unpackedSize ? UnpackResult::Unpacked : UnpackResult::Truncated;
}
