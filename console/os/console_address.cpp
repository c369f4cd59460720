#include "console/os/console_address.h"

#include <sys/mman.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/tasker/task_context.h"

// The linker defines these for a section whose name is a C identifier; they
// are weak so that a program without any static console record still links.
extern "C" {
extern char __start_quarnel_console_static[] __attribute__((weak));
extern char __stop_quarnel_console_static[] __attribute__((weak));
}

namespace console {
namespace {

struct Window {
    uint8_t* base = nullptr;
    size_t size = 0;
};

Window g_windows[kWindowCount];
size_t g_ramUsed = 0;  // bump offset into console RAM
size_t g_ramReleases = 0;
// The static records as the program was loaded with them.
uint8_t* g_staticAtStart = nullptr;

uintptr_t Bits(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Console RAM from `from` to `to` made readable and writable again, with no
// stack frames the sanitizer remembers in it.
void GiveBack(size_t from, size_t to)
{
    if (to <= from)
        return;
    uint8_t* start = g_windows[kRamWindow].base + (from & ~size_t{kPageSize - 1});
    uint8_t* end = g_windows[kRamWindow].base + to;
    mprotect(start, static_cast<size_t>(end - start), PROT_READ | PROT_WRITE);
    ContextForgetStack(g_windows[kRamWindow].base + from, static_cast<uint32_t>(to - from));
}

}  // namespace

[[noreturn]] void AddressFault(const char* what, uint64_t value)
{
    std::fprintf(stderr, "quarnel: fatal: %s 0x%08" PRIX64 "\n", what, value);
    std::fflush(stderr);
    std::abort();
}

void RamInit()
{
    if (g_windows[kRamWindow].base)
        return;
    void* block =
        mmap(nullptr, kRamSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        AddressFault("cannot reserve console RAM of size", kRamSize);
    auto* base = static_cast<uint8_t*>(block);
    // The first page is never handed out and traps, so address 0 stays null
    // and a null host pointer that slipped past a check faults at once.
    mprotect(base, kPageSize, PROT_NONE);
    g_windows[kRamWindow] = {base, kRamSize};
    g_ramUsed = kPageSize;

    if (__start_quarnel_console_static && __stop_quarnel_console_static) {
        auto* start = reinterpret_cast<uint8_t*>(__start_quarnel_console_static);
        size_t size = static_cast<size_t>(__stop_quarnel_console_static - __start_quarnel_console_static);
        if (size >= kWindowSpan)
            AddressFault("static console records exceed a window:", size);
        g_windows[kStaticWindow] = {start, size};
        g_staticAtStart = static_cast<uint8_t*>(std::malloc(size ? size : 1));
        if (!g_staticAtStart)
            AddressFault("cannot keep the static console records of size", size);
        std::memcpy(g_staticAtStart, start, size);
    }
}

void* RamReserve(size_t size, size_t align, const char* name)
{
    RamInit();
    if (align == 0 || (align & (align - 1)) != 0)
        AddressFault("console RAM alignment is not a power of two:", align);
    size_t start = (g_ramUsed + align - 1) & ~(align - 1);
    // The last page stays free too, so every end pointer fits in 24 bits.
    if (start > kRamSize - kPageSize || size > kRamSize - kPageSize - start) {
        std::fprintf(stderr, "quarnel: fatal: console RAM exhausted by \"%s\" (%zu bytes, %zu in use)\n",
                     name ? name : "?", size, g_ramUsed);
        std::fflush(stderr);
        std::abort();
    }
    g_ramUsed = start + size;
    return g_windows[kRamWindow].base + start;
}

size_t RamMark()
{
    RamInit();
    return g_ramUsed;
}

void RamRelease(size_t mark)
{
    if (mark < kPageSize || mark > g_ramUsed)
        AddressFault("console RAM release to a mark never taken:", mark);
    // mended: pages a task had locked as its stack guard stayed locked when
    // the RAM under them was released, so the next block handed out over
    // them faulted at its first write.
    GiveBack(mark, g_ramUsed);
    g_ramUsed = mark;
    ++g_ramReleases;
}

void RamRestart()
{
    RamInit();
    GiveBack(kPageSize, g_ramUsed);
    // Released pages read as zero again, as console RAM does at start.
    madvise(g_windows[kRamWindow].base + kPageSize, g_ramUsed - kPageSize, MADV_DONTNEED);
    g_ramUsed = kPageSize;
    ++g_ramReleases;
    for (unsigned window = 0; window < kWindowCount; ++window) {
        if (window != kRamWindow && window != kStaticWindow)
            g_windows[window] = {};
    }
    if (g_staticAtStart) {
        // Records a pool had marked free for the sanitizer are ordinary
        // memory again.
        ContextForgetStack(g_windows[kStaticWindow].base,
                           static_cast<uint32_t>(g_windows[kStaticWindow].size));
        std::memcpy(g_windows[kStaticWindow].base, g_staticAtStart, g_windows[kStaticWindow].size);
    }
}

size_t RamReleaseCount()
{
    return g_ramReleases;
}

void MapWindow(unsigned window, void* base, size_t size)
{
    RamInit();
    if (window == kRamWindow || window >= kWindowCount)
        AddressFault("cannot map console window", window);
    if (size >= kWindowSpan)
        AddressFault("console window too large:", size);
    g_windows[window] = {static_cast<uint8_t*>(base), size};
}

void UnmapWindow(unsigned window)
{
    if (window == kRamWindow || window >= kWindowCount)
        AddressFault("cannot unmap console window", window);
    g_windows[window] = {};
}

void* WindowBase(unsigned window)
{
    RamInit();
    return window < kWindowCount ? g_windows[window].base : nullptr;
}

size_t WindowSize(unsigned window)
{
    RamInit();
    return window < kWindowCount ? g_windows[window].size : 0;
}

void* ToHost(Addr address)
{
    if (address == 0)
        return nullptr;
    RamInit();
    unsigned window = address >> kWindowShift;
    uint32_t offset = address & kOffsetMask;
    if ((address & kSegmentMask) != 0 || window >= kWindowCount)
        AddressFault("console address outside every window:", address);
    const Window& w = g_windows[window];
    if (!w.base || offset > w.size || (window == kRamWindow && offset < kPageSize))
        AddressFault("console address outside every window:", address);
    return w.base + offset;
}

bool IsReadable(Addr address, uint64_t bytes)
{
    if (address == 0)
        return false;
    RamInit();
    const unsigned window = address >> kWindowShift;
    const uint32_t offset = address & kOffsetMask;
    if ((address & kSegmentMask) != 0 || window >= kWindowCount)
        return false;
    const Window& w = g_windows[window];
    return w.base && !(window == kRamWindow && offset < kPageSize) && offset + bytes <= w.size;
}

Addr ToConsole(const void* pointer)
{
    if (!pointer)
        return 0;
    RamInit();
    uintptr_t p = Bits(pointer);
    for (unsigned i = 0; i < kWindowCount; ++i) {
        const Window& w = g_windows[i];
        if (!w.base || p < Bits(w.base) || p - Bits(w.base) > w.size)
            continue;
        uint32_t offset = static_cast<uint32_t>(p - Bits(w.base));
        if (offset >= kWindowSpan || (i == kRamWindow && offset < kPageSize))
            break;
        return (static_cast<Addr>(i) << kWindowShift) | offset;
    }
    AddressFault("host pointer outside every console window:", p);
}

bool IsAddressable(const void* pointer)
{
    RamInit();
    uintptr_t p = Bits(pointer);
    for (const Window& w : g_windows) {
        if (w.base && p >= Bits(w.base) && p - Bits(w.base) <= w.size)
            return true;
    }
    return false;
}

}  // namespace console
