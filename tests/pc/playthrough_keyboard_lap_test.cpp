// Play-through of a lap ridden with the keyboard as a person rides it: the
// menus to a time trial on the first track, the throttle held, the bends
// taken by tapping the steering key in a steady rhythm, a touch of the brake
// before the second bend. The lap must not take more than twice as long as
// the computer takes riding the same bike.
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

// Key `key` tapped from pass `from` to `to`: held 4 passes, let go for 2. A
// tap moves the stick to 40 and lets it fall back to the centre, so the bike
// turns at about the rate the bends of the first track ask for.
std::string Taps(const char* key, int from, int to)
{
    std::string lines;
    for (int pass = from; pass < to; pass += 6)
        lines += "at " + std::to_string(pass) + " key " + key + " down\nat " + std::to_string(pass + 4) +
                 " key " + key + " up\n";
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
    // The computer riding the player's bike in the same time trial.
    extraEnv_ = " QUARNEL_TEST_TRIAL=2";
    pixelsUnread_ = true;
    Play(1700);
    const long computer = FirstLapTicks(errors_);
    ASSERT_GT(computer, 0) << "the computer did not finish its lap\n" << Screens();
    extraEnv_.clear();
    pixelsUnread_ = false;

    // Space leaves the title, then the solo page, the time trial, the skill,
    // the track, the course and the bike are chosen and the player made
    // ready; the race starts on its grid at about pass 3000.
    std::string script = "at 600 key space down\nat 606 key space up\n"
                         "at 900 key right down\nat 906 key right up\n";
    for (int pass = 1100; pass <= 2300; pass += 200)
        script += "at " + std::to_string(pass) + " key return down\nat " + std::to_string(pass + 6) +
                  " key return up\n";
    script += "at 2400 key j down\n";     // the throttle, held to the end
    script += Taps("right", 3425, 3950);  // the first bend
    script += "at 4300 key k down\nat 4310 key k up\n";
    script += Taps("right", 4320, 4850);  // the second bend
    std::vector<long> shots;
    for (long frame = 1800; frame <= 2700; frame += 60)
        shots.push_back(frame);
    Play(2700, script, shots);
    ExpectInOrder({"game mode 1", "bikes chosen: 1 players"});
    const long ridden = FirstLapTicks(errors_);
    ASSERT_GT(ridden, 0) << "no lap was finished by hand\n" << Screens();
    EXPECT_LT(ridden, 2 * computer) << "by hand " << ridden << " ticks, the computer " << computer;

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
}

}  // namespace
