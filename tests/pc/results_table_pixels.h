// What of the results table shows in a 320 x 240 shot of a results page: the
// background bars' shading from white to orange and from white to purple,
// the portraits beside the rows, and how the grey letters stand out of what
// lies behind them or beside them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "tests/golden/png_reader.h"

namespace results_pixels {

inline const uint8_t* At(const golden::Picture& p, int x, int y)
{
    return &p.rgb[3 * static_cast<size_t>(y * p.width + x)];
}

// The bars' far ends: orange (0xC08000) and purple (0xC000C0).
inline bool Orange(const uint8_t* c)
{
    return c[0] > 150 && c[1] > 60 && c[1] < c[0] - 40 && c[2] < c[1] - 30;
}
inline bool Purple(const uint8_t* c)
{
    return c[0] > 110 && c[2] > 110 && c[1] < 70 && std::abs(c[0] - c[2]) < 60;
}

// Rows of the picture, from `top` to `bottom`, holding at least `least`
// pixels of the kind between x0 and x1.
template <typename Kind>
int RowsHolding(const golden::Picture& p, Kind kind, int x0, int x1, int top, int bottom, int least)
{
    int rows = 0;
    for (int y = top; y < bottom; ++y) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += kind(At(p, x, y));
        rows += n >= least;
    }
    return rows;
}

// The bars: picture rows where at least 40 pixels of the left half show the
// orange or the purple end of a bar's shading.
inline int OrangeBarRows(const golden::Picture& p)
{
    return RowsHolding(p, Orange, 0, p.width / 2 + 60, 30, 215, 40);
}
inline int PurpleBarRows(const golden::Picture& p)
{
    return RowsHolding(p, Purple, 0, p.width / 2 + 60, 30, 215, 40);
}

// The hub behind the table: its tint (no red, more blue than green) under
// its lights.
inline bool Hub(const uint8_t* c)
{
    return c[0] < 8 && c[2] >= c[1];
}

// A portrait's disc: one strong colour, red, green, blue or a deep purple,
// not the hub nor a bar's end.
inline bool Disc(const uint8_t* c)
{
    const int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
    return hi - lo > 45 && !Hub(c) && !Orange(c) && !Purple(c);
}

inline double Luminance(const uint8_t* c)
{
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
}

// How much lighter a grey letter is than what lies behind it, in luminance
// levels: the mean of the grey ink in its cell x0..x1, y0..y1 (the neutral
// pixels of a grey's brightness) less the brightest tenth of the rest (the
// backing beside the ink; its shadow, which darkens the backing, and the
// bars left out). A letter drawn with a drop shadow reads where it is the
// lightest thing in its cell. False when the cell shows no grey ink.
inline bool InkOverBacking(const golden::Picture& p, int x0, int y0, int x1, int y1, double* lighter)
{
    double ink = 0;
    int inked = 0;
    std::vector<double> rest;
    for (int y = std::max(y0, 0); y < std::min(y1, p.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x) {
            const uint8_t* c = At(p, x, y);
            const double l = Luminance(c);
            const bool neutral = std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) <= 12;
            if (neutral && l >= 60 && l <= 175) {
                ink += l;
                ++inked;
            } else if (!Orange(c) && !Purple(c)) {
                rest.push_back(l);
            }
        }
    if (inked == 0 || rest.empty())
        return false;
    std::sort(rest.begin(), rest.end());
    *lighter = ink / inked - rest[rest.size() * 9 / 10];
    return true;
}

// How much lighter a grey letter standing on the sky is than the sky just
// left of it, in luminance levels: the mean of the brightest third of the
// grey ink (neutral pixels) in the inner rows of its cell x0..x1, y0..y1
// (the rows above the capitals and below the baseline, where the bars
// between the rows may run, left out) less the median of the sky in those
// rows from `gap` to gap / 4 left of the cell (clear of the letter's drop
// shadow, which falls right and below). False when the cell shows no grey.
inline bool InkOverSkyBeside(const golden::Picture& p, int x0, int y0, int x1, int y1, int gap,
                             double* lighter)
{
    const int margin = (y1 - y0) * 2 / 11;
    std::vector<double> ink, sky;
    for (int y = std::max(y0 + margin, 0); y < std::min(y1 - margin, p.height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x) {
            const uint8_t* c = At(p, x, y);
            if (std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) <= 12)
                ink.push_back(Luminance(c));
        }
        for (int x = std::max(x0 - gap, 0); x < x0 - gap / 4; ++x)
            sky.push_back(Luminance(At(p, x, y)));
    }
    if (ink.size() < 3 || sky.empty())
        return false;
    std::sort(ink.begin(), ink.end());
    std::sort(sky.begin(), sky.end());
    double brightest = 0;
    const size_t third = ink.size() / 3;
    for (size_t i = ink.size() - third; i < ink.size(); ++i)
        brightest += ink[i];
    *lighter = brightest / static_cast<double>(third) - sky[sky.size() / 2];
    return true;
}

// The disc pixels of the portrait drawn at the design point (x, y): its
// sprite reaches right of and below that point.
inline int PortraitPixels(const golden::Picture& p, int x, int y)
{
    int n = 0;
    for (int yy = y - 6; yy <= y + 8; ++yy)
        for (int xx = x - 2; xx <= x + 14; ++xx)
            n += Disc(At(p, xx, yy));
    return n;
}

struct Point {
    int x, y;
};

// Expects the results page in `p` to show a portrait at each of the design
// points `portraits` (beside their rows), and `bars` bars shaded to orange
// and to purple between the rows.
inline void ExpectTableShows(const golden::Picture& p, std::initializer_list<Point> portraits, int bars)
{
    ASSERT_EQ(p.width, 320);
    for (const Point at : portraits)
        EXPECT_GT(PortraitPixels(p, at.x, at.y), 20) << "no portrait at " << at.x << ", " << at.y;
    EXPECT_GE(OrangeBarRows(p), bars) << "the bars' orange end is missing";
    EXPECT_GE(PurpleBarRows(p), bars) << "the bars' purple end is missing";
}

}  // namespace results_pixels
