// Play-throughs of races and what follows them: the test race hook starts a
// one-lap race on the first track from the title (the computer riding the
// player's bike), so each run reaches the results by itself.
#include "tests/pc/playthrough.h"

namespace {

std::string Press(int pass, const char* key)
{
    return "at " + std::to_string(pass) + " key " + key + " down\nat " + std::to_string(pass + 2) + " key " +
           key + " up\n";
}

// On the results (from frame 1668, two passes a frame): right twice to
// "race again", Return; Return takes the track and then the course, which
// come back to the results; Return on "next event" saves and starts it.
const std::string kRaceAgain = Press(3700, "right") + Press(3800, "right") + Press(3900, "return") +
                               Press(4100, "return") + Press(4300, "return") + Press(4500, "return");

TEST_F(playthrough, race_again)
{
    extraEnv_ = " QUARNEL_TEST_RACE=1";
    Play(2480, kRaceAgain, {2200, 2268, 2400});
    const long results = ExpectInOrder({"test race: 1 laps", "Requesting tcache flush", "menu page 123"});
    ASSERT_GT(results, 0);
    ExpectCaptionDarkAndSteady(FrameOf("Requesting tcache flush"));
    // Race again: the track and course pages, then the same results again,
    // with their rows; leaving them is what saves.
    const long again = ExpectInOrder({"menu page 123", "menu page 128", "menu page 129", "menu page 123"});
    ASSERT_GT(again, 0);
    EXPECT_EQ(FrameOf("saved data.."), FrameOf("saved data..", again)) << "race again saves nothing\n"
                                                                       << Screens();
    ASSERT_LT(again, 2200) << Screens();
    ExpectShotMatches(2200, "playthrough_results_again");
    // Next event: saved, the menu screen's own exit (its ring flown out and
    // darkened), then the next race's caption.
    const long saved =
        ExpectInOrder({"menu page 123", "menu page 123", "saved data..", "Requesting tcache flush"});
    ASSERT_GT(saved, 0);
    const long next = FrameOf("Requesting tcache flush", again);
    ASSERT_LT(FrameOf("saved data..", again), 2268);
    ASSERT_GT(next, 2268) << Screens();
    ExpectShotMatches(2268, "playthrough_menu_exit_to_race");
    ExpectCaptionDarkAndSteady(next);
    ExpectShotMatches(2400, "playthrough_event_caption");
}

}  // namespace
