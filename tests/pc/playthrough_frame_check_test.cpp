// Play-throughs with every frame drawn a second time from the renderer's
// modes as they stood before the first frame (QUARNEL_TEST_FRAME_CHECK): a
// picture must not depend on the modes the frame before left behind.
#include "tests/pc/playthrough.h"

#include <algorithm>
#include <fstream>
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
// way, through every camera the player's keys reach: the chase camera;
// camera nearer held past the nearest chase and pressed again, the close
// camera, whose HUD shows the held weapon's icon; the look back held, with
// the inset showing the way ahead; the camera option's inset; camera
// farther, the chase again. The bodies, their glows and blasts, the HUD's
// icon and gauges are drawn in each.
TEST_F(playthrough, frames_drawn_alike_in_a_weapons_race)
{
    extraEnv_ = " QUARNEL_TEST_FRAME_CHECK=1 QUARNEL_TEST_RACE=2 QUARNEL_TEST_TRACK=4";
    std::string fire;
    for (int pass = 600; pass < 3000; pass += 20)
        fire += "at " + std::to_string(pass) + " key f down\nat " + std::to_string(pass + 2) + " key f up\n";
    Play(1400, fire + CameraKeysOfAWeaponsRace());
    ASSERT_GT(ExpectInOrder({"race set-up: track 3,", "weapon: rider 0 fires type"}), 0) << Screens();
    EXPECT_GT(ExpectInOrder({"camera: rider 0's camera in mode 1", "hud: rider 0's held weapon icon of type",
                             "camera: rider 0's camera in mode 7", "camera: the inset in mode 1",
                             "camera: rider 0's camera in mode 1", "camera: the inset in mode 7",
                             "camera: rider 0's camera in mode 0"}),
              0)
        << Screens();
    ExpectFramesAlike();
}

// A placed start for two through the multi-player page, the first player
// riding, firing his gun and taking a weapon: the placed start's camera and
// the riders, shots and pickups it shows (the one view's HUD stands aside in
// a placed start). The menus before it are not drawn: the run above checks
// them.
TEST_F(playthrough, frames_drawn_alike_in_a_placed_start)
{
    extraEnv_ = " QUARNEL_TEST_FRAME_CHECK=1 QUARNEL_TEST_MULTI=1 QUARNEL_TEST_PIXELS_FROM=700";
    std::ofstream(WorkFolder() + "/settings") << SecondControllerSettings();
    std::string script = ToAPlacedStart() + "at 1600 key j down\n";
    for (int pass = 2000; pass < 3000; pass += 60)
        script += Keys({{pass, "f"}}, 40);
    Play(1500, script);
    EXPECT_GT(ExpectInOrder({"race set-up: track 0, game mode 5, 2 players of 2 bikes, placed start",
                             "weapon: rider 0's gun fires a level", "weapon: rider 0 takes type"}),
              0)
        << Screens();
    ExpectFramesAlike();
}

// The first round of the test cup, the computer riding the player's bike to
// a win: from its line to the results the podium badge is the last thing
// each frame draws, over the finish caption. The menus and the race before
// the line are not drawn.
TEST_F(playthrough, frames_drawn_alike_through_a_podium_finish)
{
    constexpr long kLineBy = 1325, kResultsFrom = 1640;
    extraEnv_ = " QUARNEL_TEST_FRAME_CHECK=1 QUARNEL_TEST_CUP=1 QUARNEL_TEST_PIXELS_FROM=" +
                std::to_string(kLineBy - 25);
    Play(1660);
    const long results =
        ExpectInOrder({"race set-up: track 0, game mode 6", "lap: rider 0 reaches lap 2 of 1",
                       "finish order: ", "menu page 123"});
    ASSERT_GT(results, 0) << Screens();
    const auto first = std::find_if(log_.begin(), log_.end(),
                                    [](const LogLine& l) { return l.text.rfind("finish order: ", 0) == 0; });
    EXPECT_EQ(first->text.rfind("finish order: rider 0,", 0), 0u) << "not a win: " << first->text;
    EXPECT_LE(FrameOf("lap: rider 0 reaches lap 2 of 1"), kLineBy) << Screens();
    EXPECT_GE(results, kResultsFrom) << Screens();
    ExpectFramesAlike();
}

}  // namespace
