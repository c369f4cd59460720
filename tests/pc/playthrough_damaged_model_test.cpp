// Play-through of a race whose bike model is damaged: the model is named and
// refused, the race is not started, the game goes back to its menus and
// saves nothing.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/pc/playthrough.h"

namespace {

TEST_F(playthrough, damaged_bike_model_refuses_the_race)
{
    // The test race's bike, cut to half: its packed data ends early.
    const std::string bike = std::string(std::getenv("QUARNEL_DATA")) + "/bikes/bike1.cmp";
    std::vector<char> bytes;
    {
        std::ifstream in(bike, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 16u);
    std::ofstream(bike, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size() / 2);

    extraEnv_ = " QUARNEL_TEST_RACE=1";
    Play(400);
    ExpectInOrder(
        {"data file \"bikes/bike1.cmp\" is damaged", "race set-up for track 0 failed", "menu page"});
    EXPECT_EQ(Count("saved data"), 0) << Screens();
}

}  // namespace
