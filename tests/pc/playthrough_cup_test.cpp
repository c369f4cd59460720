// Play-through of the first cup through its test hook (one lap a round, the
// computer riding the player's bike): each round's results, then its
// standings, the save and the next round, and after the last round the
// series' end: its last standings and the winner's closing scene playing.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/pc/playthrough.h"

namespace {

TEST_F(playthrough, cup_series)
{
    // The frames at which each round's results come up (two passes a frame):
    // Return turns to the standings, Return again takes "next event", which
    // saves (the second round's save asks first: Return answers yes) and
    // starts the next round; after the last round it closes the cup.
    const int kResults[4] = {1746, 3857, 5989, 7939};
    std::vector<std::pair<int, const char*>> keys;
    for (int results : kResults) {
        keys.push_back({2 * results + 180, "return"});
        keys.push_back({2 * results + 380, "return"});
    }
    keys.push_back({2 * kResults[1] + 560, "return"});
    // The last standings at rest, the hand-over to the closing scene and the
    // scene come in.
    const long standings = 8110;
    const long closing = 8225;
    extraEnv_ = " QUARNEL_TEST_CUP=1";
    Play(static_cast<int>(closing), Keys(keys), {standings, closing});

    // The four rounds in the cup's order, each: its results, its standings,
    // saved, and the next round.
    std::vector<std::string> steps = {"test cup: 1 laps"};
    for (const char* track : {"track 0,", "track 9,", "track 11,", "track 5,"}) {
        steps.push_back(std::string("race set-up: ") + track);
        for (const char* step : {"series round", "menu page 123", "results turn to page 2", "saved data.."})
            steps.push_back(step);
    }
    steps.push_back("cut-scene 6");
    const long over = ExpectInOrder(steps);
    ASSERT_GT(over, 0);
    EXPECT_EQ(Count("race set-up: "), 4) << Screens();
    // The second round starts from the results: its caption is as dark and
    // steady as the first one's.
    ExpectCaptionDarkAndSteady(FrameOf("Requesting tcache flush", FrameOf("saved data..")));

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

    // The winner's closing scene plays: the screen is not left black once
    // the page has turned to it.
    const long scene = FrameOf("cut-scene 6", last);
    ASSERT_LT(scene + 50, closing) << Screens();
    EXPECT_GT(LumaOver(scene + 50, closing).least, 10.0) << Screens();
    EXPECT_EQ(FrameOf("has nothing to play"), -1) << Screens();
    ExpectShotMatches(closing, "playthrough_cup_closing_scene");
}

}  // namespace
