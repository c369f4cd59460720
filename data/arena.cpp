#include "data/arena.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/pool_poison.h"
#include "data/resource_bank.h"

console::Addr g_ArenaPtr = 0;
console::Addr g_ArenaBase = 0;
console::Addr g_ArenaMark = 0;
console::Addr g_ArenaEnd = 0;
console::Addr g_ArenaTopOverride = 0;
console::Addr g_TempArena = 0;
int32_t g_TempArenaLeft = 0;
console::Addr g_HighArena = 0;

namespace {

console::Addr g_arenaStart = 0;
console::Addr g_highArenaEnd = 0;

// Memory the main arena takes back is readable again: a world object node
// unlinked during a race is poisoned until the arena releases it.
void UnpoisonReleased(console::Addr from, console::Addr to)
{
    if (from < to)
        UnpoisonTakenRecord(console::ToHost(from), to - from);
}

uint64_t RoundUp16(uint32_t size)
{
    return (static_cast<uint64_t>(size) + kArenaAlign - 1) & ~static_cast<uint64_t>(kArenaAlign - 1);
}

[[noreturn]] void Stop(const char* message)
{
    std::fprintf(stderr, "quarnel: fatal: %s\n", message);
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

void InitArenas()
{
    if (g_arenaStart == 0) {
        void* main =
            console::RamReserve(kMainArenaSize + kArenaEndAreaSize, console::kPageSize, "main arena");
        void* high = console::RamReserve(kHighArenaSize, console::kPageSize, "high arena");
        g_arenaStart = console::ToConsole(main);
        g_HighArena = console::ToConsole(high);
        g_highArenaEnd = g_HighArena + kHighArenaSize;
    }
    g_ArenaEnd = g_arenaStart + kMainArenaSize;
    g_ArenaBase = 0;
    g_ArenaMark = g_arenaStart;
    g_ArenaPtr = g_arenaStart;
    g_BankTop = g_ArenaEnd;
    TempArenaOff();
}

console::Addr ArenaStart()
{
    return g_arenaStart;
}

void ArenaCrossingFault(console::Addr arenaPtr, uint64_t arenaWant, console::Addr bankTop, uint64_t bankWant)
{
    char message[256];
    std::snprintf(message, sizeof message,
                  "the main arena (next free byte 0x%08X, %llu bytes asked) and the resource banks "
                  "(lowest byte 0x%08X, %llu bytes asked) would overlap",
                  arenaPtr, static_cast<unsigned long long>(arenaWant), bankTop,
                  static_cast<unsigned long long>(bankWant));
    Stop(message);
}

void* MainArenaAlloc(uint32_t size)
{
    if (g_arenaStart == 0)
        InitArenas();
    uint64_t rounded = RoundUp16(size);
    // mended: the arena grows only up to the lowest resource bank (or its end
    // when no bank is loaded); a crossing stops the program instead of
    // overwriting the banks.
    if (g_ArenaPtr + rounded > g_BankTop)
        ArenaCrossingFault(g_ArenaPtr, rounded, g_BankTop, 0);
    console::Addr block = g_ArenaPtr;
    g_ArenaPtr += static_cast<uint32_t>(rounded);
    UnpoisonReleased(block, g_ArenaPtr);
    return console::ToHost(block);
}

void* ArenaAlloc(uint32_t size)
{
    uint64_t rounded = RoundUp16(size);
    if (g_TempArena != 0 && g_TempArenaLeft >= 0 && rounded <= static_cast<uint64_t>(g_TempArenaLeft)) {
        console::Addr block = g_TempArena;
        g_TempArena += static_cast<uint32_t>(rounded);
        g_TempArenaLeft -= static_cast<int32_t>(rounded);
        return console::ToHost(block);
    }
    return MainArenaAlloc(size);
}

void ArenaMark()
{
    g_ArenaMark = g_ArenaPtr;
}

void ArenaRelease()
{
    UnpoisonReleased(g_ArenaMark, g_ArenaPtr);
    g_ArenaPtr = g_ArenaMark;
}

void ArenaReset()
{
    if (g_arenaStart == 0)
        InitArenas();
    const console::Addr top = g_ArenaPtr;
    g_ArenaPtr = g_ArenaBase != 0 ? g_ArenaBase : g_arenaStart;
    UnpoisonReleased(g_ArenaPtr, top);
}

void* ArenaTop()
{
    return console::ToHost(g_ArenaTopOverride != 0 ? g_ArenaTopOverride : g_ArenaPtr);
}

void TempArenaSet(void* pointer, int32_t size)
{
    if (!pointer || size <= 0) {
        TempArenaOff();
        return;
    }
    std::memset(pointer, 0, static_cast<size_t>(size));
    console::Addr start = console::ToConsole(pointer);
    console::Addr aligned = (start + kArenaAlign - 1) & ~(kArenaAlign - 1);
    g_TempArena = aligned;
    g_TempArenaLeft = size - static_cast<int32_t>(aligned - start);
}

void TempArenaOff()
{
    g_TempArena = 0;
    g_TempArenaLeft = 0;
}

uint64_t HighArenaLeft()
{
    if (g_arenaStart == 0)
        InitArenas();
    return g_highArenaEnd - g_HighArena;
}

void* HighArenaAlloc(uint32_t size)
{
    if (g_arenaStart == 0)
        InitArenas();
    // mended: sizes were not rounded, so a model of an odd size left every
    // later one misaligned; they are rounded like the main arena's.
    uint64_t rounded = RoundUp16(size);
    // mended: the high arena has an end; passing it stops the program instead
    // of writing over whatever console RAM holds above it.
    if (g_HighArena + rounded > g_highArenaEnd) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "the high arena is full (next free byte 0x%08X, %u bytes asked, %u left)", g_HighArena,
                      size, g_highArenaEnd - g_HighArena);
        Stop(message);
    }
    console::Addr block = g_HighArena;
    g_HighArena += static_cast<uint32_t>(rounded);
    return console::ToHost(block);
}
