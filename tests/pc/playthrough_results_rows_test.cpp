// Play-throughs of the results table as a player reads it: on every page of
// the race's four rows and the cup round's eight, at 320 x 240 and at
// 640 x 480, no bar runs through a row's letters and no letter stands over
// another.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/pc/playthrough.h"
#include "tests/pc/results_table_pixels.h"
#include "tests/pc/screen_texts.h"
#include "tools/testdata/font_bank.h"

namespace {

struct Pages {
    const char* hook;  // the test hook that runs the race or the cup round
    int count;         // the race has its times and laps, a cup round its points too
    long shots[3];     // each page at rest: the first, then after each Page Down
};

// The race's results are up by frame 2130, the cup round's by 1900; Page
// Down turns the table a page on, and it has come to rest 140 frames later.
constexpr Pages kRace = {" QUARNEL_TEST_RACE=1", 2, {2130, 2270}};
constexpr Pages kCup = {" QUARNEL_TEST_CUP=1", 3, {1900, 2040, 2180}};

// Picture rows of the table's left part holding a bar: a run of its orange or
// purple shading.
std::vector<int> BarRows(const golden::Picture& p, int scale)
{
    std::vector<int> rows;
    for (int y = 15 * scale; y < 215 * scale; ++y) {
        int n = 0;
        for (int x = 0; x < 220 * scale; ++x) {
            const uint8_t* c = results_pixels::At(p, x, y);
            n += results_pixels::Orange(c) || results_pixels::Purple(c);
        }
        if (n >= 40 * scale)
            rows.push_back(y);
    }
    return rows;
}

// The glyphs of a row stand apart, the figures of a time too: the printer
// steps each glyph back two units into the blank columns at the right of the
// cell before it, and that cell's ink and its drop shadow (the same glyphs
// drawn lower and to the right, a pass of their own) end before the next
// glyph's cell begins. A unit is the cell's height over its rows.
void ExpectGlyphsApart(const std::vector<screen_texts::Box>& glyphs, long frame)
{
    for (const screen_texts::Box& a : glyphs) {
        const float h = a.y1 - a.y0, unit = h / (2 * testdata::kFontRowsFromCapLine);
        // The shadow's reach: how far below this glyph's pass the shadows'
        // pass lies.
        float shadow = 0;
        for (const screen_texts::Box& s : glyphs)
            if (s.y0 > a.y0 && s.y0 - a.y0 <= h / 4)
                shadow = std::max(shadow, s.y0 - a.y0);
        const float inkEnd = a.x1 - testdata::kFontGapColumns16 * unit + shadow;
        for (const screen_texts::Box& b : glyphs)
            // One pass, b the next glyph; a quarter pixel for the rasteriser's
            // placing.
            EXPECT_FALSE(std::abs(b.y0 - a.y0) < 0.5f && b.x0 > a.x0 && b.x0 < a.x1 && inkEnd > b.x0 + 0.25f)
                << screen_texts::Where("results", frame, a) << ": its ink and shadow reach " << inkEnd
                << ", into the glyph at " << b.x0 << "," << b.y0;
    }
}

class playthrough_results : public PlayThrough {
protected:
    void ExpectBarsClearOfTheLetters(const Pages& pages, int width)
    {
        const int scale = width / 320;
        gameArgs_ = "-w" + std::to_string(width) + " -h" + std::to_string(width * 3 / 4);
        extraEnv_ = std::string(pages.hook) + " QUARNEL_TEST_TEXT_BOXES=1 QUARNEL_TEST_PIXELS_FROM=" +
                    std::to_string(pages.shots[0] - 40);
        std::vector<std::pair<int, const char*>> keys;
        std::vector<long> shots;
        for (int page = 0; page < pages.count; ++page) {
            shots.push_back(pages.shots[page]);
            if (page + 1 < pages.count)
                keys.push_back({2 * static_cast<int>(pages.shots[page]) + 20, "pagedown"});
        }
        Play(static_cast<int>(shots.back()) + 1, Keys(keys), shots);
        const std::string last = "results turn to page " + std::to_string(pages.count - 1);
        ASSERT_NE(Said(last.c_str()), std::string::npos) << Screens();
        for (int page = 0; page < pages.count; ++page) {
            const long frame = pages.shots[page];
            SCOPED_TRACE("page " + std::to_string(page) + " at " + std::to_string(width));
            golden::Picture picture;
            std::string error;
            ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &picture, &error)) << error;
            const std::vector<int> bars = BarRows(picture, scale);
            EXPECT_GE(bars.size(), 5u) << "the bars are missing";
            // The rows' glyphs: the page's title above them and the small
            // column headings are not rows.
            std::vector<screen_texts::Box> glyphs;
            for (const screen_texts::Box& b : screen_texts::BoxesOf(errors_, frame, 1.0f, "glyph"))
                if (b.x0 < 220 * scale && b.y0 >= 36 * scale && b.y0 <= 215 * scale &&
                    b.y1 - b.y0 >= 10 * scale)
                    glyphs.push_back(b);
            EXPECT_GE(glyphs.size(), 40u) << "the rows' letters are missing";
            for (const screen_texts::Box& b : glyphs) {
                // The letters' own cells: a bar may share a cell's edge
                // rows, never a row wholly inside it. The drop shadows are
                // drawn over the bars; ExpectGlyphsApart sees to them.
                if (screen_texts::IsShadow(glyphs, b))
                    continue;
                for (const int y : bars)
                    EXPECT_FALSE(y > b.y0 && y + 1 < b.y1)
                        << screen_texts::Where("results", frame, b) << ": a bar runs through it at row " << y;
            }
            ExpectGlyphsApart(glyphs, frame);
        }
    }
};

// The letters of the table's rows in frame `frame` (not their shadows, the
// small headings, the page's title above them or the help line below), in
// window pixels, row by row from the top.
std::vector<std::vector<screen_texts::Box>> RowLetters(const std::string& errors, long frame, int scale)
{
    std::vector<screen_texts::Box> letters;
    const std::vector<screen_texts::Box> glyphs = screen_texts::BoxesOf(errors, frame, 1.0f, "glyph");
    for (const screen_texts::Box& b : glyphs)
        if (b.y1 - b.y0 >= 10 * scale && b.y0 >= 36 * scale && b.y0 <= 190 * scale &&
            !screen_texts::IsShadow(glyphs, b))
            letters.push_back(b);
    std::sort(letters.begin(), letters.end(),
              [](const screen_texts::Box& a, const screen_texts::Box& b) { return a.y0 < b.y0; });
    std::vector<std::vector<screen_texts::Box>> rows;
    for (const screen_texts::Box& b : letters) {
        if (rows.empty() || b.y0 > rows.back().front().y0 + 4 * scale)
            rows.emplace_back();
        rows.back().push_back(b);
    }
    return rows;
}

// The place numbers ("1:", "2:", ...) of the table's `count` rows, in the
// results' grey darkening down the rows, stand left of the hub on the menu
// backdrop's sky: each reads where it is lighter than the sky beside it.
void ExpectPlacesLighterThanTheSky(const golden::Picture& picture,
                                   const std::vector<std::vector<screen_texts::Box>>& rows, size_t count,
                                   int scale, long frame)
{
    size_t places = 0;
    for (const std::vector<screen_texts::Box>& row : rows) {
        int measured = 0;
        for (const screen_texts::Box& b : row) {
            double lighter = 0;
            if (b.x1 > 50 * scale || !results_pixels::InkOverSkyBeside(
                                         picture, static_cast<int>(b.x0), static_cast<int>(b.y0),
                                         static_cast<int>(b.x1), static_cast<int>(b.y1), 8 * scale, &lighter))
                continue;
            ++measured;
            EXPECT_GE(lighter, 25.0) << screen_texts::Where("results", frame, b)
                                     << ": its grey is no lighter than the sky beside it";
        }
        places += measured > 0;
    }
    EXPECT_EQ(places, count) << "frame " << frame << ": place numbers missing";
}

// The grey of the results (0x808080, darker down the screen), drawn with a
// drop shadow over the hub that backs the table, reads where each letter is
// lighter than the hub beside it: on frames at rest of each page (six in a
// row at 320 x 240, three at 1280 x 960, whose pictures take long to read),
// the times and gaps of a race's rows, its best laps on the next page, and a
// challenge's "No new record"; left of the hub, the race's place numbers
// against the sky.
TEST_F(playthrough_results, grey_texts_lighter_than_the_hub_behind_them)
{
    struct Run {
        const char* hook;
        std::string script;
        std::vector<long> pages;  // the first frame at rest of each page read
        bool timeColumns;         // the columns right of x 135, else the middle of three rows
        long places;              // the first frame of the page with the place numbers, or 0
    };
    const Run runs[] = {
        {" QUARNEL_TEST_RACE=1", Keys({{2 * 2130 + 20, "pagedown"}}), {2130, 2270}, true, 2130},
        {" QUARNEL_TEST_CHALLENGE=1", QuitFromPause(1400), {1000}, false, 0},
    };
    for (const int width : {320, 1280}) {
        const int scale = width / 320;
        gameArgs_ = "-w" + std::to_string(width) + " -h" + std::to_string(width * 3 / 4);
        for (const Run& run : runs) {
            SCOPED_TRACE(std::string(run.hook) + " at " + std::to_string(width));
            std::vector<long> shots;
            for (const long from : run.pages)
                for (long frame = from; frame < from + (width == 320 ? 6 : 3); ++frame)
                    shots.push_back(frame);
            extraEnv_ = std::string(run.hook) +
                        " QUARNEL_TEST_TEXT_BOXES=1 QUARNEL_TEST_PIXELS_FROM=" + std::to_string(shots[0] - 5);
            Play(static_cast<int>(shots.back()) + 1, run.script, shots);
            ASSERT_NE(Said("menu page 123"), std::string::npos) << Screens();
            for (const long frame : shots) {
                golden::Picture picture;
                std::string error;
                ASSERT_TRUE(golden::ReadPngFile(ShotPath(frame), &picture, &error)) << error;
                const std::vector<std::vector<screen_texts::Box>> rows = RowLetters(errors_, frame, scale);
                std::vector<screen_texts::Box> grey;
                if (run.timeColumns) {
                    for (const std::vector<screen_texts::Box>& row : rows)
                        for (const screen_texts::Box& b : row)
                            if (b.x0 >= 135 * scale)
                                grey.push_back(b);
                } else {
                    ASSERT_EQ(rows.size(), 3u) << "frame " << frame;
                    grey = rows[1];
                }
                int measured = 0;
                for (const screen_texts::Box& b : grey) {
                    double lighter = 0;
                    if (!results_pixels::InkOverBacking(picture, static_cast<int>(b.x0),
                                                        static_cast<int>(b.y0), static_cast<int>(b.x1),
                                                        static_cast<int>(b.y1), &lighter))
                        continue;
                    ++measured;
                    EXPECT_GE(lighter, 25.0) << screen_texts::Where("results", frame, b)
                                             << ": its grey is no lighter than the hub behind it";
                }
                EXPECT_GE(measured, 8) << "frame " << frame << ": the grey letters are missing";
                if (run.places && frame >= run.places && frame < run.places + 6)
                    ExpectPlacesLighterThanTheSky(picture, rows, 4, scale, frame);
            }
        }
    }
}

// A cup round's standings, eight rows: down to the eighth the place numbers
// darken to about a third of the first's grey, and still read against the
// sky beside them, on six frames in a row at 320 x 240 and three at
// 1280 x 960.
TEST_F(playthrough_results, cup_place_numbers_lighter_than_the_sky_beside_them)
{
    for (const int width : {320, 1280}) {
        SCOPED_TRACE(width);
        const int scale = width / 320;
        gameArgs_ = "-w" + std::to_string(width) + " -h" + std::to_string(width * 3 / 4);
        std::vector<long> shots;
        for (long frame = kCup.shots[0]; frame < kCup.shots[0] + (width == 320 ? 6 : 3); ++frame)
            shots.push_back(frame);
        extraEnv_ = std::string(kCup.hook) +
                    " QUARNEL_TEST_TEXT_BOXES=1 QUARNEL_TEST_PIXELS_FROM=" + std::to_string(shots[0] - 5);
        Play(static_cast<int>(shots.back()) + 1, "", shots);
        ASSERT_NE(Said("menu page 123"), std::string::npos) << Screens();
        for (const long frame : shots) {
            const golden::Picture picture = ShotPicture(ShotPath(frame));
            ASSERT_FALSE(picture.rgb.empty());
            ExpectPlacesLighterThanTheSky(picture, RowLetters(errors_, frame, scale), 8, scale, frame);
        }
    }
}

// The first cup round's standings left for the next round at 640 x 480 (as
// the late title's play-through leaves them): the screen fades to black
// while the bars shorten, and they darken with it, at their alpha, rather
// than shorten at full brightness on the black screen. The bars are the
// brightest pixels left of the place numbers (x 16 to 69, below the
// banner's bar); the sky in the lower right shows the screen's fade.
TEST_F(playthrough, cup_standings_bars_darken_with_the_fade)
{
    gameArgs_ = "-w640 -h480";
    extraEnv_ = " QUARNEL_TEST_CUP=1 QUARNEL_TEST_PIXELS_FROM=1980";
    Play(2039, ReturnEvery400Passes(4001), FramesFrom(1990, 2038));
    ASSERT_GT(ExpectInOrder({"menu page 123", "results turn to page 2", "saved data.."}), 0);
    auto bars = [](const golden::Picture& p) {
        int most = 0;
        for (int y = 80; y < 350; ++y)
            for (int x = 16; x < 70; ++x)
                most = std::max(most, PixelLuma(p, x, y));
        return most;
    };
    const int rest = bars(ShotPicture(ShotPath(1990)));
    EXPECT_GT(rest, 120) << "no bars before the fade";
    int before = rest;
    for (long frame = 2026; frame <= 2038; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const golden::Picture p = ShotPicture(ShotPath(frame));
        ASSERT_FALSE(p.rgb.empty());
        int sky = 0;
        for (int y = 400; y < 470; ++y)
            for (int x = 400; x < 600; ++x)
                sky = std::max(sky, PixelLuma(p, x, y));
        ASSERT_LT(sky, 24) << "the screen has not faded";
        const int now = bars(p);
        EXPECT_LT(4 * now, rest) << "the bars stand bright on the faded screen";
        EXPECT_LE(now, before + 2) << "the bars brighten as the screen fades";
        before = now;
    }
}

TEST_F(playthrough_results, race_table_bars_clear_of_the_letters)
{
    ExpectBarsClearOfTheLetters(kRace, 320);
    ExpectBarsClearOfTheLetters(kRace, 640);
}

TEST_F(playthrough_results, cup_table_bars_clear_of_the_letters)
{
    ExpectBarsClearOfTheLetters(kCup, 320);
    ExpectBarsClearOfTheLetters(kCup, 640);
}

}  // namespace
