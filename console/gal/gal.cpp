/*
 * Manages registered memory types, each a console-address range with a free list and a used list
 * of block headers. The headers come from one fixed array, and a handle is the index of a header
 * in it. Allocation picks a free block and carves the request out of it; the parts left over go
 * back as free blocks, and freeing merges a block with its free neighbours. Locking returns a host
 * pointer and pins the block against GalDefrag, which slides unlocked blocks down with the type's
 * copy routine. GalInit must run before everything else, since all state sits in one global and
 * failures are kept as the last error code.
 */
#include "console/gal/gal.h"

#include "console/debug_print.h"
#include "console/gal/gal_internal.h"
#include "console/os/console_address.h"

#include <algorithm>
#include <cstring>

namespace {

// TakeHeader warns when the pool falls to exactly this many, that is, below ten.
constexpr uint32_t kHeaderWarnCount = 9;
constexpr int kErrorTextCount = 10;

// Indexed by the kGalErr codes that SetError records; GalErrorText checks the range before
// indexing.
const char* const kErrorTexts[kErrorTextCount] = {
    "",
    "Run out of mem handles",
    "Mem type already existed",
    "Mem type added overlaps previously defined one",
    "Invalid mem type",
    "Invalid handle",
    "Handle already unlocked",
    "Memory blocks in type overlap",
    "Not all memory of type covered",
    "Defrag attempted but no mem functions available",
};

// All allocator state lives in this one global, so every call shares the header array, the pool,
// the group and the error.
struct GalState {
    GalMemType* types;
    // Every header the allocator uses; GalInit sets each handle to its index here.
    GalBlockHeader headers[kGalHeaderCount];
    // Unused headers, linked only through next; GalAttemptDefrag recounts poolCount from this
    // list.
    GalBlockHeader* pool;
    uint32_t poolCount;
    int debugLevel;
    int lastError;
    uint16_t group;
    // When nonzero, GalAttemptDefrag runs GalCheck after defragmenting and fails if the check
    // fails.
    int checkAfterDefrag;
    // GalAlloc calls it with the type id, the rounded size and the name before any search.
    GalAllocHook hook;
    // Kept for the debug report and GalLastRequestType; GalFree records lastFreedSize.
    uint32_t lastRequestSize;
    uint32_t lastRequestType;
    uint32_t lastFreedSize;
};

GalState g_gal;

// The code is recorded even when nothing is printed; debug level 1 or higher also prints its text.
void SetError(int code)
{
    g_gal.lastError = code;
    if (g_gal.debugLevel >= 1)
        DebugPrintf("GAL Error: %s ", GalErrorText(code));
}

GalMemType* FindType(uint32_t typeAndFlags)
{
    // Flag bits outside kGalTypeMask are dropped before the id is compared, so a type is found
    // with or without kGalTopDown.
    uint32_t id = typeAndFlags & kGalTypeMask;
    for (GalMemType* t = g_gal.types; t; t = t->next) {
        if (t->typeId == id)
            return t;
    }
    return nullptr;
}

uint32_t Alignment(const GalMemType* t)
{
    // An alignment of 0 counts as 1, so RoundUp never divides by zero.
    return t->alignment ? t->alignment : 1;
}

uint64_t RoundUp(uint64_t value, uint32_t alignment)
{
    // Done in 64 bits, so a 32-bit size near the top does not wrap; 10 with alignment 4 gives 12.
    return (value + alignment - 1) / alignment * alignment;
}

uint64_t End(const GalBlockHeader* h)
{
    return uint64_t{h->address} + h->size;
}

void SetBlockName(GalBlockHeader* h, const char* name)
{
    // Zero-filled first, and at most one byte less than the field is copied, so the name is always
    // terminated; null leaves it empty.
    std::memset(h->name, 0, sizeof h->name);
    if (name)
        std::strncpy(h->name, name, sizeof h->name - 1);
}

void Unlink(GalBlockHeader** head, GalBlockHeader* h)
{
    // Works at any position of a doubly linked list; the links are cleared afterwards so the
    // header keeps no pointer into the old list.
    if (h->prev)
        h->prev->next = h->next;
    else
        *head = h->next;
    if (h->next)
        h->next->prev = h->prev;
    h->prev = h->next = nullptr;
}

void PushHead(GalBlockHeader** head, GalBlockHeader* h)
{
    h->prev = nullptr;
    h->next = *head;
    if (*head)
        (*head)->prev = h;
    *head = h;
}

// Returns null once the pool is empty; callers that must not fail check poolCount first.
GalBlockHeader* TakeHeader()
{
    GalBlockHeader* h = g_gal.pool;
    if (!h)
        return nullptr;
    g_gal.pool = h->next;
    h->next = h->prev = nullptr;
    --g_gal.poolCount;
    if (g_gal.poolCount == kHeaderWarnCount && g_gal.debugLevel >= 1)
        DebugPrintf("GAL: Warning Number of free headers < 10");
    return h;
}

void ReturnHeader(GalBlockHeader* h)
{
    // Marking the header pooled makes UsedHeader reject its handle from now on.
    h->state = GalHeaderState::kPooled;
    h->prev = nullptr;
    h->next = g_gal.pool;
    g_gal.pool = h;
    ++g_gal.poolCount;
}

// mended: a handle used to count as valid while its header merely held an
// address, so freeing a block twice (or through a stale handle) unlinked a
// free or pooled header from the used list and corrupted both lists; only a
// header on a used list names a live block.
GalBlockHeader* UsedHeader(GalHandle handle)
{
    // Handles past the array are rejected before indexing.
    if (handle >= kGalHeaderCount)
        return nullptr;
    GalBlockHeader* h = &g_gal.headers[handle];
    if (h->state != GalHeaderState::kUsed || h->address == 0)
        return nullptr;
    return h;
}

// Links a free block at the head of the free list after merging every free
// neighbour into it; the list is not kept in address order.
void InsertFree(GalMemType* t, GalBlockHeader* h)
{
    GalBlockHeader* next;
    for (GalBlockHeader* f = t->freeList; f; f = next) {
        // next is read before f may be unlinked and pooled. Each free block is compared with h as
        // it has grown so far, so a neighbour after it and one before it are both merged in one
        // pass.
        next = f->next;
        if (End(f) == h->address) {
            h->address = f->address;
            h->size += f->size;
        } else if (End(h) == f->address) {
            h->size += f->size;
        } else {
            continue;
        }
        Unlink(&t->freeList, f);
        ReturnHeader(f);
    }
    h->state = GalHeaderState::kFree;
    PushHead(&t->freeList, h);
}

// Scans every free block and keeps, among those at least size long, the lowest address, or the
// highest when topDown; a tie keeps the earlier one in list order.
GalBlockHeader* FirstFit(GalMemType* t, uint64_t size, bool topDown)
{
    GalBlockHeader* best = nullptr;
    for (GalBlockHeader* f = t->freeList; f; f = f->next) {
        if (f->size < size)
            continue;
        if (!best || (topDown ? f->address > best->address : f->address < best->address))
            best = f;
    }
    return best;
}

// Turns [address, address + size) of the free block `f` into a used block;
// whatever is left before and after it goes back to the free list. Nothing
// changes when the headers for those parts are not available.
GalBlockHeader* Carve(GalMemType* t, GalBlockHeader* f, uint32_t address, uint32_t size, const char* name)
{
    // Example: from a free block at 0x1000 of size 0x400, a top-down request of 0x100 is placed at
    // 0x1300, which gives before 0x300 and after 0, so one spare header is needed.
    uint32_t before = address - f->address;
    uint32_t after = static_cast<uint32_t>(End(f) - address - size);
    uint32_t needed = (before ? 1 : 0) + (after ? 1 : 0);
    // Checked up front, so both TakeHeader calls below succeed and no half-split state is left.
    if (g_gal.poolCount < needed) {
        SetError(kGalErrNoHandles);
        return nullptr;
    }
    // Saved because f's own fields are reused for the used block below.
    uint32_t freeStart = f->address;
    Unlink(&t->freeList, f);
    if (before) {
        GalBlockHeader* h = TakeHeader();
        h->address = freeStart;
        h->size = before;
        SetBlockName(h, nullptr);
        InsertFree(t, h);
    }
    if (after) {
        GalBlockHeader* h = TakeHeader();
        h->address = address + size;
        h->size = after;
        SetBlockName(h, nullptr);
        InsertFree(t, h);
    }
    // The free block's header becomes the used block's header, so its handle is the one the caller
    // gets.
    f->address = address;
    f->size = size;
    f->lockCount = 0;
    f->type = static_cast<uint16_t>(t->typeId);
    // Every new block takes the current group, which GalSetGroup and GalNextGroup change.
    f->group = g_gal.group;
    SetBlockName(f, name);
    f->state = GalHeaderState::kUsed;
    PushHead(&t->usedList, f);
    return f;
}

int FreeTotal(const GalMemType* t)
{
    // Summed in 64 bits, then cast to int for the callers.
    uint64_t total = 0;
    for (GalBlockHeader* f = t->freeList; f; f = f->next)
        total += f->size;
    return static_cast<int>(total);
}

int LargestFree(const GalMemType* t)
{
    uint32_t largest = 0;
    for (GalBlockHeader* f = t->freeList; f; f = f->next)
        largest = std::max(largest, f->size);
    return static_cast<int>(largest);
}

void ReportAlloc(const GalMemType* t, uint32_t size)
{
    // Called at debug level 2 or higher after a successful GalAlloc.
    DebugPrintf("Succesfully alloced block of %d", static_cast<int>(size));
    DebugPrintf("%d : mem left", FreeTotal(t));
    DebugPrintf("%d : largest block", LargestFree(t));
    DebugPrintf("%d : Last attempted alloc", static_cast<int>(g_gal.lastRequestSize));
}

// mended: a block that slides down by less than its own size overlaps its old
// place, and the copy routine may be a plain forward copy; moving it in steps
// no longer than the distance never hands the routine overlapping ranges.
void MoveDown(const GalMemType* t, uint32_t dst, uint32_t src, uint32_t size)
{
    uint32_t distance = src - dst;
    for (uint32_t done = 0; done < size;) {
        // No step is longer than the distance. Example: dst 0x100, src 0x140 and size 0x100 move
        // in four chunks of 0x40, each source chunk lying wholly past its destination.
        uint32_t step = std::min(distance, size - done);
        t->copy(console::ToHost(dst + done), console::ToHost(src + done), step);
        done += step;
    }
}

// Collects the headers of a list into `out` (at most kGalHeaderCount).
uint32_t Collect(GalBlockHeader* head, GalBlockHeader** out)
{
    uint32_t n = 0;
    // Stops at kGalHeaderCount, so out never overflows; the callers size their arrays to match.
    for (GalBlockHeader* h = head; h && n < kGalHeaderCount; h = h->next)
        out[n++] = h;
    return n;
}

bool ByAddress(const GalBlockHeader* a, const GalBlockHeader* b)
{
    return a->address < b->address;
}

void PushAll(GalBlockHeader** head, GalBlockHeader** blocks, uint32_t n)
{
    // Pushing from the last entry to the first leaves blocks[0] at the head, so the list keeps the
    // array order.
    for (uint32_t i = n; i-- > 0;)
        PushHead(head, blocks[i]);
}

// Rebuilds the used list in the order that before gives and returns the block count, or -1 for an
// unknown type; stable_sort keeps equal keys in their old list order.
int SortUsed(uint32_t type, bool (*before)(const GalBlockHeader*, const GalBlockHeader*))
{
    GalMemType* t = FindType(type);
    if (!t)
        return -1;
    GalBlockHeader* blocks[kGalHeaderCount];
    uint32_t n = Collect(t->usedList, blocks);
    std::stable_sort(blocks, blocks + n, before);
    // Emptied so that PushAll relinks the collected headers from scratch.
    t->usedList = nullptr;
    PushAll(&t->usedList, blocks, n);
    return static_cast<int>(n);
}

}  // namespace

// Must run before any other call: it chains every header into the pool in index order and forgets
// all types. The hook and the last-request fields are not reset.
void GalInit()
{
    g_gal.types = nullptr;
    for (uint32_t i = 0; i < kGalHeaderCount; ++i) {
        GalBlockHeader& h = g_gal.headers[i];
        h = GalBlockHeader{};
        h.handle = static_cast<uint16_t>(i);
        h.next = i + 1 < kGalHeaderCount ? &g_gal.headers[i + 1] : nullptr;
        h.state = GalHeaderState::kPooled;
    }
    g_gal.pool = &g_gal.headers[0];
    g_gal.poolCount = kGalHeaderCount;
    g_gal.debugLevel = 0;
    g_gal.group = 0;
    g_gal.lastError = 0;
    g_gal.checkAfterDefrag = 0;
}

// Returns 1 when the type is added, and 2 when an earlier type with the same id is met before any
// overlapping one. Returns 0 for a null record, an overlap or an empty pool. The caller's record
// itself is linked in, so it must outlive its use here.
int GalAddMemType(GalMemType* type)
{
    if (!type)
        return 0;
    uint64_t newBase = type->base;
    uint64_t newEnd = newBase + type->size;
    for (GalMemType* t = g_gal.types; t; t = t->next) {
        // quirk: a range that ends exactly where another begins counts as
        // overlapping it.
        if (newBase < uint64_t{t->base} + t->size && newEnd >= t->base) {
            SetError(kGalErrTypeOverlaps);
            return 0;
        }
        if (t->typeId == type->typeId)
            return 2;
    }
    // mended: the header is taken before the record is linked, so a failed
    // registration no longer leaves the caller's record in the type list.
    GalBlockHeader* h = TakeHeader();
    if (!h) {
        SetError(kGalErrNoHandles);
        return 0;
    }
    type->next = g_gal.types;
    g_gal.types = type;
    type->cleared = 0;
    type->freeList = nullptr;
    type->usedList = nullptr;
    // The single free block starts at the base rounded up: base 0x1003 with alignment 4 starts at
    // 0x1004, and size 0x100 leaves 0xFF, so the block still ends at base + size.
    uint64_t start = RoundUp(type->base, Alignment(type));
    h->address = static_cast<uint32_t>(start);
    // A range too short to reach the aligned start gets a zero-sized free block.
    h->size = start - newBase < type->size ? type->size - static_cast<uint32_t>(start - newBase) : 0;
    SetBlockName(h, nullptr);
    InsertFree(type, h);
    return 1;
}

void GalSetDebugLevel(int level)
{
    g_gal.debugLevel = level;
}

// Returns kGalNoHandle for an unknown type, for a size that rounds past 32 bits, or when there is
// no room even after one defragmentation.
GalHandle GalAlloc(uint32_t size, uint32_t typeAndFlags, const char* name)
{
    g_gal.lastRequestSize = size;
    g_gal.lastRequestType = typeAndFlags;
    GalMemType* t = FindType(typeAndFlags);
    if (!t) {
        SetError(kGalErrInvalidType);
        return kGalNoHandle;
    }
    // Sizes are rounded up to the type's alignment, so GalSize can report more than was asked for.
    uint64_t rounded = RoundUp(size, Alignment(t));
    // mended: a size within one alignment of 4 GB used to round to a tiny
    // block and the request was reported as granted.
    if (rounded > UINT32_MAX)
        return kGalNoHandle;
    if (g_gal.hook)
        g_gal.hook(t->typeId, static_cast<uint32_t>(rounded), name);

    bool topDown = (typeAndFlags & kGalTopDown) != 0;
    GalBlockHeader* f = FirstFit(t, rounded, topDown);
    if (!f) {
        // Defragmentation is tried only when the total free space could hold the request; the
        // search is then run again.
        if (rounded > static_cast<uint64_t>(FreeTotal(t)) || !GalAttemptDefrag(t->typeId))
            return kGalNoHandle;
        f = FirstFit(t, rounded, topDown);
        if (!f)
            return kGalNoHandle;
    }
    // Top-down blocks take the high end of the chosen free block, bottom-up ones the low end.
    uint32_t address = topDown ? static_cast<uint32_t>(End(f) - rounded) : f->address;
    GalBlockHeader* b = Carve(t, f, address, static_cast<uint32_t>(rounded), name);
    if (!b)
        return kGalNoHandle;
    if (g_gal.debugLevel >= 2)
        ReportAlloc(t, b->size);
    return b->handle;
}

// pieces ends with an entry whose size is kGalPieceEnd. Each piece's offset is set to the running
// sum of rounded sizes, and the end entry gets the total. Example: alignment 8 with sizes 5 and 12
// gives offsets 0 and 8 and a total of 24.
GalHandle GalAllocCompound(GalPiece* pieces, uint32_t typeAndFlags, const char* name)
{
    GalMemType* t = FindType(typeAndFlags);
    if (!t) {
        SetError(kGalErrInvalidType);
        return kGalNoHandle;
    }
    if (!pieces)
        return kGalNoHandle;
    uint64_t total = 0;
    GalPiece* p = pieces;
    for (; p->size != kGalPieceEnd; ++p) {
        p->offset = static_cast<uint32_t>(total);
        total += RoundUp(p->size, Alignment(t));
        if (total > UINT32_MAX)
            return kGalNoHandle;
    }
    p->offset = static_cast<uint32_t>(total);
    return GalAlloc(static_cast<uint32_t>(total), typeAndFlags, name);
}

GalHandle GalAllocAt(uint32_t size, uint32_t address, uint32_t typeAndFlags, const char* name)
{
    GalMemType* t = FindType(typeAndFlags);
    if (!t) {
        SetError(kGalErrInvalidType);
        return kGalNoHandle;
    }
    uint64_t rounded = RoundUp(size, Alignment(t));
    // The address is rounded up to the alignment; no defragmentation is tried.
    uint64_t start = RoundUp(address, Alignment(t));
    for (GalBlockHeader* f = t->freeList; f; f = f->next) {
        // Only a free block that wholly contains the range can be carved; kGalNoHandle is returned
        // when none does.
        if (f->address <= start && start + rounded <= End(f)) {
            GalBlockHeader* b =
                Carve(t, f, static_cast<uint32_t>(start), static_cast<uint32_t>(rounded), name);
            return b ? b->handle : kGalNoHandle;
        }
    }
    return kGalNoHandle;
}

// Cuts a used block at newSize rounded up; the rest becomes a new used block with its own handle,
// which is returned. Nothing happens when the rounded size is not below the block's size.
GalHandle GalSplit(GalHandle handle, uint32_t newSize)
{
    GalBlockHeader* b = UsedHeader(handle);
    if (!b) {
        SetError(kGalErrInvalidHandle);
        return kGalNoHandle;
    }
    GalMemType* t = FindType(b->type);
    if (!t) {
        SetError(kGalErrInvalidType);
        return kGalNoHandle;
    }
    uint64_t rounded = RoundUp(newSize, Alignment(t));
    if (b->size <= rounded)
        return kGalNoHandle;
    GalBlockHeader* tail = TakeHeader();
    if (!tail) {
        SetError(kGalErrNoHandles);
        return kGalNoHandle;
    }
    tail->address = b->address + static_cast<uint32_t>(rounded);
    tail->size = b->size - static_cast<uint32_t>(rounded);
    // The tail starts with one lock, so GalDefrag leaves it in place until it is unlocked.
    tail->lockCount = 1;
    tail->group = b->group;
    tail->type = b->type;
    std::memcpy(tail->name, b->name, sizeof tail->name);
    tail->state = GalHeaderState::kUsed;
    PushHead(&t->usedList, tail);
    b->size = static_cast<uint32_t>(rounded);
    return tail->handle;
}

// Returns 0 for a handle that names no live block, or whose type is not found; otherwise the block
// merges with its free neighbours.
int GalFree(GalHandle handle)
{
    GalBlockHeader* b = UsedHeader(handle);
    if (!b) {
        SetError(kGalErrInvalidHandle);
        return 0;
    }
    GalMemType* t = FindType(b->type);
    if (!t) {
        SetError(kGalErrInvalidType);
        return 0;
    }
    g_gal.lastFreedSize = b->size;
    // The lock count is not looked at: a locked block may be freed.
    Unlink(&t->usedList, b);
    InsertFree(t, b);
    return 1;
}

void* GalLock(GalHandle handle)
{
    GalBlockHeader* b = UsedHeader(handle);
    if (!b) {
        SetError(kGalErrInvalidHandle);
        return nullptr;
    }
    // Each lock must be matched by a GalUnlock before GalDefrag may move the block; the pointer is
    // the host view of the block's console address.
    ++b->lockCount;
    return console::ToHost(b->address);
}

int GalUnlock(GalHandle handle)
{
    GalBlockHeader* b = UsedHeader(handle);
    if (!b) {
        SetError(kGalErrInvalidHandle);
        return 0;
    }
    // A lock count already at zero is reported rather than wrapped.
    if (b->lockCount == 0) {
        SetError(kGalErrAlreadyUnlocked);
        return 0;
    }
    --b->lockCount;
    return 1;
}

uint32_t GalSize(GalHandle handle)
{
    GalBlockHeader* b = UsedHeader(handle);
    if (!b) {
        SetError(kGalErrInvalidHandle);
        return 0;
    }
    return b->size;
}

int GalSetName(GalHandle handle, const char* name)
{
    GalBlockHeader* b = UsedHeader(handle);
    if (!b) {
        SetError(kGalErrInvalidHandle);
        return 0;
    }
    SetBlockName(b, name);
    return 1;
}

// The totals and counts return -1 for an unknown type, which tells it apart from an empty one.
int GalFreeTotal(uint32_t type)
{
    GalMemType* t = FindType(type);
    return t ? FreeTotal(t) : -1;
}

int GalUsedTotal(uint32_t type)
{
    GalMemType* t = FindType(type);
    if (!t)
        return -1;
    uint64_t total = 0;
    for (GalBlockHeader* b = t->usedList; b; b = b->next)
        total += b->size;
    return static_cast<int>(total);
}

int GalLargestFree(uint32_t type)
{
    GalMemType* t = FindType(type);
    return t ? LargestFree(t) : -1;
}

int GalFreeCount(uint32_t type)
{
    GalBlockHeader* blocks[kGalHeaderCount];
    GalMemType* t = FindType(type);
    // Counted through Collect, so the answer stops at kGalHeaderCount.
    return t ? static_cast<int>(Collect(t->freeList, blocks)) : -1;
}

int GalUsedCount(uint32_t type)
{
    GalBlockHeader* blocks[kGalHeaderCount];
    GalMemType* t = FindType(type);
    return t ? static_cast<int>(Collect(t->usedList, blocks)) : -1;
}

uint32_t GalTypeBase(uint32_t type)
{
    GalMemType* t = FindType(type);
    // Base and size read 0 for an unknown type.
    return t ? t->base : 0;
}

uint32_t GalTypeSize(uint32_t type)
{
    GalMemType* t = FindType(type);
    return t ? t->size : 0;
}

// walker may be null to count the blocks only; they come in list order, not address order.
int GalWalkFree(uint32_t type, GalFreeWalker walker)
{
    GalMemType* t = FindType(type);
    if (!t)
        return -1;
    int n = 0;
    for (GalBlockHeader* f = t->freeList; f; f = f->next, ++n) {
        if (walker)
            walker(f->address, f->size, f->name);
    }
    return n;
}

int GalWalkUsed(uint32_t type, GalUsedWalker walker)
{
    GalMemType* t = FindType(type);
    if (!t)
        return -1;
    int n = 0;
    for (GalBlockHeader* b = t->usedList; b; b = b->next, ++n) {
        if (walker)
            walker(b->handle, b->address, b->size, b->name, b->lockCount, b->group);
    }
    return n;
}

int GalSortUsedBySize(uint32_t type)
{
    // Largest block first; the used list keeps that order until blocks are added or freed.
    return SortUsed(type, [](const GalBlockHeader* a, const GalBlockHeader* b) { return a->size > b->size; });
}

int GalSortUsedByAddress(uint32_t type)
{
    // Highest address first.
    return SortUsed(type,
                    [](const GalBlockHeader* a, const GalBlockHeader* b) { return a->address > b->address; });
}

// Finds the smallest free block that holds the rounded size and reports only its address; nothing
// is allocated, and 0 means no such block or an unknown type.
uint32_t GalBestFit(uint32_t type, uint32_t size)
{
    GalMemType* t = FindType(type);
    if (!t)
        return 0;
    uint64_t rounded = RoundUp(size, Alignment(t));
    GalBlockHeader* best = nullptr;
    for (GalBlockHeader* f = t->freeList; f; f = f->next) {
        if (f->size >= rounded && (!best || f->size < best->size))
            best = f;
    }
    return best ? best->address : 0;
}

// Checks that no two blocks of either list overlap and that their sizes add up to the type's size;
// the test is pairwise, so its time grows with the square of the block count.
int GalCheck(uint32_t type)
{
    GalMemType* t = FindType(type);
    if (!t) {
        SetError(kGalErrInvalidType);
        return 0;
    }
    // Twice the header count, because both lists are collected into it.
    GalBlockHeader* blocks[2 * kGalHeaderCount];
    uint32_t n = Collect(t->freeList, blocks);
    n += Collect(t->usedList, blocks + n);
    uint64_t total = 0;
    for (uint32_t i = 0; i < n; ++i) {
        total += blocks[i]->size;
        for (uint32_t j = i + 1; j < n; ++j) {
            if (blocks[i]->address < End(blocks[j]) && blocks[j]->address < End(blocks[i])) {
                SetError(kGalErrBlocksOverlap);
                return 0;
            }
        }
    }
    if (total != t->size) {
        SetError(kGalErrNotCovered);
        return 0;
    }
    return 1;
}

// Locked blocks stay put. Each unlocked block slides down, in address order, to the start of the
// gap it lies in, and each gap's remainder becomes one free block. Returns 0 when the type is
// unknown, has no copy routine, or runs out of free headers.
int GalDefrag(uint32_t type)
{
    GalMemType* t = FindType(type);
    if (!t) {
        SetError(kGalErrInvalidType);
        return 0;
    }
    if (!t->copy) {
        SetError(kGalErrNoCopy);
        return 0;
    }

    // Locked blocks stay where they are; the gaps between them are rebuilt.
    GalBlockHeader* fixed[kGalHeaderCount];
    uint32_t fixedCount = 0;
    GalBlockHeader* next;
    for (GalBlockHeader* b = t->usedList; b; b = next) {
        next = b->next;
        if (b->lockCount != 0) {
            // Locked blocks are set aside off the used list, so the gap scans below see only
            // blocks that can move.
            Unlink(&t->usedList, b);
            fixed[fixedCount++] = b;
        }
    }
    std::sort(fixed, fixed + fixedCount, ByAddress);
    // Every free header goes back to the pool first, so the gaps are rebuilt from scratch with
    // headers to spare.
    while (t->freeList) {
        GalBlockHeader* f = t->freeList;
        Unlink(&t->freeList, f);
        ReturnHeader(f);
    }

    int result = 1;
    // The free space starts where registration put it: at the aligned base.
    uint64_t gapStart = RoundUp(t->base, Alignment(t));
    // One pass per locked block, plus a last one for the space after the final locked block, which
    // ends at base + size.
    for (uint32_t i = 0; i <= fixedCount && result; ++i) {
        uint64_t gapEnd = i < fixedCount ? fixed[i]->address : uint64_t{t->base} + t->size;
        if (gapEnd > gapStart) {
            GalBlockHeader* moving[kGalHeaderCount];
            uint32_t movingCount = 0;
            for (GalBlockHeader* b = t->usedList; b; b = next) {
                next = b->next;
                // A movable block belongs to the gap it intersects.
                if (b->address < gapEnd && End(b) > gapStart) {
                    Unlink(&t->usedList, b);
                    moving[movingCount++] = b;
                }
            }
            std::sort(moving, moving + movingCount, ByAddress);
            // Moving in address order means each block only moves down, onto space already vacated
            // or free.
            uint32_t cursor = static_cast<uint32_t>(gapStart);
            for (uint32_t m = 0; m < movingCount; ++m) {
                if (moving[m]->address != cursor) {
                    MoveDown(t, cursor, moving[m]->address, moving[m]->size);
                    moving[m]->address = cursor;
                }
                cursor += moving[m]->size;
            }
            if (cursor < gapEnd) {
                GalBlockHeader* h = TakeHeader();
                if (h) {
                    h->address = cursor;
                    h->size = static_cast<uint32_t>(gapEnd - cursor);
                    SetBlockName(h, nullptr);
                    InsertFree(t, h);
                } else {
                    SetError(kGalErrNoHandles);
                    result = 0;
                }
            }
            // mended: the moved blocks go back to the used list even when the
            // gap's free header is missing, so a failure loses no live block.
            PushAll(&t->usedList, moving, movingCount);
        }
        if (i < fixedCount)
            gapStart = End(fixed[i]);
    }
    PushAll(&t->usedList, fixed, fixedCount);
    return result;
}

// Returns 1 unless the check after defragmenting is on and fails; GalDefrag's own result is not
// passed on. The pool count is then recounted by walking the pool.
int GalAttemptDefrag(uint32_t type)
{
    if (g_gal.debugLevel >= 1)
        DebugPrintf("GAL: Attempting defrag");
    GalDefrag(type);
    if (g_gal.checkAfterDefrag && !GalCheck(type))
        return 0;
    g_gal.poolCount = 0;
    for (GalBlockHeader* h = g_gal.pool; h; h = h->next)
        ++g_gal.poolCount;
    return 1;
}

void GalSetGroup(uint16_t group)
{
    // Groups only tag new blocks; GalWalkUsed reports them.
    g_gal.group = group;
}

uint16_t GalNextGroup()
{
    // Pre-increment, so the new value is returned and later blocks get it.
    return ++g_gal.group;
}

uint16_t GalGroup()
{
    return g_gal.group;
}

int GalLastError()
{
    return g_gal.lastError;
}

const char* GalErrorText(int code)
{
    // Codes outside the table get a fixed text instead of reading past it.
    if (code < 0 || code >= kErrorTextCount)
        return "Invalid error code";
    return kErrorTexts[code];
}

const char* GalLastErrorText()
{
    return GalErrorText(g_gal.lastError);
}

uint32_t GalHeaderPoolCount()
{
    return g_gal.poolCount;
}

uint32_t GalLastRequestType()
{
    return g_gal.lastRequestType;
}

// Returns the previous hook so that a caller can restore or chain it; a null hook turns the call
// off.
GalAllocHook GalSetAllocHook(GalAllocHook hook)
{
    GalAllocHook previous = g_gal.hook;
    g_gal.hook = hook;
    return previous;
}
