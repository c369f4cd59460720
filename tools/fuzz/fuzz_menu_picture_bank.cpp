// Menu picture banks: every picture record read from any bank either is no
// picture or names a load list and a header that lie inside the bank; the
// default ring layout of what it gives stays finite.
//
// Input: the bank as unpacked.
#include <cmath>

#include "console/os/console_address.h"
#include "frontend/menu_ring.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    fuzz::Image image(data, size);
    const auto* bank = static_cast<const uint8_t*>(console::WindowBase(console::kImageWindow));
    const auto bytes = static_cast<uint32_t>(size);
    const console::Addr base = image.Address();
    for (uint32_t index = 0; index < bytes / 24 + 2; ++index) {
        const MenuRingPicture picture = MenuRingPictureFromBank(bank, bytes, index);
        if (picture.loadList == 0)
            continue;
        if (picture.loadList < base || uint64_t{picture.loadList} + 8 > uint64_t{base} + bytes)
            fuzz::Finding();
        MenuRingLayout layout;
        MenuRingDefaultLayout(&layout, index, picture.width, picture.height);
        if (!std::isfinite(layout.texScaleOuter) || !std::isfinite(layout.texScaleInner))
            fuzz::Finding();
    }
    return 0;
}
