/*
 * Copies bytes of the mapped data image, refusing addresses outside its window or with segment
 * bits set, and clipping at the image's end.
 */
#include "data/rom_read.h"

#include "console/os/console_address.h"

#include <cstring>

uint32_t RomRead(uint32_t romAddress, void* dst, uint32_t length)
{
    if (console::WindowOf(romAddress) != console::kImageWindow || (romAddress & console::kSegmentMask) != 0)
        return 0;
    size_t size = console::WindowSize(console::kImageWindow);
    uint32_t offset = console::OffsetOf(romAddress);
    if (offset >= size || length == 0)
        return 0;
    size_t avail = size - offset;
    // With a 1000-byte window, offset 990 and length 100 copy 10 bytes.
    uint32_t n = length < avail ? length : static_cast<uint32_t>(avail);
    std::memcpy(dst, console::ToHost(romAddress), n);
    return n;
}
