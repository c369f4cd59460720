// A save the disk refuses, met as a player meets it: the results of a race
// say the game was not saved and wait for the player's next choice, which
// may try the save again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "frontend/save_block.h"
#include "tests/pc/playthrough.h"
#include "tests/pc/screen_texts.h"

namespace {

// The test race of one lap is over and its results are in by frame 1700
// (two passes a frame): Right to "continue" and Return, which saves; a
// second Return tries again, refused as well, and the player leaves by
// Right twice to "quit" and Return.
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
    Play(2700,
         Keys({{4360, "right"},
               {4460, "return"},
               {4900, "return"},
               {5000, "right"},
               {5060, "right"},
               {5200, "return"}}),
         {kTold, kLater});
    extraEnv_.clear();
    keepUser_ = false;

    const long failed = ExpectInOrder(
        {"menu page 123", "the game could not be saved to", "results: the save could not be written",
         "the game could not be saved to", "results: the save could not be written", "menu page 118"});
    ASSERT_GT(failed, 0);
    EXPECT_EQ(Count("saved data.."), 0) << Screens();
    const long refused = FrameOf("results: the save could not be written");
    const long again = FrameOf("results: the save could not be written", refused + 1);
    const long menus = FrameOf("menu page 118", refused);
    ASSERT_LT(refused + 60, kTold) << Screens();
    ASSERT_LT(kLater, again) << "the results wait for the player's key\n" << Screens();
    EXPECT_GT(again, 2450) << "and try again at it\n" << Screens();
    EXPECT_GT(menus, 2600) << "then go on at the player's quit\n" << Screens();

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

// A file's text as it stands (the game's standard error while it runs).
std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The last frame counted in the frame log lines of `said`, -1 if none.
long LastFrameSaid(const std::string& said)
{
    long last = -1, frame = 0;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);)
        if (std::sscanf(line.c_str(), "frame %ld luma", &frame) == 1)
            last = frame;
    return last;
}

// The save refused at next event, then the folder in the file's way taken
// away while the page waits (once the game has said so, long before the
// player's next key): Right to "continue" and Return try the save again,
// which is written, and continue leaves for the menus; the next race, the
// choice the save was first for, does not start.
TEST_F(playthrough, save_tried_again)
{
    const std::string folder = UserFolder() + "/newfile.dat";
    std::filesystem::create_directories(folder);
    keepUser_ = true;
    constexpr int kRight = 5000, kReturn = 5100;
    // The last frame the game had shown when the folder was gone, -1 if the
    // refusal was never said.
    std::atomic<long> clearedBy{-1};
    std::atomic<bool> over{false};
    std::thread clearer([&] {
        while (!over) {
            if (FileText(WorkFolder() + "/errors").find("results: the save could not be written") !=
                std::string::npos) {
                std::filesystem::remove_all(folder);
                clearedBy = LastFrameSaid(FileText(WorkFolder() + "/errors"));
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    extraEnv_ = " QUARNEL_TEST_RACE=1";
    pixelsUnread_ = true;
    Play(2800, Keys({{4460, "return"}, {kRight, "right"}, {kReturn, "return"}}));
    over = true;
    clearer.join();
    extraEnv_.clear();
    keepUser_ = false;

    ASSERT_GT(clearedBy, 0) << "the refusal was never said\n" << Screens();
    ASSERT_LT(clearedBy + 50, kRight / 2) << "the folder went too late for the test to stand";
    const long menus =
        ExpectInOrder({"menu page 123", "the game could not be saved to",
                       "results: the save could not be written", "saved data..", "menu page 118"});
    ASSERT_GT(menus, 0);
    EXPECT_EQ(Count("saved data.."), 1) << Screens();
    EXPECT_GE(FrameOf("saved data.."), kReturn / 2 - 10) << "saved at the player's key\n" << Screens();
    EXPECT_EQ(FrameOf("race set-up", FrameOf("results: the save could not be written")), -1)
        << "the next race started\n"
        << Screens();

    // The file is a whole save of this game.
    const std::string file = FileText(folder);
    ASSERT_EQ(file.size(), kSaveBlockSize);
    EXPECT_EQ(file.substr(0, 4), "QN01");
}

}  // namespace
