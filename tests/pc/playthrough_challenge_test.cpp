// Play-through of the challenge through its test hook (the computer rides
// the player's bike, the player works the fire key): the score rising with
// each target destroyed, a chain of wrecks cashed in for a weapon, the HUD's
// best and score, the results' score and the score record named and saved,
// and the next start of the program showing that record as the best.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/pc/playthrough.h"

namespace {

TEST_F(playthrough, challenge_record)
{
    // The computer rides, so only the fire key is the player's. A tap at pass
    // 1400, as the first wave comes, and a press held straight after it keep
    // the gun firing by itself, so no press cashes in the wrecks collected
    // meanwhile (two, each a last target of its wave caught beside the bike
    // in the blast of its own shot). The key let go, the press at 9360 cashes
    // them in, the one at 9500 fires the weapon they bought; then a tap and a
    // held press keep the gun firing until the score has passed the record. Then the challenge is quit from
    // the pause menu: Return takes the name on the record's name entry, right and Return on the results
    // choose "continue", which saves.
    const std::vector<std::pair<int, const char*>> taps = {
        {1400, "f"}, {9360, "f"}, {9500, "f"}, {9540, "f"}};
    const std::string held = "at 1410 key f down\nat 9340 key f up\nat 9550 key f down\nat 10360 key f up\n";
    const int quit = 10400;
    // The pictures read are the HUD's at 3300 and the results': drawn from a
    // little before the first.
    extraEnv_ = " QUARNEL_TEST_CHALLENGE=1 QUARNEL_TEST_PIXELS_FROM=3240";
    Play(5560,
         Keys(taps) + held + QuitFromPause(quit) +
             Keys({{quit + 400, "return"}, {quit + 600, "right"}, {quit + 660, "return"}}),
         {3300, 5470});
    ASSERT_GT(ExpectInOrder({"test challenge: 1 laps", "Requesting tcache flush", "challenge: target"}), 0);

    // Each target destroyed adds to the score, 100 or, for the last of a
    // wave, 600; the score passes the stored record of 5000.
    int score = 0, kills = 0;
    for (const LogLine& line : log_) {
        const size_t at = line.text.find(", score ");
        if (line.text.rfind("challenge: target ", 0) != 0 || at == std::string::npos)
            continue;
        const int now = std::atoi(line.text.c_str() + at + 8);
        EXPECT_TRUE(now == score + 100 || now == score + 600) << line.frame << ": " << line.text;
        score = now;
        ++kills;
    }
    EXPECT_GT(score, 5000) << Screens();
    EXPECT_GE(kills, 20);

    // Two wrecks collected with no press between them buy the first weapon
    // of the lowest score band, which the player takes and fires.
    EXPECT_GT(ExpectInOrder({"challenge: wreck collected, chain 2",
                             "challenge: a chain of 2 cashed in for weapon type 0",
                             "weapon: rider 0 takes type 0", "weapon: rider 0 fires type 0"}),
              0);

    // The HUD: the best on the left, the score on the right (0005000 and
    // 0002400 here).
    ExpectShotMatches(3300, "playthrough_challenge_hud");

    // Quit: the score record's name entry, the results with the score and
    // the old record, then saved on the way back to the menus.
    const long results = ExpectInOrder({"name entry 207", "menu page 123", "saved data.."});
    ASSERT_GT(results, 0);
    EXPECT_EQ(Count("name entry"), 1) << Screens();
    ASSERT_LT(FrameOf("menu page 123"), 5470) << Screens();
    ExpectShotMatches(5470, "playthrough_challenge_results");

    // The next start reads the record back: the HUD's best is the score.
    keepUser_ = true;
    extraEnv_ = " QUARNEL_TEST_CHALLENGE=1 QUARNEL_TEST_PIXELS_FROM=540";
    Play(600);
    EXPECT_GT(ExpectInOrder({"loaded data from cpak..", "test challenge: 1 laps"}), 0);
    ExpectScreenshotMatches("playthrough_challenge_best");
}

// The median brightness of the rectangle x0..x1, y0..y1 (ends excluded).
int MedianLuma(const golden::Picture& p, int x0, int y0, int x1, int y1)
{
    std::vector<int> levels;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            levels.push_back(PixelLuma(p, x, y));
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    return levels[levels.size() / 2];
}

// Far down the challenge's course, past the fog's far distance, the road
// and the verge lie wholly in the fog just below the horizon: over
// consecutive frames they are drawn within a few levels of the sky just
// above it, so what the distance hides fades into the sky as a player
// expects. In the fog's old pale cyan the far ground stood out by 27, and
// so did the turning boxes far down the course when they stood on the verge.
TEST_F(playthrough, far_ground_fades_into_the_sky)
{
    constexpr long kFirst = 1597, kLast = 1603;
    // At 320 x 240 the horizon lies at row 98 in these frames; columns 200
    // to 240 see the course's far end past the bike.
    constexpr int kX0 = 200, kX1 = 240, kHorizon = 98;
    extraEnv_ = " QUARNEL_TEST_CHALLENGE=1 QUARNEL_TEST_PIXELS_FROM=1590";
    std::vector<long> shots;
    for (long frame = kFirst; frame <= kLast; ++frame)
        shots.push_back(frame);
    Play(static_cast<int>(kLast + 1), "", shots);
    ASSERT_GT(ExpectInOrder({"test challenge: 1 laps", "Requesting tcache flush"}), 0);
    for (long frame : shots) {
        const golden::Picture p = ShotPicture(ShotPath(frame));
        ASSERT_FALSE(p.rgb.empty());
        const int ground = MedianLuma(p, kX0, kHorizon, kX1, kHorizon + 4);
        const int sky = MedianLuma(p, kX0, kHorizon - 8, kX1, kHorizon - 1);
        EXPECT_LE(std::abs(ground - sky), 5) << "frame " << frame << ": the far ground (" << ground
                                             << ") stands out of the sky (" << sky << ")";
    }
}

}  // namespace
