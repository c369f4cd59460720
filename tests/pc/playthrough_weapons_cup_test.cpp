// Play-through of a whole cup with weapons: the test cup (the computer
// steering the player's bike) with the fire key pumped from the first menu to
// the closing scene, as a player holding on to the trigger would, and Return
// pressed now and then, which also takes the player through every results
// page and save. Missiles, mines and guns go off among eight bikes round
// after round, so records of the special-object pool are freed and taken
// again while what followed them still lives; the sanitizer build poisons
// the freed ones, so any read of a gone record stops the run. Riders whose
// energy runs out under the hits are blown up.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/pc/playthrough.h"

namespace {

// Three laps a round: the cup in which a held fire key once found a freed
// record read. The series ends after the third round when the player has
// not qualified, after the fourth when he has. A round takes 3,400 to 3,750
// frames from its set-up to its results and the player qualifies in each, so
// the closing scene comes at frame 15259; the run goes on a tenth longer, so
// rounds a few hundred frames longer each still reach it.
constexpr int kLaps = 3;
constexpr int kFrames = 17000;

// Fire down for 2 passes in every 20 from pass 117, Return down for 4 passes
// in every 200 from pass 111. The races answer every change of the beat
// (a shot a pass earlier is a rider hit or missed): on this one the cup's
// pickups hand out every weapon the checks below look for.
std::string PumpFireAndReturn(int passes)
{
    std::string script;
    for (int pass = 100; pass < passes; pass += 20) {
        script += "at " + std::to_string(pass + 17) + " key f down\nat " + std::to_string(pass + 19) +
                  " key f up\n";
        if (pass % 200 == 100)
            script += "at " + std::to_string(pass + 11) + " key return down\nat " +
                      std::to_string(pass + 15) + " key return up\n";
    }
    return script;
}

TEST_F(playthrough, weapons_cup)
{
    extraEnv_ = " QUARNEL_TEST_CUP=" + std::to_string(kLaps);
    pixelsUnread_ = true;
    Play(kFrames, PumpFireAndReturn(2 * kFrames));

    // The rounds, each set up, scored and followed by the next, then the
    // closing scene of the series: at least three rounds, in the cup's order.
    const long closing = ExpectInOrder(
        {"test cup: " + std::to_string(kLaps) + " laps", "race set-up: track 0,", "series round",
         "race set-up: track 9,", "series round", "race set-up: track 11,", "series round", "cut-scene "});
    ASSERT_GT(closing, 0) << Screens();
    std::vector<long> setUps;
    for (const LogLine& line : log_)
        if (line.frame < closing && line.text.rfind("race set-up: ", 0) == 0)
            setUps.push_back(line.frame);
    ASSERT_GE(setUps.size(), 3u) << Screens();
    ASSERT_LE(setUps.size(), 4u) << Screens();

    // No round ends before its time: a race is over once the player is done
    // or all riders but one are, so between each set-up and its results the
    // player, or at least seven riders, cross the line for the last time or
    // are blown up on the way.
    std::vector<std::set<int>> finishers(setUps.size());
    for (const LogLine& line : log_) {
        int rider = 0, lap = 0, of = 0, tick = 0;
        const char* text = line.text.c_str();
        const bool crossed = std::sscanf(text, "lap: rider %d reaches lap %d of %d at tick %d", &rider, &lap,
                                         &of, &tick) == 4 &&
                             lap > of;
        const bool blownUp = std::sscanf(text, "race: rider %d blown up at tick %d", &rider, &tick) == 2;
        if (line.frame >= closing || !(crossed || blownUp))
            continue;
        size_t round = 0;
        while (round + 1 < setUps.size() && setUps[round + 1] <= line.frame)
            ++round;
        finishers[round].insert(rider);
    }
    for (size_t r = 0; r < finishers.size(); ++r)
        EXPECT_TRUE(finishers[r].count(0) != 0 || finishers[r].size() >= 7u) << "round " << r;

    // Riders whose energy the hits run out are knocked out, blown up 255
    // ticks on, and ride no further lap of their round.
    int blownUp = 0;
    for (size_t i = 0; i < log_.size() && log_[i].frame < closing; ++i) {
        int rider = 0, tick = 0;
        if (std::sscanf(log_[i].text.c_str(), "race: rider %d blown up at tick %d", &rider, &tick) != 2)
            continue;
        ++blownUp;
        const std::string who = "rider " + std::to_string(rider) + " ";
        EXPECT_GE(FrameOf("race: " + who + "knocked out at tick " + std::to_string(tick - 255)), 0) << who;
        for (size_t j = i + 1; j < log_.size() && log_[j].text.rfind("race set-up: ", 0) != 0; ++j)
            EXPECT_EQ(log_[j].text.find("lap: " + who), std::string::npos) << log_[j].text;
    }
    EXPECT_GT(blownUp, 0) << Screens();

    // The player's weapons hit rivals, and the rivals' weapons hit the player.
    int playerHits = 0, hitsOnPlayer = 0;
    for (const LogLine& line : log_) {
        int victim = 0, shooter = 0, tick = 0;
        char what[16] = {};
        if (std::sscanf(line.text.c_str(), "weapon: rider %d hit by a %15s of rider %d at tick %d", &victim,
                        what, &shooter, &tick) != 4)
            continue;
        playerHits += shooter == 0 && victim != 0 ? 1 : 0;
        hitsOnPlayer += victim == 0 && shooter > 0 ? 1 : 0;
    }
    EXPECT_GT(playerHits, 0);
    EXPECT_GT(hitsOnPlayer, 0);
    // The player fires what the pickups hand out.
    EXPECT_GE(FrameOf("weapon: rider 0 fires type "), 0) << Screens();

    // What the courses' pickups hand out does its work, each at least once
    // in the cup: the mine dropper lays its mines, the return gates are set,
    // a bomb clings to the road, the track missile trails its stream, and a
    // computer rider with the player in its sights holds its fire.
    for (const std::vector<std::string>& steps : std::vector<std::vector<std::string>>{
             {"fires type 18", "drops a mine"},
             {"fires type 15", "sets return gates"},
             {"fires type 24", "bomb clings to the road"},
             {"fires type 23", "effect: stream behind an object of kind 23"},
             {"race set-up: ", "holds fire"}})
        EXPECT_GT(ExpectInOrder(steps), 0) << steps.back();
}

}  // namespace
