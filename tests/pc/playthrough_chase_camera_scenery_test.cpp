// Play-through of the chase camera beside the courses' scenery: on four
// courses a person's model rides a lap with the camera set farthest back,
// where it rides highest and swings widest, and every frame from the start
// to a moment past the finish is drawn. A solid object standing where the
// camera passes fills the view with its near face: the picture under the
// HUD turns one flat colour.
#include "tests/pc/playthrough.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/golden/png_reader.h"

namespace {

// The riders are under way by this frame of a test race.
constexpr long kUnderWay = 560;
// The frames read past the rider's finish, where its camera stands still,
// and the last read before the race ends, which begins the fade to its
// results about 20 frames earlier: a rider held up by the others' weapons
// may not finish before them.
constexpr long kAfterFinish = 60;
constexpr long kBeforeTheEnd = 30;
constexpr long kLeadIn = 30;  // drawn before the first frame read
// A view whose most common colour covers this share of it is one flat
// colour with the HUD on it.
constexpr double kFlatShare = 0.6;

// The share of the view (the band between the HUD's upper readouts and its
// gauges) within a few levels of its most common colour: colours are
// counted in steps of four levels, and the steps either side of the most
// common one count with it. The road's and the sky's textures spread them
// wide.
double FlatShare(const golden::Picture& p)
{
    constexpr int kSteps = 64;
    auto step = [](const uint8_t* c) { return ((c[0] >> 2) * kSteps + (c[1] >> 2)) * kSteps + (c[2] >> 2); };
    // Kept from picture to picture, and only the steps met cleared again:
    // the laps read a thousand pictures each.
    static std::vector<int> counts(kSteps * kSteps * kSteps, 0);
    std::vector<int> met;
    const int y0 = p.height / 4, y1 = p.height * 3 / 4;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < p.width; ++x) {
            const int s = step(&p.rgb[(static_cast<size_t>(y) * p.width + x) * 3]);
            if (counts[static_cast<size_t>(s)]++ == 0)
                met.push_back(s);
        }
    int mode = met.empty() ? 0 : met.front();
    for (int s : met)
        if (counts[static_cast<size_t>(s)] > counts[static_cast<size_t>(mode)])
            mode = s;
    const int m[3] = {mode / (kSteps * kSteps), mode / kSteps % kSteps, mode % kSteps};
    int near = 0;
    for (int r = std::max(m[0] - 1, 0); r <= std::min(m[0] + 1, kSteps - 1); ++r)
        for (int g = std::max(m[1] - 1, 0); g <= std::min(m[1] + 1, kSteps - 1); ++g)
            for (int b = std::max(m[2] - 1, 0); b <= std::min(m[2] + 1, kSteps - 1); ++b)
                near += counts[static_cast<size_t>((r * kSteps + g) * kSteps + b)];
    for (int s : met)
        counts[static_cast<size_t>(s)] = 0;
    return static_cast<double>(near) / ((y1 - y0) * p.width);
}

const char* const kFinished = "lap: rider 0 reaches lap 2 of 1";
const char* const kRaceOver = "finish order: ";

std::string Race(int track)
{
    return " QUARNEL_TEST_RACE=1 QUARNEL_TEST_HUMAN=200,200,2750,8 QUARNEL_TEST_TRACK=" +
           std::to_string(track);
}

std::vector<long> Frames(long first, long last)
{
    std::vector<long> frames;
    for (long frame = first; frame <= last; ++frame)
        frames.push_back(frame);
    return frames;
}

// Every frame's view (its picture at path(frame)) is more than one flat
// colour, but for runs of at most `brief` frames in a row (a cut or a
// put-back can show one before the camera settles).
template <typename Path>
void ExpectNoFlatView(const std::string& ride, const std::vector<long>& frames, Path path, int brief = 0)
{
    std::string flat;
    int flatFrames = 0, run = 0, longest = 0;
    double most = 0;
    long flattest = 0, longestEnd = 0;
    for (long frame : frames) {
        golden::Picture picture;
        std::string error;
        ASSERT_TRUE(golden::ReadPngFile(path(frame), &picture, &error)) << frame << ": " << error;
        const double share = FlatShare(picture);
        if (share > most)
            flattest = frame;
        most = std::max(most, share);
        run = share >= kFlatShare ? run + 1 : 0;
        if (run > longest)
            longest = run, longestEnd = frame;
        if (share >= kFlatShare && flatFrames++ < 8)
            flat += " " + std::to_string(frame) + " (" + std::to_string(share) + ")";
    }
    EXPECT_LE(longest, brief) << ride << ": " << flatFrames << " frames whose view is one flat colour, "
                              << longest << " in a row to frame " << longestEnd << ":" << flat;
    std::printf("%s: frames %ld to %ld, the flattest view %.2f at %ld, %d flat, %d in a row\n", ride.c_str(),
                frames.front(), frames.back(), most, flattest, flatFrames, longest);
}

// A lap of the track ridden by the model with the camera farthest back,
// from a save that keeps it there. A first run that draws nothing finds
// where the lap ends; the second draws and reads every frame from the
// riders' start to a moment past the finish.
#define CHASE_CAMERA_KEEPS_OUT_OF_THE_SCENERY_OF_TRACK(track)                                                \
    TEST_F(playthrough, chase_camera_keeps_out_of_the_scenery_of_track_##track)                              \
    {                                                                                                        \
        ASSERT_NO_FATAL_FAILURE(                                                                             \
            WriteSave(UserFolder(), [](GameData& saved) { saved.humanProfiles[0].cameraZoom = 1.0f; }));     \
        keepUser_ = true;                                                                                    \
        pixelsUnread_ = true;                                                                                \
        extraEnv_ = Race(track);                                                                             \
        Play(2400);                                                                                          \
        const long finish = FrameOf(kFinished), over = FrameOf(kRaceOver);                                   \
        ASSERT_GT(over, kUnderWay + 1000) << "the race did not end after a lap\n" << Screens();              \
        const long last =                                                                                    \
            finish < 0 ? over - kBeforeTheEnd : std::min(finish + kAfterFinish, over - kBeforeTheEnd);       \
        pixelsUnread_ = false;                                                                               \
        extraEnv_ = Race(track) + " QUARNEL_TEST_PIXELS_FROM=" + std::to_string(kUnderWay - kLeadIn);        \
        const std::vector<long> frames = Frames(kUnderWay, last);                                            \
        Play(static_cast<int>(last), "", frames);                                                            \
        ASSERT_EQ(FrameOf(kRaceOver), -1) << "the drawn ride went otherwise";                                \
        ASSERT_EQ(FrameOf(kFinished), finish <= last ? finish : -1) << "the drawn ride went otherwise";      \
        ExpectNoFlatView("track " + std::to_string(track), frames,                                           \
                         [&](long frame) { return ShotPath(frame); });                                       \
    }

// The courses' scenery is placed by one rule along each course's spots; a
// drawn lap costs about a minute of the sanitizer build's time, so four are
// ridden: the first and third, where players met the boxes, and the two
// showcase courses, which stand scenery of their own past the start. Every
// course was ridden when the scenery moved, and all twelve passed.
CHASE_CAMERA_KEEPS_OUT_OF_THE_SCENERY_OF_TRACK(1)
CHASE_CAMERA_KEEPS_OUT_OF_THE_SCENERY_OF_TRACK(2)
CHASE_CAMERA_KEEPS_OUT_OF_THE_SCENERY_OF_TRACK(3)
CHASE_CAMERA_KEEPS_OUT_OF_THE_SCENERY_OF_TRACK(6)

#undef CHASE_CAMERA_KEEPS_OUT_OF_THE_SCENERY_OF_TRACK

// A new player's time trial on the first course: the throttle held and no
// steering, so the bike runs into the outer barrier at each bend and scrapes
// along it, its camera at the default distance passing over the verge. Read
// from the second straight to a moment past the line (the lap takes about
// twice the computer's), where boxes turning on the verge filled the view
// with their near faces and a frame later showed through them.
TEST_F(playthrough, chase_camera_keeps_out_of_the_scenery_along_the_barrier)
{
    constexpr long kFirst = 2300, kLast = 3300;
    extraEnv_ = " QUARNEL_TEST_PIXELS_FROM=" + std::to_string(kFirst - kLeadIn);
    const std::vector<long> frames = Frames(kFirst, kLast);
    Play(static_cast<int>(kLast), TimeTrialToTheGrid(), frames);
    const long line = FrameOf("ghost: lap 1 of ");
    ASSERT_GT(line, kFirst) << Screens();
    ASSERT_LT(line, kLast - 60) << "the bike did not come round to the line in the frames read\n"
                                << Screens();
    ExpectNoFlatView("along the barrier", frames, [&](long frame) { return ShotPath(frame); });
}

// A person slow to react (acting on what it saw 300 ms before, a dead band
// of 5 degrees, looking 1,500 ahead, or 1,000 on the third course, where
// that runs it into the barrier) rides two laps and turns into the barrier
// at the bends; on the first course it turns against the barrier, then
// climbs it into the field beyond until it is put back. The camera at the
// default distance follows it there: inside the barrier the view is the
// barrier's slate, below the field its flat green. Read at a quarter of the
// picture's size (the flat share does not depend on it) over the first
// whole lap, from line to line.
std::string BarrierRide(int track, int ahead)
{
    return " QUARNEL_TEST_RACE=2 QUARNEL_TEST_HUMAN=300,100," + std::to_string(ahead) +
           ",5 QUARNEL_TEST_TRACK=" + std::to_string(track);
}

#define CHASE_CAMERA_KEEPS_OUT_OF_THE_BARRIER_AND_THE_GROUND_OF_TRACK(track, ahead)                          \
    TEST_F(playthrough, chase_camera_keeps_out_of_the_barrier_and_the_ground_of_track_##track)               \
    {                                                                                                        \
        const char* const kLapOne = "lap: rider 0 reaches lap 1 of 2";                                       \
        const char* const kLapTwo = "lap: rider 0 reaches lap 2 of 2";                                       \
        gameArgs_ = "-w320 -h240";                                                                           \
        pixelsUnread_ = true;                                                                                \
        extraEnv_ = BarrierRide(track, ahead);                                                               \
        Play(3000);                                                                                          \
        const long first = FrameOf(kLapOne), last = FrameOf(kLapTwo);                                        \
        ASSERT_GT(first, 0) << Screens();                                                                    \
        ASSERT_GT(last, first) << "the rider did not ride the lap\n" << Screens();                           \
        ASSERT_GT(FrameOf("test rider: lap 1: "), 0);                                                        \
        pixelsUnread_ = false;                                                                               \
        extraEnv_ =                                                                                          \
            BarrierRide(track, ahead) + " QUARNEL_TEST_PIXELS_FROM=" + std::to_string(first - kLeadIn);      \
        const std::vector<long> frames = Frames(first, last);                                                \
        Play(static_cast<int>(last) + 10, "", frames);                                                       \
        ASSERT_EQ(FrameOf(kLapOne), first) << "the drawn ride went otherwise";                               \
        ASSERT_EQ(FrameOf(kLapTwo), last) << "the drawn ride went otherwise";                                \
        ExpectNoFlatView(                                                                                    \
            "barrier ride on track " + std::to_string(track), frames,                                        \
            [&](long frame) { return ShotPath(frame); }, 1);                                                 \
    }

// Every course is ridden: the third looking 1,000 ahead, where players met
// flat views and that runs this rider into its barrier.
CHASE_CAMERA_KEEPS_OUT_OF_THE_BARRIER_AND_THE_GROUND_OF_TRACK(1, 1500)
CHASE_CAMERA_KEEPS_OUT_OF_THE_BARRIER_AND_THE_GROUND_OF_TRACK(2, 1500)
CHASE_CAMERA_KEEPS_OUT_OF_THE_BARRIER_AND_THE_GROUND_OF_TRACK(3, 1000)
CHASE_CAMERA_KEEPS_OUT_OF_THE_BARRIER_AND_THE_GROUND_OF_TRACK(4, 1500)
CHASE_CAMERA_KEEPS_OUT_OF_THE_BARRIER_AND_THE_GROUND_OF_TRACK(5, 1500)
CHASE_CAMERA_KEEPS_OUT_OF_THE_BARRIER_AND_THE_GROUND_OF_TRACK(6, 1500)
CHASE_CAMERA_KEEPS_OUT_OF_THE_BARRIER_AND_THE_GROUND_OF_TRACK(7, 1500)
CHASE_CAMERA_KEEPS_OUT_OF_THE_BARRIER_AND_THE_GROUND_OF_TRACK(8, 1500)
CHASE_CAMERA_KEEPS_OUT_OF_THE_BARRIER_AND_THE_GROUND_OF_TRACK(9, 1500)
CHASE_CAMERA_KEEPS_OUT_OF_THE_BARRIER_AND_THE_GROUND_OF_TRACK(10, 1500)
CHASE_CAMERA_KEEPS_OUT_OF_THE_BARRIER_AND_THE_GROUND_OF_TRACK(11, 1500)
CHASE_CAMERA_KEEPS_OUT_OF_THE_BARRIER_AND_THE_GROUND_OF_TRACK(12, 1500)

#undef CHASE_CAMERA_KEEPS_OUT_OF_THE_BARRIER_AND_THE_GROUND_OF_TRACK

}  // namespace
