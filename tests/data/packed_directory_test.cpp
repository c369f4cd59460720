/*
 * Tests reading a packed directory out of the bulk data file. Each test builds a test data set
 * whose bulk/data/bulk.bin holds a directory made by the test-data builder, and loads it through
 * the fixture. It then loads entries into handle-heap blocks or unpacks them into caller buffers.
 * The directory is an 8-byte header followed by 16 bytes per entry, and the spoiled offsets and
 * expected counts below rely on that layout.
 */
#include "data/packed_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "console/os/console_address.h"

#include "data/arena.h"
#include "data/handle_heap.h"
#include "data/rom_image.h"
#include "render/texture_cache.h"
#include "tests/data/data_dir.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/packed_directory.h"

namespace {

// Deterministic bytes for a size and a seed: byte i is seed + 3i wrapped to 8 bits. Seed 1 gives
// 1, 4, 7, and so on, and with 300 bytes the value wraps back to 0 at i = 85.
std::vector<uint8_t> Sample(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 3);
    return bytes;
}

class PackedDirectoryTest : public ::testing::Test {
protected:
    // Replaces the bulk file of a fresh data set with the given directory and writes the set to a
    // temporary data directory. It then loads the ROM image and initialises the arenas and the
    // handle heap, in that order. Every test calls it before touching any packed entry.
    void Load(std::vector<uint8_t> bulk)
    {
        testdata::DataSet set = testdata::BuildDataSet();
        set.files["bulk/data/bulk.bin"] = std::move(bulk);
        dir_ = std::make_unique<TempDataDir>(set);
        ASSERT_TRUE(LoadRomImage());
        InitArenas();
        HandleHeapInit();
    }

    // Owns the temporary data directory for the length of the test; calling Load again replaces
    // it.
    std::unique_ptr<TempDataDir> dir_;
};

TEST_F(PackedDirectoryTest, EntriesOfEveryPackingLoadIntoHandles)
{
    std::vector<testdata::PackedDirItem> items = {{testdata::Packing::Stored, Sample(40, 1)},
                                                  {testdata::Packing::Lzss, Sample(300, 2)},
                                                  {testdata::Packing::Lzhuf, Sample(1000, 3)}};
    Load(testdata::BuildPackedDirectory(items));
    ASSERT_EQ(g_PackedDirCount, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(PackedEntrySize(i), items[i].data.size());
        uint16_t handle = PackedEntryLoad(i);
        ASSERT_NE(handle, 0) << i;
        EXPECT_EQ(std::memcmp(HandleToPointer(handle), items[i].data.data(), items[i].data.size()), 0) << i;
    }
    // Entry 0's data starts right after the directory: 8 header bytes plus 3 entries of 16 bytes,
    // so 56 bytes past the directory's start.
    EXPECT_EQ(PackedEntryAddress(0), g_RomFileAddress[kRomFileBulkDirectory] + 8 + 3 * 16);
    // Index 3 is one past the last entry, so both the load and the size report nothing.
    EXPECT_EQ(PackedEntryLoad(3), 0);
    EXPECT_EQ(PackedEntrySize(3), 0u);
    void* top = PackedEntryLoadTop(1);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(std::memcmp(top, items[1].data.data(), items[1].data.size()), 0);
}

TEST_F(PackedDirectoryTest, TheImageDirectoryServesEntriesThatFitEvenWhenTheHeapCopyIsGone)
{
    std::vector<testdata::PackedDirItem> items = {{testdata::Packing::Stored, Sample(40, 1)},
                                                  {testdata::Packing::Lzhuf, Sample(1000, 3)}};
    Load(testdata::BuildPackedDirectory(items));
    g_PackedDirectory = nullptr;  // as when a race has taken the heap's memory
    g_PackedDirCount = 0;
    std::vector<uint8_t> out(1000, 0xEE);
    // With the heap copy gone, the entry is read from the directory in the ROM image. Entry 1's
    // 1000 bytes exactly fill the 1000-byte buffer, so the call returns 1.
    EXPECT_EQ(PackedImageEntryUnpack(1, out.data(), 1000), 1);
    EXPECT_EQ(out, items[1].data);
    EXPECT_EQ(PackedImageEntryUnpack(1, out.data(), 999), 0);   // would not fit
    EXPECT_EQ(PackedImageEntryUnpack(2, out.data(), 1000), 0);  // no such entry
}

TEST_F(PackedDirectoryTest, AnUnknownMethodOrShortDataFailsAndGivesItsHandleBack)
{
    struct Case {
        const char* name;
        testdata::Packing packing;
        size_t at;  // byte of the directory to spoil
        uint8_t value;
    } cases[] = {
        {"unknown method", testdata::Packing::Stored, 12, 'Q'},     // entry 0's method word
        {"packed size too short", testdata::Packing::Lzss, 20, 2},  // entry 0's packed size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bulk = testdata::BuildPackedDirectory({{c.packing, Sample(300, 4)}});
        // Overwrites a 32-bit field with the value in its first byte and zeros after it. Offset 12
        // is entry 0's method word and offset 20 its packed size, both inside the first 16-byte
        // entry after the 8-byte header.
        for (size_t i = 0; i < 4; ++i)
            bulk[c.at + i] = i == 0 ? c.value : 0;
        Load(bulk);
        uint32_t freeBefore = 0;
        HandleHeapStats(&freeBefore, nullptr, nullptr);
        EXPECT_EQ(PackedEntryLoad(0), 0);
        std::vector<uint8_t> buffer(300);
        EXPECT_EQ(PackedEntryUnpack(0, buffer.data()), 0);
        uint32_t freeAfter = 0;
        HandleHeapStats(&freeAfter, nullptr, nullptr);
        EXPECT_EQ(freeAfter, freeBefore);
        // Handles 1 to 63 must then come out in order, showing that neither failed call left a
        // handle held.
        for (int i = 1; i <= 63; ++i)
            ASSERT_EQ(HandleAlloc(1), i);
    }
}

TEST_F(PackedDirectoryTest, ACountBeyondTheFileIsCutToTheEntriesItHolds)
{
    std::vector<uint8_t> bulk = testdata::BuildPackedDirectory({{testdata::Packing::Stored, Sample(16, 5)}});
    // Claims 0xFFFF entries, but the file holds only (size - 8) / 16 of them, and loading must cut
    // the count to that.
    bulk[0] = 0xFF;
    bulk[1] = 0xFF;  // 65535 entries claimed
    Load(bulk);
    uint32_t held = (static_cast<uint32_t>(bulk.size()) - 8) / 16;
    EXPECT_EQ(g_PackedDirCount, held);
    EXPECT_NE(PackedEntryLoad(0), 0);
}

// The texture cache knows a picture by the address of its texels (and
// palette): an entry loaded where an earlier one lay (a page's picture bank
// where the last page's was) must not be drawn with the earlier pictures.
TEST_F(PackedDirectoryTest, AnEntryLoadedOverOldPicturesLetsTheirTexturesGo)
{
    Load(testdata::BuildPackedDirectory(
        {{testdata::Packing::Stored, Sample(256, 6)}, {testdata::Packing::Lzss, Sample(256, 7)}}));
    const uint16_t first = PackedEntryLoad(0);
    ASSERT_NE(first, 0);
    const console::Addr block = console::ToConsole(HandleToPointer(first));
    // Freeing the first block lets the second load land at the same address, which the assertion
    // after that load checks.
    HandleFree(first);
    struct Slot {
        const char* what;
        uint32_t texels, palette;
        bool kept;
    } slots[] = {
        {"texels at the block's start", block, 0, false},
        {"texels inside, never expiring", (block + 128) | kTexelsNeverExpire, 0, false},
        {"a palette inside", block + 0x10000, block + 64, false},
        {"texels just past the block", block + 256, 0, true},
        {"texels just before it", block - 2, 0, true},
    };
    // Slots 10 to 14 are filled by hand so the load can be seen releasing them. The block spans
    // 256 bytes, so texels at block + 256 or block - 2 lie outside it and stay. Texels or a
    // palette inside the block are let go, even when the never-expire flag is set.
    for (int i = 0; i < 5; ++i) {
        TextureCacheSlot& slot = g_TextureCache[10 + i];
        slot = TextureCacheSlot{};
        slot.used = true;
        slot.key.texels = slots[i].texels;
        slot.key.palette = slots[i].palette;
    }
    const uint16_t second = PackedEntryLoad(1);
    ASSERT_EQ(console::ToConsole(HandleToPointer(second)), block);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g_TextureCache[10 + i].used, slots[i].kept) << slots[i].what;
    // Empties the cache so the hand-filled slots do not reach later tests.
    ReleaseAllTextures();
}

}  // namespace
