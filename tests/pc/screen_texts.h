// Where the text of a shown frame lies: with QUARNEL_TEST_TEXT_BOXES=1 the
// game says, for each screenshot frame, the boxes its drawn glyphs cover
// (host/text_boxes.h); these checks read them from a run's standard error.
// Boxes are in the window's pixels; `scale` (the window's width over 320)
// brings them back to the 320 x 240 design screen the checks speak of.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace screen_texts {

struct Box {
    float x0, y0, x1, y1;
};

// The boxes said for screenshot frame `frame`: `kind` "text" a box a line,
// "glyph" a box a glyph.
inline std::vector<Box> BoxesOf(const std::string& errors, long frame, float scale = 1.0f,
                                const char* kind = "text")
{
    const std::string head = "frame " + std::to_string(frame) + " " + kind + " boxes:";
    std::vector<Box> boxes;
    const size_t at = errors.find(head);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no text boxes for frame " << frame;
        return boxes;
    }
    const size_t from = at + head.size();
    std::istringstream in(errors.substr(from, errors.find('\n', from) - from));
    Box b{};
    char semicolon = 0;
    while (in >> b.x0 >> b.y0 >> b.x1 >> b.y1 >> semicolon)
        boxes.push_back({b.x0 / scale, b.y0 / scale, b.x1 / scale, b.y1 / scale});
    EXPECT_FALSE(boxes.empty()) << "no text at frame " << frame;
    return boxes;
}

// The texts a page shows, without the menu title while it zooms through a
// page change: one title shrinks into place from many times its size, or
// swells about its place as it fades out, and its glyphs reach past the
// screen and over the ring. At three times a resting title's height (18
// pixels) a line is that title.
inline std::vector<Box> PageTextBoxes(const std::string& errors, long frame, float scale = 1.0f)
{
    std::vector<Box> boxes = BoxesOf(errors, frame, scale);
    std::erase_if(boxes, [](const Box& b) { return b.y1 - b.y0 > 3 * 18; });
    return boxes;
}

// Whether `s` is a drop shadow: the same glyph drawn as far right of and
// below another glyph of the list, by less than a quarter of its height.
inline bool IsShadow(const std::vector<Box>& glyphs, const Box& s)
{
    for (const Box& a : glyphs) {
        const float down = s.y0 - a.y0;
        if (down > 0 && down <= (a.y1 - a.y0) / 4 && std::abs(s.x0 - a.x0 - down) < 1)
            return true;
    }
    return false;
}

inline std::string Where(const char* screen, long frame, const Box& b)
{
    std::ostringstream where;
    where << screen << " (frame " << frame << "): the text at " << b.x0 << "," << b.y0 << " to " << b.x1
          << "," << b.y1;
    return where.str();
}

// No two lines of the screen shown at `frame` overlap. Glyphs of one line
// may be noted out of order and then stay separate boxes that touch, a
// line's shadow lies a little below and beside it, and a label that leans
// steps its glyphs up or down a little: boxes of one height within a
// quarter of it of the same place count as one line. A glyph's box is its
// cell, whose two rows in eleven above the capitals and two below the
// baseline hold no ink, and whose right side holds three columns of gap,
// so two lines' cells may share that much without their letters touching.
inline void ExpectBoxesApart(const std::vector<Box>& boxes, long frame, const char* screen)
{
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t k = i + 1; k < boxes.size(); ++k) {
            const Box& a = boxes[i];
            const Box& b = boxes[k];
            const float ha = a.y1 - a.y0, hb = b.y1 - b.y0;
            const float quarter = std::min(ha, hb) / 4;
            if (std::abs(a.y0 - b.y0) <= quarter && std::abs(a.y1 - b.y1) <= quarter)
                continue;
            const bool cross = std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > (ha + hb) * 3 / 22 &&
                               std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > (ha + hb) * 2 / 11;
            EXPECT_FALSE(cross) << Where(screen, frame, a) << " overlaps the text at " << b.x0 << "," << b.y0
                                << " to " << b.x1 << "," << b.y1;
        }
}

inline void ExpectApart(const std::string& errors, long frame, const char* screen, float scale = 1.0f)
{
    ExpectBoxesApart(PageTextBoxes(errors, frame, scale), frame, screen);
}

// Each text of the screen shown at `frame` lies on the screen.
inline void ExpectOnScreen(const std::string& errors, long frame, const char* screen, float scale = 1.0f)
{
    for (const Box& b : PageTextBoxes(errors, frame, scale))
        EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= 320 && b.y1 <= 240)
            << Where(screen, frame, b) << " leaves the screen";
}

// Each text lies on the screen, and a text of the hub (one whose middle lies
// within the menu screen's ring at rest: outer radius 88 scaled by 0.975
// around (140, 122)) stays inside the ring's inner edge (radius 56 so scaled,
// less a pixel), where the ring does not cover it.
inline void ExpectHubTextsInside(const std::string& errors, long frame, const char* screen,
                                 float scale = 1.0f)
{
    ExpectOnScreen(errors, frame, screen, scale);
    constexpr float kCx = 140, kCy = 122, kInner = 56 * 0.975f - 1, kOuter = 88 * 0.975f;
    for (const Box& b : PageTextBoxes(errors, frame, scale)) {
        if (std::hypot((b.x0 + b.x1) / 2 - kCx, (b.y0 + b.y1) / 2 - kCy) >= kOuter)
            continue;
        const float fx = std::max(std::abs(b.x0 - kCx), std::abs(b.x1 - kCx));
        const float fy = std::max(std::abs(b.y0 - kCy), std::abs(b.y1 - kCy));
        EXPECT_LE(std::hypot(fx, fy), kInner) << Where(screen, frame, b) << " runs under the ring";
    }
}

// The texts beside the hub's (those whose middle lies outside the ring at
// rest) keep clear of the ring's outer edge. A glyph's box is its cell, two
// pixels wider than its ink at the foot, so two pixels under the edge pass.
inline void ExpectClearOfTheRing(const std::string& errors, long frame, const char* screen,
                                 float scale = 1.0f)
{
    constexpr float kCx = 140, kCy = 122, kOuter = 88 * 0.975f;
    for (const Box& b : PageTextBoxes(errors, frame, scale)) {
        if (std::hypot((b.x0 + b.x1) / 2 - kCx, (b.y0 + b.y1) / 2 - kCy) < kOuter)
            continue;
        const float nx = std::clamp(kCx, b.x0, b.x1) - kCx, ny = std::clamp(kCy, b.y0, b.y1) - kCy;
        EXPECT_GE(std::hypot(nx, ny), kOuter - 2) << Where(screen, frame, b) << " runs under the ring";
    }
}

// The texts beside the ring (those whose middle lies outside it at rest)
// keep apart. The hub's texts turn and tilt with the hub, so their glyphs'
// boxes step across each other; ExpectHubTextsInside keeps them to the hub.
inline void ExpectApartBesideTheRing(const std::string& errors, long frame, const char* screen,
                                     float scale = 1.0f)
{
    constexpr float kCx = 140, kCy = 122, kOuter = 88 * 0.975f;
    std::vector<Box> beside;
    for (const Box& b : PageTextBoxes(errors, frame, scale))
        if (std::hypot((b.x0 + b.x1) / 2 - kCx, (b.y0 + b.y1) / 2 - kCy) >= kOuter)
            beside.push_back(b);
    ExpectBoxesApart(beside, frame, screen);
}

// Each text lies inside the circle of radius r around (cx, cy).
inline void ExpectInsideCircle(const std::string& errors, long frame, const char* screen, float cx, float cy,
                               float r, const char* circle, float scale = 1.0f)
{
    for (const Box& b : PageTextBoxes(errors, frame, scale)) {
        const float fx = std::max(std::abs(b.x0 - cx), std::abs(b.x1 - cx));
        const float fy = std::max(std::abs(b.y0 - cy), std::abs(b.y1 - cy));
        EXPECT_LE(std::hypot(fx, fy), r) << Where(screen, frame, b) << " runs off " << circle;
    }
}

// Each text lies inside the pause overlay's disc at rest: radius 64 around
// the screen's centre.
inline void ExpectInsideTheDisc(const std::string& errors, long frame, const char* screen, float scale = 1.0f)
{
    ExpectInsideCircle(errors, frame, screen, 160, 120, 65.0f, "the disc", scale);
}

// The on-screen message along the foot of the screen (the text whose top
// lies below y 200) is read whole: it stands where a line that fits starts,
// x 40, rather than scrolling in from the right, and it ends left of x 224,
// clear of the results' rider and the menus' rail at the right.
inline void ExpectHelpLineWhole(const std::string& errors, long frame, const char* screen, float scale = 1.0f)
{
    float left = 320, right = 0;
    for (const Box& b : PageTextBoxes(errors, frame, scale))
        if (b.y0 >= 200) {
            left = std::min(left, b.x0);
            right = std::max(right, b.x1);
        }
    ASSERT_LE(left, right) << screen << " (frame " << frame << "): no help line";
    EXPECT_NEAR(left, 40, 1) << screen << " (frame " << frame << "): the help line starts at x " << left;
    EXPECT_LE(right, 224) << screen << " (frame " << frame << "): the help line runs on to x " << right;
}

}  // namespace screen_texts
