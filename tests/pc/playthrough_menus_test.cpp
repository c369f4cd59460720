// Play-throughs of the menus alone: pages reached with the keys a player
// uses, the settings they change and the answers they give.
#include "tests/pc/playthrough.h"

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
// shows the page's own pictures.
TEST_F(playthrough, controls_page)
{
    const std::string script = Keys({{300, "space"},
                                     {500, "right"},
                                     {600, "return"},
                                     {760, "return"},
                                     {920, "return"},
                                     {1080, "return"},
                                     {1240, "space"}});
    Play(700, script, {690});
    ASSERT_GT(ExpectInOrder({"menu page 109", "menu page 112"}), 0);
    EXPECT_EQ(Count("points outside it"), 0) << Screens();
    ExpectShotMatches(690, "playthrough_controls_page");
}

}  // namespace
