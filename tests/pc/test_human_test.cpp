/*
 * Tests a model that turns the error seen each tick into a left press, a right press or none, and
 * the parser for its four settings. The first test feeds TestHumanKeys runs of errors built by
 * Seen, one Step a tick, and compares the presses as a string. The second checks that
 * ParseTestHumanSettings takes four comma-separated whole numbers within their ranges and refuses
 * anything else.
 */
#include "pc/test_human.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The keys a model presses for a run of what it sees, one tick each: "L",
// "R" or "." a tick.
std::string Pressed(TestHumanKeys keys, const std::vector<float>& seen)
{
    std::string out;
    for (float error : seen)
        out += "L.R"[keys.Step(error) + 1];
    return out;
}

// Expands each (ticks, error) run into one error per tick, so {{2, 0}, {1, 5}} gives 0, 0, 5.
std::vector<float> Seen(std::initializer_list<std::pair<int, float>> runs)
{
    std::vector<float> seen;
    for (const auto& [ticks, error] : runs)
        seen.insert(seen.end(), static_cast<size_t>(ticks), error);
    return seen;
}

TEST(TestHumanKeys, ActsLateHoldsItsPressesAndRestsBetweenThem)
{
    struct Case {
        const char* what;
        int32_t reaction, press;
        float band;
        std::vector<float> seen;
        const char* pressed;
    } cases[] = {
        // Each run starts with the keys up for longer than a release lasts.
        {"at once", 0, 0, 5.0f, Seen({{6, 0.0f}, {3, 10.0f}, {3, 0.0f}}), "......RRR..."},
        {"three ticks late", 3, 0, 5.0f, Seen({{6, 0.0f}, {3, 10.0f}, {6, 0.0f}}), ".........RRR..."},
        {"inside the band", 0, 0, 5.0f, Seen({{6, 0.0f}, {4, 4.0f}, {3, -6.0f}}), "..........LLL"},
        {"a press held five ticks", 0, 5, 5.0f, Seen({{6, 0.0f}, {2, -10.0f}, {6, 0.0f}}), "......LLLLL..."},
        {"a release rests four ticks", 0, 0, 5.0f, Seen({{6, 0.0f}, {2, 10.0f}, {6, -10.0f}}),
         "......RR....LL"},
    };
    // Each expected string has one character per tick of seen. In "inside the band", the 6 + 4
    // ticks at 0 and 4 (inside band 5) press nothing, and only the 3 ticks at -6 give L.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Pressed(TestHumanKeys(c.reaction, c.press, c.band), c.seen), c.pressed);
    }
}

TEST(TestHumanSettings, AreFourWholeNumbersInTheirRanges)
{
    TestHumanSettings s;
    ASSERT_TRUE(ParseTestHumanSettings("250,400,3500,12", &s));
    EXPECT_EQ(s.reactionMs, 250);
    EXPECT_EQ(s.pressMs, 400);
    EXPECT_EQ(s.lookAhead, 3500);
    EXPECT_EQ(s.deadBand, 12);
    // These two are the lowest and highest accepted values; each bad string below steps one value
    // past its range or breaks the count or the digits.
    EXPECT_TRUE(ParseTestHumanSettings("0,0,500,0", &s));
    EXPECT_TRUE(ParseTestHumanSettings("1000,1000,10000,45", &s));
    for (const char* bad :
         {"", "250,400,3500", "250,400,3500,12,1", "1001,0,500,0", "0,1001,500,0", "0,0,499,0", "0,0,10001,0",
          "0,0,500,46", "-1,0,500,0", "a,0,500,0", "0,0,500,0x", "0,,500,0"})
        EXPECT_FALSE(ParseTestHumanSettings(bad, &s)) << bad;
}

}  // namespace
