#include "data/lzss.h"

#include "data/rom_stream.h"

#include <cstring>

namespace {

constexpr uint32_t kRingSize = 4096;
constexpr uint32_t kRingMask = kRingSize - 1;
constexpr uint32_t kLongestMatch = 18;
constexpr uint32_t kThreshold = 2;

RomStream g_LzssStream;
uint8_t g_LzssRing[kRingSize];
uint32_t g_LzssWritePos;
uint32_t g_LzssFlags;

uint32_t LzssRun(RomStream* stream, uint8_t* out, uint32_t outLength)
{
    // mended: the whole ring is cleared (not only the bytes below the write
    // position), so a match into the ring's tail never yields bytes left
    // over from an earlier decode.
    std::memset(g_LzssRing, 0, sizeof g_LzssRing);
    g_LzssWritePos = kRingSize - kLongestMatch;
    g_LzssFlags = 0;

    uint32_t written = 0;
    while (written < outLength) {
        g_LzssFlags >>= 1;
        if ((g_LzssFlags & 0x100) == 0) {
            int b = RomStreamByte(stream);
            if (b < 0)
                break;
            g_LzssFlags = static_cast<uint32_t>(b) | 0xFF00;
        }
        if (g_LzssFlags & 1) {
            int c = RomStreamByte(stream);
            if (c < 0)
                break;
            out[written++] = static_cast<uint8_t>(c);
            g_LzssRing[g_LzssWritePos] = static_cast<uint8_t>(c);
            g_LzssWritePos = (g_LzssWritePos + 1) & kRingMask;
            continue;
        }
        int b1 = RomStreamByte(stream);
        int b2 = RomStreamByte(stream);
        if (b1 < 0 || b2 < 0)
            break;
        uint32_t position = static_cast<uint32_t>(b1) | ((static_cast<uint32_t>(b2) & 0xF0) << 4);
        uint32_t length = (static_cast<uint32_t>(b2) & 0x0F) + kThreshold + 1;
        // mended: a match that would pass outLength is cut there; the
        // output length is checked for every byte, not only between items.
        if (length > outLength - written)
            length = outLength - written;
        for (uint32_t k = 0; k < length; ++k) {
            uint8_t c = g_LzssRing[(position + k) & kRingMask];
            out[written++] = c;
            g_LzssRing[g_LzssWritePos] = c;
            g_LzssWritePos = (g_LzssWritePos + 1) & kRingMask;
        }
    }
    RomStreamWait();
    return written;
}

}  // namespace

uint32_t LzssDecode(uint32_t romAddress, void* dst, uint32_t outLength, uint32_t packedLength)
{
    RomStreamOpen(&g_LzssStream, romAddress, packedLength);
    return LzssRun(&g_LzssStream, static_cast<uint8_t*>(dst), outLength);
}

uint32_t RomLzssLoad(uint32_t romAddress, void* dst, uint32_t outLength)
{
    return LzssDecode(romAddress, dst, outLength, kRomStreamUnlimited);
}

uint32_t LzssDecodeBuffer(const void* src, uint32_t srcLength, void* dst, uint32_t outLength)
{
    RomStreamOpenBuffer(&g_LzssStream, src, srcLength);
    return LzssRun(&g_LzssStream, static_cast<uint8_t*>(dst), outLength);
}
