#include "console/tasker/task_context.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define QUARNEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARNEL_ASAN 1
#endif
#endif

#if defined(QUARNEL_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

#if defined(QUARNEL_ASAN)
// The process's own stack, as the sanitizer reported it on the first switch
// away from it: a switch back to the process names it.
const void* g_processStackBase = nullptr;
size_t g_processStackSize = 0;
#endif

void BeforeSwitch(void** fakeStackSave, const void* base, uint32_t size)
{
#if defined(QUARNEL_ASAN)
    if (!base) {
        base = g_processStackBase;
        size = static_cast<uint32_t>(g_processStackSize);
    }
    __sanitizer_start_switch_fiber(fakeStackSave, base, size);
#else
    (void)fakeStackSave;
    (void)base;
    (void)size;
#endif
}

}  // namespace

void ContextArrived(TaskContext* self)
{
#if defined(QUARNEL_ASAN)
    const void* fromBase = nullptr;
    size_t fromSize = 0;
    __sanitizer_finish_switch_fiber(self ? self->fakeStack : nullptr, &fromBase, &fromSize);
    if (!g_processStackBase) {
        g_processStackBase = fromBase;
        g_processStackSize = fromSize;
    }
#else
    (void)self;
#endif
}

void ContextSwitch(TaskContext* from, TaskContext* to, const void* toStackBase, uint32_t toStackSize)
{
    BeforeSwitch(&from->fakeStack, toStackBase, toStackSize);
    swapcontext(&from->uc, &to->uc);
    ContextArrived(from);
}

void ContextJump(TaskContext* to, const void* toStackBase, uint32_t toStackSize)
{
    BeforeSwitch(nullptr, toStackBase, toStackSize);
    setcontext(&to->uc);
    __builtin_trap();  // setcontext only returns on failure
}

namespace {

struct StartRecord {
    void (*function)(void*);
    void* argument;
};

// One start record per context being made; a context is made right before it
// first runs, so a small ring is plenty and nothing is allocated.
StartRecord g_starts[64];
unsigned g_nextStart = 0;

void StartEntry(unsigned hi, unsigned lo)
{
    auto* start = reinterpret_cast<StartRecord*>((static_cast<uintptr_t>(hi) << 32) | lo);
    void (*function)(void*) = start->function;
    void* argument = start->argument;
    ContextArrived(nullptr);
    function(argument);
    __builtin_trap();  // a task body never returns here: it switches away for good
}

}  // namespace

void ContextMake(TaskContext* context, void* stackBase, uint32_t stackSize, void (*function)(void*),
                 void* argument)
{
    StartRecord* start = &g_starts[g_nextStart++ % (sizeof g_starts / sizeof g_starts[0])];
    start->function = function;
    start->argument = argument;
    getcontext(&context->uc);
    context->uc.uc_stack.ss_sp = stackBase;
    context->uc.uc_stack.ss_size = stackSize - 16;
    context->uc.uc_link = nullptr;
    context->fakeStack = nullptr;
    auto bits = reinterpret_cast<uintptr_t>(start);
    makecontext(&context->uc, reinterpret_cast<void (*)()>(StartEntry), 2, static_cast<unsigned>(bits >> 32),
                static_cast<unsigned>(bits & 0xFFFFFFFFu));
}

void ContextForgetStack(void* base, uint32_t size)
{
#if defined(QUARNEL_ASAN)
    __asan_unpoison_memory_region(base, size);
#else
    (void)base;
    (void)size;
#endif
}
