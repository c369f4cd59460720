// Play-through of laps ridden by a model of a person (QUARNEL_TEST_HUMAN):
// it looks at the road ahead, reacts late, and presses and lets go of the
// steering keys by eye, through the game's own keyboard input. On two
// courses, two such riders lap near the computer on the same bike and never
// stay at a barrier for a second nor face backwards; a rider reacting a
// whole second late does not manage that.
#include "tests/pc/playthrough.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Lap {
    long ticks = 0, contact = 0, longest = 0;
};

// Two laps of a time trial from the start, at up to 1.4 times the
// computer's pace (about 1,400 frames a lap at its pace).
constexpr int kFrames = 4800;
constexpr int kLaps = 2;
constexpr long kLongestContact = 66;  // ticks: under a second

// The laps the log gives for the first player's bike.
template <typename Log> std::vector<Lap> LapsSaid(const Log& log)
{
    std::vector<Lap> laps;
    for (const auto& line : log) {
        Lap lap;
        int number = 0;
        if (std::sscanf(line.text.c_str(),
                        "test rider: lap %d: %ld ticks, %ld at a barrier, longest contact %ld", &number,
                        &lap.ticks, &lap.contact, &lap.longest) == 4)
            laps.push_back(lap);
    }
    return laps;
}

// Every lap within `bound` of the computer's, no long contact, never
// backwards.
testing::AssertionResult LapsNear(const std::vector<Lap>& laps, bool backwards,
                                  const std::vector<Lap>& computer, double bound)
{
    if (laps.size() < kLaps)
        return testing::AssertionFailure() << laps.size() << " laps ridden";
    for (size_t i = 0; i < kLaps; ++i) {
        if (laps[i].ticks > bound * computer[i].ticks)
            return testing::AssertionFailure() << "lap " << i + 1 << ": " << laps[i].ticks
                                               << " ticks against the computer's " << computer[i].ticks;
        if (laps[i].longest > kLongestContact)
            return testing::AssertionFailure()
                   << "lap " << i + 1 << ": " << laps[i].longest << " ticks on end at a barrier";
    }
    if (backwards)
        return testing::AssertionFailure() << "faced backwards";
    return testing::AssertionSuccess();
}

TEST_F(playthrough, human_laps)
{
    // Two laps of a time trial on `track`, ridden by the model with
    // `setting`, or by the computer when it is empty.
    auto ride = [&](const std::string& track, const std::string& setting) {
        pixelsUnread_ = true;
        extraEnv_ = " QUARNEL_TEST_TRIAL=" + std::to_string(kLaps) + " QUARNEL_TEST_TRACK=" + track;
        if (!setting.empty())
            extraEnv_ += " QUARNEL_TEST_HUMAN=" + setting;
        Play(kFrames);
        return LapsSaid(log_);
    };
    auto near = [&](const std::string& track, const std::string& setting, const std::vector<Lap>& computer,
                    double bound) {
        const std::vector<Lap> laps = ride(track, setting);
        return LapsNear(laps, Count("test rider: facing") > 0, computer, bound);
    };
    for (const char* track : {"1", "10"}) {
        SCOPED_TRACE(std::string("track ") + track);
        const std::vector<Lap> computer = ride(track, "");
        ASSERT_GE(computer.size(), static_cast<size_t>(kLaps)) << Screens();
        // Quick and on time; then slow to react, looking farther ahead.
        EXPECT_TRUE(near(track, "200,200,2750,8", computer, 1.2)) << Screens();
        EXPECT_TRUE(near(track, "325,300,3250,10", computer, 1.4)) << Screens();
        if (track == std::string("1")) {
            // A second late: the same bounds are missed.
            EXPECT_FALSE(near(track, "1000,200,3000,8", computer, 1.4));
        }
    }
}

}  // namespace
