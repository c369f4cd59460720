// Play-through of a race's energy gauge over the road. The gauge adds its
// bars to whatever lies behind it, so it reads only while the road under the
// HUD's corner leaves the bars room to show: a light road, or a gauge whose
// ground adds light of its own, washes the bars out to pastel or white.
#include "tests/pc/playthrough.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tests/golden/png_reader.h"

namespace {

// The mean colour of design-screen column x, rows y0..y1, of a picture.
std::array<double, 3> ColumnColour(const golden::Picture& p, int x, int y0, int y1)
{
    const double sx = p.width / 320.0, sy = p.height / 240.0;
    std::array<double, 3> sum{};
    int n = 0;
    for (int y = static_cast<int>(y0 * sy); y < static_cast<int>(y1 * sy); ++y)
        for (int px = static_cast<int>(x * sx); px < static_cast<int>((x + 1) * sx); ++px, ++n)
            for (int c = 0; c < 3; ++c)
                sum[c] += p.rgb[(static_cast<size_t>(y) * p.width + px) * 3 + c];
    for (double& v : sum)
        v /= std::max(n, 1);
    return sum;
}

// How far the full energy bar stands out of the empty second bar below it:
// the colour distance between the two, column by column along the bars, at
// the tenth of the columns where they are closest. The one-view gauge sits
// at (22, 176); its energy bar covers rows 196..204 and its second bar rows
// 210..216 from column 46.
double GaugeContrast(const golden::Picture& p)
{
    std::vector<double> distance;
    for (int x = 48; x < 116; ++x) {
        const std::array<double, 3> full = ColumnColour(p, x, 197, 203);
        const std::array<double, 3> empty = ColumnColour(p, x, 211, 215);
        distance.push_back(std::hypot(full[0] - empty[0], full[1] - empty[1], full[2] - empty[2]));
    }
    std::sort(distance.begin(), distance.end());
    return distance[distance.size() / 10];
}

TEST_F(playthrough, energy_gauge_reads_over_the_road)
{
    // A two-lap race ridden by the computer; its energy stays full and its
    // second meter empty, so the gauge shows one full bar over an empty one.
    extraEnv_ = " QUARNEL_TEST_RACE=2";
    std::vector<long> shots;
    for (long frame = 650; frame <= 1400; frame += 25)
        shots.push_back(frame);
    Play(1400, "", shots);
    // The race's clock starts with its music; the HUD has faded in 660
    // ticks (two a frame) later.
    const long start = FrameOf("Requested to start CD music");
    ASSERT_GT(start, 0) << Screens();
    EXPECT_EQ(Count("wepgauge changed."), 1) << "the gauge's fill moved during the race";
    int seen = 0;
    for (long frame : shots) {
        if (frame < start + 340)
            continue;
        golden::Picture picture;
        std::string error;
        ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &picture, &error)) << frame << ": " << error;
        const double contrast = GaugeContrast(picture);
        EXPECT_GT(contrast, 100.0) << "frame " << frame << ": the full bar stands " << contrast
                                   << " from the empty one, lost on the road";
        ++seen;
    }
    EXPECT_GE(seen, 20) << "the race started at frame " << start;
}

}  // namespace
