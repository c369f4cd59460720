/*
 * Checks block relocation and the loaders built on it. Each test builds a block or a packed file
 * with the testdata builders and places it in the arena or in a mapped image window. It then calls
 * RelocateBlock or one of the LoadRelocated loaders and reads the words back. Pointer entries get
 * the block's console base added under their mask, and segment-load commands get a word naming the
 * reference's segment followed by the base. A table entry out of range, a cut file or too little
 * room makes the call fail with nothing written. InitArenas runs before each test, so the arena
 * pointer starts from the same place every time.
 */
#include "data/relocatable_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/arena.h"
#include "data/resource_bank.h"
#include "render/gbi_builders.h"
#include "tools/testdata/packed_file.h"
#include "tools/testdata/relocatable_block.h"

namespace {

// Reads a 32-bit word at any byte offset through memcpy, so unaligned offsets work; the result is
// in host byte order.
uint32_t WordAt(const void* base, uint32_t offset)
{
    uint32_t word;
    std::memcpy(&word, static_cast<const uint8_t*>(base) + offset, 4);
    return word;
}

class RelocatableFileTest : public ::testing::Test {
protected:
    void SetUp() override { InitArenas(); }

    // The bytes placed in the arena; returns the copy.
    uint8_t* Place(const std::vector<uint8_t>& bytes)
    {
        // Arena memory, so console::ToConsole can give the block the console address that
        // relocation adds to its offsets.
        auto* copy = static_cast<uint8_t*>(ArenaAlloc(static_cast<uint32_t>(bytes.size())));
        std::memcpy(copy, bytes.data(), bytes.size());
        return copy;
    }

    // A file in a small image mapped as the image window.
    uint32_t MapImage(const std::vector<uint8_t>& file)
    {
        image_ = file;
        // Sixty-four zero bytes follow the file, so the mapped window is longer than the file
        // itself.
        image_.resize(file.size() + 64, 0);
        // image_ is a member, so the mapped bytes stay alive until the test unmaps the window.
        console::MapWindow(console::kImageWindow, image_.data(), image_.size());
        return console::kImageBase;
    }

    std::vector<uint8_t> image_;
};

TEST_F(RelocatableFileTest, PointerFixupsMakeTheMaskedBitsAbsolute)
{
    testdata::RelocatableBlockBuilder builder;
    uint32_t list = builder.AddCommand(dl::PipeSync());
    uint32_t segment = builder.AddSegmentLoad();
    builder.AddCommand(dl::End());
    uint32_t full = builder.AddPointer(list);
    // Only the bits under 0x00FFFFFF take base plus offset, and the top byte 0x86 from the third
    // argument stays, as the check below expects.
    uint32_t low = builder.AddPointer(list + 8, 0x00FFFFFF, 0x86000000);
    uint32_t plain = builder.AddWord(0x12345678);
    builder.SetRoot(full);
    std::vector<uint8_t> bytes = builder.Build();

    uint8_t* block = Place(bytes);
    console::Addr base = console::ToConsole(block);
    // No file is named here; the segment field decides the segment-load word checked below.
    RomFileRef ref{0, 0, 0, kModelSegment};
    RelocateBlock(reinterpret_cast<RelocatableBlock*>(block), &ref, base,
                  static_cast<uint32_t>(bytes.size()));

    EXPECT_EQ(WordAt(block, full), base + list);                    // mask 0xFFFFFFFF
    EXPECT_EQ(WordAt(block, low), 0x86000000 | (base + list + 8));  // top byte kept
    EXPECT_EQ(WordAt(block, plain), 0x12345678u);                   // not listed
    // The segment-load command's first word names the segment, and its second word becomes the
    // block's base.
    EXPECT_EQ(WordAt(block, segment), 0xBC001406u);
    EXPECT_EQ(WordAt(block, segment + 4), base);
    EXPECT_EQ(WordAt(block, 0), full);  // the root is made absolute by the loaders
}

TEST_F(RelocatableFileTest, TheSegmentLoadNamesTheReferencesSegment)
{
    struct {
        uint32_t segment, word;
    } cases[] = {{5, 0xBC001406}, {6, 0xBC001806}, {8, 0xBC002006}};
    for (auto c : cases) {
        testdata::RelocatableBlockBuilder builder;
        uint32_t at = builder.AddSegmentLoad();
        std::vector<uint8_t> bytes = builder.Build();
        uint8_t* block = Place(bytes);
        RomFileRef ref{0, 0, 0, c.segment};
        RelocateBlock(reinterpret_cast<RelocatableBlock*>(block), &ref, console::ToConsole(block),
                      static_cast<uint32_t>(bytes.size()));
        EXPECT_EQ(WordAt(block, at), c.word) << c.segment;
    }
}

TEST_F(RelocatableFileTest, FixupsOutsideTheBlockRefuseItWithNothingWritten)
{
    // Header (pointer table at 12, list table at 36); pointer table: a good
    // entry naming word 44, then the case's entry, then the end; list table:
    // the case's entry, then the end; word 44 the good entry names.
    struct {
        const char* what;
        uint32_t pointerEntry, listEntry, pointerTable;
    } cases[] = {
        {"pointer fix-up past the end", 0x400, 0, 12},
        {"display-list fix-up past the end", 0, 0x3F8, 12},
        {"pointer table starting past the end", 0, 0, 0x1000},
    };
    // Each block is 48 bytes, so the case values 0x400, 0x3F8 and 0x1000 all lie past it. Every
    // other value matches the good layout.
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes;
        for (uint32_t word : {0u, c.pointerTable, 36u, 44u, 0xFFFFFFFFu, c.pointerEntry, 0xFFFFFFFFu, 0u, 0u,
                              c.listEntry, 0u, 0x10u})
            testdata::PutLe32(bytes, word);
        uint32_t size = static_cast<uint32_t>(bytes.size());
        // The block is followed by 0x800 guard bytes of 0xCD, so a write at 0x400 or 0x3F8 lands
        // in the guard and is caught.
        auto* area = static_cast<uint8_t*>(ArenaAlloc(size + 0x800));
        std::memset(area, 0xCD, size + 0x800);
        std::memcpy(area, bytes.data(), size);
        RomFileRef ref{0, 0, 0, kModelSegment};
        EXPECT_FALSE(
            RelocateBlock(reinterpret_cast<RelocatableBlock*>(area), &ref, console::ToConsole(area), size))
            << c.what;
        // The good entry would change word 44 if it were applied, so an unchanged block shows that
        // every entry is checked before any is written.
        EXPECT_EQ(std::memcmp(area, bytes.data(), size), 0) << c.what << ": the block was changed";
        for (uint32_t i = size; i < size + 0x800; ++i)
            ASSERT_EQ(area[i], 0xCD) << c.what << ": written outside the block at " << i;
    }
}

TEST_F(RelocatableFileTest, ACutModelFileIsRefusedNotFilledFromTheBytesAfterIt)
{
    // The file cut to half, followed in the image by a whole copy: a decoder
    // reading past the cut would find the data it lacks.
    std::vector<uint8_t> whole = testdata::BuildMinimalModelFile();
    // The image holds the whole file twice over (first half, then the rest, then a full copy),
    // while the reference claims only the first half.
    std::vector<uint8_t> image(whole.begin(), whole.begin() + whole.size() / 2);
    image.insert(image.end(), whole.begin() + whole.size() / 2, whole.end());
    image.insert(image.end(), whole.begin(), whole.end());
    RomFileRef ref{MapImage(image), static_cast<uint32_t>(whole.size() / 2), 0, kModelSegment};
    EXPECT_EQ(LoadRelocated(&ref), nullptr);
    EXPECT_EQ(LoadRelocatedHigh(&ref), nullptr);
    ref.size = static_cast<uint32_t>(whole.size());
    // With the true size the same image loads, so the failure above comes from the size alone.
    EXPECT_NE(LoadRelocated(&ref), nullptr);
    console::UnmapWindow(console::kImageWindow);
}

TEST_F(RelocatableFileTest, LoadRelocatedUnpacksAndMakesTheRootAbsolute)
{
    std::vector<uint8_t> unpacked = testdata::BuildMinimalModelBlock();
    RomFileRef ref{MapImage(testdata::BuildMinimalModelFile()), 0, 0, kModelSegment};
    // The size covers the file plus its 64 padding bytes, and the load still succeeds.
    ref.size = static_cast<uint32_t>(image_.size());

    // The unpacked block is expected at the arena pointer as it stood before the load.
    console::Addr expectedBase = g_ArenaPtr;
    RelocatableBlock* block = LoadRelocated(&ref);
    ASSERT_NE(block, nullptr);
    console::Addr base = console::ToConsole(block);
    EXPECT_EQ(base, expectedBase);
    // The arena advances by the unpacked size rounded up to 16; for example, 100 bytes would move
    // it by 112.
    EXPECT_EQ(g_ArenaPtr - base, (unpacked.size() + 15) & ~size_t{15});

    // The root record: a pointer to the list, then the same pointer with a
    // flag in its top byte.
    auto* root = console::ToHostAs<uint32_t>(block->root);
    // Word 0 of the unpacked block is the root's offset, and the root's first word holds the
    // list's offset.
    uint32_t listOffset = WordAt(unpacked.data(), WordAt(unpacked.data(), 0));
    EXPECT_EQ(root[0], base + listOffset);
    EXPECT_EQ(root[1], 0x80000000 | (base + listOffset));
    auto* list = console::ToHostAs<uint32_t>(root[0]);
    // These are the same segment-load words that RelocateBlock writes in the fix-up test.
    EXPECT_EQ(list[2], 0xBC001406u);
    EXPECT_EQ(list[3], base);
    console::UnmapWindow(console::kImageWindow);
}

TEST_F(RelocatableFileTest, AnAbsentFileLoadsNothing)
{
    RomFileRef ref{0, 0, 0, kModelSegment};
    console::Addr before = g_ArenaPtr;
    EXPECT_EQ(LoadRelocated(&ref), nullptr);
    EXPECT_EQ(LoadRelocatedHigh(&ref), nullptr);
    EXPECT_EQ(LoadRawRelocated(&ref), nullptr);
    // An absent file allocates nothing.
    EXPECT_EQ(g_ArenaPtr, before);
}

TEST_F(RelocatableFileTest, RawFilesAreRelocatedInPlaceWhenTheyFit)
{
    std::vector<uint8_t> file = testdata::BuildMinimalModelBlock();
    // With an odd size, the rounding below is exercised; for example, 101 bytes would advance the
    // arena by 112.
    file.push_back(0);  // an odd size
    RomFileRef ref{MapImage(file), static_cast<uint32_t>(file.size()), 0, kModelSegment};

    console::Addr base = g_ArenaPtr;
    RelocatableBlock* block = LoadRawRelocated(&ref);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(console::ToConsole(block), base);
    EXPECT_EQ(block->root, base + WordAt(file.data(), 0));
    EXPECT_EQ(g_ArenaPtr, base + ((file.size() + 15) & ~size_t{15}));

    // The raw loader must keep the arena below g_BankTop, and 16 bytes is less than this file
    // needs, so it returns null.
    g_BankTop = g_ArenaPtr + 16;  // too little room left
    EXPECT_EQ(LoadRawRelocated(&ref), nullptr);
    console::UnmapWindow(console::kImageWindow);
}

}  // namespace
