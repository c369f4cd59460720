// A save the disk refuses, met as a player meets it: the results of a race
// say the game was not saved, wait for a key, and the game goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/pc/playthrough.h"
#include "tests/pc/screen_texts.h"

namespace {

// The test race of one lap is over and its results are in by frame 1700
// (two passes a frame): Right to "continue" and Return, which saves; a
// second Return answers what the page then says.
TEST_F(playthrough, save_not_written)
{
    // A folder stands where the save file goes, which no write replaces,
    // not even one with every right.
    const std::string folder = UserFolder() + "/newfile.dat";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/kept") << "old";
    keepUser_ = true;
    constexpr long kTold = 2300, kLater = 2400;
    extraEnv_ = " QUARNEL_TEST_RACE=1 QUARNEL_TEST_TEXT_BOXES=1 QUARNEL_TEST_PIXELS_FROM=2200";
    Play(2600, Keys({{4360, "right"}, {4460, "return"}, {4900, "return"}}), {kTold, kLater});
    extraEnv_.clear();
    keepUser_ = false;

    const long failed = ExpectInOrder({"menu page 123", "the game could not be saved to",
                                       "results: the save could not be written", "menu page 118"});
    ASSERT_GT(failed, 0);
    EXPECT_EQ(Count("saved data.."), 0) << Screens();
    const long refused = FrameOf("results: the save could not be written");
    const long menus = FrameOf("menu page 118", refused);
    ASSERT_LT(refused + 60, kTold) << Screens();
    ASSERT_LT(kLater, menus) << "the results wait for the player's key\n" << Screens();
    EXPECT_GT(menus, 2450) << "and go on at it\n" << Screens();

    // The message stands on the bottom line over the span, in the
    // program's words, not the saved text's.
    for (const long frame : {kTold, kLater}) {
        float x0 = 1e9f, x1 = -1e9f;
        for (const screen_texts::Box& box : screen_texts::BoxesOf(errors_, frame))
            if (box.y0 > 200)
                x0 = std::min(x0, box.x0), x1 = std::max(x1, box.x1);
        EXPECT_GT(x1 - x0, 100.0f) << "frame " << frame << ": no message on the bottom line";
    }
    ExpectShotMatches(kLater, "playthrough_save_not_written");

    std::ifstream in(folder + "/kept");
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "old");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
