// Play-throughs of races and what follows them: the test race hook starts a
// one-lap race on the first track from the title (the computer riding the
// player's bike), so each run reaches the results by itself; and a time trial
// chosen in the menus, quit, and chosen again.
#include "tests/pc/playthrough.h"
#include "tests/pc/results_table_pixels.h"
#include "tests/pc/screen_texts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Pixels of the bike selection's panel, right of its rating bars, where the
// first bike (red and white) turns over its reflection.
int RedPixelsBesideTheRatings(const golden::Picture& picture)
{
    int red = 0;
    for (int y = 85; y < 150; ++y)
        for (int x = 195; x < 265; ++x) {
            const uint8_t* p = &picture.rgb[3 * static_cast<size_t>(y * picture.width + x)];
            red += p[0] > 150 && p[1] < 100;
        }
    return red;
}

// Menus, a time trial on the first course, paused and quit, its results
// quit to the main menu, and the same way back to the bike selection: both
// visits show the bike and its reflection in the panel.
TEST_F(playthrough, bike_selection_twice)
{
    // The main menu's time trial, the track, the course, the bike and go.
    std::vector<std::pair<int, const char*>> keys = {{600, "space"},   {800, "right"},   {1000, "return"},
                                                     {1200, "return"}, {1400, "return"}, {1600, "return"},
                                                     {1800, "return"}};
    // On the results: left to "quit", Return; then the main menu's time
    // trial again (its cursor stays on it) down to the bike selection.
    keys.push_back({2600, "left"});
    for (int pass : {2700, 2960, 3160, 3360, 3560})
        keys.push_back({pass, "return"});
    Play(1885, Keys(keys) + QuitFromPause(2300), {900, 1300, 1880});
    const long second = ExpectInOrder({"menu page 109", "Requesting tcache flush", "menu page 123",
                                       "menu page 118", "menu page 125", "menu page 109"});
    ASSERT_GT(second, 0);
    const long first = FrameOf("menu page 109");
    ASSERT_LT(first + 60, 900) << Screens();
    ASSERT_LT(second + 60, 1880) << Screens();
    for (long frame : {900L, 1880L}) {
        golden::Picture picture;
        std::string error;
        ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &picture, &error)) << frame << ": " << error;
        ASSERT_EQ(picture.width, 320);
        EXPECT_GT(RedPixelsBesideTheRatings(picture), 200) << "no bike in the panel at frame " << frame;
    }
    // The time trial's results: the rider's portrait beside the first lap,
    // the record holder's beside the record, and three bars (a single rider
    // leaves out the third).
    ASSERT_LT(FrameOf("menu page 123") + 60, 1300) << Screens();
    golden::Picture results;
    std::string error;
    ASSERT_TRUE(golden::ReadPngFile(ShotPath(1300), &results, &error)) << error;
    results_pixels::ExpectTableShows(results, {{75, 86}, {109, 127}}, 3);
}

// The last bike rolls a belt along its tank in a second, additive pass:
// chosen in the bike selection (Left from the first bike) it shows in the
// panel with the panel's texts after it, and on the time trial's grid.
TEST_F(playthrough, belted_bike_in_panel_and_race)
{
    Play(1750,
         Keys({{600, "space"},
               {800, "right"},
               {1000, "return"},
               {1200, "return"},
               {1400, "return"},
               {1600, "return"},
               {1900, "left"},
               {2200, "return"}}),
         {1095, 1750});
    const long race = ExpectInOrder({"menu page 109", "render: first two-pass triangle drawn",
                                     "bikes chosen: 1 players", "Requesting tcache flush"});
    ASSERT_GT(race, 0);
    ASSERT_LT(FrameOf("render: first two-pass triangle drawn"), 1095) << Screens();
    ASSERT_LT(race + 60, 1750) << Screens();
    ExpectShotMatches(1095, "playthrough_belted_bike_panel");
    ExpectShotMatches(1750, "playthrough_belted_bike_grid");
}

// How far two shots differ over the results ring's arc, round the upper
// right corner of the screen where the choices turn in: the mean of the
// absolute differences of the three colour values.
double ArcDifference(const golden::Picture& a, const golden::Picture& b)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < 110; ++y)
        for (int x = 220; x < 320; ++x) {
            const size_t at = 3 * static_cast<size_t>(y * a.width + x);
            for (int c = 0; c < 3; ++c, ++n)
                sum += std::abs(static_cast<int>(a.rgb[at + c]) - static_cast<int>(b.rgb[at + c]));
        }
    return n ? sum / n : 0;
}

TEST_F(playthrough, race_again)
{
    // On the results (from frame 1668, two passes a frame): right twice to
    // "race again", Return; Return takes the track and then the course, which
    // come back to the results; Return on "next event" saves and starts it.
    extraEnv_ = " QUARNEL_TEST_RACE=1 QUARNEL_TEST_TEXT_BOXES=1";
    Play(2480,
         Keys({{3700, "right"},
               {3800, "right"},
               {3900, "return"},
               {4100, "return"},
               {4300, "return"},
               {4500, "return"}}),
         {1845, 1895, 2200, 2268, 2400});
    const long results = ExpectInOrder({"test race: 1 laps", "Requesting tcache flush", "menu page 123"});
    ASSERT_GT(results, 0);
    // Each move of the cursor turns the ring: the next choice comes round
    // the arc ("Next", then "OK"; a ring that stands still differs by about
    // 1.5 where the lights play on it).
    ASSERT_LT(results + 60, 1845) << Screens();
    golden::Picture before, after;
    std::string error;
    ASSERT_TRUE(golden::ReadPngFile(ShotPath(1845), &before, &error)) << error;
    ASSERT_TRUE(golden::ReadPngFile(ShotPath(1895), &after, &error)) << error;
    ASSERT_EQ(before.width, 320);
    EXPECT_GT(ArcDifference(before, after), 3.0) << "the ring stood still when the cursor moved";
    ExpectShotMatches(1895, "playthrough_results_turned");
    ExpectCaptionDarkAndSteady(FrameOf("Requesting tcache flush"));
    // Race again: the track and course pages, then the same results again,
    // with their rows; leaving them is what saves.
    const long again = ExpectInOrder({"menu page 123", "menu page 128", "menu page 129", "menu page 123"});
    ASSERT_GT(again, 0);
    EXPECT_EQ(FrameOf("saved data.."), FrameOf("saved data..", again)) << "race again saves nothing\n"
                                                                       << Screens();
    ASSERT_LT(again, 2200) << Screens();
    ExpectShotMatches(2200, "playthrough_results_again");
    screen_texts::ExpectOnScreen(errors_, 2200, "results");
    screen_texts::ExpectApart(errors_, 2200, "results");
    // Next event: saved, the menu screen's own exit (its ring flown out and
    // darkened), then the next race's caption.
    const long saved =
        ExpectInOrder({"menu page 123", "menu page 123", "saved data..", "Requesting tcache flush"});
    ASSERT_GT(saved, 0);
    const long next = FrameOf("Requesting tcache flush", again);
    ASSERT_LT(FrameOf("saved data..", again), 2268);
    ASSERT_GT(next, 2268) << Screens();
    ExpectShotMatches(2268, "playthrough_menu_exit_to_race");
    ExpectCaptionDarkAndSteady(next);
    ExpectShotMatches(2400, "playthrough_event_caption");
}

// The test race, left from its results by Return ("next event"), which
// saves: first with no triangle drawn, then drawn at 320 x 240 on one thread
// from before the riders first reach the line, and at 1280 x 960 on three
// from before the last three finish. Rasterising never steps the race (the
// views see the same on the same clock), so every run has the riders cross
// the line at the same ticks, finish in the same order and leave the same
// save.
TEST_F(playthrough, race_alike_with_and_without_pixels)
{
    constexpr int kFrames = 1760;
    struct Run {
        const char* what;
        const char* size;
        int threads;
        long pixelsFrom;  // 0: none drawn
    };
    const Run runs[] = {{"undrawn", "-w320 -h240", 1, 0},
                        {"320 x 240, one thread", "-w320 -h240", 1, 650},
                        {"1280 x 960, three threads", "-w1280 -h960", 3, 1500}};
    std::vector<std::string> first;
    std::string firstSave;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        extraEnv_ = " QUARNEL_TEST_RACE=1 QUARNEL_THREADS=" + std::to_string(run.threads);
        if (run.pixelsFrom > 0)
            extraEnv_ += " QUARNEL_TEST_PIXELS_FROM=" + std::to_string(run.pixelsFrom);
        gameArgs_ = run.size;
        pixelsUnread_ = run.pixelsFrom == 0;
        Play(kFrames, Keys({{3420, "return"}}));
        std::vector<std::string> race;
        long lastCrossing = 0;
        for (const LogLine& line : log_) {
            const bool crossing = line.text.rfind("lap: ", 0) == 0;
            if (crossing || line.text.rfind("finish order: ", 0) == 0)
                race.push_back(std::to_string(line.frame) + " " + line.text);
            lastCrossing = crossing ? line.frame : lastCrossing;
        }
        ASSERT_GT(ExpectInOrder({"test race: 1 laps", "lap: rider 0 reaches lap 1", "finish order: rider",
                                 "menu page 123", "saved data.."}),
                  0)
            << Screens();
        ASSERT_LT(run.pixelsFrom + 30, lastCrossing) << "the pixels start before riders cross the line";
        std::ifstream in(UserFolder() + "/newfile.dat", std::ios::binary);
        const std::string save((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(save.empty());
        if (first.empty()) {
            first = race;
            firstSave = save;
            continue;
        }
        EXPECT_EQ(race, first);
        EXPECT_TRUE(save == firstSave) << "the save differs";
    }
}

// The first round of the cup at one lap, eight riders, the computer riding
// the player's bike: the results are built once the player has finished and
// waited, some riders still on their lap. Every rider's results time is the
// time it rode from the start signal, which its own lap clocks show: a
// finisher's time is its lap clocks added up and its run-up from the grid
// to the line; the time of one still riding, brought back to the distance it
// came, is its lap clock at the end and that run-up.
TEST_F(playthrough, results_times)
{
    extraEnv_ = " QUARNEL_TEST_CUP=1";
    pixelsUnread_ = true;
    Play(1700);
    ASSERT_GT(ExpectInOrder({"lap: rider 0 reaches lap 2 of 1", "finish order: rider", "menu page 123"}), 0);
    constexpr int kStartSignal = 660;
    // Each rider's crossings of the line, by lap reached.
    std::map<int, std::map<int, int>> crossed;
    for (const LogLine& line : log_) {
        int rider = 0, lap = 0, laps = 0, tick = 0;
        if (std::sscanf(line.text.c_str(), "lap: rider %d reaches lap %d of %d at tick %d", &rider, &lap,
                        &laps, &tick) == 4)
            crossed[rider][lap] = tick;
    }
    int finished = 0, riding = 0;
    for (const LogLine& line : log_) {
        int rider = 0, time = 0, progress = 0, end = 0;
        if (std::sscanf(line.text.c_str(), "finish order: rider %d, time %d, progress %d, at tick %d", &rider,
                        &time, &progress, &end) != 4)
            continue;
        ASSERT_TRUE(crossed[rider].count(1)) << "rider " << rider << " never reached the line";
        const int runUp = crossed[rider][1] - kStartSignal;
        EXPECT_GT(runUp, 0) << rider;
        EXPECT_LT(runUp, 6 * 60) << "rider " << rider << " took " << runUp << " ticks to the line";
        if (crossed[rider].count(2)) {
            const int clocks = crossed[rider][2] - crossed[rider][1];
            EXPECT_EQ(time, clocks + runUp) << "finished rider " << rider;
            ++finished;
        } else {
            ASSERT_GT(progress, 0x10000) << rider;
            const double came = (progress - 0x10000) / 65536.0;
            const double clock = end - crossed[rider][1];
            EXPECT_NEAR(time * came, clock + runUp, 2.0)
                << "rider " << rider << " still riding: " << time << " ticks for a lap, " << came
                << " of it ridden in " << clock << " ticks on its clock";
            ++riding;
        }
    }
    EXPECT_GE(finished, 2);
    EXPECT_GE(riding, 1) << "every rider finished: no time was projected";
}

// The view below the horizon, without the HUD's boxes at the bottom: the
// brightness of each pixel (0..255), and the road's (the median).
std::vector<int> LowerViewLuma(const golden::Picture& p, int* road)
{
    std::vector<int> luma;
    for (int y = p.height / 2; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const bool box = (x >= 30 && x < 135 && y >= 180 && y < 225) || (x >= 190 && y >= 175);
            if (box)
                continue;
            const uint8_t* c = &p.rgb[3 * (static_cast<size_t>(y) * p.width + x)];
            luma.push_back((299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000);
        }
    std::vector<int> sorted = luma;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    *road = sorted[sorted.size() / 2];
    return luma;
}

// The bike leaning through a bend on the first course, frame after frame:
// its shadow darkens the road it lies on to about half, a patch of many
// hundreds of pixels, and leaves no pixel pure black.
TEST_F(playthrough, bike_shadow_darkens_the_road_by_half)
{
    extraEnv_ = " QUARNEL_TEST_RACE=1 QUARNEL_TEST_PIXELS_FROM=950";
    const std::vector<long> span = FramesFrom(990, 1010);
    Play(1010, "", span);
    ASSERT_GT(ExpectInOrder({"test race: 1 laps", "Requesting tcache flush"}), 0);
    for (long frame : span) {
        const golden::Picture picture = PictureOf(frame);
        ASSERT_FALSE(picture.rgb.empty());
        int road = 0;
        const std::vector<int> luma = LowerViewLuma(picture, &road);
        ASSERT_GT(road, 40) << frame;
        const auto count = [&](double from, double to) {
            return std::count_if(luma.begin(), luma.end(),
                                 [&](int l) { return l >= from * road && l <= to * road; });
        };
        EXPECT_LT(std::count(luma.begin(), luma.end(), 0), 20)
            << "pure black below the bike at frame " << frame;
        EXPECT_LT(count(0.0, 0.3), 150) << "a shadow darker than half the road at frame " << frame;
        EXPECT_GT(count(0.35, 0.65), 600) << "no shadow at half the road at frame " << frame;
    }
}

// As the test race starts the chase camera sweeps low over a grid
// marker, a ring with a bar across added to what lies behind it. Frame
// after frame as it passes, the marker reads as a pale ring the road shows
// through (many pale pixels over the road below the horizon), not as a
// white disc (few of them white).
TEST_F(playthrough, grid_marker_passed_reads_as_a_ring)
{
    extraEnv_ = " QUARNEL_TEST_RACE=3 QUARNEL_TEST_PIXELS_FROM=600";
    const std::vector<long> span = FramesFrom(656, 664);
    Play(664, "", span);
    ASSERT_GT(ExpectInOrder({"test race: 3 laps", "race set-up: track 0"}), 0);
    for (long frame : span) {
        const golden::Picture picture = PictureOf(frame);
        ASSERT_FALSE(picture.rgb.empty());
        const int white = PixelsIn(picture, 90, 118, 230, 178, [](int r, int g, int b) {
            return std::min({r, g, b}) >= 235;
        });
        EXPECT_LT(white, 300) << "the marker stands white at frame " << frame;
        if (frame >= 658 && frame <= 662) {
            const int pale = PixelsIn(picture, 90, 118, 230, 178, [](int r, int g, int b) {
                return std::min({r, g, b}) >= 130 && std::min({r, g, b}) < 235;
            });
            EXPECT_GT(pale, 800) << "no marker over the road at frame " << frame;
        }
    }
}

// At the start of a time trial on the first course a flame stands on the
// verge left of the straight, in front of the barrier: a quad whose winding
// faces away from the camera, drawn after no pickup (a time trial has none),
// so only the effects' set-up list leaves it unculled. Frame after frame it
// stands white-hot and tall over the barrier, its heat taken afresh each
// frame rather than left as the thin line along its foot that its first
// frame drew.
TEST_F(playthrough, flame_stands_on_the_verge_frame_after_frame)
{
    extraEnv_ = " QUARNEL_TEST_TRIAL=1 QUARNEL_TEST_PIXELS_FROM=585";
    const std::vector<long> span = FramesFrom(590, 600);
    Play(600, "", span);
    ASSERT_GT(ExpectInOrder({"test time trial: 1 laps", "race set-up: track 0"}), 0);
    for (long frame : span) {
        const golden::Picture picture = PictureOf(frame);
        ASSERT_FALSE(picture.rgb.empty());
        int hot = 0, top = 125, bottom = 0;
        for (int y = 40; y < 125; ++y)
            for (int x = 70; x < 130; ++x) {
                const uint8_t* c = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
                if (std::min({c[0], c[1], c[2]}) < 250)
                    continue;
                ++hot;
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        EXPECT_GT(hot, 300) << "no flame on the verge at frame " << frame;
        EXPECT_GT(bottom - top, 30) << "the flame is a line at frame " << frame;
    }
}

}  // namespace
