#include "console/debug_print.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"

namespace {

// Console threads ask for these; TaskCreate raises the stack to what the host
// needs.
constexpr uint32_t kThreadStack = 4096;
constexpr uint32_t kThreadExtra = 4096;

uint32_t g_taskCounter = 0;

int LogWord(const void* p)
{
    return static_cast<int>(reinterpret_cast<uintptr_t>(p));
}

// mended: a flag remembered that the retrace task was made, and outlived the
// Tasker when the console was set up again, so after a restart no retrace
// task ran (and each race test after the first in a process went otherwise);
// the Tasker's own list is asked instead.
bool RetraceTaskExists()
{
    for (TaskRecord* task = TaskListHead(); task != nullptr; task = task->next) {
        if (task->entry == RetraceTask)
            return true;
    }
    return false;
}

}  // namespace

void OSCreateThread(OSThreadRecord* thread, int32_t id, OSThreadEntry entry, void* arg, void* stack,
                    int32_t priority)
{
    DebugPrintf("OSCreateThread: ThreadAddr=%d, ID=%d FuncAddr=%d, Args=%d, Stack=%d, Prio %d.\n",
                LogWord(thread), id, LogWord(reinterpret_cast<const void*>(entry)), LogWord(arg),
                LogWord(stack), priority);
    auto value = reinterpret_cast<uintptr_t>(arg);
    TaskCreate(g_taskCounter, entry, kThreadStack, kThreadExtra, value);
    ++g_taskCounter;
    if (!RetraceTaskExists()) {
        TaskCreate(g_taskCounter, RetraceTask, kThreadStack, kThreadExtra, value);
        ++g_taskCounter;
    }
}

void OSDestroyThread(OSThreadRecord* thread)
{
    DebugPrintf("OSDestroyThread %d.\n", LogWord(thread));
}

void OSStartThread(OSThreadRecord*)
{
}
void OSSetThreadPri(OSThreadRecord*, int32_t)
{
}
