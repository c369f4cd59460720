// Saved execution contexts and the switch between stacks.
//
// A context is a ucontext; switching is a swapcontext with the sanitizer's
// fiber annotations around it, so AddressSanitizer knows which stack is live.
#pragma once

#include <ucontext.h>

#include <cstdint>

struct TaskContext {
    ucontext_t uc;
    void* fakeStack;  // sanitizer bookkeeping while switched out
};

// Saves the running context in `from` and continues `to`, whose stack is
// [toStackBase, toStackBase + toStackSize). Null base means the process stack.
void ContextSwitch(TaskContext* from, TaskContext* to, const void* toStackBase, uint32_t toStackSize);

// Continues `to` without saving anything: the running stack is abandoned.
[[noreturn]] void ContextJump(TaskContext* to, const void* toStackBase, uint32_t toStackSize);

// Must be the first thing run on a stack entered by ContextSwitch/ContextJump.
void ContextArrived(TaskContext* self);

// Prepares `context` to run function(argument) on the given stack; the stack
// top used is stackBase + stackSize - 16.
void ContextMake(TaskContext* context, void* stackBase, uint32_t stackSize, void (*function)(void*),
                 void* argument);

// Tells the sanitizer that a stack range holds no live frames any more.
void ContextForgetStack(void* base, uint32_t size);
