// Play-throughs that read the race HUD's readouts as a player would, on
// every built track's sky, in the chase and close cameras and at three
// window sizes. The readouts add their light to the view, so they read
// while what lies behind them leaves them room: the box of each holds light
// and dark, the figures' strokes and the ground between them; a readout
// washed out by a white sky has none. (That the speed panel leaves the speed
// number clear is the HUD art's test.)
#include "tests/pc/playthrough.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tests/golden/png_reader.h"

namespace {

// The one-view HUD's rectangle on the 320 x 240 design screen.
constexpr int kLeft = 22, kRight = 298, kTop = 16, kBottom = 224;

struct Readout {
    const char* name;
    int x0, y0, x1, y1;  // design-screen box
};

// The readouts of a race's one-view HUD (the badge moves the lap time down
// 14): the large lap and place digits, the lap time and the speed.
const std::vector<Readout> kRaceReadouts = {
    {"lap digit", kLeft + 1, kTop + 15, kLeft + 16, kTop + 33},
    {"place digit", kLeft + 35, kTop + 15, kLeft + 50, kTop + 33},
    {"lap time", kRight - 52, kTop + 14, kRight - 11, kTop + 25},
    {"speed", kRight - 45, kBottom - 23, kRight, kBottom - 5},
};

// A time trial's: the record at the upper left, the lap time, the speed.
const std::vector<Readout> kTrialReadouts = {
    {"record time", kLeft, kTop + 14, kLeft + 41, kTop + 25},
    {"lap time", kRight - 52, kTop + 14, kRight - 11, kTop + 25},
    {"speed", kRight - 45, kBottom - 23, kRight, kBottom - 5},
};

// A challenge's: the best score and the score across the top, the speed.
const std::vector<Readout> kChallengeReadouts = {
    {"best score", 46, 16, 151, 34},
    {"score", 193, 16, 298, 34},
    {"speed", kRight - 45, kBottom - 23, kRight, kBottom - 5},
};

// The luma of the lightest 3% of the box's pixels less that of the darkest
// tenth.
double Spread(const golden::Picture& p, const Readout& r)
{
    const double sx = p.width / 320.0, sy = p.height / 240.0;
    std::vector<double> luma;
    for (int y = static_cast<int>(r.y0 * sy); y < static_cast<int>(r.y1 * sy); ++y)
        for (int x = static_cast<int>(r.x0 * sx); x < static_cast<int>(r.x1 * sx); ++x) {
            const unsigned char* c = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
            luma.push_back(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]);
        }
    std::sort(luma.begin(), luma.end());
    const size_t n = luma.size();
    return luma[n * 97 / 100] - luma[n / 10];
}

// Each readout of the shot at `frame` (its picture at `path`) reads.
void ExpectReadoutsRead(const std::string& path, long frame, const std::vector<Readout>& readouts,
                        const std::string& where)
{
    golden::Picture picture;
    std::string error;
    ASSERT_TRUE(golden::ReadPngFile(path, &picture, &error)) << where << ": " << error;
    for (const Readout& r : readouts) {
        const double spread = Spread(picture, r);
        EXPECT_GE(spread, 25.0) << where << ", frame " << frame << ": the " << r.name
                                << " is washed out (light and dark " << spread << " apart)";
    }
}

std::string Size(int width)
{
    return "-w" + std::to_string(width) + " -h" + std::to_string(width * 3 / 4);
}

// The HUD has faded in by frame 700 of a test race; two shots a moment
// apart on each track, the riders well under way.
constexpr long kFirstShot = 770, kSecondShot = 830;

TEST_F(playthrough, hud_reads_over_every_tracks_sky)
{
    for (int track = 1; track <= 12; ++track) {
        extraEnv_ = " QUARNEL_TEST_RACE=1 QUARNEL_TEST_TRACK=" + std::to_string(track);
        Play(static_cast<int>(kSecondShot), "", {kFirstShot, kSecondShot});
        const std::string where = "track " + std::to_string(track);
        for (long frame : {kFirstShot, kSecondShot})
            ExpectReadoutsRead(ShotPath(frame), frame, kRaceReadouts, where);
    }
}

// A race at 640 x 480 and at 1280 x 960, on the track whose grid shades the
// sky white.
TEST_F(playthrough, hud_reads_at_every_size)
{
    for (int width : {640, 1280}) {
        gameArgs_ = Size(width);
        extraEnv_ = " QUARNEL_TEST_RACE=1 QUARNEL_TEST_TRACK=3";
        Play(static_cast<int>(kFirstShot), "", {kFirstShot});
        ExpectReadoutsRead(ShotPath(kFirstShot), kFirstShot, kRaceReadouts, std::to_string(width) + " wide");
    }
}

// A time trial's record at the upper left, as the rider leaves the grid
// whose sky is shaded white.
TEST_F(playthrough, hud_reads_in_a_time_trial)
{
    extraEnv_ = " QUARNEL_TEST_TRIAL=1 QUARNEL_TEST_TRACK=3";
    const std::vector<long> shots = {760, 800};
    Play(static_cast<int>(shots.back()), "", shots);
    for (long frame : shots)
        ExpectReadoutsRead(ShotPath(frame), frame, kTrialReadouts, "time trial");
}

// The challenge's scores as the riders leave the grid whose sky is shaded
// white, and under way.
TEST_F(playthrough, hud_challenge_scores_read)
{
    extraEnv_ = " QUARNEL_TEST_CHALLENGE=1 QUARNEL_TEST_TRACK=3";
    const std::vector<long> shots = {770, 830};
    Play(static_cast<int>(shots.back()), "", shots);
    for (long frame : shots)
        ExpectReadoutsRead(ShotPath(frame), frame, kChallengeReadouts, "challenge");
}

// The close camera (camera nearer held past the nearest chase and pressed
// again) keeps the same HUD over a view that shows no rider.
TEST_F(playthrough, hud_reads_in_the_close_camera)
{
    extraEnv_ = " QUARNEL_TEST_RACE=1";
    const std::string closeCamera =
        "at 1400 key i down\nat 1700 key i up\nat 1800 key i down\nat 1804 key i up\n";
    const std::vector<long> shots = {960, 1000};
    Play(static_cast<int>(shots.back()), closeCamera, shots);
    for (long frame : shots)
        ExpectReadoutsRead(ShotPath(frame), frame, kRaceReadouts, "close camera");
}

}  // namespace
