/*
 * Keeps a 512 KB heap from the arena and a 64-entry handle table naming its blocks. Free handles
 * form a chain threaded through the entries' size fields, with 0 as both the failure value and the
 * chain's end. Free blocks form an address-ordered list hung from a dummy head. HandleHeapInit
 * must run first: it builds both structures and only then loads the packed directory. Allocation
 * takes a handle only once a block fits, and freeing rewrites the block's header and merges it
 * with adjacent free blocks.
 */
#include "data/handle_heap.h"

#include "console/debug_print.h"
#include "data/arena.h"
#include "data/packed_directory.h"

namespace {

// Smallest block, because a freed block must hold its {size, next} header.
constexpr uint32_t kMinBlock = sizeof(HeapFreeBlock);

// The handle table, the free-handle chain's head and the free list's dummy
// head (never a block of the heap, only the list's first link).
struct HandleHeap {
    HandleEntry* handles = nullptr;
    uint16_t freeHandle = 0;
    HeapFreeBlock freeHead;
};
HandleHeap g_heap;

HeapFreeBlock* Block(console::Addr address)
{
    return console::ToHostAs<HeapFreeBlock>(address);
}

uint16_t NextFreeHandle(const HandleEntry& entry)
{
    return static_cast<uint16_t>(entry.size & 0xFFFF);
}

void PushFreeHandle(uint16_t handle)
{
    // Address 0 marks the entry free, and the size field links to the previous chain head.
    g_heap.handles[handle].address = 0;
    g_heap.handles[handle].size = g_heap.freeHandle;
    g_heap.freeHandle = handle;
}

bool IsLiveHandle(uint16_t handle)
{
    return g_heap.handles && handle != 0 && handle < kHandleCount && g_heap.handles[handle].address != 0;
}

}  // namespace

void HandleHeapInit()
{
    g_heap.handles = static_cast<HandleEntry*>(ArenaAlloc(kHandleCount * sizeof(HandleEntry)));
    g_heap.handles[0] = {0, 0};
    g_heap.freeHandle = 0;
    // Pushing 63 down to 1 leaves handle 1 at the head, so handles come out in rising order; entry
    // 0 is never pushed.
    for (uint16_t handle = kHandleCount - 1; handle >= 1; --handle)
        PushFreeHandle(handle);

    void* heap = ArenaAlloc(kHandleHeapSize);
    auto* first = static_cast<HeapFreeBlock*>(heap);
    first->size = kHandleHeapSize;
    first->next = 0;
    g_heap.freeHead = {0, console::ToConsole(heap)};

    PackedDirectoryLoad();
}

uint16_t HandleAlloc(uint32_t size)
{
    if (!g_heap.handles || g_heap.freeHandle == 0)
        return 0;
    // mended: a size near 4 GB would wrap to a small block when rounded.
    if (size > kHandleHeapSize)
        return 0;
    // Example: size 0 rounds to 0 and is raised to 8, while size 20 becomes 32.
    uint32_t needed = (size + 15) & ~15u;
    if (needed < kMinBlock)
        needed = kMinBlock;

    HeapFreeBlock* prev = &g_heap.freeHead;
    console::Addr address = g_heap.freeHead.next;
    while (address != 0 && Block(address)->size < needed) {
        prev = Block(address);
        address = prev->next;
    }
    // mended: when no block is large enough the handle stays on the free
    // chain instead of being lost.
    if (address == 0)
        return 0;

    uint16_t handle = g_heap.freeHandle;
    g_heap.freeHandle = NextFreeHandle(g_heap.handles[handle]);
    HeapFreeBlock* block = Block(address);
    // A remainder smaller than a header cannot stay listed, so the whole block goes out and the
    // entry records its full size for HandleFree. Example: a 48-byte block with 32 needed gives 48
    // - 8 = 40, which is not below 32, so a 16-byte rest is split off.
    if (block->size - kMinBlock < needed) {
        g_heap.handles[handle] = {address, block->size};
        prev->next = block->next;
    } else {
        // The rest's header is written just past the handed-out bytes and takes the old block's
        // place in the list.
        console::Addr rest = address + needed;
        *Block(rest) = {block->size - needed, block->next};
        prev->next = rest;
        g_heap.handles[handle] = {address, needed};
    }
    return handle;
}

void HandleFree(uint16_t handle)
{
    // mended: handle 0, a handle out of range and a handle already free are
    // refused; they would otherwise link address 0 or a live block into the
    // free list.
    if (!IsLiveHandle(handle)) {
        DebugPrintf("HandleFree: handle %u is not in use\n", handle);
        return;
    }
    console::Addr address = g_heap.handles[handle].address;
    HeapFreeBlock* block = Block(address);
    // The header overwrites the block's first 8 bytes, and the size comes back from the handle
    // entry.
    block->size = g_heap.handles[handle].size;

    HeapFreeBlock* prev = &g_heap.freeHead;
    console::Addr next = g_heap.freeHead.next;
    // Stops at the first free block above the freed one, which keeps the list in address order.
    while (next != 0 && next < address) {
        prev = Block(next);
        next = prev->next;
    }
    // Merging with the following block first lets a later merge with the preceding one take in
    // both.
    if (next != 0 && address + block->size == next) {
        block->size += Block(next)->size;
        next = Block(next)->next;
    }
    // The dummy head lies outside the heap, so it is never merged into.
    if (prev != &g_heap.freeHead && console::ToConsole(prev) + prev->size == address) {
        prev->size += block->size;
        prev->next = next;
    } else {
        block->next = next;
        prev->next = address;
    }
    PushFreeHandle(handle);
}

uint16_t HandleAllocHigh(uint32_t size)
{
    if (!g_heap.handles || g_heap.freeHandle == 0 || size > kHandleHeapSize)
        return 0;
    uint32_t needed = (size + 15) & ~15u;
    if (needed < kMinBlock)
        needed = kMinBlock;
    // The highest free block that holds the size, and the link before it.
    HeapFreeBlock* prev = &g_heap.freeHead;
    HeapFreeBlock* foundPrev = nullptr;
    // The list is in address order, so the last fitting block found is the highest.
    for (console::Addr address = g_heap.freeHead.next; address != 0; address = Block(address)->next) {
        if (Block(address)->size >= needed)
            foundPrev = prev;
        prev = Block(address);
    }
    if (!foundPrev)
        return 0;
    const console::Addr address = foundPrev->next;
    HeapFreeBlock* block = Block(address);
    uint16_t handle = g_heap.freeHandle;
    g_heap.freeHandle = NextFreeHandle(g_heap.handles[handle]);
    if (block->size - kMinBlock < needed) {
        g_heap.handles[handle] = {address, block->size};
        foundPrev->next = block->next;
    } else {
        // The free block stays linked and only shrinks, and the handle gets its top bytes.
        // Example: a 64-byte block at A with 16 needed keeps 48 bytes and hands out A + 48.
        block->size -= needed;
        g_heap.handles[handle] = {address + block->size, needed};
    }
    return handle;
}

void* HandleHeapAllocTop(uint32_t size)
{
    if (size > kHandleHeapSize)
        return nullptr;
    // No handle is taken and no 8-byte minimum is applied, because there is no handle to free this
    // memory with.
    uint32_t needed = (size + 15) & ~15u;
    HeapFreeBlock* prev = &g_heap.freeHead;
    console::Addr address = g_heap.freeHead.next;
    if (address == 0)
        return nullptr;
    // Walks to the last free block, which is the highest, and tries only that one.
    while (Block(address)->next != 0) {
        prev = Block(address);
        address = prev->next;
    }
    HeapFreeBlock* last = Block(address);
    if (last->size < needed)
        return nullptr;
    if (last->size - kMinBlock >= needed) {
        last->size -= needed;
        return console::ToHost(address + last->size);
    }
    prev->next = last->next;
    return last;
}

void* HandleToPointer(uint16_t handle)
{
    // Free handles are not refused here: their entry's address 0 is converted as it is.
    if (!g_heap.handles || handle >= kHandleCount)
        return nullptr;
    return console::ToHost(g_heap.handles[handle].address);
}

uint32_t HandleSize(uint16_t handle)
{
    if (!IsLiveHandle(handle))
        return 0;
    return g_heap.handles[handle].size;
}

void HandleHeapStats(uint32_t* totalFree, uint32_t* largestFree, uint32_t* blockCount)
{
    uint32_t total = 0, largest = 0, count = 0;
    // Covers only the free list, and null out-pointers are skipped.
    for (console::Addr address = g_heap.freeHead.next; address != 0; address = Block(address)->next) {
        uint32_t size = Block(address)->size;
        total += size;
        largest = size > largest ? size : largest;
        ++count;
    }
    if (totalFree)
        *totalFree = total;
    if (largestFree)
        *largestFree = largest;
    if (blockCount)
        *blockCount = count;
}

void HandleHeapNop()
{
}
