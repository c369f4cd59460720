// The built game run headless through one whole race (the test race hook: the
// computer rides the first player's bike) to its results, the save, the
// menus, and a next start that loads the save.
#include <filesystem>

#include "tests/pc/headless_run.h"
#include "tests/pc/results_table_pixels.h"

namespace {

using HeadlessResultsRun = HeadlessRun;

// Right moves to "continue", Return confirms it once the results are in.
const std::string kContinue = "at 4360 key right down\nat 4362 key right up\n"
                              "at 4460 key return down\nat 4462 key return up\n";

TEST_F(HeadlessResultsRun, ARaceEndsInItsResultsThenTheSaveAndTheMenusAndTheNextStartLoadsIt)
{
    // One run: the results page is taken as it shows, then continue saves.
    extraEnv_ = " QUARNEL_TEST_RACE=1 QUARNEL_SCREENSHOT_FRAME=2130";
    RunGame(3380, kContinue);
    ASSERT_NE(Said("test race: 1 laps"), std::string::npos) << errors_;
    const size_t results = Said("menu page 123");
    const size_t saved = Said("saved data..");
    ASSERT_NE(results, std::string::npos) << "the results page:\n" << errors_;
    ExpectScreenshotMatches("results_race");
    {
        // Four rows: each with its rider's portrait, the bars between them.
        golden::Picture picture;
        std::string error;
        ASSERT_TRUE(golden::ReadPngFile(Screenshot(), &picture, &error)) << error;
        results_pixels::ExpectTableShows(picture, {{89, 78}, {89, 99}, {89, 121}, {89, 142}}, 5);
    }
    ASSERT_NE(saved, std::string::npos) << "continue writes the save:\n" << errors_;
    EXPECT_LT(results, saved);
    EXPECT_NE(errors_.find("menu page 118", saved), std::string::npos) << "then the main menu:\n" << errors_;
    EXPECT_TRUE(std::filesystem::exists(UserFolder() + "/newfile.dat"));

    extraEnv_.clear();
    keepUser_ = true;
    RunGame(60);
    EXPECT_NE(Said("loaded data from cpak.."), std::string::npos) << "the next start reads the save:\n"
                                                                  << errors_;
    EXPECT_EQ(Said("FILE LOAD OPEN ERROR"), std::string::npos) << errors_;
    EXPECT_EQ(Said("damaged"), std::string::npos) << errors_;
}

}  // namespace
