// Where the text of a shown frame lies: with QUARNEL_TEST_TEXT_BOXES=1 the
// game says, for each screenshot frame, the boxes its drawn glyphs cover
// (host/text_boxes.h); these checks read them from a run's standard error.
// Boxes are in the pixels of the default 320 x 240 window.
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

// The text boxes said for screenshot frame `frame`.
inline std::vector<Box> BoxesOf(const std::string& errors, long frame)
{
    const std::string head = "frame " + std::to_string(frame) + " text boxes:";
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
        boxes.push_back(b);
    EXPECT_FALSE(boxes.empty()) << "no text at frame " << frame;
    return boxes;
}

inline std::string Where(const char* screen, long frame, const Box& b)
{
    std::ostringstream where;
    where << screen << " (frame " << frame << "): the text at " << b.x0 << "," << b.y0 << " to " << b.x1
          << "," << b.y1;
    return where.str();
}

// No two lines of the screen shown at `frame` overlap. Glyphs of one line
// may be noted out of order and then stay separate boxes that touch, so two
// boxes of the same height at the same place count as one line.
inline void ExpectApart(const std::string& errors, long frame, const char* screen)
{
    const std::vector<Box> boxes = BoxesOf(errors, frame);
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t k = i + 1; k < boxes.size(); ++k) {
            const Box& a = boxes[i];
            const Box& b = boxes[k];
            if (std::abs(a.y0 - b.y0) <= 1 && std::abs(a.y1 - b.y1) <= 1)
                continue;
            const bool cross = std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > 0.5f &&
                               std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > 0.5f;
            EXPECT_FALSE(cross) << Where(screen, frame, a) << " overlaps the text at " << b.x0 << "," << b.y0
                                << " to " << b.x1 << "," << b.y1;
        }
}

// Each text of the screen shown at `frame` lies on the screen.
inline void ExpectOnScreen(const std::string& errors, long frame, const char* screen)
{
    for (const Box& b : BoxesOf(errors, frame))
        EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= 320 && b.y1 <= 240)
            << Where(screen, frame, b) << " leaves the screen";
}

// Each text lies on the screen, and a text of the hub (one whose middle lies
// within the menu screen's ring at rest: outer radius 88 scaled by 0.975
// around (140, 122)) stays inside the ring's inner edge (radius 56 so scaled,
// less a pixel), where the ring does not cover it.
inline void ExpectHubTextsInside(const std::string& errors, long frame, const char* screen)
{
    ExpectOnScreen(errors, frame, screen);
    constexpr float kCx = 140, kCy = 122, kInner = 56 * 0.975f - 1, kOuter = 88 * 0.975f;
    for (const Box& b : BoxesOf(errors, frame)) {
        if (std::hypot((b.x0 + b.x1) / 2 - kCx, (b.y0 + b.y1) / 2 - kCy) >= kOuter)
            continue;
        const float fx = std::max(std::abs(b.x0 - kCx), std::abs(b.x1 - kCx));
        const float fy = std::max(std::abs(b.y0 - kCy), std::abs(b.y1 - kCy));
        EXPECT_LE(std::hypot(fx, fy), kInner) << Where(screen, frame, b) << " runs under the ring";
    }
}

// The texts beside the hub's (those whose middle lies outside the ring at
// rest) keep clear of the ring's outer edge.
inline void ExpectClearOfTheRing(const std::string& errors, long frame, const char* screen)
{
    constexpr float kCx = 140, kCy = 122, kOuter = 88 * 0.975f;
    for (const Box& b : BoxesOf(errors, frame)) {
        if (std::hypot((b.x0 + b.x1) / 2 - kCx, (b.y0 + b.y1) / 2 - kCy) < kOuter)
            continue;
        const float nx = std::clamp(kCx, b.x0, b.x1) - kCx, ny = std::clamp(kCy, b.y0, b.y1) - kCy;
        EXPECT_GE(std::hypot(nx, ny), kOuter) << Where(screen, frame, b) << " runs under the ring";
    }
}

// Each text lies inside the circle of radius r around (cx, cy).
inline void ExpectInsideCircle(const std::string& errors, long frame, const char* screen, float cx, float cy,
                               float r, const char* circle)
{
    for (const Box& b : BoxesOf(errors, frame)) {
        const float fx = std::max(std::abs(b.x0 - cx), std::abs(b.x1 - cx));
        const float fy = std::max(std::abs(b.y0 - cy), std::abs(b.y1 - cy));
        EXPECT_LE(std::hypot(fx, fy), r) << Where(screen, frame, b) << " runs off " << circle;
    }
}

// Each text lies inside the pause overlay's disc at rest: radius 64 around
// the screen's centre.
inline void ExpectInsideTheDisc(const std::string& errors, long frame, const char* screen)
{
    ExpectInsideCircle(errors, frame, screen, 160, 120, 65.0f, "the disc");
}

}  // namespace screen_texts
