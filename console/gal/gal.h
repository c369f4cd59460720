// GAL: the handle-based allocator.
//
// Memory is handed to GAL in ranges called memory types. A block is named by
// a small handle (the index of its header) instead of its address, so that a
// defragmentation can move unlocked blocks down and close the gaps between
// them. A client that keeps a block's address must hold a lock on the block
// for as long as it does; locked blocks never move.
//
// Every address GAL keeps (a type's base, a block's address) is a console
// address; GalLock turns it into a host pointer. A type's copy routine is
// called with host pointers and may be a plain forward copy: GAL never hands
// it overlapping ranges, though a memmove is a fine choice too.
//
// The type argument of the allocation calls holds the type id in bits 0-14;
// kGalTopDown asks for a block at the top of the range instead of the bottom.
#pragma once

#include <cstdint>

using GalHandle = uint32_t;
inline constexpr GalHandle kGalNoHandle = 0xFFFFFFFF;
inline constexpr uint32_t kGalTopDown = 0x8000;
inline constexpr uint32_t kGalTypeMask = 0x7FFF;
inline constexpr uint32_t kGalHeaderCount = 200;
inline constexpr uint32_t kGalPieceEnd = 0xFFFFFFFF;

struct GalBlockHeader;

// A range registered with GalAddMemType; the record belongs to the caller and
// must outlive its registration.
struct GalMemType {
    uint32_t base;  // console address
    uint32_t size;
    uint32_t typeId;
    const char* name;
    uint32_t alignment;
    void (*copy)(void* dst, const void* src, uint32_t len);  // moves blocks; may be null
    GalMemType* next;
    uint32_t cleared;
    GalBlockHeader* freeList;
    GalBlockHeader* usedList;
};

// One piece of a compound allocation; a list ends with size kGalPieceEnd.
struct GalPiece {
    uint32_t size;
    uint32_t offset;
};

enum GalError : int {
    kGalErrNone = 0,
    kGalErrNoHandles = 1,
    kGalErrTypeExists = 2,
    kGalErrTypeOverlaps = 3,
    kGalErrInvalidType = 4,
    kGalErrInvalidHandle = 5,
    kGalErrAlreadyUnlocked = 6,
    kGalErrBlocksOverlap = 7,
    kGalErrNotCovered = 8,
    kGalErrNoCopy = 9,
};

using GalAllocHook = void (*)(uint32_t typeId, uint32_t size, const char* name);
using GalFreeWalker = void (*)(uint32_t address, uint32_t size, const char* name);
using GalUsedWalker = void (*)(GalHandle handle, uint32_t address, uint32_t size, const char* name,
                               uint32_t lockCount, uint32_t group);

void GalInit();
int GalAddMemType(GalMemType* type);  // 1 added, 2 same id exists, 0 failure
void GalSetDebugLevel(int level);

GalHandle GalAlloc(uint32_t size, uint32_t typeAndFlags, const char* name);
GalHandle GalAllocCompound(GalPiece* pieces, uint32_t typeAndFlags, const char* name);
GalHandle GalAllocAt(uint32_t size, uint32_t address, uint32_t typeAndFlags, const char* name);
GalHandle GalSplit(GalHandle handle, uint32_t newSize);
int GalFree(GalHandle handle);  // 1 freed, 0 failure

void* GalLock(GalHandle handle);  // host pointer of the block, null + error 5
int GalUnlock(GalHandle handle);  // 1, or 0 with error 6 (or 5)
uint32_t GalSize(GalHandle handle);
int GalSetName(GalHandle handle, const char* name);

// Statistics of one type; -1 for a type that is not registered.
int GalFreeTotal(uint32_t type);
int GalUsedTotal(uint32_t type);
int GalLargestFree(uint32_t type);
int GalFreeCount(uint32_t type);
int GalUsedCount(uint32_t type);
uint32_t GalTypeBase(uint32_t type);  // 0 for a type that is not registered
uint32_t GalTypeSize(uint32_t type);

// Walks return the number of blocks visited, -1 for a bad type.
int GalWalkFree(uint32_t type, GalFreeWalker walker);
int GalWalkUsed(uint32_t type, GalUsedWalker walker);
int GalSortUsedBySize(uint32_t type);     // descending size
int GalSortUsedByAddress(uint32_t type);  // descending address

// Address of the smallest free block that holds `size` bytes, 0 when none.
uint32_t GalBestFit(uint32_t type, uint32_t size);

int GalCheck(uint32_t type);  // 1 consistent, 0 with error 7, 8 or 4
int GalDefrag(uint32_t type);
int GalAttemptDefrag(uint32_t type);

void GalSetGroup(uint16_t group);
uint16_t GalNextGroup();
uint16_t GalGroup();

int GalLastError();
const char* GalErrorText(int code);
const char* GalLastErrorText();

uint32_t GalHeaderPoolCount();
uint32_t GalLastRequestType();
GalAllocHook GalSetAllocHook(GalAllocHook hook);  // returns the previous hook
