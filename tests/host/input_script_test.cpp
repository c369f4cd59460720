#include "host/input_script.h"
#include "host/millisecond_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::ScriptInputSource;

bool KeyDown(ScriptInputSource& source, int code)
{
    uint8_t keys[256];
    source.ReadKeyboard(keys);
    return keys[code] & 0x80;
}

TEST(InputScript, EventsTakeEffectOnTheirPassInLineOrder)
{
    const char* text = "# a comment\n"
                       "joystick 0 buttons 4 hats 1 axes x,y,z\n"
                       "at 2 key G down   # accelerate\n"
                       "at 0 key 0x39 down\n"
                       "at 1 key space up\n"
                       "at 1 joy 0 button 3 down\r\n"
                       "at 1 joy 0 axis z -0.5\n"
                       "at 1 joy 0 hat 0 up-left\n"
                       "at 2 joy 0 hat 0 9000\n"
                       "at 2 joy 0 hat 0 centre\n";  // a later line of the same pass wins
    std::vector<std::string> errors;
    auto source = host::ParseInputScript(text, "t", &errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(source->JoystickCount(), 1);
    EXPECT_EQ(source->DescribeJoystick(0).axisMask, 0x7u);
    EXPECT_EQ(source->DescribeJoystick(0).buttons, 4);

    host::JoystickSample sample;
    EXPECT_TRUE(KeyDown(*source, 0x39));
    EXPECT_FALSE(KeyDown(*source, 0x22));
    ASSERT_TRUE(source->ReadJoystick(0, sample));
    EXPECT_EQ(sample.buttons[3], 0);
    EXPECT_EQ(sample.hats[0], host::kHatCentred);

    source->NextPass();
    EXPECT_FALSE(KeyDown(*source, 0x39));
    ASSERT_TRUE(source->ReadJoystick(0, sample));
    EXPECT_NE(sample.buttons[3], 0);
    EXPECT_FLOAT_EQ(sample.axes[2], -0.5f);
    EXPECT_EQ(sample.hats[0], 31500);

    source->NextPass();
    EXPECT_TRUE(KeyDown(*source, 0x22));
    ASSERT_TRUE(source->ReadJoystick(0, sample));
    EXPECT_EQ(sample.hats[0], host::kHatCentred);
    EXPECT_NE(sample.buttons[3], 0);  // held until released
}

TEST(InputScript, BadLinesAreReportedByNumberAndSkipped)
{
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"at 1 key nosuchkey down", "unknown key"},
        {"at 1 key 256 down", "unknown key"},
        {"at 1 key g sideways", "'down' or 'up'"},
        {"at -1 key g down", "pass number"},
        {"at 99999999999999999999 key g down", "pass number"},
        {"at ms key g down", "milliseconds"},
        {"at 1 joy 5 button 0 down", "not declared"},
        {"at 1 joy 0 button 4 down", "no button"},
        {"at 1 joy 0 axis z 0.5", "no axis"},
        {"at 1 joy 0 axis x 1.5", "-1.0 to 1.0"},
        {"at 1 joy 0 axis x nan", "-1.0 to 1.0"},
        {"at 1 joy 0 hat 1 up", "no hat"},
        {"at 1 joy 0 hat 0 36000", "centre"},
        {"joystick 2", "out of order"},
        {"joystick 1 hats 5", "0 to 4"},
        {"joystick 1 axes x,w", "unknown axis"},
        {"jump 3", "unknown statement"},
    };
    std::string text = "joystick 0 buttons 4 hats 1\n";
    for (const Case& c : cases)
        text += std::string(c.line) + "\n";
    text += "at 3 key g down\n";

    std::vector<std::string> errors;
    auto source = host::ParseInputScript(text, "s.input", &errors);
    ASSERT_EQ(errors.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string where = "s.input:" + std::to_string(i + 2) + ": ";
        EXPECT_EQ(errors[i].rfind(where, 0), 0u) << errors[i];
        EXPECT_NE(errors[i].find(cases[i].reason), std::string::npos) << errors[i];
    }
    EXPECT_EQ(source->JoystickCount(), 1);  // the bad declarations added nothing
    EXPECT_EQ(source->EventCount(), 1u);
    for (int pass = 0; pass < 3; ++pass)
        source->NextPass();
    EXPECT_TRUE(KeyDown(*source, 0x22));
}

// A real-time script times its events on the millisecond clock, and a key
// that changed twice within one pass (a slow frame) is seen both ways, one
// change a pass and the same on every read of a pass: down for a tap that
// came and went, up for a release and a new press.
TEST(InputScript, KeyChangesWithinOnePassAreEachSeen)
{
    struct Case {
        const char* what;
        const char* script;
        std::vector<bool> down;  // key G on the passes at 0, 30, 60 and 90 ms
    };
    const Case cases[] = {
        {"held", "at 0ms key g down\n", {true, true, true, true}},
        {"a tap within one pass", "at 35ms key g down\nat 50ms key g up\n", {false, false, true, false}},
        {"let go and pressed within one pass",
         "at 0ms key g down\nat 35ms key g up\nat 50ms key g down\n",
         {true, true, false, true}},
        {"two passes apart", "at 30ms key g down\nat 60ms key g up\n", {false, true, false, false}},
        {"timed by passes", "at 1 key g down\nat 1 key g up\n", {false, true, false, false}},
    };
    for (const Case& c : cases) {
        host::SetClockMode(host::ClockMode::Fixed);  // from 0, 15 ms a step
        std::vector<std::string> errors;
        auto source = host::ParseInputScript(c.script, "t", &errors);
        ASSERT_TRUE(errors.empty()) << errors.front();
        std::vector<bool> seen;
        for (int pass = 0; pass < 4; ++pass) {
            seen.push_back(KeyDown(*source, 0x22));
            EXPECT_EQ(KeyDown(*source, 0x22), seen.back()) << c.what << ": a second read of pass " << pass;
            host::ClockPass();
            host::ClockPass();
            source->NextPass();
        }
        EXPECT_EQ(seen, c.down) << c.what;
    }
    host::SetClockMode(host::ClockMode::Fixed);
}

// Each state a key's changes give is shown for as long as it lasted, up to
// 60 ms: two taps 142 ms apart inside one long pass, then short passes, show
// the first press and the release for 60 ms each (time for a released stick
// to come back), and a burst of more than four taps gives four and ends in
// the key's state.
TEST(KeyChanges, EachStateIsShownAsLongAsItLasted)
{
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, bool>> changes;  // before the first read
        std::vector<uint32_t> passes;                    // the millisecond of each pass
        std::vector<bool> down;
    };
    const Case cases[] = {
        {"two taps in one long pass",
         {{10, true}, {90, false}, {152, true}, {232, false}},
         {150, 155, 160, 220, 230, 240, 292, 300, 380},
         {true, true, true, false, false, false, true, true, false}},
        {"six taps in one pass",
         {{1, true},
          {2, false},
          {3, true},
          {4, false},
          {5, true},
          {6, false},
          {7, true},
          {8, false},
          {9, true},
          {10, false},
          {11, true},
          {12, false}},
         {100, 101, 102, 103, 104, 105, 106, 112, 113},
         {true, false, true, false, true, false, true, false, false}},
    };
    for (const Case& c : cases) {
        host::KeyChanges changes;
        for (const auto& [time, down] : c.changes)
            changes.Changed(0x22, down, time);
        std::vector<bool> seen;
        for (const uint32_t now : c.passes) {
            uint8_t keys[host::kSourceKeys] = {};
            changes.Read(keys, now);
            seen.push_back(keys[0x22] & 0x80);
            changes.Advance();
        }
        EXPECT_EQ(seen, c.down) << c.what;
    }
}

TEST(InputScript, UnreadableFileGivesNoSource)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::LoadInputScript("/nonexistent/dir/x.input"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read the input script"), std::string::npos);
    // A folder opens, reads nothing and would pass for an empty script.
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::LoadInputScript(testing::TempDir()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Is a directory"), std::string::npos);
}

}  // namespace
