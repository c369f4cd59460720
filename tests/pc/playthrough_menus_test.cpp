// Play-throughs of the menus alone: pages reached with the keys a player
// uses, the settings they change and the answers they give.
#include "tests/pc/playthrough.h"
#include "tests/pc/screen_texts.h"

namespace {

// The options: the effects volume page turned down and left, the laps
// raised by one, then a progress code typed (three characters of the
// wheel) and refused.
TEST_F(playthrough, options)
{
    const std::string script =
        Keys({{300, "space"},  {500, "right"},   {540, "right"},   {600, "return"}, {760, "return"},
              {900, "left"},   {940, "left"},    {1000, "escape"}, {1200, "right"}, {1250, "right"},
              {1300, "right"}, {1350, "right"},  {1400, "right"},  {1450, "right"}, {1540, "return"},
              {1700, "right"}, {1760, "return"}, {1960, "space"},  {1990, "space"}, {2020, "space"},
              {2080, "return"}});
    Play(1150, script, {840});
    const long laps = ExpectInOrder({"menu page 118", "menu page 122", "menu page 124", "menu page 122",
                                     "laps 4", "progress code entry", "message box 199", "menu page 122"});
    ASSERT_GT(laps, 0);
    EXPECT_EQ(Count("laps 4"), 2) << "one change, said again as the code entry opens\n" << Screens();
    ExpectShotMatches(840, "playthrough_options_laps");
}

// The controls page, opened from the bike selection (R is Space): its ring
// shows the page's own pictures and the hub names the control under the
// cursor (two steps on from "back": the throttle); choosing it asks for the
// new key in a box that a press does not close, and Escape leaves the
// binding as it was.
TEST_F(playthrough, controls_page)
{
    extraEnv_ = " QUARNEL_TEST_TEXT_BOXES=1";
    const std::string script = Keys({{300, "space"},
                                     {500, "right"},
                                     {600, "return"},
                                     {760, "return"},
                                     {920, "return"},
                                     {1080, "return"},
                                     {1240, "space"},
                                     {1400, "right"},
                                     {1440, "right"},
                                     {1560, "return"},
                                     {1660, "left"},
                                     {1700, "escape"}});
    Play(870, script, {770, 830});
    ASSERT_GT(
        ExpectInOrder({"menu page 109", "menu page 112", "got return up.", "message box 100", "polling.."}),
        0);
    EXPECT_EQ(Count("points outside it"), 0) << Screens();
    EXPECT_EQ(Count("no model"), 0) << "each item has its label";
    EXPECT_EQ(Count("assigning"), 0) << "an arrow key is never taken, and Escape cancels";
    screen_texts::ExpectHubTextsInside(errors_, 770, "controls page");
    screen_texts::ExpectOnScreen(errors_, 830, "controls page's key box");
    ExpectShotMatches(770, "playthrough_controls_page");
    ExpectShotMatches(830, "playthrough_controls_key_box");
}

}  // namespace
