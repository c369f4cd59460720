// Play-through of the attract cycle: the title, the opening, then the demo
// race the game starts by itself when nobody presses a key.
#include "tests/pc/playthrough.h"

namespace {

TEST_F(playthrough, title_opening_demo_race)
{
    // Drawn on two threads, where the other runs under ctest draw on one:
    // the shared drawing must give the same pictures.
    extraEnv_ = " QUARNEL_THREADS=2";
    Play(1100, "", {40, 540, 660});
    const long demo = ExpectInOrder({"cut-scene 0", "game mode 14", "demo race on track 4"});
    ASSERT_GT(demo, 0);
    ExpectShotMatches(40, "title");
    // Every scene of the opening plays: none is refused for want of keys.
    EXPECT_EQ(Count("not playable"), 0) << Screens();
    EXPECT_EQ(Count("animation refused"), 0) << Screens();
    // Two shots of the main script after the trademark: the lit, textured
    // tower with the scene bike riding past, from either side.
    ExpectShotMatches(540, "opening_tower_shot");
    ExpectShotMatches(660, "opening_second_shot");
    const long handOver = FrameOf("Requesting tcache flush", demo);
    ASSERT_GT(handOver, 0) << Screens();
    ExpectCaptionDarkAndSteady(handOver);
    // Once the caption has faded into it, the race is drawn to the end of
    // the run: no frame of it is dark.
    EXPECT_GT(LumaOver(handOver + 200, 1100).least, 60.0) << Screens();
}

}  // namespace
