// Display-list banks: any bank is relocated or refused untouched, and a
// relocated bank's table names lists that lie inside it, each with the
// segment word that points at the bank.
//
// Input: the bank as unpacked.
#include <cstring>

#include "console/os/console_address.h"
#include "frontend/display_list_banks.h"
#include "render/gbi_builders.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The bank is the data image window, an allocation of exactly its size
    // with console addresses, so a read or write past it is seen.
    fuzz::Image image(data, size);
    auto* bank = static_cast<uint8_t*>(console::WindowBase(console::kImageWindow));
    const auto bytes = static_cast<uint32_t>(size);
    if (!RelocateDisplayListBank(bank, bytes, 0)) {
        if (std::memcmp(bank, data, size) != 0)
            fuzz::Finding();
        return 0;
    }
    const console::Addr base = image.Address();
    const GbiCommand expected = dl::Segment(kDisplayListBankSegment, base);
    for (uint32_t e = 0;; ++e) {
        if ((e + 1) * 4 > bytes)
            fuzz::Finding();
        uint32_t word;
        std::memcpy(&word, bank + e * 4, 4);
        if (word == 0)
            break;
        if (word < base || uint64_t{word} + 16 > uint64_t{base} + bytes)
            fuzz::Finding();
        GbiCommand segment;
        std::memcpy(&segment, bank + (word - base) + 8, 8);
        if (segment.w0 != expected.w0 || segment.w1 != expected.w1)
            fuzz::Finding();
    }
    return 0;
}
