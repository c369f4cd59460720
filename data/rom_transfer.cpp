/*
 * Serves cartridge-style reads of the data image: RomCopy reads through RomRead and zero-fills
 * whatever lies outside the image, so the destination always receives exactly length bytes.
 * RomReadAligned handles an unaligned start by transferring one whole aligned block into a static
 * bounce buffer, copying its tail out, and then transferring the rest directly, invalidating or
 * writing back the data cache around each piece.
 */
#include "data/rom_transfer.h"

#include <cstring>

#include "console/os/os_services.h"
#include "data/rom_read.h"

namespace {

alignas(kRomTransferAlign) uint8_t g_bounceBuffer[kRomTransferAlign];

// One cartridge transfer; what lies outside the image reads as zeros.
void Transfer(uint32_t romAddress, void* dst, uint32_t length)
{
    if (length != 0)
        RomCopy(romAddress, dst, length);
}

}  // namespace

void RomCopy(uint32_t romAddress, void* dst, uint32_t length)
{
    uint32_t copied = RomRead(romAddress, dst, length);
    if (copied < length)
        std::memset(static_cast<uint8_t*>(dst) + copied, 0, length - copied);
}

void RomReadBytes(uint32_t romAddress, uint32_t length, void* dst)
{
    RomCopy(romAddress, dst, length);
}

void RomReadAligned(uint32_t romAddress, void* dst, uint32_t length)
{
    if (length == 0)
        return;
    auto* out = static_cast<uint8_t*>(dst);
    uint32_t o = romAddress & (kRomTransferAlign - 1);
    if (o == 0) {
        OSInvalDCache(out, static_cast<int32_t>(length));
        Transfer(romAddress, out, length);
        return;
    }
    OSInvalDCache(g_bounceBuffer, kRomTransferAlign);
    Transfer(romAddress - o, g_bounceBuffer, kRomTransferAlign);
    // If the alignment were 16, an address ending in 5 gives o = 5 and head = 11 bytes taken from
    // the bounce buffer.
    uint32_t head = kRomTransferAlign - o;
    if (length <= head) {
        std::memcpy(out, g_bounceBuffer + o, length);
        OSWritebackDCache(out, static_cast<int32_t>(length));
        return;
    }
    std::memcpy(out, g_bounceBuffer + o, head);
    OSWritebackDCache(out, static_cast<int32_t>(head));
    OSInvalDCache(out + head, static_cast<int32_t>(length - head));
    Transfer(romAddress + head, out + head, length - head);
}
