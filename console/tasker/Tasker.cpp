/*
 * Runs cooperative tasks, each on a private stack carved from one allocator block, and all
 * returning to one shared scheduler context. TaskCreate builds the block and links the record into
 * the list. TaskSchedulerPass walks the list, counts down each selected task's wait and switches
 * into those that reach zero. A task comes back through ReturnToScheduler: from TaskSleep its
 * context is saved, while after its entry returns or it kills itself it is only marked, and the
 * pass frees it once control is back. All state sits in g_tasker, which TaskerInit resets.
 */
#include "console/tasker/Tasker.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "console/os/console_address.h"
#include "console/tasker/support_lib.h"

namespace {

constexpr const char* kSourceFile = "tasker/Source/Tasker";
constexpr uint32_t kPage = console::kPageSize;

// Everything the Tasker keeps between calls; TaskerInit replaces it whole, so no setting or hook
// survives a re-init.
struct TaskerState {
    TaskRecord* head = nullptr;
    TaskRecord* current = nullptr;
    TaskRecord* iterator = nullptr;  // the task the running pass looks at
    int count = 0;
    uint32_t memType = 0;
    // Words a painted check needs untouched; painting also adds this many words (1024 words = 4096
    // bytes) to each new stack.
    uint32_t marginWords = 1024;
    bool painting = false;
    // A task runs only when its class bits under filterMask equal filterValue; with both 0, every
    // runnable task passes.
    uint32_t filterValue = 0;
    uint32_t filterMask = 0;
    uint32_t hookFilterValue = 0;
    uint32_t hookFilterMask = 0;
    TaskPassHook beforePass = nullptr;
    TaskPassHook afterPass = nullptr;
    TaskHook switchIn = nullptr;
    TaskHook switchOut = nullptr;
    TaskHook corruption = nullptr;
    // Context of whoever called TaskSchedulerPass; every task switch out lands back here.
    TaskContext scheduler{};
};

TaskerState g_tasker;

bool PassesHookFilter(const TaskRecord* task)
{
    return (task->taskClass & g_tasker.hookFilterMask) == g_tasker.hookFilterValue;
}

void CallSwitchOut(TaskRecord* task)
{
    if (g_tasker.switchOut && PassesHookFilter(task))
        g_tasker.switchOut(task);
}

// Without a hook the failure goes to AssertFail; with one, the hook returns and the caller carries
// on switching.
void ReportCorruption(TaskRecord* task)
{
    if (g_tasker.corruption)
        g_tasker.corruption(task);
    else
        AssertFail("!\"TSK STACK CORRUPTION\"", kSourceFile, __LINE__);
}

// Control goes back to the scheduler; the task's context is saved unless the
// task is finished with its stack for good.
void ReturnToScheduler(TaskRecord* task, bool finished)
{
    if (TaskCheckStack(task))
        ReportCorruption(task);
    if (finished)
        ContextJump(&g_tasker.scheduler, nullptr, 0);
    ContextSwitch(&task->context, &g_tasker.scheduler, nullptr, 0);
}

// First code on a new task's stack, installed by ContextMake. When the entry returns, the task
// runs the switch-out hook, marks itself for freeing and leaves without saving, so the pass frees
// its block.
void TaskStart(void* argument)
{
    auto* task = static_cast<TaskRecord*>(argument);
    task->entry(task);
    CallSwitchOut(task);
    task->flags |= kTaskKillPending;
    ReturnToScheduler(task, true);
}

void Unlink(TaskRecord* task)
{
    if (task->prev)
        task->prev->next = task->next;
    else
        g_tasker.head = task->next;
    if (task->next)
        task->next->prev = task->prev;
    task->next = task->prev = nullptr;
}

// Must not run on the current task, whose stack it would free; the guard page is made writable
// again before the block goes back.
void FreeTask(TaskRecord* task)
{
    Unlink(task);
    mprotect(task->guardPage, kPage, PROT_READ | PROT_WRITE);
    ContextForgetStack(task->stackBase, task->stackSize);
    if (!GalFree(task->handle))
        AssertFail("GalRet", kSourceFile, __LINE__);
    --g_tasker.count;
}

// Rounds up to the strictest fundamental alignment; with an alignment of 16, 20 becomes 32 and 32
// stays 32.
uint64_t AlignPiece(uint64_t size)
{
    constexpr uint64_t kAlign = alignof(std::max_align_t);
    return (size + kAlign - 1) & ~(kAlign - 1);
}

// Each word holds its own index, so TaskCheckStack can count untouched words from the base upward.
void Paint(TaskRecord* task)
{
    auto* words = reinterpret_cast<uint32_t*>(task->stackBase);
    for (uint32_t i = 0; i < task->stackSize / 4; ++i)
        words[i] = i;
}

}  // namespace

// Tasks still listed are forgotten, not freed, and the margin returns to 1024 words.
int TaskerInit(uint32_t memType)
{
    g_tasker = TaskerState{};
    g_tasker.memType = memType;
    g_tasker.marginWords = 4096 / 4;
    return 1;
}

// Returns null when a size exceeds 32 bits or the allocation or lock fails. Otherwise the record
// sits at the block start and the extra area after it, and the stack runs from one page past the
// guard to the block end.
TaskRecord* TaskCreate(uint32_t taskClass, TaskEntry entry, uint32_t stackSize, uint32_t extraSize,
                       uintptr_t value)
{
    // mended: 64-bit code overruns stacks sized for the console at once.
    uint64_t stack = stackSize < kTaskMinStack ? kTaskMinStack : stackSize;
    if (g_tasker.painting)
        stack += g_tasker.marginWords * 4;

    // mended: the pieces are rounded to the host's strictest alignment, as the
    // work RAM type aligns only to 4 and an odd extra size used to leave the
    // records of this block and of every block below it misaligned; a size
    // that cannot fit one block is refused instead of wrapping round.
    // The stack piece also holds the guard page and the slack needed to put
    // that page on a page boundary.
    uint64_t extraBytes = AlignPiece(extraSize);
    uint64_t stackBytes = AlignPiece(stack + 2 * kPage);
    if (extraBytes > UINT32_MAX || stackBytes > UINT32_MAX)
        return nullptr;
    // The fourth entry ends the list; its offset, filled in by the allocator, is used below as the
    // block end.
    GalPiece pieces[] = {
        {static_cast<uint32_t>(AlignPiece(sizeof(TaskRecord))), 0},
        {static_cast<uint32_t>(extraBytes), 0},
        {static_cast<uint32_t>(stackBytes), 0},
        {0xFFFFFFFF, 0},
    };
    GalHandle handle = GalAllocCompound(pieces, g_tasker.memType, "TASK");
    if (handle == kGalNoHandle)
        return nullptr;
    auto* block = static_cast<uint8_t*>(GalLock(handle));
    if (!block)
        return nullptr;

    auto* task = new (block) TaskRecord{};
    uint8_t* blockEnd = block + pieces[3].offset;
    auto stackPiece = reinterpret_cast<uintptr_t>(block + pieces[2].offset);
    // Rounds up to a page boundary: with 4096-byte pages, 0x10010 becomes 0x11000.
    task->guardPage = reinterpret_cast<uint8_t*>((stackPiece + kPage - 1) & ~uintptr_t{kPage - 1});
    task->taskClass = taskClass;
    task->flags =
        kTaskNotStarted | kTaskKillable | kTaskRunnable | (g_tasker.painting ? uint32_t{kTaskPainted} : 0u);
    task->entry = entry;
    task->handle = handle;
    task->stackBase = task->guardPage + kPage;
    // Alignment slack the guard did not use becomes extra stack, so stackSize is never below the
    // requested stack.
    task->stackSize = static_cast<uint32_t>(blockEnd - task->stackBase);
    task->extra = extraSize ? block + pieces[1].offset : nullptr;
    // The pass decrements before it tests, so a wait of 1 runs the task in the first pass that
    // selects it.
    task->wait = 1;
    task->margin = static_cast<uint16_t>(g_tasker.marginWords);
    task->value = value;

    ContextForgetStack(task->stackBase, task->stackSize);
    if (task->flags & kTaskPainted)
        Paint(task);
    else
        *reinterpret_cast<uint32_t*>(task->stackBase) = TaskStackGuard;
    mprotect(task->guardPage, kPage, PROT_NONE);

    if (TaskRecord* creator = g_tasker.current) {
        task->prev = creator;
        task->next = creator->next;
        if (creator->next)
            creator->next->prev = task;
        creator->next = task;
    } else {
        task->next = g_tasker.head;
        if (g_tasker.head)
            g_tasker.head->prev = task;
        g_tasker.head = task;
    }
    ++g_tasker.count;
    return task;
}

// A task runs only if it is runnable and passes the filter and its wait reaches zero; the && stops
// before the decrement, so a skipped task keeps its wait. TaskSleep(3) goes 3→2→1→0 and resumes in
// the third selecting pass.
void TaskSchedulerPass()
{
    if (g_tasker.beforePass)
        g_tasker.beforePass();
    TaskRecord* task = g_tasker.head;
    while (task) {
        g_tasker.iterator = task;
        bool selected =
            (task->flags & kTaskRunnable) && (task->taskClass & g_tasker.filterMask) == g_tasker.filterValue;
        if (!selected || --task->wait != 0) {
            task = task->next;
            continue;
        }
        g_tasker.current = task;
        if (g_tasker.switchIn && PassesHookFilter(task))
            g_tasker.switchIn(task);
        // The context is built on first run, not at creation, so TaskSetEntry can restart a task
        // just by setting this flag again.
        if (task->flags & kTaskNotStarted) {
            task->flags &= ~kTaskNotStarted;
            ContextMake(&task->context, task->stackBase, task->stackSize, TaskStart, task);
        }
        ContextSwitch(&g_tasker.scheduler, &task->context, task->stackBase, task->stackSize);
        g_tasker.current = nullptr;
        // Read after the switch, since tasks the run created were linked right after this one.
        TaskRecord* next = task->next;
        if (task->flags & kTaskKillPending)
            FreeTask(task);
        task = next;
    }
    g_tasker.iterator = nullptr;
    if (g_tasker.afterPass)
        g_tasker.afterPass();
    g_tasker.current = nullptr;
}

void TaskSleep(int32_t passes)
{
    TaskRecord* task = g_tasker.current;
    if (!task) {
        // mended: a wait outside any task has no context to save; going on
        // would run the scheduler's switch on a null task.
        std::fprintf(stderr, "quarnel: fatal: TaskSleep called outside any task\n");
        std::fflush(stderr);
        std::abort();
    }
    if (TaskCheckStack(task))
        ReportCorruption(task);
    CallSwitchOut(task);
    task->wait = passes;
    ReturnToScheduler(task, false);
}

// The running task's stack is still in use, so it is only marked and the pass frees it; any other
// task is freed at once.
void TaskKill(TaskRecord* task)
{
    if (task == g_tasker.current) {
        task->flags |= kTaskKillPending;
        ReturnToScheduler(task, true);
        return;
    }
    FreeTask(task);
}

void TaskKillCurrent()
{
    if (g_tasker.current)
        TaskKill(g_tasker.current);
}

// Unlike TaskKill, this spares tasks without kTaskKillable. A matching current task is counted but
// leaves last and is freed by the pass.
int TaskKillByClass(TaskRecord* except, uint32_t value, uint32_t mask)
{
    int killed = 0;
    bool killSelf = false;
    TaskRecord* task = g_tasker.head;
    while (task) {
        TaskRecord* next = task->next;
        if (task != except && (task->flags & kTaskKillable) && (task->taskClass & mask) == value) {
            ++killed;
            if (task == g_tasker.current)
                killSelf = true;
            else
                FreeTask(task);
        }
        task = next;
    }
    if (killSelf) {
        g_tasker.current->flags |= kTaskKillPending;
        ReturnToScheduler(g_tasker.current, true);
    }
    return killed;
}

// For another task the flag makes its next run start fresh at the new entry, dropping any saved
// context, even mid-sleep.
void TaskSetEntry(TaskRecord* task, TaskEntry entry)
{
    task->entry = entry;
    if (task != g_tasker.current) {
        task->flags |= kTaskNotStarted;
        return;
    }
    // Restart at once on the task's fresh stack; the old frames are dropped.
    ContextMake(&task->context, task->stackBase, task->stackSize, TaskStart, task);
    CallOnStack(&task->context, task->stackBase, task->stackSize);
}

TaskRecord* TaskFindByClass(TaskRecord* except, uint32_t value, uint32_t mask)
{
    for (TaskRecord* task = g_tasker.head; task; task = task->next) {
        if (task != except && (task->taskClass & mask) == value)
            return task;
    }
    return nullptr;
}

// Next is taken first, so the function may kill the task it is given.
void TaskForEachByClass(uint32_t value, uint32_t mask, void (*function)(TaskRecord* task))
{
    for (TaskRecord* task = g_tasker.head; task;) {
        TaskRecord* next = task->next;
        if ((task->taskClass & mask) == value)
            function(task);
        task = next;
    }
}

void TaskSuspend(TaskRecord* task)
{
    task->flags &= ~kTaskRunnable;
}
void TaskResume(TaskRecord* task)
{
    task->flags |= kTaskRunnable;
}

TaskRecord* TaskCurrent()
{
    return g_tasker.current;
}
TaskRecord* TaskListHead()
{
    return g_tasker.head;
}
bool TaskIsCurrent(const TaskRecord* task)
{
    return task && task == g_tasker.current;
}
int TaskCount()
{
    return g_tasker.count;
}

void TaskSetRunFilter(uint32_t value, uint32_t mask)
{
    g_tasker.filterValue = value;
    g_tasker.filterMask = mask;
}

void TaskSetPassHooks(TaskPassHook before, TaskPassHook after)
{
    g_tasker.beforePass = before;
    g_tasker.afterPass = after;
}

void TaskSetSwitchHooks(TaskHook switchIn, TaskHook switchOut)
{
    g_tasker.switchIn = switchIn;
    g_tasker.switchOut = switchOut;
}

void TaskSetHookFilter(uint32_t value, uint32_t mask)
{
    g_tasker.hookFilterValue = value;
    g_tasker.hookFilterMask = mask;
}

void TaskSetCorruptionHook(TaskHook hook)
{
    g_tasker.corruption = hook;
}
void TaskSetPainting(bool on)
{
    g_tasker.painting = on;
}
// Stores words: 4096 bytes gives 1024. Only tasks created afterwards copy it into margin.
void TaskSetMargin(uint32_t bytes)
{
    g_tasker.marginWords = bytes / 4;
}

// An unpainted stack is broken when its base guard word changed. A painted one counts the words
// still holding their index and stores highWater; it is broken below margin untouched words. A
// 131072-byte stack with 1024 untouched gives highWater 126976, which is not broken at margin
// 1024.
bool TaskCheckStack(TaskRecord* task)
{
    const auto* words = reinterpret_cast<const uint32_t*>(task->stackBase);
    if (!(task->flags & kTaskPainted))
        return words[0] != TaskStackGuard;
    uint32_t untouched = 0;
    while (untouched < task->stackSize / 4 && words[untouched] == untouched)
        ++untouched;
    task->highWater = task->stackSize - 4 * untouched;
    return untouched < task->margin;
}
