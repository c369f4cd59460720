// The Tasker: the game's console threads as cooperative tasks.
//
// Every task runs on a private stack inside the one operating-system thread of
// the process. `TaskSchedulerPass` walks the task list and switches into every
// runnable task whose wait counter runs out; the task runs until it calls
// `TaskSleep`, returns from its entry, or kills itself, and control then comes
// back to the scheduler. No task is ever interrupted, so nothing is locked.
//
// List order is run order. A task created while another task runs is linked
// right after its creator, so it first runs later in the same pass; a task
// created outside any task (at boot) goes to the head of the list and first
// runs in the next pass.
//
// Each task lives in one allocator block: the record, an optional extra area,
// then the stack, which runs to the end of the block. Below the stack sits a
// page that is made inaccessible, so an overflow stops the program at once
// instead of running into the block of the task below. The guard word at the
// stack base is kept as well and checked at every switch.
#pragma once

#include <cstdint>

#include "console/gal/gal.h"
#include "console/tasker/task_context.h"

struct TaskRecord;
using TaskEntry = void (*)(TaskRecord* task);
using TaskHook = void (*)(TaskRecord* task);
using TaskPassHook = void (*)();

enum TaskFlags : uint32_t {
    kTaskNotStarted = 1u << 0,
    kTaskKillPending = 1u << 1,
    kTaskKillable = 1u << 2,
    kTaskRunnable = 1u << 3,
    kTaskPainted = 1u << 4,
};

inline constexpr uint32_t TaskStackGuard = 0xABCD0123;

// Stacks of console threads were sized for a 32-bit console; 64-bit code and
// the sanitizers need far more, so no task gets less than this.
#if defined(QUARNEL_SANITIZED)
inline constexpr uint32_t kTaskMinStack = 256 * 1024;
#else
inline constexpr uint32_t kTaskMinStack = 128 * 1024;
#endif

struct TaskRecord {
    TaskRecord* next;
    TaskRecord* prev;
    uint32_t taskClass;  // matched against the run filter
    int32_t wait;        // passes left before the task runs again
    uint32_t flags;      // TaskFlags
    uint8_t* stackBase;  // lowest stack address
    uint32_t stackSize;  // bytes from stackBase to the end of the block
    void* extra;         // extra area, or null
    TaskContext context;
    TaskEntry entry;
    GalHandle handle;
    uint16_t margin;  // stack check margin in 32-bit words
    // Bytes of stack used, from the last painted check; 32 bits wide, as the
    // host's stacks exceed 64 KB.
    uint32_t highWater;
    uintptr_t value;     // the creator's argument
    uint8_t* guardPage;  // the inaccessible page below the stack
};

int TaskerInit(uint32_t memType);
TaskRecord* TaskCreate(uint32_t taskClass, TaskEntry entry, uint32_t stackSize, uint32_t extraSize,
                       uintptr_t value);
void TaskSchedulerPass();
void TaskSleep(int32_t passes);

void TaskKill(TaskRecord* task);
void TaskKillCurrent();
int TaskKillByClass(TaskRecord* except, uint32_t value, uint32_t mask);
void TaskSetEntry(TaskRecord* task, TaskEntry entry);
TaskRecord* TaskFindByClass(TaskRecord* except, uint32_t value, uint32_t mask);
void TaskForEachByClass(uint32_t value, uint32_t mask, void (*function)(TaskRecord* task));
void TaskSuspend(TaskRecord* task);
void TaskResume(TaskRecord* task);

TaskRecord* TaskCurrent();
TaskRecord* TaskListHead();
bool TaskIsCurrent(const TaskRecord* task);
int TaskCount();

void TaskSetRunFilter(uint32_t value, uint32_t mask);
void TaskSetPassHooks(TaskPassHook before, TaskPassHook after);
void TaskSetSwitchHooks(TaskHook switchIn, TaskHook switchOut);
void TaskSetHookFilter(uint32_t value, uint32_t mask);
void TaskSetCorruptionHook(TaskHook hook);
void TaskSetPainting(bool on);
void TaskSetMargin(uint32_t bytes);

// Checks a task's stack as the switches do; true when it is broken.
bool TaskCheckStack(TaskRecord* task);
