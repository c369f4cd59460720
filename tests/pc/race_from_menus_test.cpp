// The built game run headless from the title through the menus into a race:
// a time trial chosen on the solo page, its track and course taken, the bike
// chosen, and the race reached on its grid. On the way the controls page and
// the name entry open from the bike selection.
#include "tests/pc/headless_run.h"

namespace {

using HeadlessRaceFromMenus = HeadlessRun;

// Title, main menu (Space is the opening's confirm), solo page, time trial,
// track, course, bike selection.
const std::string kToBikes = "at 300 key space down\nat 302 key space up\n"
                             "at 500 key right down\nat 502 key right up\n"
                             "at 600 key return down\nat 602 key return up\n"
                             "at 760 key return down\nat 762 key return up\n"
                             "at 920 key return down\nat 922 key return up\n"
                             "at 1080 key return down\nat 1082 key return up\n";
// R (Space) opens the controls, the first item renames the player: three
// letters taken away, the wheel turned one step, its character added.
const std::string kRename = "at 1240 key space down\nat 1242 key space up\n"
                            "at 1340 key right down\nat 1342 key right up\n"
                            "at 1400 key return down\nat 1402 key return up\n"
                            "at 1500 key backspace down\nat 1502 key backspace up\n"
                            "at 1510 key backspace down\nat 1512 key backspace up\n"
                            "at 1520 key backspace down\nat 1522 key backspace up\n"
                            "at 1530 key right down\nat 1532 key right up\n"
                            "at 1540 key space down\nat 1542 key space up\n";
// The name accepted, back to the bikes, ready.
const std::string kToRace = "at 1600 key return down\nat 1602 key return up\n"
                            "at 1700 key escape down\nat 1702 key escape up\n"
                            "at 1800 key return down\nat 1802 key return up\n";

TEST_F(HeadlessRaceFromMenus, BikeSelectionAndNameEntryShow)
{
    RunGame(620, kToBikes);
    ASSERT_NE(Said("page track"), std::string::npos) << errors_;
    ASSERT_NE(Said("menu page 109"), std::string::npos) << errors_;
    ExpectScreenshotMatches("bike_select");

    RunGame(790, kToBikes + kRename);
    ASSERT_NE(Said("menu page 112"), std::string::npos) << errors_;
    ExpectScreenshotMatches("name_entry");
}

TEST_F(HeadlessRaceFromMenus, ATimeTrialChosenOnTheMenusStartsOnItsGrid)
{
    RunGame(1500, kToBikes + kRename + kToRace);
    const size_t bikes = Said("menu page 109");
    const size_t chosen = Said("bikes chosen: 1 players");
    ASSERT_NE(bikes, std::string::npos) << errors_;
    ASSERT_NE(chosen, std::string::npos) << errors_;
    EXPECT_LT(bikes, chosen);
    const size_t handOver = errors_.find("Requesting tcache flush", chosen);
    ASSERT_NE(handOver, std::string::npos) << errors_;
    EXPECT_NE(errors_.find("Requested to start CD music", handOver), std::string::npos) << "the race starts";
    ExpectScreenshotMatches("race_grid_time_trial");
}

}  // namespace
