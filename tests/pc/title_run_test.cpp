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

TEST_F(HeadlessTitleRun, WithoutInputTheOpeningEndsInTheDemoRace)
{
    RunGame(1000);
    const size_t cutScene = Said("cut-scene 0");
    const size_t demo = Said("demo race on track 4");
    const size_t handOver = Said("Requesting tcache flush");
    ASSERT_NE(demo, std::string::npos) << errors_;
    ASSERT_NE(handOver, std::string::npos) << errors_;
    EXPECT_LT(cutScene, demo);
    EXPECT_LT(demo, handOver);
    // The race draws its frames: the sky lies over the top of the last one.
    golden::Picture shot;
    std::string error;
    ASSERT_TRUE(golden::ReadPngFile(Screenshot(), &shot, &error)) << error;
    int sky = 0;
    for (int x = 0; x < shot.width; ++x) {
        const uint8_t* p = &shot.rgb[static_cast<size_t>(3 * (4 * shot.width + x))];
        sky += p[2] > 150 && p[2] > p[0] ? 1 : 0;
    }
    EXPECT_GT(sky, shot.width / 2) << "the race draws its frames";
}

}  // namespace
