// Play-through of the main menu's title as a player sees it, frame after
// frame: its letters at the brightness of their colours, their drop shadows
// darkening the backdrop by half, and the banner's bar under them.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/pc/playthrough.h"

namespace {

TEST_F(playthrough, menu_title_and_its_banner)
{
    // Space leaves the title; the main menu's title has come in by frame 380.
    const std::vector<long> shots = {380, 381, 382, 383, 384, 385};
    Play(386, Keys({{300, "space"}}), shots);
    for (const long frame : shots) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        golden::Picture p;
        std::string error;
        ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &p, &error)) << error;
        auto at = [&p](int x, int y) { return &p.rgb[3 * (static_cast<size_t>(y) * p.width + x)]; };
        // The title's top colour is (144, 176, 176): its letters' upper
        // halves come near it, where the dimmed palette gave at most 70.
        int green = 0;
        for (int y = 18; y < 26; ++y)
            for (int x = 30; x < 100; ++x)
                green = std::max<int>(green, at(x, y)[1]);
        EXPECT_GT(green, 120) << "the title is dim";
        // The shadows: black at half alpha over the backdrop, so where they
        // fall the backdrop shows at half its brightness, never black. The
        // backdrop above the title stands for what lies under them.
        int half = 0, black = 0;
        for (int y = 14; y < 34; ++y)
            for (int x = 30; x < 100; ++x) {
                const uint8_t* c = at(x, y);
                const uint8_t* backdrop = at(x, 6);
                bool dark = true, near = true, none = true;
                for (int k = 0; k < 3; ++k) {
                    dark &= 4 * c[k] <= 3 * backdrop[k];
                    near &= 10 * c[k] >= 3 * backdrop[k] && 10 * c[k] <= 7 * backdrop[k];
                    none &= 5 * c[k] < backdrop[k];
                }
                half += dark && near;
                black += dark && none;
            }
        EXPECT_EQ(black, 0) << "black shadow pixels beside the title's letters";
        EXPECT_GT(half, 40) << "no shadow at half the backdrop's brightness";
        // The bar: three rows from y 36, white over the backdrop, along the
        // title's width.
        int lit = 0;
        for (int x = 4; x < 80; ++x) {
            const uint8_t* bar = at(x, 37);
            const uint8_t* below = at(x, 41);
            lit += bar[0] + bar[1] + bar[2] > below[0] + below[1] + below[2] + 150;
        }
        EXPECT_GT(lit, 70) << "no banner bar under the title";
    }
}

}  // namespace
