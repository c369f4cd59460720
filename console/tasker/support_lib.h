// The Tasker's support library: allocator start-up, the stack switch, stack
// guard words, a pass counter, a private random generator and the build stamp.
#pragma once

#include <cstdint>

#include "console/tasker/task_context.h"

int SupportLibStartup();

// Continues `context` (made by ContextMake on [stackBase, stackBase +
// stackSize)) and never returns: the running stack is abandoned.
[[noreturn]] void CallOnStack(TaskContext* context, void* stackBase, uint32_t stackSize);

void SetStackGuard(void* base, uint32_t size);
int CheckStackGuard(const void* base, uint32_t size);  // non-zero when broken

// Failed assertions report through the debug output and the caller goes on.
void AssertFail(const char* expression, const char* file, int line);

void PassCounterReset();
uint32_t PassCounterGet();
void PassCounterIncrement();
uint32_t PassCounterSince(uint32_t since);

void SupportRandomSeed();
uint32_t SupportRandomNext();
uint32_t SupportRandomModulo(uint32_t n);

uint32_t RoundUp(uint32_t value, uint32_t step);

[[noreturn]] void SupportHalt();

inline constexpr const char* kSupportBuildDate = "Dec  9 1998";
inline constexpr const char* kSupportBuildTime = "17:08:16";
