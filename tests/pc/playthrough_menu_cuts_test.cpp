// Play-throughs of the cuts into the menus: from the opening cut-scene when
// the player leaves it, and from a won cup's closing scene. The menus come
// in over their backdrop scene at once, and what follows is the ring's
// arrival over a backdrop that holds still.
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/pc/playthrough.h"

namespace {

// The largest change of the frame's brightness from one frame to the next
// over frames [from, to].
double LargestStep(const std::map<long, double>& luma, long from, long to, long* at)
{
    double most = 0;
    for (long f = from; f < to; ++f) {
        const auto a = luma.find(f), b = luma.find(f + 1);
        if (a == luma.end() || b == luma.end())
            continue;
        if (std::fabs(b->second - a->second) > most) {
            most = std::fabs(b->second - a->second);
            *at = f + 1;
        }
    }
    return most;
}

// A backdrop that holds still: after the cut (the first menu frame, two
// after the menu page is said) the frame's brightness moves by at most a
// few levels a frame while the ring arrives.
constexpr double kMostStep = 4.0;
constexpr long kAfterCut = 30;

TEST_F(playthrough, menus_backdrop_steady_after_a_cut)
{
    struct Cut {
        const char* name;
        const char* env;
        std::string script;
        bool wonCupSave;
        int frames;
        std::vector<std::string> steps;  // the last one is the cut into the menus
    };
    const Cut cuts[] = {
        {"the opening left with Space",
         "",
         Keys({{600, "space"}}),
         false,
         360,
         {"cut-scene 0", "menu page 118"}},
        {"a won cup's closing scene left with Return",
         " QUARNEL_TEST_CUP=1 QUARNEL_TEST_PIXELS_FROM=8000",
         ReturnEvery400Passes(16600),
         true,
         8300,
         {"cut-scene 6", "menu page 118"}},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        ASSERT_NO_FATAL_FAILURE(StartFromSaveWithBike(cut.wonCupSave ? 5 : -1));
        extraEnv_ = cut.env;
        Play(cut.frames, cut.script);
        const long page = ExpectInOrder(cut.steps);
        ASSERT_GT(page, 0);
        ASSERT_LT(page + kAfterCut, cut.frames) << Screens();
        long at = 0;
        const double step = LargestStep(luma_, page + 2, page + kAfterCut, &at);
        EXPECT_LE(step, kMostStep) << "the backdrop changed by " << step << " levels at frame " << at
                                   << " (the menus from frame " << page + 2 << ")\n"
                                   << Screens();
    }
}

}  // namespace
