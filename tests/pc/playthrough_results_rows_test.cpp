// Play-throughs of the results table as a player reads it: on every page of
// the race's four rows and the cup round's eight, at 320 x 240 and at
// 640 x 480, no bar runs through a row's letters.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/pc/playthrough.h"
#include "tests/pc/results_table_pixels.h"
#include "tests/pc/screen_texts.h"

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
            for (const screen_texts::Box& b : screen_texts::BoxesOf(errors_, frame)) {
                // The rows' letters: the small column headings are not rows.
                if (b.x0 >= 220 * scale || b.y1 < 15 * scale || b.y0 > 215 * scale ||
                    b.y1 - b.y0 < 10 * scale)
                    continue;
                // A box is the glyphs' cells rounded out to whole pixels: a
                // bar may share its edge rows, never the rows between.
                for (const int y : bars)
                    EXPECT_FALSE(y > b.y0 && y + 1 < b.y1)
                        << screen_texts::Where("results", frame, b) << ": a bar runs through it at row " << y;
            }
        }
    }
};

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
