// Records private to the allocator.
#pragma once

#include "console/gal/gal.h"

#include <cstdint>

// Where a header is: in the idle pool, on a type's free list or on its used
// list. Only a used header names a live block.
enum class GalHeaderState : uint8_t { kPooled, kFree, kUsed };

struct GalBlockHeader {
    GalBlockHeader* prev;
    GalBlockHeader* next;
    uint32_t address;  // console address; 0 while it has never described a block
    uint32_t size;     // a multiple of the type's alignment
    uint16_t group;
    uint16_t type;
    uint16_t lockCount;
    uint16_t handle;  // own index, set once by GalInit
    char name[8];
    GalHeaderState state;
};
