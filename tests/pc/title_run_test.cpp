// The built game run headless from boot on the fixed clock: golden frames of
// the title screen, and START pressed through an input script leading on
// from it.
#include "tests/pc/headless_run.h"
#include "tests/pc/screen_texts.h"

namespace {

using HeadlessTitleRun = HeadlessRun;

TEST_F(HeadlessTitleRun, GoldenTitleFadingInAtBootAndAfterTheFade)
{
    RunGame(12);
    ExpectScreenshotMatches("title_boot");
    RunGame(50);
    ExpectScreenshotMatches("title");
    EXPECT_NE(Said("FILE LOAD OPEN ERROR!"), std::string::npos) << "no save file yet:\n" << errors_;
}

TEST_F(HeadlessTitleRun, StartPressedOnceTheTitleHasWaitedLeadsToTheMenus)
{
    RunGame(300);
    ASSERT_NE(Said("cut-scene 0"), std::string::npos) << "the title hands over after three seconds:\n"
                                                      << errors_;
    EXPECT_EQ(Said("menu page 118"), std::string::npos) << "nothing leads on without START";

    // Space is the cut-scene's confirm (A).
    RunGame(340, "at 300 key space down\nat 302 key space up\n");
    const size_t cutScene = Said("cut-scene 0");
    const size_t menu = Said("menu page 118");
    ASSERT_NE(menu, std::string::npos) << errors_;
    EXPECT_LT(cutScene, menu);
}

TEST_F(HeadlessTitleRun, GoldenOpeningTrademarkLinesOverTheirScene)
{
    extraEnv_ = " QUARNEL_TEST_TEXT_BOXES=1 QUARNEL_SCREENSHOT_FRAME=275";
    RunGame(275);
    ASSERT_NE(Said("cut-scene 0"), std::string::npos) << errors_;
    // The opening's own first scene plays before it.
    EXPECT_EQ(Said("not playable"), std::string::npos) << errors_;
    ExpectScreenshotMatches("cut_scene_trademark");
    // The page's ring at rest, grown 2.6 times (0.975 the screen's own) and
    // raised 24 pixels, leaves a hole of radius 142 about (140, 98): the
    // lines stay in it, clear of the ring.
    screen_texts::ExpectInsideCircle(errors_, 275, "trademark shot", 140, 98, 56 * 2.6f * 0.975f - 1,
                                     "the ring's hole");
}

TEST_F(HeadlessTitleRun, WithoutInputTheOpeningEndsInTheDemoRaceFilmedFromTheTrackside)
{
    RunGame(1100);
    const size_t cutScene = Said("cut-scene 0");
    const size_t demo = Said("demo race on track 4");
    const size_t handOver = Said("Requesting tcache flush");
    ASSERT_NE(demo, std::string::npos) << errors_;
    ASSERT_NE(handOver, std::string::npos) << errors_;
    EXPECT_LT(cutScene, demo);
    EXPECT_LT(demo, handOver);
    // The attract race films its riders from the trackside points.
    ExpectScreenshotMatches("demo_race");
}

}  // namespace
