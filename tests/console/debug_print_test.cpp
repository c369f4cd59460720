#include "console/debug_print.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The text is built in a buffer of its own size, so AddressSanitizer sees
// any write past it.
TEST(DebugPrint, LongTextsAreCutTo255Characters)
{
    setenv("QUARNEL_DEBUG", "1", 1);
    std::string longText(300, 'x');
    testing::internal::CaptureStderr();
    DebugPrintf("%s%d", longText.c_str(), 12345);
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, std::string(255, 'x') + "\n");
}

TEST(DebugPrint, WritesOnlyWhenTheDeveloperSwitchIsOn)
{
    struct Case {
        const char* value;  // null: unset
        const char* written;
    };
    // A value other than 1 or 0 is named, once however many texts ask.
    const Case cases[] = {{nullptr, ""},
                          {"0", ""},
                          {"yes", "QUARNEL_DEBUG=yes is neither 1 nor 0; ignored\n"},
                          {"yes", ""},
                          {"1", "game 1\napp two\n"}};
    for (const Case& c : cases) {
        if (c.value)
            setenv("QUARNEL_DEBUG", c.value, 1);
        else
            unsetenv("QUARNEL_DEBUG");
        testing::internal::CaptureStderr();
        DebugPrintf("game %d\n", 1);
        AppDebugPrintf("app %s", "two");
        std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(written, c.written) << (c.value ? c.value : "unset");
    }
}

}  // namespace
