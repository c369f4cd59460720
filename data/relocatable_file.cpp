#include "data/relocatable_file.h"
#include "console/os/console_address.h"

#include <cstdio>
#include <cstring>

#include "console/debug_print.h"
#include "console/tasker/support_lib.h"
#include "data/arena.h"
#include "data/lzhuf.h"
#include "data/lzss.h"
#include "data/resource_bank.h"
#include "data/rom_stream.h"
#include "data/rom_transfer.h"
#include "render/gbi_builders.h"

namespace {

// The loaders copy the start of each file here and use its first word.
PackedRomFile g_modelHeader;

uint32_t ReadWord(const uint8_t* base, uint32_t offset)
{
    uint32_t word;
    std::memcpy(&word, base + offset, 4);
    return word;
}

void WriteWord(uint8_t* base, uint32_t offset, uint32_t word)
{
    std::memcpy(base + offset, &word, 4);
}

bool Fits(uint32_t offset, uint32_t length, uint32_t size)
{
    return static_cast<uint64_t>(offset) + length <= size;
}

uint32_t ModelUnpackedSize(uint32_t romAddress)
{
    RomCopy(romAddress, &g_modelHeader, kModelFileHeaderBytes);
    return PackedUnpackedSize(g_modelHeader);
}

using Allocator = void* (*)(uint32_t size);

// Names a model file that is refused on standard error.
void RefuseModel(uint32_t romAddress, const char* why)
{
    std::fprintf(stderr, "quarnel: data file \"%s\" is damaged (%s); not loaded\n", RomFileNameAt(romAddress),
                 why);
}

// mended: the stream was read with no end, so a cut file was filled from the
// files after it, and a stream that ended early left the rest of the block
// as the arena held it; it now reads the file's own bytes (`fileSize`, 0 =
// up to the end of the image) and a block it does not fill is refused.
void* LoadLzss(uint32_t romAddress, uint32_t fileSize, Allocator allocate, uint32_t* sizeOut)
{
    *sizeOut = 0;
    if (romAddress == 0)
        return nullptr;
    uint32_t size = ModelUnpackedSize(romAddress);
    uint32_t packed = kRomStreamUnlimited;
    if (fileSize != 0)
        packed = fileSize > kModelFileDataOffset ? fileSize - kModelFileDataOffset : 0;
    void* block = allocate(size);
    if (LzssDecode(romAddress + kModelFileDataOffset, block, size, packed) != size) {
        RefuseModel(romAddress, "its packed data ends before its stated size");
        return nullptr;
    }
    *sizeOut = size;
    return block;
}

// Whether a fix-up table (entries of `stride` bytes led by an offset, up to
// an offset of 0) and the `bytes` at each offset it gives lie inside the
// block.
bool FixupsInside(const uint8_t* host, uint32_t table, uint32_t stride, uint32_t bytes, uint32_t size)
{
    for (uint32_t entry = table;; entry += stride) {
        if (!Fits(entry, stride, size))
            return false;
        uint32_t offset = ReadWord(host, entry);
        if (offset == 0)
            return true;
        if (!Fits(offset & console::kOffsetMask, bytes, size))
            return false;
    }
}

// The fix-ups are applied with their bounds checked again: a fix-up may
// rewrite a later entry of its own table, which the check before them could
// not see. False when one then falls outside the block.
bool ApplyPointerFixups(uint8_t* host, console::Addr base, uint32_t table, uint32_t size)
{
    for (uint32_t entry = table; Fits(entry, 8, size); entry += 8) {
        uint32_t offset = ReadWord(host, entry);
        if (offset == 0)
            return true;
        uint32_t mask = ReadWord(host, entry + 4);
        uint32_t at = offset & console::kOffsetMask;
        if (!Fits(at, 4, size))
            return false;
        uint32_t word = ReadWord(host, at);
        WriteWord(host, at, (word & ~mask) | ((base + (word & mask & console::kOffsetMask)) & mask));
    }
    return false;
}

bool ApplyListFixups(uint8_t* host, console::Addr base, uint32_t list, uint32_t segment, uint32_t size)
{
    for (uint32_t entry = list; Fits(entry, 4, size); entry += 4) {
        uint32_t offset = ReadWord(host, entry);
        if (offset == 0)
            return true;
        uint32_t at = offset & console::kOffsetMask;
        if (!Fits(at, 8, size))
            return false;
        GbiCommand load = dl::Segment(segment, base);
        WriteWord(host, at, load.w0);
        WriteWord(host, at + 4, load.w1);
    }
    return false;
}

RelocatableBlock* Relocate(void* data, uint32_t size, const RomFileRef* fileRef)
{
    if (!data)
        return nullptr;
    // mended: a block too small for its own header is refused.
    if (size < sizeof(RelocatableBlock)) {
        RefuseModel(fileRef->romAddress, "too small for a block header");
        return nullptr;
    }
    auto* block = static_cast<RelocatableBlock*>(data);
    console::Addr base = console::ToConsole(data);
    if (!RelocateBlock(block, fileRef, base, size)) {
        RefuseModel(fileRef->romAddress, "its fix-up tables reach outside it");
        return nullptr;
    }
    block->root = base + (block->root & console::kOffsetMask);
    return block;
}

}  // namespace

void* RomLoadLzss(uint32_t romAddress)
{
    uint32_t size;
    return LoadLzss(romAddress, 0, ArenaAlloc, &size);
}

void* RomLoadLzssHigh(uint32_t romAddress)
{
    uint32_t size;
    return LoadLzss(romAddress, 0, HighArenaAlloc, &size);
}

void* RomLoadLzhuf(uint32_t romAddress)
{
    if (romAddress == 0)
        return nullptr;
    uint32_t size = ModelUnpackedSize(romAddress);
    void* block = ArenaAlloc(size);
    LzhufDecode(romAddress + kModelFileDataOffset, block, size);
    return block;
}

void RomUnpackLzhufInto(uint32_t romAddress, void* dst)
{
    if (romAddress == 0)
        return;
    RomCopy(romAddress, dst, kModelFileHeaderBytes);
    LzhufDecode(romAddress + kModelFileDataOffset, dst, ReadWord(static_cast<uint8_t*>(dst), 0));
}

void* RomLoadRaw(uint32_t romAddress, uint32_t size)
{
    void* block = ArenaAlloc(size);
    RomCopy(romAddress, block, size);
    return block;
}

bool RelocateBlock(RelocatableBlock* block, const RomFileRef* fileRef, console::Addr base, uint32_t size)
{
    auto* host = static_cast<uint8_t*>(console::ToHost(base));
    uint32_t pointers = block->pointerFixups, lists = block->listFixups;
    // Pointer table: {offset, mask} pairs naming words; list table: offsets
    // naming 8-byte commands.
    if ((pointers != 0 && !FixupsInside(host, pointers, 8, 4, size)) ||
        (lists != 0 && !FixupsInside(host, lists, 4, 8, size))) {
        DebugPrintf("RelocateBlock: a fix-up table or fix-up lies outside the block\n");
        return false;
    }
    if (pointers != 0 && !ApplyPointerFixups(host, base, pointers, size))
        return false;
    // Read again: a pointer fix-up may have made the word absolute.
    lists = block->listFixups;
    return lists == 0 || ApplyListFixups(host, base, lists, fileRef->segment, size);
}

RelocatableBlock* LoadRelocated(const RomFileRef* fileRef)
{
    uint32_t size;
    void* data = LoadLzss(fileRef->romAddress, fileRef->size, ArenaAlloc, &size);
    return Relocate(data, size, fileRef);
}

RelocatableBlock* LoadRelocatedHigh(const RomFileRef* fileRef)
{
    // mended: a model larger than what the high arena has left stopped the
    // program without saying which; it is refused, naming its file.
    if (fileRef->romAddress != 0) {
        uint32_t announced = ModelUnpackedSize(fileRef->romAddress);
        uint64_t rounded = (static_cast<uint64_t>(announced) + kArenaAlign - 1) & ~uint64_t{kArenaAlign - 1};
        if (rounded > HighArenaLeft()) {
            std::fprintf(stderr,
                         "quarnel: data file \"%s\" is too large for the model memory (%u bytes, %llu left); "
                         "not loaded\n",
                         RomFileNameAt(fileRef->romAddress), announced,
                         static_cast<unsigned long long>(HighArenaLeft()));
            return nullptr;
        }
    }
    uint32_t size;
    void* data = LoadLzss(fileRef->romAddress, fileRef->size, HighArenaAlloc, &size);
    return Relocate(data, size, fileRef);
}

RelocatableBlock* LoadRawRelocated(const RomFileRef* fileRef)
{
    uint32_t size = fileRef->size;
    uint32_t rootOffset = fileRef->rootOffset & console::kOffsetMask;
    // mended: the arena pointer moves on by the size rounded up to 16 like
    // every other allocation (unrounded, every later block would start
    // unaligned); the room is measured up to the lowest resource bank, which
    // may lie below the arena's end; the header must lie inside the file.
    uint64_t rounded = (static_cast<uint64_t>(size) + kArenaAlign - 1) & ~uint64_t{kArenaAlign - 1};
    if (fileRef->romAddress == 0 || g_ArenaPtr + rounded > g_BankTop || (rootOffset & 3) != 0 ||
        !Fits(rootOffset, sizeof(RelocatableBlock), size)) {
        AssertFail("file fits the arena", "boot", __LINE__);
        return nullptr;
    }
    console::Addr base = g_ArenaPtr;
    auto* host = static_cast<uint8_t*>(console::ToHost(base));
    RomCopy(fileRef->romAddress, host, size);
    auto* block = reinterpret_cast<RelocatableBlock*>(host + rootOffset);
    if (!RelocateBlock(block, fileRef, base, size)) {
        AssertFail("fix-ups inside the file", "boot", __LINE__);
        return nullptr;
    }
    block->root = base + (block->root & console::kOffsetMask);
    g_ArenaPtr += static_cast<uint32_t>(rounded);
    return block;
}
