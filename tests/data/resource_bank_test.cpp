/*
 * Tests the resource banks: finding an entry by id, bounds checks, the arena copy each getter
 * makes, relocation of display-list resources, and loading banks from a data set. InstallBank
 * writes a built bank straight into g_ResourceBanks and g_ResourceBankSizes without unpacking, so
 * most tests exercise only the lookup and the getters. An id's upper half is one more than the
 * slot number, and its lower 16 bits index the entry array at the start of the bank. GetResource
 * keeps its copy in the entry's copy word, so later calls and GetDisplayListResource return that
 * same copy.
 */
#include "data/resource_bank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/arena.h"
#include "data/rom_image.h"
#include "render/gbi_builders.h"
#include "tests/data/data_dir.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/resource_bank.h"

namespace {

// Reads a 32-bit word at any byte offset through memcpy, in host byte order.
uint32_t BankWordAt(const void* base, uint32_t offset)
{
    uint32_t word;
    std::memcpy(&word, static_cast<const uint8_t*>(base) + offset, 4);
    return word;
}

class ResourceBankTest : public ::testing::Test {
protected:
    void SetUp() override { InitArenas(); }

    // Puts an unpacked bank straight into a slot, as the unpacking would.
    uint8_t* InstallBank(int slot, const std::vector<uint8_t>& bank)
    {
        auto* copy = static_cast<uint8_t*>(ArenaAlloc(static_cast<uint32_t>(bank.size())));
        std::memcpy(copy, bank.data(), bank.size());
        // The slot holds the bank's console address, and its size sits in the matching size slot.
        g_ResourceBanks[slot] = console::ToConsole(copy);
        g_ResourceBankSizes[slot] = static_cast<uint32_t>(bank.size());
        return copy;
    }
};

TEST_F(ResourceBankTest, IdsNameASlotAndAnEntry)
{
    testdata::BankBuilder small;
    for (uint8_t i = 0; i < 12; ++i)
        small.Add(std::vector<uint8_t>(4, i));
    InstallBank(1, small.Build());
    InstallBank(19, small.Build());

    struct {
        ResourceId id;
        int slot;           // -1: no entry
        uint8_t firstByte;  // of the entry's data
    } cases[] = {
        {0x2000A, 1, 10},  {0x20000, 1, 0},  {0x14000B, 19, 11}, {0x5, -1, 0},
        {0x150000, -1, 0}, {0x10000, -1, 0}, {0x3000A, -1, 0},  // slots 0 and 2 are empty
    };
    for (auto c : cases) {
        void* data = nullptr;
        ResourceEntry* entry = FindResourceEntry(c.id, &data);
        if (c.slot < 0) {
            EXPECT_EQ(entry, nullptr) << std::hex << c.id;
            continue;
        }
        ASSERT_NE(entry, nullptr) << std::hex << c.id;
        // The entry pointer is the bank base plus the low 16 bits, used as an index into
        // ResourceEntry records.
        EXPECT_EQ(entry, console::ToHostAs<ResourceEntry>(g_ResourceBanks[c.slot]) + (c.id & 0xFFFF));
        EXPECT_EQ(*static_cast<uint8_t*>(data), c.firstByte) << std::hex << c.id;
    }
}

TEST_F(ResourceBankTest, AnIndexPastTheBanksEndFindsNothing)
{
    testdata::BankBuilder bank;
    bank.Add({1, 2, 3, 4});
    std::vector<uint8_t> bytes = bank.Build();
    InstallBank(0, bytes);
    // The lookup bounds the index by the bank's size, not by the number of resources added. Any
    // index whose whole record fits in the bank is found, even where those bytes are data, and the
    // next index is refused.
    uint32_t lastWhole = static_cast<uint32_t>(bytes.size() / sizeof(ResourceEntry)) - 1;
    EXPECT_NE(FindResourceEntry(MakeResourceId(0, lastWhole), nullptr), nullptr);
    EXPECT_EQ(FindResourceEntry(MakeResourceId(0, lastWhole + 1), nullptr), nullptr);
    EXPECT_EQ(FindResourceEntry(MakeResourceId(0, 0xFFFF), nullptr), nullptr);
    EXPECT_EQ(GetResource(MakeResourceId(0, 0xFFFF)), nullptr);
}

TEST_F(ResourceBankTest, AResourceWhoseDataLeavesTheBankIsRefused)
{
    testdata::BankBuilder bank;
    bank.Add({1, 2, 3, 4});
    uint8_t* installed = InstallBank(0, bank.Build());
    // The entry now claims 0x100000 bytes, far more than the bank holds, so both getters must
    // check the entry's data against the bank's end.
    reinterpret_cast<ResourceEntry*>(installed)->size = 0x100000;
    EXPECT_EQ(GetResource(0x10000), nullptr);
    EXPECT_EQ(GetResourceSource(0x10000), nullptr);
}

TEST_F(ResourceBankTest, GetResourceCopiesOnceAndThenReturnsTheCopy)
{
    testdata::BankBuilder bank;
    bank.Add({9, 8, 7});
    bank.Add({1, 2, 3, 4, 5});
    InstallBank(0, bank.Build());

    auto* source = static_cast<uint8_t*>(GetResourceSource(0x10001));
    auto* copy = static_cast<uint8_t*>(GetResource(0x10001));
    ASSERT_NE(copy, nullptr);
    // The copy is separate memory from the bank's bytes.
    EXPECT_NE(copy, source);
    EXPECT_EQ(std::memcmp(copy, source, 5), 0);
    EXPECT_EQ(GetResourceSize(0x10001), 5u);

    // The second call below allocates nothing, since the arena pointer does not move.
    console::Addr arena = g_ArenaPtr;
    source[0] = 0x77;
    // A change to the source after copying does not reach the cached copy.
    EXPECT_EQ(GetResource(0x10001), copy);
    EXPECT_EQ(copy[0], 1);
    EXPECT_EQ(g_ArenaPtr, arena);

    // CopyResource makes a new copy on each call, from the source as it stands now.
    auto* fresh = static_cast<uint8_t*>(CopyResource(0x10001));
    EXPECT_NE(fresh, copy);
    EXPECT_EQ(fresh[0], 0x77);
}

TEST_F(ResourceBankTest, ACopyWordFromTheFileIsNeverHandedOut)
{
    testdata::BankBuilder bank;
    bank.Add({1, 2, 3, 4});
    bank.Add(testdata::BuildDisplayListResource({{{0xFA000000, 0xFF}}, {}}));
    auto* installed = reinterpret_cast<ResourceEntry*>(InstallBank(0, bank.Build()));
    // Words a damaged or hostile file could hold: somewhere in game memory.
    auto* elsewhere = static_cast<uint8_t*>(ArenaAlloc(64));
    // Both copy words point at arena memory the getters did not make, yet each getter must still
    // hand out a copy of its own.
    installed[0].copy = console::ToConsole(elsewhere);
    installed[1].copy = console::ToConsole(elsewhere);

    auto* copy = static_cast<uint8_t*>(GetResource(0x10000));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, elsewhere);
    EXPECT_EQ(copy[3], 4);
    EXPECT_EQ(GetResource(0x10000), copy);  // the copy made here is kept
    void* lists = GetDisplayListResource(0x10001);
    ASSERT_NE(lists, nullptr);
    EXPECT_NE(lists, elsewhere);

    // A bank loaded again starts without copies, whatever its words say.
    TempDataDir dir(testdata::BuildDataSet());
    ASSERT_TRUE(LoadRomImage());
    LoadResourceBanks(1);
    void* first = GetResource(0x10000);
    ArenaReset();
    LoadResourceBanks(1);
    auto* entry = console::ToHostAs<ResourceEntry>(g_ResourceBanks[0]);
    entry->copy = console::ToConsole(first) + 0x100;
    console::Addr fresh = g_ArenaPtr;
    // A fresh copy at the arena pointer shows that the stale word was ignored.
    EXPECT_EQ(console::ToConsole(GetResource(0x10000)), fresh);
}

// The resource starts with a table of list offsets ending in a zero word. In the copy, each table
// word becomes a console address past the copy's base, and each list gets the segment-load words
// with that base.
TEST_F(ResourceBankTest, DisplayListResourcesPointSegmentFiveAtTheirCopy)
{
    testdata::BankBuilder bank;
    bank.Add(testdata::BuildDisplayListResource({{dl::SetPrimColor(0xFF)}, {}}));
    InstallBank(0, bank.Build());

    void* copy = GetDisplayListResource(0x10000);
    ASSERT_NE(copy, nullptr);
    console::Addr base = console::ToConsole(copy);
    for (uint32_t i = 0; i < 2; ++i) {
        uint32_t list = BankWordAt(copy, 4 * i);
        ASSERT_GT(list, base) << i;
        auto* commands = console::ToHostAs<uint32_t>(list);
        EXPECT_EQ(commands[0], 0xE7000000u) << i;
        EXPECT_EQ(commands[2], 0xBC001406u) << i;
        EXPECT_EQ(commands[3], base) << i;
    }
    EXPECT_EQ(BankWordAt(copy, 8), 0u);
    uint32_t first = BankWordAt(copy, 0);
    // The second call returns the cached copy, and the unchanged first word shows the base was not
    // added a second time.
    EXPECT_EQ(GetDisplayListResource(0x10000), copy);
    EXPECT_EQ(BankWordAt(copy, 0), first);  // relocated once only
}

// A display-list resource whose lists leave it is named once and handed out
// as missing, so nothing draws it; its neighbours are untouched.
TEST_F(ResourceBankTest, AListLeavingItsResourceIsNamedAndNotHandedOut)
{
    // Segment-5 addresses carry 5 in the top byte, so offsets 0x1000 and 8 plus 16 vertices reach
    // past this small resource.
    constexpr uint32_t kSegmentFive = 0x05000000;
    const std::vector<uint8_t> good = testdata::BuildDisplayListResource({{dl::SetPrimColor(0xFF)}});
    std::vector<uint8_t> endless = good;
    // Dropping the final command leaves the list with no end inside the resource.
    endless.resize(endless.size() - sizeof(GbiCommand));  // its end cut off
    std::vector<uint8_t> outside = good;
    // Changing the table's first byte makes it name a list past the resource.
    outside[0] = 0xF0;  // the table names a list past the resource
    const struct {
        const char* name;
        std::vector<uint8_t> entry;
        bool drawn;
    } cases[] = {
        {"whole", good, true},
        {"a call past its end", testdata::BuildDisplayListResource({{dl::Call(kSegmentFive + 0x1000)}}),
         false},
        {"vertices past its end", testdata::BuildDisplayListResource({{dl::Vertices(kSegmentFive + 8, 16)}}),
         false},
        {"no end", endless, false},
        {"a list outside it", outside, false},
    };
    // Each case gets a new slot, so no copy cached by an earlier case is returned.
    int slot = 0;  // a bank of its own for each case
    for (const auto& c : cases) {
        testdata::BankBuilder bank;
        // Entry 0, a good resource, sits beside each case's entry as entry 1.
        bank.Add(good);
        bank.Add(c.entry);
        InstallBank(slot, bank.Build());
        testing::internal::CaptureStderr();
        EXPECT_EQ(GetDisplayListResource(MakeResourceId(slot, 1)) != nullptr, c.drawn) << c.name;
        // Asking twice lets the check below confirm that the message appears only once.
        EXPECT_EQ(GetDisplayListResource(MakeResourceId(slot, 1)) != nullptr, c.drawn) << c.name;
        const std::string said = testing::internal::GetCapturedStderr();
        // The good neighbour is still handed out.
        EXPECT_NE(GetDisplayListResource(MakeResourceId(slot, 0)), nullptr) << c.name;
        ++slot;
        const std::string damaged =
            "is damaged (entry 1: a display list reaches outside it); the entry is not drawn";
        if (c.drawn) {
            EXPECT_EQ(said, "") << c.name;
        } else {
            EXPECT_NE(said.find(damaged), std::string::npos) << c.name << ": " << said;
            EXPECT_EQ(said.find(damaged), said.rfind(damaged)) << c.name << ": named once";
        }
    }
}

// Both getters keep their copy in one cache word, so a resource first taken
// as plain data comes back from the display-list getter unrelocated.
TEST_F(ResourceBankTest, QuirkAResourceCopiedPlainIsNotRelocatedLater)
{
    testdata::BankBuilder bank;
    bank.Add(testdata::BuildDisplayListResource({{{0xFA000000, 0xFF}}, {}}));
    InstallBank(0, bank.Build());

    // The plain copy is made first, so it fills the shared cache word.
    void* plain = GetResource(0x10000);
    ASSERT_NE(plain, nullptr);
    uint32_t offset = BankWordAt(plain, 0);
    EXPECT_EQ(GetDisplayListResource(0x10000), plain);
    EXPECT_EQ(BankWordAt(plain, 0), offset);
    // Word 0 is still an offset below the copy's console address, so it was never relocated.
    EXPECT_LT(BankWordAt(plain, 0), console::ToConsole(plain));
}

TEST_F(ResourceBankTest, LoadResourceBanksUnpacksTheCommonAndTheTracksBankDownFromTheArenaEnd)
{
    TempDataDir dir(testdata::BuildDataSet());
    ASSERT_TRUE(LoadRomImage());
    // Track 3's bank lands in slot 4, one above the track number, as the loop below checks.
    g_TrackNumber = 3;
    LoadResourceBanks(0);

    EXPECT_EQ(g_BanksLoaded, 1u);
    for (int slot = 0; slot < kResourceBankSlots; ++slot)
        EXPECT_EQ(g_ResourceBanks[slot] != 0, slot == 0 || slot == 4) << slot;
    // The common bank's end, rounded up to 16, meets g_ArenaEnd. Banks are placed downward from
    // there, and g_BankTop is left at the lowest bank, the track's.
    EXPECT_EQ(g_ResourceBanks[0] + ((g_ResourceBankSizes[0] + 15) & ~15u), g_ArenaEnd);
    EXPECT_EQ(g_BankTop, g_ResourceBanks[4]);
    // The track's object stream is entry 0 of its bank; the common bank's
    // gantry lists are display lists.
    auto* stream = static_cast<uint8_t*>(GetResourceSource(MakeResourceId(4, 0)));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream[0], 0x00);  // the course's first pickup placement
    void* gantry = GetDisplayListResource(0x10047);
    ASSERT_NE(gantry, nullptr);
    // Word 2 of the first list is the segment-load word, so GetDisplayListResource relocated the
    // gantry lists.
    EXPECT_EQ(console::ToHostAs<uint32_t>(BankWordAt(gantry, 0))[2], 0xBC001406u);

    // A second load clears every track slot and keeps only the common bank.
    g_TrackNumber = 14;  // a track without files: the common bank only
    LoadResourceBanks(0);
    for (int slot = 1; slot < kResourceBankSlots; ++slot)
        EXPECT_EQ(g_ResourceBanks[slot], 0u) << slot;
    EXPECT_NE(g_ResourceBanks[0], 0u);
}

TEST_F(ResourceBankTest, ABankOfUnknownMethodLeavesItsSlotEmpty)
{
    std::vector<uint8_t> file =
        testdata::BuildPackedFile(testdata::Packing::Stored, std::vector<uint8_t>(48, 1));
    // Byte 12 begins the method tag, and an unknown tag makes the unpacker return null.
    file[12] = 'X';
    std::vector<uint8_t> image = file;
    console::MapWindow(console::kImageWindow, image.data(), image.size());
    EXPECT_EQ(UnpackResourceBank(console::kImageBase), nullptr);
    // Address 0, an absent file, also yields null.
    EXPECT_EQ(UnpackResourceBank(0), nullptr);
    console::UnmapWindow(console::kImageWindow);
}

using ResourceBankDeathTest = ResourceBankTest;

TEST_F(ResourceBankDeathTest, BanksThatWouldReachTheArenaStopTheProgram)
{
    TempDataDir dir(testdata::BuildDataSet());
    ASSERT_TRUE(LoadRomImage());
    // Only 64 bytes of the main arena remain free.
    ArenaAlloc(kMainArenaSize - 64);  // the arena reaches up near its end
    // The process must exit with code 1 and print a message matching "main arena.*resource banks".
    EXPECT_EXIT(LoadResourceBanks(1), ::testing::ExitedWithCode(1), "main arena.*resource banks");
}

}  // namespace
