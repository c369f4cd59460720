// The menu screen's floor: any bank is faded or refused without reading or
// writing outside it, and only vertex alphas change.
//
// Input: the floor's bank as unpacked.
#include <cstring>

#include "frontend/menu_floor.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bank = fuzz::ExactCopy(data, size);
    FadeMenuFloor(bank.get(), static_cast<uint32_t>(size));
    // An alpha is the last byte of a 16-byte vertex, and vertex blocks start
    // on 8-byte boundaries past the bank's first word.
    for (size_t i = 0; i < size; ++i)
        if (bank[i] != data[i] && (i < 8 || i % 8 != 7))
            fuzz::Finding();
    return 0;
}
