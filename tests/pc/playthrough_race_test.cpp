// Play-throughs of races and what follows them: the test race hook starts a
// one-lap race on the first track from the title (the computer riding the
// player's bike), so each run reaches the results by itself.
#include "tests/pc/playthrough.h"
#include "tests/pc/screen_texts.h"

namespace {

TEST_F(playthrough, race_again)
{
    // On the results (from frame 1668, two passes a frame): right twice to
    // "race again", Return; Return takes the track and then the course, which
    // come back to the results; Return on "next event" saves and starts it.
    extraEnv_ = " QUARNEL_TEST_RACE=1 QUARNEL_TEST_TEXT_BOXES=1";
    Play(2480,
         Keys({{3700, "right"},
               {3800, "right"},
               {3900, "return"},
               {4100, "return"},
               {4300, "return"},
               {4500, "return"}}),
         {2200, 2268, 2400});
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
    screen_texts::ExpectOnScreen(errors_, 2200, "results");
    screen_texts::ExpectApart(errors_, 2200, "results");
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
