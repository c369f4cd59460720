// The built game run headless from boot on the fixed clock: golden frames of
// the title screen, and START pressed through an input script leading on
// from it.
#include "tests/pc/headless_run.h"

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
    EXPECT_EQ(Said("menu page"), std::string::npos) << "nothing leads on without START";

    RunGame(300, "at 300 key return down\nat 302 key return up\n");
    const size_t cutScene = Said("cut-scene 0");
    const size_t menu = Said("menu page 118");
    ASSERT_NE(menu, std::string::npos) << errors_;
    EXPECT_LT(cutScene, menu);
}

TEST_F(HeadlessTitleRun, WithoutInputTheOpeningEndsInTheDemoRaceFilmedFromTheTrackside)
{
    RunGame(1300);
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
