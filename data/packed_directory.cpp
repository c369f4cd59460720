#include "data/packed_directory.h"

#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/handle_heap.h"
#include "data/packed_header.h"
#include "data/rom_image.h"
#include "data/rom_transfer.h"
#include "render/texture_cache.h"

PackedDirEntry* g_PackedDirectory = nullptr;
uint32_t g_PackedDirCount = 0;

namespace {

const PackedDirEntry* Entry(uint32_t index)
{
    return g_PackedDirectory && index < g_PackedDirCount ? &g_PackedDirectory[index] : nullptr;
}

uint32_t BulkAddress()
{
    return g_RomFileAddress[kRomFileBulkDirectory];
}

}  // namespace

void PackedDirectoryLoad()
{
    g_PackedDirectory = nullptr;
    g_PackedDirCount = 0;
    uint32_t fileSize = g_RomFileSize[kRomFileBulkDirectory];
    if (BulkAddress() == 0 || fileSize < kPackedDirOffset)
        return;
    uint32_t count = 0;
    RomCopy(BulkAddress(), &count, sizeof count);
    // mended: the count is limited to the entries the file holds, so a bad
    // count can neither read past the file nor ask for more heap than exists.
    uint32_t held = (fileSize - kPackedDirOffset) / sizeof(PackedDirEntry);
    if (count > held) {
        DebugPrintf("PackedDirectoryLoad: %u entries claimed, %u in the file\n", count, held);
        count = held;
    }
    void* directory = HandleHeapAllocTop(count * static_cast<uint32_t>(sizeof(PackedDirEntry)));
    if (!directory)
        return;
    RomCopy(BulkAddress() + kPackedDirOffset, directory,
            count * static_cast<uint32_t>(sizeof(PackedDirEntry)));
    g_PackedDirectory = static_cast<PackedDirEntry*>(directory);
    g_PackedDirCount = count;
}

uint32_t PackedEntryAddress(uint32_t index)
{
    const PackedDirEntry* entry = Entry(index);
    return entry ? BulkAddress() + entry->offset : 0;
}

uint32_t PackedEntrySize(uint32_t index)
{
    const PackedDirEntry* entry = Entry(index);
    return entry ? entry->unpackedSize : 0;
}

int32_t PackedEntryUnpack(uint32_t index, void* dst)
{
    const PackedDirEntry* entry = Entry(index);
    if (!entry)
        return 0;
    UnpackResult result =
        UnpackByMethod(entry->method, PackedEntryAddress(index), dst, entry->unpackedSize, entry->packedSize);
    // mended: data that ends before its unpacked size is reported like an
    // unknown method, instead of handing out a block partly undecoded.
    if (result != UnpackResult::Unpacked)
        return 0;
    // mended: the texture cache knows a picture by its address; an entry
    // loaded where another one lay (a page's picture bank where the last
    // page's was) showed the old pictures until the cache was emptied.
    if (console::IsAddressable(dst))
        ReleaseTexturesWithin(console::ToConsole(dst), entry->unpackedSize);
    return 1;
}

int32_t PackedImageEntryUnpack(uint32_t index, void* dst, uint32_t capacity)
{
    const uint32_t fileSize = g_RomFileSize[kRomFileBulkDirectory];
    if (BulkAddress() == 0 || fileSize < kPackedDirOffset)
        return 0;
    uint32_t count = 0;
    RomCopy(BulkAddress(), &count, sizeof count);
    const uint32_t held = (fileSize - kPackedDirOffset) / sizeof(PackedDirEntry);
    if (index >= count || index >= held)
        return 0;
    PackedDirEntry entry{};
    RomCopy(BulkAddress() + kPackedDirOffset + index * static_cast<uint32_t>(sizeof entry), &entry,
            sizeof entry);
    if (entry.unpackedSize == 0 || entry.unpackedSize > capacity || entry.offset >= fileSize)
        return 0;
    return UnpackByMethod(entry.method, BulkAddress() + entry.offset, dst, entry.unpackedSize,
                          entry.packedSize) == UnpackResult::Unpacked
               ? 1
               : 0;
}

uint16_t PackedEntryLoad(uint32_t index)
{
    if (!Entry(index))
        return 0;
    uint16_t handle = HandleAlloc(PackedEntrySize(index));
    if (handle == 0)
        return 0;
    if (!PackedEntryUnpack(index, HandleToPointer(handle))) {
        HandleFree(handle);
        return 0;
    }
    return handle;
}

void* PackedEntryLoadTop(uint32_t index)
{
    if (!Entry(index))
        return nullptr;
    void* block = HandleHeapAllocTop(PackedEntrySize(index));
    if (!block || !PackedEntryUnpack(index, block))
        return nullptr;
    return block;
}
