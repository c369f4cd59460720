// The packed directory of "bulk/data/bulk.bin": the front end's resources.
//
// The file starts with a u32 entry count at offset 0 (offset 4 is not read)
// and the directory entries at offset 8. Each entry names packed data inside
// the file. The handle heap's set-up copies the directory into permanent heap
// memory; the entries are then unpacked into handle blocks on request.
#pragma once

#include <cstdint>

struct PackedDirEntry {
    uint32_t offset;        // +0  of the data from the file's start
    uint32_t method;        // +4  PackMethod
    uint32_t unpackedSize;  // +8
    uint32_t packedSize;    // +12 read by LZSS only
};
static_assert(sizeof(PackedDirEntry) == 16);

inline constexpr uint32_t kPackedDirOffset = 8;

extern PackedDirEntry* g_PackedDirectory;
extern uint32_t g_PackedDirCount;

// Copies the directory out of the data image into memory from
// HandleHeapAllocTop (called by HandleHeapInit).
void PackedDirectoryLoad();

// Image address of an entry's data; 0 for a bad index.
uint32_t PackedEntryAddress(uint32_t index);
// Unpacked size; 0 for a bad index.
uint32_t PackedEntrySize(uint32_t index);
// Unpacks an entry into dst: 1, or 0 for an unknown method (or a bad index).
int32_t PackedEntryUnpack(uint32_t index, void* dst);
// Unpacks an entry found through the directory in the data image itself
// (not the heap's copy, which the race's memory may have replaced), when its
// unpacked size is at most `capacity`: 1, else 0.
int32_t PackedImageEntryUnpack(uint32_t index, void* dst, uint32_t capacity);
// A new handle holding the unpacked entry, or 0.
uint16_t PackedEntryLoad(uint32_t index);
// The same in permanent heap memory; null on failure.
void* PackedEntryLoadTop(uint32_t index);
