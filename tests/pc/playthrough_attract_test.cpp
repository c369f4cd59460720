// Play-through of the attract cycle: the title, the opening, then the demo
// race the game starts by itself when nobody presses a key; and the
// trackside shots that film a race's winner after the line.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/pc/playthrough.h"

namespace {

// A trackside picture reads as one: sky above the ground, not beside it (a
// horizon rolled far over leaves the sky to the left or right half rather
// than the top), and at its middle, where the camera aims at its rider, not
// the field beyond the barriers.
void ExpectLevelOverTheRoad(const golden::Picture& p, long frame)
{
    auto fraction = [&](int x0, int x1, int y0, int y1, auto&& is) {
        int n = 0, hits = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n) {
                const uint8_t* c = &p.rgb[3 * (static_cast<size_t>(y) * p.width + x)];
                hits += is(c[0], c[1], c[2]);
            }
        return n ? static_cast<double>(hits) / n : 0.0;
    };
    auto sky = [](int r, int g, int b) { return (b > r + 15 && b > 140) || (r > 200 && g > 200 && b > 200); };
    auto field = [](int r, int g, int b) { return g > r + 30 && g > b + 30; };
    const int w = p.width, h = p.height;
    const double top = fraction(0, w, 0, h / 2, sky), bottom = fraction(0, w, h / 2, h, sky);
    const double left = fraction(0, w / 2, 0, h, sky), right = fraction(w / 2, w, 0, h, sky);
    EXPECT_GT(top - bottom, 0.3) << "frame " << frame << ": no sky over the ground";
    EXPECT_GT(top - bottom, std::fabs(left - right)) << "frame " << frame << ": the horizon is rolled";
    EXPECT_LT(fraction(w * 3 / 8, w * 5 / 8, h * 3 / 8, h * 5 / 8, field), 0.5)
        << "frame " << frame << ": the camera looks at the field, not its rider on the road";
}

void ExpectShotLevelOverTheRoad(const std::string& path, long frame)
{
    golden::Picture picture;
    std::string error;
    ASSERT_TRUE(golden::ReadPngFile(path, &picture, &error)) << error;
    ExpectLevelOverTheRoad(picture, frame);
}

// The kind of the trackside camera filming at frame `f`: that of the last
// cut the log said by then (its picture shows two frames after the line), or
// -1 while that cut is fewer than 15 frames old and the camera not settled.
template <typename Log> int SettledTracksideKind(const Log& log, long f)
{
    int kind = -1, said = -1;
    long cut = 0;
    for (const auto& line : log)
        if (line.frame <= f && std::sscanf(line.text.c_str(), "trackside camera: kind %d", &said) == 1) {
            kind = said;
            cut = line.frame;
        }
    return f - cut < 15 ? -1 : kind;
}

TEST_F(playthrough, title_opening_demo_race)
{
    // Drawn on two threads, where the other runs under ctest draw on one:
    // the shared drawing must give the same pictures. The demo race runs on
    // past the trackside cameras that stand at their points.
    extraEnv_ = " QUARNEL_THREADS=2";
    std::vector<long> shots = {40, 540, 660};
    const long kFirstRacing = 1020, kLast = 1400;
    for (long f = kFirstRacing; f <= kLast; f += 20)
        shots.push_back(f);
    Play(static_cast<int>(kLast), "", shots);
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

    // The points that film from where they stand (kinds 0, 1 and 6) stand
    // beside the road, beyond its barrier, and kind 2 films from above the
    // road behind its rider: each such picture, once the camera has settled
    // after its cut, shows its rider on the road under a level horizon. Kind
    // 1 levels its picture by its point's direction. The camera at a shot is
    // the one of the last cut logged by then (its picture shows two frames
    // after the line); a shot fewer than 15 frames after its cut is left out,
    // as is one of the other cameras that ride with their rider, however
    // they film it.
    int filmed = 0, levelledByDirection = 0, fromBehind = 0;
    for (long f = kFirstRacing; f <= kLast; f += 20) {
        const int kind = SettledTracksideKind(log_, f);
        if (kind != 0 && kind != 1 && kind != 2 && kind != 6)
            continue;
        ExpectShotLevelOverTheRoad(ShotPath(f), f);
        ++filmed;
        levelledByDirection += kind == 1;
        fromBehind += kind == 2;
    }
    EXPECT_GE(filmed, 6) << Screens();
    EXPECT_GT(levelledByDirection, 0) << "no kind 1 point filmed by frame " << kLast << "\n" << Screens();
    EXPECT_GT(fromBehind, 0) << "no kind 2 point filmed by frame " << kLast << "\n" << Screens();
}

// A race won (the test race's one lap, the computer riding the player's
// bike): past the line the winner's view films it from the trackside points
// until the results open, the point behind the rider among them. Each of
// that point's pictures shows its rider on the road under a level horizon
// (it filmed from under the road with its up along its line of sight: for
// the last hundred frames before the results a green slab covered two
// thirds of the view).
TEST_F(playthrough, finish_camera_after_a_win)
{
    extraEnv_ = " QUARNEL_TEST_RACE=1 QUARNEL_TEST_PIXELS_FROM=1290";
    std::vector<long> shots;
    for (long f = 1340; f <= 1640; f += 20)
        shots.push_back(f);
    Play(1650, "", shots);
    const long won =
        ExpectInOrder({"test race: 1 laps", "lap: rider 0 reaches lap 2 of 1", "trackside camera: kind"});
    ASSERT_GT(won, 0) << Screens();
    ASSERT_LT(won, shots.front()) << Screens();
    const long results = FrameOf("menu page 123", won);
    int behind = 0;
    for (long f : shots) {
        if (SettledTracksideKind(log_, f) != 2 || (results >= 0 && results <= f))
            continue;
        ExpectShotLevelOverTheRoad(ShotPath(f), f);
        ++behind;
    }
    EXPECT_GE(behind, 4) << Screens();
    ExpectShotMatches(1560, "playthrough_finish_camera_behind");
}

}  // namespace
