// The built game run headless through a time trial (the test hook: the
// computer rides the player's bike): the first lap is kept as the ghost and
// the second lap replays it beside the player; the player quits from the
// pause menu, names the record, and saves the ghost; the next start of the
// program loads that ghost and replays it from the first lap.
#include <filesystem>

#include "tests/pc/headless_run.h"

namespace {

using HeadlessTimeTrialRun = HeadlessRun;

// Paused just after the first lap (Escape is START in a race); in the pause
// menu's keys, down to "quit", Return, up to "yes", Return. Then Return
// takes the name as it stands, right and Return choose "continue", and Return
// answers yes to saving the ghost.
const std::string kQuitAndSave = "at 3240 key escape down\nat 3244 key escape up\n"
                                 "at 3260 key down down\nat 3264 key down up\n"
                                 "at 3280 key return down\nat 3284 key return up\n"
                                 "at 3300 key up down\nat 3304 key up up\n"
                                 "at 3320 key return down\nat 3324 key return up\n"
                                 "at 3500 key return down\nat 3502 key return up\n"
                                 "at 3700 key right down\nat 3702 key right up\n"
                                 "at 3760 key return down\nat 3762 key return up\n"
                                 "at 3900 key return down\nat 3902 key return up\n";

TEST_F(HeadlessTimeTrialRun, TheFirstLapBecomesTheGhostThatTheSecondLapAndTheNextStartReplay)
{
    // Just into the second lap, where the ghost still rides near the player.
    extraEnv_ = " QUARNEL_TEST_TRIAL=1 QUARNEL_SCREENSHOT_FRAME=1615";
    RunGame(1990, kQuitAndSave);
    const size_t start = Said("test time trial: 1 laps");
    ASSERT_NE(start, std::string::npos) << errors_;
    const size_t kept = errors_.find("ghost: lap 1 of ", start);
    ASSERT_NE(kept, std::string::npos) << "the first lap is kept:\n" << errors_;
    // The first lap beats the record to beat: the announcer says so.
    EXPECT_NE(errors_.find(", announcer line 114", start), std::string::npos) << errors_;
    const size_t replay = errors_.find("ghost: replay from lap 2", kept);
    EXPECT_NE(replay, std::string::npos) << "the second lap replays it:\n" << errors_;
    // Only the kept lap is replayed: no ghost rode the first lap.
    EXPECT_EQ(errors_.find("ghost: replay from lap 1", start), std::string::npos) << errors_;
    ExpectScreenshotMatches("time_trial_ghost");
    // Quit, the record's name entry, the results, the save question, saved.
    const size_t results = errors_.find("menu page 123", kept);
    ASSERT_NE(results, std::string::npos) << "the results after the name entry:\n" << errors_;
    const size_t question = errors_.find("menu page 111", results);
    ASSERT_NE(question, std::string::npos) << "the ghost is offered:\n" << errors_;
    ASSERT_NE(errors_.find("saved data..", question), std::string::npos) << errors_;

    // The next start: the same course races the saved ghost from the start,
    // with no lap of its own kept yet.
    extraEnv_ = " QUARNEL_TEST_TRIAL=1";
    keepUser_ = true;
    RunGame(540);
    const size_t loaded = Said("loaded data from cpak..");
    ASSERT_NE(loaded, std::string::npos) << errors_;
    EXPECT_NE(errors_.find("ghost: replay from lap 0", loaded), std::string::npos) << errors_;
    EXPECT_EQ(Said("ghost: lap "), std::string::npos) << errors_;
    ExpectScreenshotMatches("time_trial_saved_ghost");
}

}  // namespace
