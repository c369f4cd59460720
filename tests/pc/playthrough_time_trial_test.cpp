// Play-through of the time trial through its test hook (the computer rides
// the player's bike): the first lap kept as the ghost of the second, the
// record named and the ghost saved, and the next start of the program
// replaying the saved ghost.
#include "tests/pc/playthrough.h"

namespace {

// Paused at `pass` (Escape is START in a race); in the pause menu's keys,
// down to "quit", Return, up to "yes", Return. The keys are held four
// passes, long enough for the stick the arrows move to pass its dead zone.
std::string QuitFromPause(int pass)
{
    std::string script;
    for (const char* key : {"escape", "down", "return", "up", "return"}) {
        script += "at " + std::to_string(pass) + " key " + key + " down\nat " + std::to_string(pass + 4) +
                  " key " + key + " up\n";
        pass += 20;
    }
    return script;
}

TEST_F(playthrough, time_trial_ghost)
{
    // Paused just after the first lap. On the record's name entry Return
    // takes the name as it stands, on the results right and Return choose
    // "continue", and Return answers yes to saving the ghost.
    const std::string script =
        QuitFromPause(3240) + Keys({{3500, "return"}, {3700, "right"}, {3760, "return"}, {3900, "return"}});
    extraEnv_ = " QUARNEL_TEST_TRIAL=1";
    // Just into the second lap, where the ghost still rides near the player.
    Play(1990, script, {1615});
    const long kept = ExpectInOrder({"test time trial: 1 laps", "Requesting tcache flush", "ghost: lap 1 of ",
                                     "ghost: replay from lap 2"});
    ASSERT_GT(kept, 0);
    ExpectCaptionDarkAndSteady(FrameOf("Requesting tcache flush"));
    // The first lap beats the record to beat: the announcer says so. Only
    // the kept lap is replayed: no ghost rode the first lap.
    EXPECT_GT(FrameOf(", announcer line 114"), 0) << Screens();
    EXPECT_EQ(FrameOf("ghost: replay from lap 1"), -1) << Screens();
    ASSERT_LT(kept, 1615) << Screens();
    ExpectShotMatches(1615, "time_trial_ghost");
    // Quit, the record's name entry, the results, the save question, saved.
    ExpectInOrder(
        {"ghost: replay from lap 2", "name entry 206", "menu page 123", "menu page 111", "saved data.."});
    EXPECT_EQ(Count("name entry"), 1) << Screens();

    // The next start: the same course races the saved ghost from the start,
    // with no lap of its own kept yet.
    keepUser_ = true;
    Play(540);
    ExpectInOrder({"loaded data from cpak..", "test time trial: 1 laps", "ghost: replay from lap 0"});
    EXPECT_EQ(FrameOf("ghost: lap "), -1) << Screens();
    ExpectCaptionDarkAndSteady(FrameOf("Requesting tcache flush"));
    ExpectScreenshotMatches("time_trial_saved_ghost");
}

}  // namespace
