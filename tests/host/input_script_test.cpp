#include "host/input_script.h"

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
