// Play-through of a race with weapons: the test race (the computer steering
// the player's bike) with the fire key tapped all the way round, as a player
// holding on to the trigger would, and the camera keys the player's own.
#include "tests/pc/playthrough.h"

namespace {

// The fire key tapped every 20 passes.
std::string TapFire(int from, int to)
{
    std::string script;
    for (int pass = from; pass < to; pass += 20)
        script +=
            "at " + std::to_string(pass) + " key f down\nat " + std::to_string(pass + 2) + " key f up\n";
    return script;
}

// The player picks a weapon up, fires it, and goes on picking weapons up:
// the weapons stay in play after the first firing and its blast. Camera
// nearer, held past the nearest chase and pressed again, brings the close
// camera, whose HUD shows the held weapon's icon; on the third lap the
// player's laser fires and its cut-away opens in the inset.
TEST_F(playthrough, weapons_fire_after_stun)
{
    const long closeShot = 1150;
    const long insetShot = 2830;
    const std::string closeCamera =
        "at 1400 key i down\nat 1700 key i up\nat 1800 key i down\nat 1804 key i up\n";
    extraEnv_ = " QUARNEL_TEST_RACE=3";
    Play(static_cast<int>(insetShot), TapFire(600, 2 * insetShot) + closeCamera, {closeShot, insetShot});
    EXPECT_GT(ExpectInOrder({"test race: 3 laps", "weapon: rider 0 takes type", "weapon: rider 0 fires type",
                             "weapon: rider 0 takes type"}),
              0)
        << errors_;

    // The icon shows only in the close camera, which the keys bring after
    // the start.
    const long icon = FrameOf("hud: rider 0's held weapon icon of type ");
    ASSERT_GT(icon, FrameOf("race set-up: ")) << Screens();
    ASSERT_LT(icon, closeShot) << Screens();
    ExpectShotMatches(closeShot, "playthrough_held_weapon_icon");

    // The laser's cut-away: posted as it fires, the inset grown by the shot.
    const long laser = ExpectInOrder({"weapon: rider 0 fires type 25", "camera: inset event 7 posted"});
    ASSERT_GT(laser, 0) << Screens();
    ASSERT_LT(laser + 20, insetShot) << Screens();
    ExpectShotMatches(insetShot, "playthrough_laser_inset");
}

}  // namespace
