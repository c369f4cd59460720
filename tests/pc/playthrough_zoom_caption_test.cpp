// Play-through of the zoom caption over the bike selection, frame after
// frame: each of its two passes leaves the viewer and shrinks into the
// distance, brightest halfway and gone at the end of its flight, added to
// what lies under it, the second in its own colour.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/pc/playthrough.h"
#include "tests/pc/screen_texts.h"

namespace {

// The farther of the caption's lines in one frame: its glyphs' height, and
// how much it brightens the sky under it (the brightest rise of any pixel of
// a glyph over the glyph cell's top row, which holds no ink or shadow), the
// median over the glyphs that stand on plain sky, with that rise per channel.
struct FarLine {
    float height = 0;
    int glyphs = 0;  // on plain sky
    int ink = 0;
    int rise[3] = {};
};

FarLine FarLineOf(const std::string& errors, long frame, const golden::Picture& p)
{
    // The caption's glyphs lie about the screen's middle; the title and the
    // help line do not.
    std::vector<screen_texts::Box> middle;
    for (const screen_texts::Box& b : screen_texts::BoxesOf(errors, frame, 1.0f, "glyph"))
        if (std::abs((b.y0 + b.y1) / 2 - p.height / 2) < p.height / 5)
            middle.push_back(b);
    std::map<int, std::vector<screen_texts::Box>> lines;  // by height
    for (const screen_texts::Box& b : middle)
        if (!screen_texts::IsShadow(middle, b))
            lines[static_cast<int>(std::lround(b.y1 - b.y0))].push_back(b);
    FarLine line;
    if (lines.empty())
        return line;
    line.height = static_cast<float>(lines.begin()->first);
    auto at = [&p](int x, int y) { return &p.rgb[3 * (static_cast<size_t>(y) * p.width + x)]; };
    struct Rise {
        int luma, rgb[3];
    };
    std::vector<Rise> rises;
    for (const screen_texts::Box& b : lines.begin()->second) {
        const int x0 = std::max(0, static_cast<int>(std::ceil(b.x0))),
                  x1 = std::min(p.width, static_cast<int>(b.x1));
        const int top = static_cast<int>(std::ceil(b.y0)), y1 = std::min(p.height, static_cast<int>(b.y1));
        if (top < 0 || x1 - x0 < 2)
            continue;
        int least = 255, most = 0;
        bool sky = true;
        for (int x = x0; x < x1; ++x) {
            least = std::min(least, PixelLuma(p, x, top));
            most = std::max(most, PixelLuma(p, x, top));
            sky &= at(x, top)[2] > at(x, top)[0];
        }
        if (!sky || most - least > 12)
            continue;
        Rise best{-255, {}};
        for (int x = x0; x < x1; ++x)
            for (int y = top; y < y1; ++y) {
                const int rise = PixelLuma(p, x, y) - PixelLuma(p, x, top);
                if (rise > best.luma) {
                    best.luma = rise;
                    for (int k = 0; k < 3; ++k)
                        best.rgb[k] = at(x, y)[k] - at(x, top)[k];
                }
            }
        rises.push_back(best);
    }
    line.glyphs = static_cast<int>(rises.size());
    if (rises.empty())
        return line;
    std::sort(rises.begin(), rises.end(), [](const Rise& a, const Rise& b) { return a.luma < b.luma; });
    const Rise& median = rises[rises.size() / 2];
    line.ink = median.luma;
    std::copy(median.rgb, median.rgb + 3, line.rise);
    return line;
}

// The multi-player page's placed start, its track and course: its bike
// selection opens with nobody joined, and the caption asking for a pad's
// Start (text 104, white turning to purple in its second pass) flies over
// it. From a third of the first pass's flight to the end of the second's
// (its phase runs 0.012 a frame, the second half a cycle behind), the
// farther line of each frame is followed: through each pass's flight its
// letters shrink to under two thirds of their size as it goes away, its
// light added to the sky rises to most of its colour halfway and falls to
// nothing at the end, and late in the second pass the light is purple.
TEST_F(playthrough, zoom_caption_flies_away_and_fades)
{
    gameArgs_ = "-w640 -h480";
    extraEnv_ = " QUARNEL_TEST_MULTI=1 QUARNEL_TEST_TEXT_BOXES=1 QUARNEL_TEST_PIXELS_FROM=500";
    constexpr long kFirst = 506, kLast = 606;
    std::vector<long> shots;
    for (long frame = kFirst; frame <= kLast; ++frame)
        shots.push_back(frame);
    Play(static_cast<int>(kLast) + 1,
         Keys({{300, "space"}, {500, "right"}, {600, "return"}, {760, "return"}, {920, "return"}}), shots);
    // The caption's phase is 0 in frame 482; the frames are chosen by it.
    ASSERT_EQ(FrameOf("zoom caption 104"), 481) << Screens();
    std::vector<std::vector<FarLine>> flights(1);
    std::vector<long> starts = {kFirst};
    for (const long frame : shots) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const golden::Picture p = ShotPicture(ShotPath(frame));
        ASSERT_FALSE(p.rgb.empty());
        const FarLine line = FarLineOf(errors_, frame, p);
        ASSERT_GT(line.height, 0) << "no caption";
        // A pass at its end is overtaken as the farther line by the other.
        if (!flights.back().empty() && line.height > 1.5f * flights.back().back().height) {
            flights.emplace_back();
            starts.push_back(frame);
        } else if (!flights.back().empty()) {
            EXPECT_LE(line.height, flights.back().back().height) << "the caption comes nearer";
        }
        flights.back().push_back(line);
    }
    ASSERT_EQ(flights.size(), 2u) << "the two passes do not each fly their own way";
    for (size_t k = 0; k < flights.size(); ++k) {
        SCOPED_TRACE("the flight from frame " + std::to_string(starts[k]));
        const std::vector<FarLine>& flight = flights[k];
        EXPECT_LT(3 * flight.back().height, 2 * flight.front().height) << "the caption does not go away";
        for (auto line = flight.end() - 5; line != flight.end(); ++line)
            if (line->glyphs > 0) {
                EXPECT_LE(line->ink, 12) << "the caption is still lit at the end of its flight";
            }
    }
    int brightest = 0;
    for (const FarLine& line : flights[0])
        brightest = std::max(brightest, line.ink);
    EXPECT_GT(brightest, 100) << "the first pass is never lit";
    int purple = 0;
    for (const FarLine& line : flights[1]) {
        if (line.glyphs == 0 || line.ink < 20)
            continue;
        ++purple;
        EXPECT_LT(3 * line.rise[1], 2 * line.rise[0]) << "the second pass is not purple";
        EXPECT_LT(2 * line.rise[1], line.rise[2]) << "the second pass is not purple";
    }
    EXPECT_GT(purple, 5) << "the second pass is never lit";
}

}  // namespace
