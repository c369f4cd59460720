/*
 * Defines the boot queues, the first-controller slot and a main-arena bump allocator. The
 * allocator reserves its 5 MiB of console RAM lazily, on the first ArenaReset or ArenaAlloc.
 * SetVideoMode rescales the viewports before passing the mode on.
 */
#include "data/boot.h"

#include "data/viewports.h"
#include "platform/os/console_address.h"
#include "platform/os/os_services.h"

OSMesgQueue g_MainMesgQueue;
OSMesgQueue g_ForwardMesgQueue;
int32_t g_FirstController = -1;

uint32_t g_ArenaPtr = 0;
uint32_t g_ArenaBase = 0;
uint32_t g_ArenaEnd = 0;

namespace {

constexpr uint32_t kMainArenaSize = 5 * 1024 * 1024;

uint32_t g_arenaStart = 0;

uint32_t ArenaStart()
{
    // A zero start means nothing is reserved yet, so both entry points reserve it here.
    if (g_arenaStart == 0) {
        g_arenaStart = console::ToConsole(console::RamReserve(kMainArenaSize, 16, "Main arena"));
        g_ArenaPtr = g_arenaStart;
        g_ArenaEnd = g_arenaStart + kMainArenaSize;
    }
    return g_arenaStart;
}

}  // namespace

void ArenaReset()
{
    uint32_t start = ArenaStart();
    g_ArenaPtr = g_ArenaBase != 0 ? g_ArenaBase : start;
}

void* ArenaAlloc(uint32_t size)
{
    ArenaStart();
    // Example: size 20 rounds to 32.
    uint32_t rounded = (size + 15u) & ~15u;
    // The console ran on into the resource banks; here the block ends.
    if (rounded > g_ArenaEnd - g_ArenaPtr)
        console::AddressFault("main arena exhausted by a request of", size);
    void* block = console::ToHost(g_ArenaPtr);
    g_ArenaPtr += rounded;
    return block;
}

void SetVideoMode(OSViMode* mode, int32_t width, int32_t height)
{
    SetViewportScale(width, height);
    OSViSetMode(mode);
}
