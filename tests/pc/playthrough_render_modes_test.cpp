// Play-through of what the renderer's colour modes decide over a span of
// frames: the pause menu's disc lets the race show through it.
#include "tests/pc/playthrough.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// How closely the paused picture's pixels beside the texts, inside the
// disc (x 112..135 and 185..208, y 85..155), follow the race picture's: the
// slope of the one over the other.
double DiscFollows(const golden::Picture& race, const golden::Picture& paused)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int y = 85; y < 155; ++y)
        for (int x = 112; x < 208; ++x) {
            if (x >= 135 && x < 185)
                continue;
            const double s = PixelLuma(race, x, y), d = PixelLuma(paused, x, y);
            n += 1;
            sx += s;
            sy += d;
            sxx += s * s;
            sxy += s * d;
        }
    return (sxy - sx * sy / n) / (sxx - sx * sx / n);
}

// The pause menu over a time trial: in every frame of the menu the disc
// lets the race, standing still under it, show through at about a quarter
// (its alpha is three quarters).
TEST_F(playthrough, pause_disc_lets_the_race_through)
{
    extraEnv_ = " QUARNEL_TEST_TRIAL=1";
    const long firstBefore = 690, first = 740, last = 749;
    std::vector<long> shots;
    for (long f = firstBefore; f < 720; ++f)
        shots.push_back(f);
    for (long f = first; f <= last; ++f)
        shots.push_back(f);
    Play(static_cast<int>(last), Keys({{1400, "escape"}}, 6), shots);
    const golden::Picture settled = ShotPicture(ShotPath(last));
    ASSERT_EQ(settled.width, 320);
    // The earliest frame whose picture beside the disc is already the
    // paused one: the last drawn before the pause.
    golden::Picture race;
    for (long f = firstBefore; f < 720 && race.rgb.empty(); ++f) {
        golden::Picture candidate = ShotPicture(ShotPath(f));
        double changed = 0;
        for (int y = 60; y < 180; ++y)
            for (int x = 0; x < 60; ++x)
                changed += std::abs(PixelLuma(candidate, x, y) - PixelLuma(settled, x, y));
        if (changed / (60 * 120) < 1.0)
            race = std::move(candidate);
    }
    ASSERT_FALSE(race.rgb.empty()) << "the race did not stand still under the pause";
    for (long f = first; f <= last; ++f) {
        const double follows = DiscFollows(race, ShotPicture(ShotPath(f)));
        EXPECT_GT(follows, 0.15) << "frame " << f << ": the disc hides the race";
        EXPECT_LT(follows, 0.4) << "frame " << f << ": the disc is fainter than three quarters";
    }
}

}  // namespace
