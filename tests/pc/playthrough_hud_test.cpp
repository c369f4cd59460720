// Play-throughs that read the race HUD's readouts as a player would, on
// every built track's sky, in the chase and close cameras and at three
// window sizes. The readouts add their light to the view, so a figure reads
// while what lies behind it leaves it room: in the channel its ink adds to
// (red for the lap, place, time and record figures, brightness for the
// white speed and scores), the
// figure's brightest pixels stand well above the ground just around its
// cell. A figure washed out by a white sky or drowned by a red or yellow
// board behind it has nothing to stand on. (That the speed panel leaves the
// speed number clear is the HUD art's test.)
#include "tests/pc/playthrough.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/golden/png_reader.h"
#include "tests/pc/screen_texts.h"

namespace {

// The one-view HUD's rectangle on the 320 x 240 design screen.
constexpr int kLeft = 22, kRight = 298, kTop = 16, kBottom = 224;

enum class Ink { kRed, kWhite };

// A readout: its figures' cells on the design screen, `count` cells of
// `width` x `height` from (x, y), each `step` on from the one before.
struct Readout {
    const char* name;
    Ink ink;
    int x, y, width, height, step, count;
};

// A time's digits: minutes, then two and two after the separators.
std::vector<Readout> Time(const char* name, Ink ink, int x, int y)
{
    return {{name, ink, x, y, 6, 11, 0, 1},
            {name, ink, x + 10, y, 6, 11, 7, 2},
            {name, ink, x + 27, y, 6, 11, 7, 2}};
}

std::vector<Readout> Join(std::vector<std::vector<Readout>> parts)
{
    std::vector<Readout> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The speed's three large digits.
const Readout kSpeed = {"speed", Ink::kWhite, kRight - 45, kBottom - 23, 15, 18, 15, 3};

// A race's one-view HUD (the badge moves the lap time down 14): the large
// lap and place digits, the lap time and the speed.
const std::vector<Readout> kRaceReadouts =
    Join({{{"lap digit", Ink::kRed, kLeft + 1, kTop + 15, 15, 18, 0, 1},
           {"place digit", Ink::kRed, kLeft + 35, kTop + 15, 15, 18, 0, 1},
           kSpeed},
          Time("lap time", Ink::kRed, kRight - 52, kTop + 14)});

// A time trial's: the record at the upper left, the lap time, the speed.
const std::vector<Readout> kTrialReadouts = Join({{kSpeed},
                                                  Time("record time", Ink::kRed, kLeft, kTop + 14),
                                                  Time("lap time", Ink::kRed, kRight - 52, kTop + 14)});

// A challenge's: the best score and the score across the top, the speed.
const std::vector<Readout> kChallengeReadouts = {{"best score", Ink::kWhite, 46, 16, 15, 18, 15, 7},
                                                 {"score", Ink::kWhite, 193, 16, 15, 18, 15, 7},
                                                 kSpeed};

// The ink's channel of the picture's pixel (x, y).
double Channel(const golden::Picture& p, Ink ink, int x, int y)
{
    const unsigned char* c = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
    return ink == Ink::kRed ? c[0] : 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
}

// How far a figure stands out: the brightest 3% of its cell (x0..x1, y0..y1
// in design pixels) above the middle of the two design pixels around it.
double Standing(const golden::Picture& p, Ink ink, int x0, int y0, int x1, int y1)
{
    const double sx = p.width / 320.0, sy = p.height / 240.0;
    std::vector<double> cell, around;
    for (int y = static_cast<int>((y0 - 2) * sy); y < static_cast<int>((y1 + 2) * sy); ++y)
        for (int x = static_cast<int>((x0 - 2) * sx); x < static_cast<int>((x1 + 2) * sx); ++x) {
            if (x < 0 || y < 0 || x >= p.width || y >= p.height)
                continue;
            const bool inside = x >= x0 * sx && x < x1 * sx && y >= y0 * sy && y < y1 * sy;
            (inside ? cell : around).push_back(Channel(p, ink, x, y));
        }
    std::sort(cell.begin(), cell.end());
    std::sort(around.begin(), around.end());
    return cell[cell.size() * 97 / 100] - around[around.size() / 2];
}

// Each figure of each readout of the shot at `frame` (its picture at `path`)
// stands out.
void ExpectReadoutsRead(const std::string& path, long frame, const std::vector<Readout>& readouts,
                        const std::string& where)
{
    golden::Picture picture;
    std::string error;
    ASSERT_TRUE(golden::ReadPngFile(path, &picture, &error)) << where << ": " << error;
    for (const Readout& r : readouts)
        for (int i = 0; i < r.count; ++i) {
            const int x = r.x + i * r.step;
            const double standing = Standing(picture, r.ink, x, r.y, x + r.width, r.y + r.height);
            EXPECT_GE(standing, 40.0) << where << ", frame " << frame << ": the " << r.name << "'s figure at "
                                      << x << "," << r.y << " stands " << standing << " above its ground";
        }
}

std::string Size(int width)
{
    return "-w" + std::to_string(width) + " -h" + std::to_string(width * 3 / 4);
}

// The HUD has faded in by frame 700 of a test race; two shots a moment
// apart on each track, the riders well under way.
constexpr long kFirstShot = 770, kSecondShot = 830;

// A walk's runs draw no pixels until this many frames before its first
// shot (QUARNEL_TEST_PIXELS_FROM): a lens flare fades in or out over 16
// ticks by what the frame before hides of it, so from then on the pictures
// are those of a run drawn throughout.
constexpr long kLeadIn = 30;

// A race on each built track at each window size, each readout read on
// each shot (at 1280 x 960, whose pixels cost the most, on the first): one
// case a track, so that the tracks run side by side.
const struct {
    int width;
    std::vector<long> shots;
} kSkySizes[] = {{320, {kFirstShot, kSecondShot}}, {640, {kFirstShot, kSecondShot}}, {1280, {kFirstShot}}};

#define HUD_READS_OVER_THE_SKY_OF_TRACK(track)                                                               \
    TEST_F(playthrough, hud_reads_over_the_sky_of_track_##track)                                             \
    {                                                                                                        \
        for (const auto& size : kSkySizes) {                                                                 \
            gameArgs_ = Size(size.width);                                                                    \
            extraEnv_ = " QUARNEL_TEST_RACE=1 QUARNEL_TEST_TRACK=" + std::to_string(track) +                 \
                        " QUARNEL_TEST_PIXELS_FROM=" + std::to_string(size.shots.front() - kLeadIn);         \
            Play(static_cast<int>(size.shots.back()), "", size.shots);                                       \
            const std::string where =                                                                        \
                "track " + std::to_string(track) + ", " + std::to_string(size.width) + " wide";              \
            for (long frame : size.shots)                                                                    \
                ExpectReadoutsRead(ShotPath(frame), frame, kRaceReadouts, where);                            \
        }                                                                                                    \
    }

HUD_READS_OVER_THE_SKY_OF_TRACK(1)
HUD_READS_OVER_THE_SKY_OF_TRACK(2)
HUD_READS_OVER_THE_SKY_OF_TRACK(3)
HUD_READS_OVER_THE_SKY_OF_TRACK(4)
HUD_READS_OVER_THE_SKY_OF_TRACK(5)
HUD_READS_OVER_THE_SKY_OF_TRACK(6)
HUD_READS_OVER_THE_SKY_OF_TRACK(7)
HUD_READS_OVER_THE_SKY_OF_TRACK(8)
HUD_READS_OVER_THE_SKY_OF_TRACK(9)
HUD_READS_OVER_THE_SKY_OF_TRACK(10)
HUD_READS_OVER_THE_SKY_OF_TRACK(11)
HUD_READS_OVER_THE_SKY_OF_TRACK(12)

#undef HUD_READS_OVER_THE_SKY_OF_TRACK

// A time trial's record at the upper left: as the rider leaves the grid
// whose sky is shaded white, and on the first track as the glass screens on
// the barrier (frame 740) and the seesaw board (820) pass behind it.
TEST_F(playthrough, hud_reads_in_a_time_trial)
{
    const struct {
        int track;
        std::vector<long> shots;
    } runs[] = {{3, {760, 800}}, {1, {740, 820}}};
    for (const auto& run : runs) {
        extraEnv_ = " QUARNEL_TEST_TRIAL=1 QUARNEL_TEST_TRACK=" + std::to_string(run.track);
        Play(static_cast<int>(run.shots.back()), "", run.shots);
        for (long frame : run.shots)
            ExpectReadoutsRead(ShotPath(frame), frame, kTrialReadouts,
                               "time trial on track " + std::to_string(run.track));
    }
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

// The wrong-way warning as a rider who turns round sees it: in a time trial
// the bike slides round on the first straight and rides back with the
// camera nearer, the helmet under the warning's middle. Each shot prints
// the warning's two words and nothing else; each letter (a word's box in
// equal cells) stands over its ground, and where the helmet lies under the
// words their ink shows on it: the helmet's red full, its green and blue
// raised, not the bare helmet cutting the letters out.
TEST_F(playthrough, hud_wrong_way_reads_over_the_rider)
{
    const std::vector<long> shots = {1630, 1650, 1750};
    extraEnv_ =
        " QUARNEL_TEST_TEXT_BOXES=1 QUARNEL_TEST_PIXELS_FROM=" + std::to_string(shots.front() - kLeadIn);
    Play(static_cast<int>(shots.back()),
         TimeTrialToTheGrid() + Keys({{3050, "right"}, {3050, "h"}}, 110) + Keys({{3200, "i"}}, 300), shots);
    int overHelmet = 0;  // the shots with the helmet under the warning
    for (long frame : shots) {
        const std::vector<screen_texts::Box> words = screen_texts::BoxesOf(errors_, frame);
        ASSERT_EQ(words.size(), 2u) << "frame " << frame << ": not the warning's two words\n" << Screens();
        golden::Picture picture;
        std::string error;
        ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &picture, &error)) << error;
        int bare = 0, inked = 0;       // the helmet's pixels under the words
        const int letters[] = {5, 3};  // WRONG, WAY
        for (size_t w = 0; w < words.size(); ++w) {
            const screen_texts::Box& b = words[w];
            const int top = static_cast<int>(b.y0), bottom = static_cast<int>(b.y1);
            const double cell = (b.x1 - b.x0) / letters[w];
            for (int i = 0; i < letters[w]; ++i) {
                const int x0 = static_cast<int>(b.x0 + i * cell),
                          x1 = static_cast<int>(b.x0 + (i + 1) * cell);
                const double standing = Standing(picture, Ink::kWhite, x0, top, x1, bottom);
                EXPECT_GE(standing, 30.0) << "frame " << frame << ": the warning's letter at " << x0 << ","
                                          << top << " stands " << standing << " above its ground";
            }
            for (int y = top; y < bottom; ++y)
                for (int x = static_cast<int>(b.x0); x < static_cast<int>(b.x1); ++x) {
                    const unsigned char* c = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
                    bare += c[0] >= 140 && c[1] < 40 && c[2] < 40;
                    inked += c[0] >= 240 && c[1] >= 40 && c[1] < 100 && c[2] >= 30 && c[2] < 100;
                }
        }
        if (bare + inked < 40)
            continue;
        ++overHelmet;
        EXPECT_GE(inked * 10, bare + inked) << "frame " << frame << ": of the helmet's " << bare + inked
                                            << " pixels under the warning only " << inked << " show its ink";
    }
    EXPECT_GT(overHelmet, 0) << "no shot has the helmet under the warning";
    ExpectShotMatches(shots.front(), "hud_wrong_way");
}

// The mean brightness (0..255) over the picture's rectangle x0..x1, y0..y1.
double MeanLuma(const golden::Picture& p, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* c = &p.rgb[3 * static_cast<size_t>(y * p.width + x)];
            sum += (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000.0;
        }
    return sum / ((x1 - x0) * (y1 - y0));
}

// The HUD's backing panels are see-through in every frame of a race: the
// panel under the energy bar at the bottom left lets the road behind it
// show, so while the race runs on behind it its inside changes from frame
// to frame, never holding one brightness for three frames running as a
// solid panel would. The spans are where, on the second and eighth
// courses, the panel was once drawn solid for a dozen frames and more.
TEST_F(playthrough, hud_panels_stay_see_through)
{
    struct Case {
        int track;
        long from, to;
    };
    for (const Case& c : std::vector<Case>{{2, 1226, 1256}, {8, 1438, 1460}, {8, 1542, 1560}}) {
        extraEnv_ = " QUARNEL_TEST_RACE=1 QUARNEL_TEST_TRACK=" + std::to_string(c.track) +
                    " QUARNEL_TEST_PIXELS_FROM=" + std::to_string(c.from - 20);
        std::vector<long> span;
        for (long f = c.from; f <= c.to; ++f)
            span.push_back(f);
        Play(static_cast<int>(c.to), "", span);
        ASSERT_GT(FrameOf("race set-up: track " + std::to_string(c.track - 1) + ","), 0) << Screens();
        double before = -1;
        int still = 0;
        for (long frame : span) {
            golden::Picture p;
            std::string error;
            ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &p, &error)) << frame << ": " << error;
            const double inside = MeanLuma(p, 40, 208, 126, 218);
            still = std::abs(inside - before) < 0.5 ? still + 1 : 0;
            EXPECT_LT(still, 2) << "track " << c.track << ", frame " << frame << ": the panel is solid";
            before = inside;
        }
    }
}

}  // namespace
