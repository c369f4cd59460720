// Hands the work-RAM block to the allocator and starts the Tasker.
#pragma once

#include <cstdint>

// The memory type the Tasker takes its task blocks from: type 1, top-down.
inline constexpr uint32_t kWorkRamType = 1;
inline constexpr uint32_t kTaskMemType = 0x8000 | kWorkRamType;

void ConsoleMemorySetup(uint32_t size);
