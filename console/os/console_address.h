// Console address space.
//
// The game keeps addresses in 32-bit words: display lists, relocated data
// blocks, file records, allocator headers. On a 64-bit host those words can
// never hold a host pointer, so they hold console addresses instead, and this
// module is the one place that turns them into host pointers and back.
//
// A console address is split like this:
//   bits 28-31  window (0-7 mapped; 8-15 never mapped, because bit 31 is a
//               flag in several address words and is masked off by the code
//               that owns the flag before it translates the address)
//   bits 24-27  zero for a plain address (display lists use them as segment
//               numbers and resolve the segment before translating)
//   bits  0-23  offset into the window (at most 16 MB)
//
// Windows:
//   0  console RAM: one block reserved at start-up that holds every arena,
//      heap, frame task, pool and task stack. Its first and last pages are
//      never handed out, so address 0 stays null and every end pointer of a
//      reserved range still fits in 24 bits.
//   1  the data image (0x10000000), mapped by the data loader.
//   2  records in static storage that display lists and address words refer
//      to; they are declared with CONSOLE_STATIC and the linker gathers them
//      into one section.
//   3-7 free for later use.
//
// Translating an address outside every mapped window, or a host pointer
// outside every window, is a programming error: the program stops with a
// message naming the value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

using Addr = uint32_t;

inline constexpr unsigned kWindowShift = 28;
inline constexpr uint32_t kWindowSpan = 1u << 24;  // 16 MB
inline constexpr uint32_t kOffsetMask = kWindowSpan - 1;
inline constexpr uint32_t kSegmentMask = 0x0F000000;
inline constexpr unsigned kWindowCount = 8;
inline constexpr unsigned kRamWindow = 0;
inline constexpr unsigned kImageWindow = 1;
inline constexpr unsigned kStaticWindow = 2;
inline constexpr Addr kImageBase = kImageWindow << kWindowShift;

// The window an address lies in, and its offset inside that window.
constexpr unsigned WindowOf(Addr address)
{
    return address >> kWindowShift;
}
constexpr uint32_t OffsetOf(Addr address)
{
    return address & kOffsetMask;
}
inline constexpr uint32_t kPageSize = 4096;
inline constexpr uint32_t kRamSize = kWindowSpan;

// Reserves the console RAM block (once; later calls do nothing) and maps the
// static-record section. Every other call below starts it when needed.
void RamInit();

// Takes `size` bytes aligned to `align` (a power of two) from console RAM, for
// the lifetime of the process or until RamRelease. Running out is fatal and
// names the requester.
void* RamReserve(size_t size, size_t align, const char* name);

// Bulk release of everything reserved after a mark (used by tests).
size_t RamMark();
void RamRelease(size_t mark);
// Puts console RAM back as the program found it at start: nothing reserved,
// every page writable and reading zero, the data image and windows 3-7
// unmapped and the static records as the program was loaded with them.
void RamRestart();
// How many bulk releases there have been: a block kept across calls is still
// held only while this has not moved since it was reserved.
size_t RamReleaseCount();

// Makes a host range addressable as window 1..7 (0 is console RAM).
void MapWindow(unsigned window, void* base, size_t size);
void UnmapWindow(unsigned window);

// Host base and mapped size of a window; size 0 when unmapped.
void* WindowBase(unsigned window);
size_t WindowSize(unsigned window);

// Console address to host pointer; 0 gives null. An end pointer (offset equal
// to the window's size) is allowed.
void* ToHost(Addr address);

// True when `bytes` bytes from the console address lie inside a mapped
// window, by the rules ToHost applies: a caller following addresses from
// outside data asks this before it converts.
bool IsReadable(Addr address, uint64_t bytes);

// Host pointer to console address; null gives 0.
Addr ToConsole(const void* pointer);

// True when the pointer lies inside a mapped window (end pointers included).
bool IsAddressable(const void* pointer);

// Stops the program with a message naming the offending value.
[[noreturn]] void AddressFault(const char* what, uint64_t value);

template <typename T> T* ToHostAs(Addr address)
{
    return static_cast<T*>(ToHost(address));
}

}  // namespace console

// A 4-byte pointer field for records whose layout is fixed by a file or a
// display list. It holds a console address.
template <typename T> struct ConsolePtr {
    console::Addr addr = 0;

    T* get() const { return console::ToHostAs<T>(addr); }
    void set(const T* pointer) { addr = console::ToConsole(pointer); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return addr != 0; }

    static ConsolePtr From(const T* pointer)
    {
        ConsolePtr p;
        p.set(pointer);
        return p;
    }
};
static_assert(sizeof(ConsolePtr<int>) == 4);

// Places a static record where console addresses can reach it (window 2).
#define CONSOLE_STATIC __attribute__((section("quarnel_console_static"), used, aligned(16)))
