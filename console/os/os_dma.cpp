#include <cstring>

#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "console/os/os_services.h"

int32_t OSPiStartDma(OSIoMesg*, int32_t, int32_t, uint32_t deviceAddress, void* ram, uint32_t length,
                     OSMesgQueue*)
{
    auto* source = static_cast<const uint8_t*>(console::ToHost(deviceAddress));
    auto* destination = static_cast<uint8_t*>(ram);

    // mended: a read that runs past the end of the image copies what the
    // image holds and zero-fills the rest instead of reading beyond it.
    unsigned window = console::WindowOf(deviceAddress);
    uint32_t offset = console::OffsetOf(deviceAddress);
    size_t windowSize = console::WindowSize(window);
    uint32_t available = source && offset < windowSize ? static_cast<uint32_t>(windowSize - offset) : 0;
    uint32_t copied = length < available ? length : available;
    if (copied < length) {
        DebugPrintf("OSPiStartDma: read of %u bytes at %08X runs past the image\n", length, deviceAddress);
        std::memset(destination + copied, 0, length - copied);
    }

    // Whole words first, then the last 0 to 3 bytes.
    uint32_t words = copied / 4;
    for (uint32_t i = 0; i < words; ++i)
        std::memcpy(destination + 4 * i, source + 4 * i, 4);
    for (uint32_t i = 4 * words; i < copied; ++i)
        destination[i] = source[i];
    return 0;
}

uint32_t OSVirtualToPhysical(const void* address)
{
    return console::ToConsole(address);
}
void* OSPhysicalToVirtual(uint32_t address)
{
    return console::ToHost(address);
}
