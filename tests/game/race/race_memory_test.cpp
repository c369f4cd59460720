// Races set up one after another give back the memory they took, and a
// console set up again (as each race test does) takes no more.
#include <gtest/gtest.h>

#include "console/console_memory_setup.h"
#include "console/gal/gal.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/resource_bank.h"
#include "race/game_message.h"
#include "tests/data/data_dir.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/race_thread_driver.h"

namespace {

struct Memory {
    size_t consoleRam;  // bump mark: nothing gives console RAM back
    int workRamFree;
    uint64_t highArenaLeft;
    console::Addr arena;  // main arena after the race's set-up
    console::Addr banks;
    bool operator==(const Memory&) const = default;
};

// A short race of two riders on the track, a frame every second tick.
Memory Race(int32_t track)
{
    EXPECT_TRUE(SetUpComputerRace(0, track, 2, 1));
    const console::Addr arena = g_ArenaPtr;
    const console::Addr banks = g_BankTop;
    for (int32_t tick = 0; tick < 20; ++tick) {
        SendRaceMessage(tick % 2 == 0 ? kMsgTickBeforeFrame : kMsgLogicTick);
        if (tick % 2 == 0)
            SendRaceMessage(kMsgRender);
    }
    return {console::RamMark(), GalFreeTotal(kWorkRamType), HighArenaLeft(), arena, banks};
}

TEST(RaceMemory, RacesAndConsoleRestartsGiveBackWhatTheyTook)
{
    TempDataDir dir{testdata::BuildDataSet()};
    ASSERT_TRUE(StartRaceThreadForTest());
    const Memory first = Race(0);
    for (int32_t track : {1, 2, 0}) {
        const Memory m = Race(track);
        EXPECT_EQ(m.consoleRam, first.consoleRam) << "track " << track;
        EXPECT_EQ(m.workRamFree, first.workRamFree) << "track " << track;
        EXPECT_EQ(m.highArenaLeft, first.highArenaLeft) << "track " << track;
    }
    EXPECT_TRUE(Race(0) == first) << "the same race again";
    // The console set up again, as the next test in the process does.
    for (int restart = 0; restart < 3; ++restart) {
        ASSERT_TRUE(StartRaceThreadForTest());
        const Memory m = Race(0);
        EXPECT_EQ(m.consoleRam, first.consoleRam) << "restart " << restart;
        EXPECT_EQ(m.workRamFree, first.workRamFree) << "restart " << restart;
        EXPECT_EQ(m.arena, first.arena) << "restart " << restart;
    }
}

}  // namespace
