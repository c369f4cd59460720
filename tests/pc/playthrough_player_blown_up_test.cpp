// Play-through of a single race in which the player's own bike is blown up:
// a progress code opens the sixth track, whose first straight carries a steel
// plate that wears down the shield of a rider on it. The player sets off from
// the grid, brakes to a stop on the plate and stays there: the shield runs
// out, the bike is knocked out, blown up 255 ticks later, the HUD gives way
// to the finish caption and the results follow. Stopped on the road short of
// the plate, the player is never knocked out.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/pc/playthrough.h"

namespace {

// Opens the first course of the sixth track (track 5 in the log), one step
// left of the first on the track page.
constexpr const char* kSixthTrackCode = "5G55NN11HGRW";
// The pass of the code's Return that the passes below are timed from.
constexpr int kCodeEnd = 3070;

// The code typed on the options page; out of its answer and the options to
// the solo page; the single race (left of the time trial), the skill, the
// track, its first course and the bike. The throttle is held from the grid
// until `brakeAt`, then the brake (K) to the end.
std::string RideAndBrake(int brakeAt)
{
    int end = 0;
    const std::vector<std::pair<int, const char*>> code =
        PlayThrough::ProgressCodeTyped(kSixthTrackCode, &end);
    const int shift = end - kCodeEnd;
    std::vector<std::pair<int, const char*>> keys = {{3200, "escape"}, {3500, "escape"}, {3700, "left"},
                                                     {3800, "return"}, {3900, "left"},   {4000, "return"},
                                                     {4200, "return"}, {4300, "left"},   {4500, "return"},
                                                     {4700, "return"}, {4900, "return"}};
    for (auto& key : keys)
        key.first += shift;
    const std::string brake = std::to_string(brakeAt + shift);
    return PlayThrough::Keys(code) + PlayThrough::Keys(keys, 4) + "at " + std::to_string(5000 + shift) +
           " key j down\nat " + brake + " key j up\nat " + brake + " key k down\n";
}

TEST_F(playthrough, player_blown_up)
{
    // Braked from pass 6420, at full speed about 200 ticks after the start,
    // the bike stops on the plate. It is knocked out at frame 3457, blown up
    // about 128 frames later, and the results open after that; the shot lies between.
    constexpr long kShot = 3650;
    Play(3710, RideAndBrake(6420), {kShot});
    const std::string setUp = "race set-up: track 5, game mode 0, 1 players of 8 bikes";
    const long results = ExpectInOrder({"message box 198", setUp, "race: rider 0 knocked out at tick ",
                                        "race: rider 0 blown up at tick ", "menu page 123"});
    ASSERT_GT(results, 0);
    // The tick of the first line holding `text` ("... at tick T"), and its
    // frame.
    auto tickAndFrame = [this](const std::string& text) {
        for (const LogLine& line : log_) {
            const size_t at = line.text.find(text);
            long tick = 0;
            if (at != std::string::npos &&
                std::sscanf(line.text.c_str() + at + text.size(), "%ld", &tick) == 1)
                return std::pair<long, long>{tick, line.frame};
        }
        return std::pair<long, long>{-1, -1};
    };
    const long knockedOut = tickAndFrame("race: rider 0 knocked out at tick ").first;
    const auto [blownUp, blownUpFrame] = tickAndFrame("race: rider 0 blown up at tick ");
    EXPECT_EQ(blownUp - knockedOut, 255);
    // The race is over for the player once the blast has settled: the
    // results open while the others are still on their first lap of four.
    EXPECT_LT(results - blownUpFrame, 150) << Screens();
    EXPECT_EQ(FrameOf("reaches lap 2 of 4"), -1) << Screens();
    // Where the bike stood, the finish caption over the road, with no HUD.
    ASSERT_LT(blownUpFrame + 30, kShot) << Screens();
    ASSERT_LT(kShot, results) << Screens();
    ExpectShotMatches(kShot, "playthrough_player_blown_up");

    // Braked 120 passes earlier, the bike stops on the road short of the
    // plate and stays in the race.
    pixelsUnread_ = true;
    Play(static_cast<int>(blownUpFrame) + 20, RideAndBrake(6320));
    ASSERT_GT(ExpectInOrder({"message box 198", setUp}), 0);
    EXPECT_EQ(Count("race: rider 0 knocked out"), 0) << Screens();
    EXPECT_EQ(Count("menu page 123"), 0) << Screens();
}

}  // namespace
