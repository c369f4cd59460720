// Play-through of the first cup through its test hook (one lap a round, the
// computer riding the player's bike): each round's results, then its
// standings, the save and the next round, and after the last round the
// series' end: its last standings and the winner's closing scene playing,
// left for the main menu, and a new race from there, or the series page,
// which no longer offers the won cup's save point.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "frontend/save_block.h"
#include "tests/pc/playthrough.h"
#include "tests/pc/results_table_pixels.h"
#include "tests/pc/screen_texts.h"

namespace {

// The keys of the first cup, each round's results to the next round: they
// are up 90 frames after these frames (two passes a frame), when Return
// turns to the standings; Return again takes "next event", which saves (the
// second round's save asks first: Return answers yes) and starts the next
// round; after the last round it closes the cup.
std::vector<std::pair<int, const char*>> CupRoundsLedOn()
{
    const int kResults[4] = {1746, 3857, 5989, 7939};
    std::vector<std::pair<int, const char*>> keys;
    for (int results : kResults) {
        keys.push_back({2 * results + 180, "return"});
        keys.push_back({2 * results + 380, "return"});
    }
    keys.push_back({2 * kResults[1] + 560, "return"});
    return keys;
}

TEST_F(playthrough, cup_series)
{
    std::vector<std::pair<int, const char*>> keys = CupRoundsLedOn();
    // The last standings at rest, the hand-over to the closing scene and the
    // scene come in.
    const long standings = 8110;
    const long closing = 8225;
    // Space (the cut-scene keys' confirm) jumps to the scene's held last
    // frame, Space again leaves it for the main menu, shown at rest; from
    // there the solo page's time trial, its track, course and bike, and a
    // new race.
    keys.insert(keys.end(), {{16520, "space"},
                             {16600, "space"},
                             {16900, "right"},
                             {17000, "return"},
                             {17160, "return"},
                             {17320, "return"},
                             {17480, "return"},
                             {17700, "return"}});
    const long menu = 8420;
    const long end = 8900;
    // The player rides the sixth bike, which wins the cup here; on the
    // default first bike he would lose the cup, and the closing scene would
    // be the loser's.
    ASSERT_NO_FATAL_FAILURE(WriteSaveWithFirstPlayersBike(UserFolder(), 5));
    keepUser_ = true;
    // The pictures read are the series' end: the rounds before it are raced
    // without drawing (the second round's start is drawn by the case below).
    extraEnv_ = " QUARNEL_TEST_CUP=1 QUARNEL_TEST_PIXELS_FROM=" + std::to_string(standings - 60);
    Play(static_cast<int>(end), Keys(keys), {standings, closing, menu});

    // The four rounds in the cup's order, each: its results, its standings,
    // saved, and the next round.
    std::vector<std::string> steps = {"loaded data from cpak..", "test cup: 1 laps"};
    for (const char* track : {"track 0,", "track 9,", "track 11,", "track 5,"}) {
        steps.push_back(std::string("race set-up: ") + track);
        for (const char* step : {"series round", "menu page 123", "results turn to page 2", "saved data.."})
            steps.push_back(step);
    }
    steps.push_back("cut-scene 6");
    const long over = ExpectInOrder(steps);
    ASSERT_GT(over, 0);
    EXPECT_EQ(Count("race set-up: "), 5) << Screens();

    // The player's points add up across the rounds; each round's total is
    // that of the round before plus its points.
    long total = 0;
    int rounds = 0;
    for (const LogLine& line : log_) {
        int round = 0, place = 0, points = 0;
        long all = 0;
        if (std::sscanf(line.text.c_str(), "series round %d: place %d, %d points, %ld in all", &round, &place,
                        &points, &all) != 4)
            continue;
        EXPECT_EQ(round, rounds) << line.text;
        EXPECT_GT(points, 0) << line.text;
        total += points;
        EXPECT_EQ(all, total) << line.text;
        ++rounds;
    }
    EXPECT_EQ(rounds, 4) << Screens();

    // The series' end: the last standings with the cup's totals, then the
    // winner's closing scene.
    const long last = FrameOf("results turn to page 2", FrameOf("series round 3"));
    ASSERT_GT(last, 0) << Screens();
    ASSERT_LT(last + 60, standings) << Screens();
    ASSERT_LT(standings, FrameOf("saved data..", last)) << Screens();
    ExpectShotMatches(standings, "playthrough_cup_final_standings");
    {
        // The points page of eight rows: the portraits in standings order
        // and the bars between the rows.
        golden::Picture picture;
        std::string error;
        ASSERT_TRUE(golden::ReadPngFile(ShotPath(standings), &picture, &error)) << error;
        results_pixels::ExpectTableShows(
            picture,
            {{106, 53}, {106, 70}, {106, 86}, {106, 102}, {106, 118}, {106, 134}, {106, 150}, {106, 167}}, 9);
    }

    // The winner's closing scene plays: the screen is not left black once
    // the page has turned to it.
    const long scene = FrameOf("cut-scene 6", last);
    ASSERT_LT(scene + 50, closing) << Screens();
    EXPECT_GT(LumaOver(scene + 50, closing).least, 10.0) << Screens();
    EXPECT_EQ(FrameOf("has nothing to play"), -1) << Screens();
    ExpectShotMatches(closing, "playthrough_cup_closing_scene");

    // The same key that jumped to the held frame leaves it, for the main
    // menu: its own ring, nothing left of the results' pictures, which lay
    // where its picture bank was loaded; then a new race.
    const long mainMenu = ExpectInOrder({"cut-scene 6", "menu page 0", "menu page 118", "menu page 125",
                                         "menu page 128", "menu page 129", "menu page 109", "race set-up: "});
    ASSERT_GT(mainMenu, 0);
    ASSERT_LT(FrameOf("menu page 118", scene), menu - 60) << Screens();
    ASSERT_GT(FrameOf("menu page 125", scene), menu) << Screens();
    ExpectShotMatches(menu, "playthrough_cup_main_menu");
}

// The cup's second round starts from the first one's results: its caption is
// as dark and steady as the first one's. Drawn from just before the first
// round's results turn to the standings.
TEST_F(playthrough, cup_second_round_caption)
{
    const int kResults = 1746;
    ASSERT_NO_FATAL_FAILURE(WriteSaveWithFirstPlayersBike(UserFolder(), 5));
    keepUser_ = true;
    extraEnv_ = " QUARNEL_TEST_CUP=1 QUARNEL_TEST_PIXELS_FROM=" + std::to_string(kResults);
    Play(kResults + 500, Keys({{2 * kResults + 180, "return"}, {2 * kResults + 380, "return"}}));

    const long handOver = FrameOf("Requesting tcache flush", FrameOf("saved data.."));
    ASSERT_GT(handOver, kResults + 30) << Screens();
    ASSERT_LT(handOver + 140, kResults + 500) << Screens();
    ExpectCaptionDarkAndSteady(handOver);
}

// The same cup led on by Return alone, every 400 passes, as a player who
// knows Return as the key that leads on would: through each round's results,
// standings and save, and from the closing scene's held last frame (Return
// is the cut-scene keys' START) to the main menu.
TEST_F(playthrough, cup_led_on_by_return_alone)
{
    const int kPasses = 19600;
    ASSERT_NO_FATAL_FAILURE(WriteSaveWithFirstPlayersBike(UserFolder(), 5));
    keepUser_ = true;
    pixelsUnread_ = true;
    extraEnv_ = " QUARNEL_TEST_CUP=1";
    Play(kPasses / 2, ReturnEvery400Passes(kPasses));

    const long scene = FrameOf("cut-scene 6");
    ASSERT_GT(scene, 0) << Screens();
    EXPECT_EQ(Count("saved data.."), 4) << Screens();
    EXPECT_GT(FrameOf("menu page 118", scene), scene) << "the closing scene leads on to the main menu\n"
                                                      << Screens();
}

// The first cup won and saved, from its closing scene to the main menu and
// its series page: the cup's save point, reached after its second round, is
// over with the cup. The page does not offer it (its cursor on the cup, the
// saved series greyed), Return there goes on to the skill page rather than
// back into the won cup, and the file keeps no series for the next start.
TEST_F(playthrough, won_cup_not_offered_again)
{
    std::vector<std::pair<int, const char*>> keys = CupRoundsLedOn();
    // Space jumps to the closing scene's last frame, Space again leaves it
    // for the main menu, whose cursor stands on the series page; Return
    // opens it, and Return again takes the item its cursor opened on.
    keys.insert(keys.end(), {{16520, "space"}, {16600, "space"}, {16900, "return"}, {17300, "return"}});
    const long page = 8600;
    const long end = 8800;
    ASSERT_NO_FATAL_FAILURE(WriteSaveWithFirstPlayersBike(UserFolder(), 5));
    keepUser_ = true;
    extraEnv_ =
        " QUARNEL_TEST_CUP=1 QUARNEL_TEST_TEXT_BOXES=1 QUARNEL_TEST_PIXELS_FROM=" + std::to_string(page - 60);
    Play(static_cast<int>(end), Keys(keys), {page - 10, page, page + 10});

    const long series = ExpectInOrder(
        {"race set-up: track 5", "saved data..", "cut-scene 6", "menu page 118", "menu page 117"});
    ASSERT_GT(series, 0);
    ASSERT_LT(series + 60, page - 10) << Screens();
    EXPECT_EQ(FrameOf("game mode 12", series), -1) << "the won cup resumed\n" << Screens();
    EXPECT_GT(FrameOf("menu page 116", page + 10), page + 10)
        << "the cup's own item leads to its skill page\n"
        << Screens();
    // The hub's help names the item under the cursor over the span: its
    // second line is the short "cup" of "First cup", not the "series" of
    // "Saved series" (about 45 pixels wide).
    for (const long frame : {page - 10, page, page + 10}) {
        float x0 = 1e9f, x1 = -1e9f;
        for (const screen_texts::Box& box : screen_texts::BoxesOf(errors_, frame))
            if (box.y0 > 120 && box.y1 < 150 && box.x0 > 100 && box.x1 < 220)
                x0 = std::min(x0, box.x0), x1 = std::max(x1, box.x1);
        EXPECT_GT(x1 - x0, 15.0f) << "frame " << frame << ": no second line of help";
        EXPECT_LT(x1 - x0, 32.0f) << "frame " << frame << ": the help of another item";
    }
    ExpectShotMatches(page, "playthrough_won_cup_series_page");

    // The next start reads no series from the file.
    std::ifstream in(UserFolder() + "/newfile.dat", std::ios::binary);
    std::vector<char> block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(block.size(), kSaveBlockSize);
    EXPECT_EQ(block[offsetof(SaveBlock, seriesFlag)], 0) << "the series flag";
}

// The first round of the cup: riders knocked off the course are put back,
// and while a re-placement holds one out of play its bike's sparks go at
// once (each rider's re-placement is said once, as its sparks are cleared).
TEST_F(playthrough, put_back_rider_loses_its_sparks)
{
    pixelsUnread_ = true;
    extraEnv_ = " QUARNEL_TEST_CUP=1";
    Play(1600);
    const long held = ExpectInOrder({"test cup: 1 laps", "race set-up: track 0", "sparks: rider "});
    ASSERT_GT(held, 0) << Screens();
    EXPECT_GE(Count("is out of play, its sparks cleared"), 2) << Screens();
}

}  // namespace
