// The packed directory ("bulk/data/bulk.bin"): any file gives a directory
// of the entries it holds, and every entry unpacks into its handle or is
// refused with the handle given back, without reading outside the file.
//
// Input: the file.
#include "data/arena.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "data/rom_image.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Image image(data, size);
    g_RomFileAddress[kRomFileBulkDirectory] = size ? image.Address() : 0;
    g_RomFileSize[kRomFileBulkDirectory] = static_cast<uint32_t>(size);
    InitArenas();
    HandleHeapInit();
    if (uint64_t{g_PackedDirCount} * sizeof(PackedDirEntry) + kPackedDirOffset > size && g_PackedDirCount)
        fuzz::Finding();

    uint32_t freeBefore = 0;
    HandleHeapStats(&freeBefore, nullptr, nullptr);
    for (uint32_t i = 0; i < g_PackedDirCount && i < 64; ++i) {
        uint16_t handle = PackedEntryLoad(i);
        if (handle == 0)
            continue;
        if (HandleSize(handle) < PackedEntrySize(i))
            fuzz::Finding();
        HandleFree(handle);
    }
    uint32_t freeAfter = 0;
    HandleHeapStats(&freeAfter, nullptr, nullptr);
    if (freeAfter != freeBefore)
        fuzz::Finding();
    if (g_PackedDirCount > 0)
        PackedEntryLoadTop(g_PackedDirCount - 1);
    return 0;
}
