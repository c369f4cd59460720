// The handle heap: the front end's movable-by-handle memory.
//
// 512 KB taken from the main arena, handed out as blocks named by 16-bit
// handles (1 to 63; 0 means failure). Free blocks form one list in address
// order, each starting with {size, next}; allocation is first fit and a block
// is split when the rest would hold at least a free-block header, freeing
// merges with both neighbours. Permanent memory (the packed directory) is
// carved from the top of the last free block.
#pragma once

#include <cstdint>

#include "console/os/console_address.h"

inline constexpr int kHandleCount = 64;
inline constexpr uint32_t kHandleHeapSize = 0x80000;

// One handle: the block's address (0 = the handle is free) and size. While
// the handle is free, the low 16 bits of the size field hold the next free
// handle.
struct HandleEntry {
    console::Addr address;
    uint32_t size;
};
static_assert(sizeof(HandleEntry) == 8);

struct HeapFreeBlock {
    uint32_t size;
    console::Addr next;  // 0 ends the list
};
static_assert(sizeof(HeapFreeBlock) == 8);

// Builds the handle table and the heap, and reads the packed directory.
void HandleHeapInit();

// A handle to a block of at least size bytes, or 0.
uint16_t HandleAlloc(uint32_t size);
// As HandleAlloc, but carved from the top of the highest free block that
// holds the size: small blocks kept for long stay out of the way of the large
// ones that come and go at the bottom.
uint16_t HandleAllocHigh(uint32_t size);
// Permanent memory from the top of the heap, or null.
void* HandleHeapAllocTop(uint32_t size);
void HandleFree(uint16_t handle);
void* HandleToPointer(uint16_t handle);
// 0 while the handle is free.
uint32_t HandleSize(uint16_t handle);
void HandleHeapStats(uint32_t* totalFree, uint32_t* largestFree, uint32_t* blockCount);
void HandleHeapNop();
