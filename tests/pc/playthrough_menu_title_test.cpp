// Play-throughs of the menu screen's title as a player sees it, frame after
// frame: its letters at the brightness of their colours, their drop shadows
// darkening the backdrop by half, and the banner's bar under them; the titles
// of a page change, each moving by its own matrix; the late title of the
// results going before the screen is black; and the lit floor under the
// ring.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/pc/playthrough.h"
#include "tests/pc/screen_texts.h"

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

// The banner's bar at 640 x 480 (design rows 36 to 38 from x 1) halfway
// from the backdrop just under it to white along its first 60 pixels.
int BarPixelsAtHalf(const golden::Picture& p)
{
    int half = 0;
    for (int x = 8; x < 120; ++x) {
        const uint8_t* bar = &p.rgb[3 * (static_cast<size_t>(75) * p.width + x)];
        const uint8_t* below = &p.rgb[3 * (static_cast<size_t>(81) * p.width + x)];
        bool between = true;
        for (int k = 0; k < 3; ++k)
            between &= std::abs(2 * bar[k] - (255 + below[k])) <= 12;
        half += between;
    }
    return half;
}

// From the main menu to the series page at 640 x 480 (the page walk's
// first keys): the new title slides in from the left at its own size while
// the old one, under a matrix of its own, swells as it fades out; neither is
// drawn at the other's place or scale. Glyph boxes come from the text hook.
// The bar stands at half alpha under either title (under the series title
// the last glyph's blank corner texel hid a bar that took it).
TEST_F(playthrough, menu_titles_change_each_under_its_own_matrix)
{
    gameArgs_ = "-w640 -h480";
    extraEnv_ = " QUARNEL_TEST_TEXT_BOXES=1";
    std::vector<long> shots;
    for (long frame = 395; frame <= 454; ++frame)
        shots.push_back(frame);
    Play(455, Keys({{600, "space"}, {800, "return"}}), shots);
    ASSERT_GT(ExpectInOrder({"menu page 118", "menu page 117"}), 0);
    // The title's glyphs (and their shadows) lie above the ring's texts.
    auto titleBoxes = [&](long frame) {
        std::vector<screen_texts::Box> title;
        for (const screen_texts::Box& b : screen_texts::BoxesOf(errors_, frame, 2.0f, "glyph"))
            if (b.y0 < 45)
                title.push_back(b);
        return title;
    };
    // The new title at rest, once the old one is gone.
    const std::vector<screen_texts::Box> rest = titleBoxes(454);
    ASSERT_FALSE(rest.empty());
    const float height = rest[0].y1 - rest[0].y0;
    float restLeft = 320, restRight = 0;
    for (const screen_texts::Box& b : rest) {
        EXPECT_NEAR(b.y1 - b.y0, height, 1.0f) << "the title at rest";
        restLeft = std::min(restLeft, b.x0);
        restRight = std::max(restRight, b.x1);
    }
    // Boxes of the resting height belong to the new title, its last letter
    // first on the screen; taller ones to the old title, zooming about its
    // place.
    float lastRight = -1e9f, firstRight = 1e9f;
    int sliding = 0, both = 0;
    for (long frame = 411; frame < 454; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        float newRight = -1e9f, oldLeft = 1e9f;
        bool taller = false;
        for (const screen_texts::Box& b : titleBoxes(frame)) {
            const float h = b.y1 - b.y0;
            EXPECT_GT(h, height - 1.0f) << "a title glyph smaller than at rest";
            if (h < height + 1.0f) {
                newRight = std::max(newRight, b.x1);
            } else {
                taller = true;
                oldLeft = std::min(oldLeft, b.x0);
            }
        }
        if (taller) {
            EXPECT_NEAR(oldLeft, restLeft, 1.0f) << "the old title leaves its place";
        }
        if (newRight < 0)
            continue;
        both += taller;
        ++sliding;
        EXPECT_GE(newRight, lastRight) << "the new title moves back";
        lastRight = newRight;
        firstRight = std::min(firstRight, newRight);
    }
    EXPECT_GT(sliding, 30) << "the new title is not drawn at its own size";
    const std::vector<screen_texts::Box> before = titleBoxes(395);
    ASSERT_FALSE(before.empty());
    EXPECT_NEAR(before[0].y1 - before[0].y0, height, 1.0f) << "the old title at rest";
    EXPECT_GT(both, 5) << "the two titles are never drawn each by its own matrix";
    EXPECT_LT(firstRight, restRight - 40) << "the new title does not come in from the left";
    EXPECT_NEAR(lastRight, restRight, 1.0f) << "the new title does not come to rest";
    for (const long frame : {395L, 440L, 445L, 450L, 453L}) {
        const golden::Picture p = ShotPicture(ShotPath(frame));
        ASSERT_FALSE(p.rgb.empty());
        EXPECT_GT(BarPixelsAtHalf(p), 100) << "frame " << frame << ": no bar at half alpha";
    }
}

// The cup's standings left for the next race at 640 x 480: the screen fades
// out under the results' late title, whose title and bar go with
// a = 255 - 2 F, before the screen is black (at F about 128, the screen at a
// quarter). The bar is measured above the backdrop just under it, the title
// above the backdrop on either side of it.
TEST_F(playthrough, late_title_goes_before_the_screen_is_black)
{
    gameArgs_ = "-w640 -h480";
    extraEnv_ = " QUARNEL_TEST_CUP=1 QUARNEL_TEST_PIXELS_FROM=1980";
    std::vector<long> shots;
    for (long frame = 1990; frame <= 2040; ++frame)
        shots.push_back(frame);
    Play(2043, ReturnEvery400Passes(4001), shots);
    const long saved = ExpectInOrder({"menu page 123", "results turn to page 2", "saved data.."});
    ASSERT_GT(saved, 0);
    ASSERT_LT(saved, 2005) << Screens();
    const long cut = FrameOf("Requesting tcache flush", saved);
    ASSERT_GT(cut, 2030) << Screens();
    int gone = 0, goneDark = 0;
    for (long frame = 1990; frame <= 2040 && frame < cut; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const golden::Picture p = ShotPicture(ShotPath(frame));
        ASSERT_FALSE(p.rgb.empty());
        // The bar: design rows 36 to 38 from x 4; the backdrop 3 rows under.
        int bar = 0, under = 0;
        for (int x = 8; x < 120; ++x) {
            bar = std::max(bar, PixelLuma(p, x, 75) - PixelLuma(p, x, 81));
            under = std::max(under, PixelLuma(p, x, 81));
        }
        // The title's letters, and their shadows, against the backdrop left
        // and right of them.
        int title = 0, shade = 0;
        for (int y = 36; y < 64; ++y)
            for (int x = 64; x < 160; ++x) {
                const int left = PixelLuma(p, 56, y), right = PixelLuma(p, 172, y), here = PixelLuma(p, x, y);
                title = std::max(title, here - std::max(left, right));
                shade = std::max(shade, std::min(left, right) - here);
            }
        if (frame == 1990) {
            EXPECT_GT(bar, 40) << "no bar before the fade";
            EXPECT_GT(title, 40) << "no title before the fade";
        }
        if (bar <= 2 && title <= 4 && shade <= 4) {
            ++gone;
            goneDark += under > 8;
        } else {
            EXPECT_EQ(gone, 0) << "the title or bar came back (bar " << bar << ", title " << title
                               << ", shadows " << shade << ")";
        }
    }
    EXPECT_GT(gone, 5) << "the title and bar stay to the cut";
    EXPECT_GT(goneDark, 0) << "the title and bar go only once the screen is black";
}

// The main menu at rest at 640 x 480: the floor, a translucent strip right
// of the ring under the backdrop's uniform blue, fades out away from its
// middle row. Along each screen row across the strip (from the first pixel
// brighter than the backdrop to the last) its middle third outshines the
// outer thirds; drawn at one alpha it is even, its white lines aside.
TEST_F(playthrough, menu_floor_fades_from_its_middle_row)
{
    gameArgs_ = "-w640 -h480";
    std::vector<long> shots;
    for (long frame = 380; frame < 390; ++frame)
        shots.push_back(frame);
    Play(390, Keys({{300, "space"}}), shots);
    for (const long frame : shots) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const golden::Picture p = ShotPicture(ShotPath(frame));
        ASSERT_FALSE(p.rgb.empty());
        for (int y = 350; y <= 420; y += 10) {
            const int backdrop = PixelLuma(p, 420, y);
            std::vector<int> across;
            for (int x = 420; x < p.width; ++x)
                across.push_back(std::max(0, PixelLuma(p, x, y) - backdrop));
            const auto lit = [](int v) { return v > 3; };
            const auto first = std::find_if(across.begin(), across.end(), lit);
            const auto last = std::find_if(across.rbegin(), across.rend(), lit).base();
            ASSERT_LT(first + 30, last) << "no floor across row " << y;
            const long third = (last - first) / 3;
            double middle = 0, outer = 0;
            for (auto it = first; it != last; ++it)
                (it < first + third || it >= last - third ? outer : middle) += *it;
            middle /= static_cast<double>((last - first) - 2 * third);
            outer /= static_cast<double>(2 * third);
            EXPECT_GT(middle, 1.6 * outer) << "row " << y << ": the floor does not fade from its middle";
        }
    }
}

}  // namespace
