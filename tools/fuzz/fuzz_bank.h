// For the targets whose readers take entries of the common bank: the input
// put in the bank's slot as race set-up leaves it.
#pragma once

#include <cstdint>
#include <cstring>

#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/resource_bank.h"

namespace fuzz {

// The bank's console addresses, from its first byte to one past its last.
struct BankSpan {
    console::Addr low;
    console::Addr high;
};

// Copies the input into a fresh arena as the unpacked common bank; false
// (nothing installed) for an empty input or one the arena cannot hold.
inline bool InstallCommonBank(const uint8_t* data, size_t size, BankSpan* span)
{
    InitArenas();
    if (size == 0 || uint64_t{size} + 15 > g_ArenaEnd - g_ArenaPtr)
        return false;
    auto* bank = static_cast<uint8_t*>(ArenaAlloc(static_cast<uint32_t>(size)));
    std::memcpy(bank, data, size);
    span->low = console::ToConsole(bank);
    span->high = span->low + static_cast<console::Addr>(size);
    g_ResourceBanks[kCommonBankSlot] = span->low;
    g_ResourceBankSizes[kCommonBankSlot] = static_cast<uint32_t>(size);
    return true;
}

}  // namespace fuzz
