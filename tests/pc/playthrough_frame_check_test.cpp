// Play-throughs with every frame drawn a second time from the renderer's
// modes as they stood before the first frame (QUARNEL_TEST_FRAME_CHECK): a
// picture must not depend on the modes the frame before left behind.
#include "tests/pc/playthrough.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The title, the menus down to a time trial, the race paused and quit from
// the pause menu, its results and the main menu again.
TEST_F(playthrough, frames_drawn_alike_from_menus_to_a_paused_race)
{
    extraEnv_ = " QUARNEL_TEST_FRAME_CHECK=1";
    std::vector<std::pair<int, const char*>> keys = {{600, "space"},   {800, "right"},   {1000, "return"},
                                                     {1200, "return"}, {1400, "return"}, {1600, "return"},
                                                     {1800, "return"}, {2600, "left"},   {2700, "return"}};
    Play(1500, Keys(keys) + QuitFromPause(2300));
    ASSERT_GT(ExpectInOrder({"menu page 109", "race set-up: ", "menu page 123"}), 0);
    ExpectFramesAlike();
}

// A race with weapons on the weapons course, the fire key tapped all the
// way: the bodies, their glows and blasts, the HUD's icon and gauges.
TEST_F(playthrough, frames_drawn_alike_in_a_weapons_race)
{
    extraEnv_ = " QUARNEL_TEST_FRAME_CHECK=1 QUARNEL_TEST_RACE=2 QUARNEL_TEST_TRACK=4";
    std::string fire;
    for (int pass = 600; pass < 3000; pass += 20)
        fire += "at " + std::to_string(pass) + " key f down\nat " + std::to_string(pass + 2) + " key f up\n";
    Play(1400, fire);
    ASSERT_GT(ExpectInOrder({"race set-up: track 3,", "weapon: rider 0 fires type"}), 0) << Screens();
    ExpectFramesAlike();
}

}  // namespace
