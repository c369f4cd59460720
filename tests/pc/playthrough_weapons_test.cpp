// Play-through of a race with weapons: the test race (the computer steering
// the player's bike) with the fire key tapped all the way round, as a player
// holding on to the trigger would.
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
// the weapons stay in play after the first firing and its blast.
TEST_F(playthrough, weapons_fire_after_stun)
{
    extraEnv_ = " QUARNEL_TEST_RACE=1";
    Play(2100, TapFire(600, 2100));
    EXPECT_GT(ExpectInOrder({"test race: 1 laps", "weapon: rider 0 takes type", "weapon: rider 0 fires type",
                             "weapon: rider 0 takes type"}),
              0)
        << errors_;
}

}  // namespace
