// The built game run headless from the title through the menus into a race:
// a time trial chosen on the solo page, its track and course taken, the bike
// chosen, and the race reached on its grid. On the way the controls page and
// the name entry open from the bike selection. A single race and a cup's
// first round reach their grids the same way.
#include <vector>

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
    // The controls page, still held while it retires, leaves room for the
    // wheel's pictures.
    EXPECT_EQ(Said("no picture bank"), std::string::npos) << errors_;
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

// Title, main menu, solo page, its last item (the single race), skill,
// track, course, bike selection, ready.
const std::string kToSingleRace = "at 300 key space down\nat 302 key space up\n"
                                  "at 500 key right down\nat 502 key right up\n"
                                  "at 600 key return down\nat 602 key return up\n"
                                  "at 700 key left down\nat 702 key left up\n"
                                  "at 800 key return down\nat 802 key return up\n"
                                  "at 960 key return down\nat 962 key return up\n"
                                  "at 1120 key return down\nat 1122 key return up\n"
                                  "at 1280 key return down\nat 1282 key return up\n"
                                  "at 1440 key return down\nat 1442 key return up\n";
// Title, main menu's series page, its first cup, skill, bike selection (a
// cup's tracks are its own), ready.
const std::string kToCupRound = "at 300 key space down\nat 302 key space up\n"
                                "at 500 key return down\nat 502 key return up\n"
                                "at 600 key right down\nat 602 key right up\n"
                                "at 700 key return down\nat 702 key return up\n"
                                "at 860 key return down\nat 862 key return up\n"
                                "at 1020 key return down\nat 1022 key return up\n"
                                "at 1180 key return down\nat 1182 key return up\n";

TEST_F(HeadlessRaceFromMenus, ASingleRaceAndACupRoundStartOnTheirGrids)
{
    struct Path {
        const std::string& script;
        int frames;
        const char* mode;
        std::vector<const char*> pages;
        const char* golden;
    };
    const Path paths[] = {
        {kToSingleRace,
         1250,
         "game mode 0",
         {"menu page 125", "menu page 116", "page track", "menu page 109"},
         "race_grid_single"},
        {kToCupRound,
         1120,
         "game mode 6",
         {"menu page 117", "menu page 116", "page bike selection"},
         "race_grid_cup"},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.golden);
        RunGame(path.frames, path.script);
        size_t at = 0;
        for (const char* page : path.pages) {
            at = errors_.find(page, at);
            ASSERT_NE(at, std::string::npos) << page << "\n" << errors_;
        }
        const size_t mode = errors_.find(path.mode);
        ASSERT_NE(mode, std::string::npos) << errors_;
        EXPECT_LT(mode, at) << "the mode is set up on the way";
        const size_t handOver = errors_.find("Requesting tcache flush", at);
        ASSERT_NE(handOver, std::string::npos) << errors_;
        EXPECT_NE(errors_.find("Requested to start CD music", handOver), std::string::npos)
            << "the race starts";
        ExpectScreenshotMatches(path.golden);
    }
}

}  // namespace
