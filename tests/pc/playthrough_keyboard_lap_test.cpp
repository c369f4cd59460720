// Play-through of laps ridden with the keyboard as a person rides them: the
// menus to a time trial, the throttle held, and each bend taken with two
// presses of the steering key of 1 to 3 seconds (200 ms is 14 passes of the
// fixed clock). On two tracks the lap must take no more than
// 1.3 times as long as the computer takes on the same bike; on the first, the
// same ride with the throttle alone must not manage that, so the lap is made
// by the steering and not by the barriers.
#include "tests/pc/playthrough.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/golden/png_reader.h"

namespace {

// The ticks of the first lap the ghost keeps, or -1.
long FirstLapTicks(const std::string& errors)
{
    const std::string said = "ghost: lap 1 of ";
    const size_t at = errors.find(said);
    return at == std::string::npos ? -1 : std::atol(errors.c_str() + at + said.size());
}

// A press of the steering key: the pass it goes down and how many it is held.
struct HeldPress {
    int down, held;
};

std::string Presses(const std::vector<HeldPress>& presses)
{
    std::string lines;
    for (const HeldPress& p : presses)
        lines += "at " + std::to_string(p.down) + " key right down\nat " + std::to_string(p.down + p.held) +
                 " key right up\n";
    return lines;
}

// The brightness (0..255) of the pixels of a picture in the rectangle x0..x1,
// y0..y1 of the 320 x 240 design screen, in rising order.
std::vector<double> LumaIn(const golden::Picture& p, int x0, int y0, int x1, int y1)
{
    std::vector<double> luma;
    const double sx = p.width / 320.0, sy = p.height / 240.0;
    for (int y = static_cast<int>(y0 * sy); y < static_cast<int>(y1 * sy); ++y)
        for (int x = static_cast<int>(x0 * sx); x < static_cast<int>(x1 * sx); ++x) {
            const uint8_t* c = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
            luma.push_back(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]);
        }
    std::sort(luma.begin(), luma.end());
    return luma;
}

TEST_F(playthrough, keyboard_lap)
{
    struct Track {
        const char* number;  // for QUARNEL_TEST_TRACK
        bool nextOnThePage;
        std::vector<HeldPress> presses;  // two through each bend
        bool throttleAlone;              // the control ride too
    };
    const Track tracks[] = {
        {"1", false, {{3722, 200}, {3987, 75}, {4660, 200}, {4925, 146}}, true},
        {"9", true, {{3881, 135}, {4127, 197}, {4635, 167}, {4905, 81}}, false},
    };
    for (const Track& track : tracks) {
        SCOPED_TRACE(std::string("track ") + track.number);
        // The computer riding the player's bike in the same time trial.
        extraEnv_ = std::string(" QUARNEL_TEST_TRIAL=2 QUARNEL_TEST_TRACK=") + track.number;
        pixelsUnread_ = true;
        Play(2000);
        const long computer = FirstLapTicks(errors_);
        ASSERT_GT(computer, 0) << "the computer did not finish its lap\n" << Screens();
        extraEnv_.clear();
        pixelsUnread_ = false;
        const long bound = computer * 13 / 10;

        // 3000 frames reach about 3400 ticks into the race, the first lap and
        // the bound with it.
        std::vector<long> shots;
        if (track.throttleAlone)
            for (long frame = 1800; frame <= 2700; frame += 60)
                shots.push_back(frame);
        for (const HeldPress& p : track.presses)
            ASSERT_GE(p.held, 14) << "a press of 200 ms or more";
        pixelsUnread_ = shots.empty();  // only the log is read without shots
        if (!shots.empty())             // drawn from a little before the first shot
            extraEnv_ = " QUARNEL_TEST_PIXELS_FROM=" + std::to_string(shots.front() - 60);
        Play(3000, TimeTrialToTheGrid(track.nextOnThePage) + Presses(track.presses), shots);
        extraEnv_.clear();
        ExpectInOrder({"game mode 1", "bikes chosen: 1 players"});
        const long ridden = FirstLapTicks(errors_);
        ASSERT_GT(ridden, 0) << "no lap was finished by hand\n" << Screens();
        EXPECT_LE(ridden, bound) << "by hand " << ridden << " ticks, the computer " << computer;

        // All the way round, often close to a barrier, the marks of the HUD's
        // speed gauge stand out of what lies beside the gauge (sky, road or
        // barrier): a light barrier there swallows them.
        for (long frame : shots) {
            golden::Picture picture;
            std::string error;
            ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &picture, &error)) << frame << ": " << error;
            const std::vector<double> gauge = LumaIn(picture, 276, 66, 296, 170);
            const std::vector<double> beside = LumaIn(picture, 300, 66, 318, 170);
            EXPECT_GT(gauge[gauge.size() * 95 / 100] - beside[beside.size() / 2], 60.0)
                << "frame " << frame << ": the gauge's marks are lost against what lies beside it";
        }

        if (track.throttleAlone) {
            // Pressed along the barriers instead, the bike loses its speed.
            pixelsUnread_ = true;
            Play(3000, TimeTrialToTheGrid(track.nextOnThePage));
            const long alone = FirstLapTicks(errors_);
            EXPECT_TRUE(alone < 0 || alone > bound)
                << "with the throttle alone a lap in " << alone << " ticks, the computer " << computer;
        }
    }
}

}  // namespace
