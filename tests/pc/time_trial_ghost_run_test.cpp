// The built game run headless through a time trial of two laps (the test
// hook: the computer rides the player's bike): the first lap is kept as the
// ghost, and the second lap replays it beside the player.
#include "tests/pc/headless_run.h"

namespace {

using HeadlessTimeTrialRun = HeadlessRun;

TEST_F(HeadlessTimeTrialRun, TheFirstLapBecomesTheGhostThatTheSecondLapReplays)
{
    extraEnv_ = " QUARNEL_TEST_TRIAL=2";
    // Just into the second lap, where the ghost still rides near the player.
    RunGame(2135);
    const size_t start = Said("test time trial: 2 laps");
    ASSERT_NE(start, std::string::npos) << errors_;
    const size_t kept = errors_.find("ghost: lap 1 of ", start);
    ASSERT_NE(kept, std::string::npos) << "the first lap is kept:\n" << errors_;
    const size_t replay = errors_.find("ghost: replay from lap 2", kept);
    EXPECT_NE(replay, std::string::npos) << "the second lap replays it:\n" << errors_;
    // Only the kept lap is replayed: no ghost rode the first lap.
    EXPECT_EQ(errors_.find("ghost: replay from lap 1", start), std::string::npos) << errors_;
    ExpectScreenshotMatches("time_trial_ghost");
}

}  // namespace
