#include "console/console_memory_setup.h"

#include <sys/mman.h>

#include <cstring>

#include "console/gal/gal.h"
#include "console/os/console_address.h"
#include "console/tasker/Tasker.h"
#include "console/tasker/support_lib.h"
#include "console/tasker/task_context.h"

namespace {

// Enough for a dozen tasks at the host's stack size, the most the game runs
// at once being seven.
constexpr uint32_t kWorkRamMinimum = 12 * (kTaskMinStack + 3 * 4096 + 4096);

GalMemType g_workRam;
// The block, kept for a console set up again, and the release count when
// it was reserved.
void* g_workRamBlock = nullptr;
uint32_t g_workRamBlockSize = 0;
size_t g_workRamReleases = 0;

// mended: defragmentation slides blocks down over ranges that can overlap.
void MoveBytes(void* destination, const void* source, uint32_t length)
{
    std::memmove(destination, source, length);
}

}  // namespace

void ConsoleMemorySetup(uint32_t size)
{
    SupportLibStartup();
    // mended: the console's 512 KB held 4 KB stacks; the host's are larger.
    if (size < kWorkRamMinimum)
        size = kWorkRamMinimum;
    // mended: each set-up took a new block of console RAM and never gave
    // the old one back, so a console set up again (a restart, each race a
    // test process runs) ran out of RAM after a few; the block is reused
    // while it is held and large enough.
    if (g_workRamBlock == nullptr || size > g_workRamBlockSize ||
        g_workRamReleases != console::RamReleaseCount()) {
        g_workRamBlock = console::RamReserve(size, console::kPageSize, "Work Ram");
        g_workRamBlockSize = size;
        g_workRamReleases = console::RamReleaseCount();
    }
    void* block = g_workRamBlock;
    // mended: the tasks of the set-up before were dropped with their stack
    // guard pages still locked, so the first task block handed out over one
    // of them faulted; the block is given back whole.
    mprotect(block, g_workRamBlockSize, PROT_READ | PROT_WRITE);
    ContextForgetStack(block, g_workRamBlockSize);
    g_workRam = GalMemType{};
    g_workRam.base = console::ToConsole(block);
    g_workRam.size = size;
    g_workRam.typeId = kWorkRamType;
    g_workRam.name = "Work Ram";
    g_workRam.alignment = 4;
    g_workRam.copy = MoveBytes;
    GalAddMemType(&g_workRam);
    GalSetDebugLevel(1);
    TaskerInit(kTaskMemType);
}
