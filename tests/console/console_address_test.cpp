/*
 * Tests the mapping between host pointers and 32-bit console addresses. The top bits of a console
 * address, above kWindowShift, pick a window (RAM, image or static records), and the rest give an
 * offset within it. ToHost and ToConsole convert in both directions, and any address or pointer
 * outside a mapped window stops the program with a message naming it. RAM comes from a reserve
 * with mark and release, while the image window is mapped by MapWindow and unmapped again at the
 * end of each test that uses it.
 */
#include "console/os/console_address.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct StaticRecord {
    uint32_t words[4];
};
// CONSOLE_STATIC puts the record in the static window. words[2] = 3 gives a known value to read
// back through ToHostAs.
StaticRecord g_staticRecord CONSOLE_STATIC = {{1, 2, 3, 4}};

TEST(ConsoleAddress, NullStaysNullBothWays)
{
    EXPECT_EQ(console::ToHost(0), nullptr);
    EXPECT_EQ(console::ToConsole(nullptr), 0u);
}

TEST(ConsoleAddress, RamRoundTripsAndNeverHandsOutTheFirstPage)
{
    auto* block = static_cast<uint8_t*>(console::RamReserve(100, 16, "test"));
    console::Addr a = console::ToConsole(block);
    EXPECT_EQ(a >> console::kWindowShift, console::kRamWindow);
    // No RAM address falls in the first page, which keeps console address 0 free to mean null.
    EXPECT_GE(a, console::kPageSize);
    EXPECT_EQ(a % 16, 0u);
    EXPECT_EQ(console::ToHost(a), block);
    EXPECT_EQ(console::ToHost(a + 99), block + 99);
    // The one-past-the-end pointer converts too, as pointer arithmetic over the block needs.
    EXPECT_EQ(console::ToConsole(block + 100), a + 100);
}

TEST(ConsoleAddress, ReleaseToMarkReusesTheRange)
{
    size_t mark = console::RamMark();
    void* first = console::RamReserve(64, 16, "a");
    // After releasing to the mark, a reservation of the same size and alignment lands at the same
    // place.
    console::RamRelease(mark);
    EXPECT_EQ(console::RamReserve(64, 16, "b"), first);
}

TEST(ConsoleAddress, ImageWindowMapsAtItsBase)
{
    static uint8_t image[256];
    console::MapWindow(console::kImageWindow, image, sizeof image);
    EXPECT_EQ(console::ToConsole(image), console::kImageBase);
    EXPECT_EQ(console::ToConsole(image + 17), console::kImageBase + 17);
    EXPECT_EQ(console::ToHost(console::kImageBase + 255), image + 255);
    EXPECT_EQ(console::ToHost(console::kImageBase + 256), image + 256);  // end pointer
    console::UnmapWindow(console::kImageWindow);
}

TEST(ConsoleAddress, StaticRecordsAreAddressable)
{
    console::Addr a = console::ToConsole(&g_staticRecord);
    EXPECT_EQ(a >> console::kWindowShift, console::kStaticWindow);
    EXPECT_EQ(console::ToHostAs<StaticRecord>(a)->words[2], 3u);
}

TEST(ConsoleAddress, PointerFieldHoldsAConsoleAddress)
{
    ConsolePtr<StaticRecord> p = ConsolePtr<StaticRecord>::From(&g_staticRecord);
    EXPECT_EQ(p.addr, console::ToConsole(&g_staticRecord));
    EXPECT_EQ(p->words[0], 1u);
    // A default-constructed ConsolePtr tests false.
    EXPECT_FALSE(ConsolePtr<StaticRecord>{});
}

using ConsoleAddressDeathTest = ::testing::Test;

// The DeathTest suffix makes gtest run these suites before the others. Each expected message
// contains the address as 0x followed by eight hex digits.
TEST_F(ConsoleAddressDeathTest, AddressesOutsideEveryWindowStopTheProgram)
{
    struct Case {
        console::Addr address;
        const char* text;
    };
    const Case cases[] = {
        {0x70000010, "0x70000010"},  // window never mapped
        {0x10000010, "0x10000010"},  // image window not mapped in this test
        {0x80001000, "0x80001000"},  // flag bit left set
        {0x05000010, "0x05000010"},  // segment bits left set
        {0x00000040, "0x00000040"},  // first page of console RAM
    };
    for (const Case& c : cases)
        EXPECT_DEATH(console::ToHost(c.address), c.text) << c.text;
}

TEST(ConsoleAddress, ReadabilityFollowsTheRulesToHostStopsOn)
{
    static uint8_t image[256];
    console::MapWindow(console::kImageWindow, image, sizeof image);
    struct Case {
        console::Addr address;
        uint64_t bytes;
        bool readable;
    };
    // IsReadable is false in every case where ToHost would stop, and the whole range must fit: 200
    // + 57 = 257 bytes overruns the 256-byte image.
    const Case cases[] = {
        {console::kImageBase, 256, true},        // the whole image
        {console::kImageBase + 200, 57, false},  // one byte past its end
        {0, 1, false},                           // null
        {0x70000010, 1, false},                  // window never mapped
        {0x05000010, 1, false},                  // segment bits left set
        {0x00000040, 4, false},                  // first page of console RAM
    };
    for (const Case& c : cases)
        EXPECT_EQ(console::IsReadable(c.address, c.bytes), c.readable) << std::hex << c.address;
    console::UnmapWindow(console::kImageWindow);
}

TEST_F(ConsoleAddressDeathTest, ForeignHostPointersStopTheProgram)
{
    int onTheStack = 0;
    // A stack variable lies in no console window.
    EXPECT_DEATH(console::ToConsole(&onTheStack), "outside every console window");
}

}  // namespace
