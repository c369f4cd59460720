/*
 * Checks that key names and SDL scancodes lead to the same set-one scan codes, arrows and keypad
 * Enter included. It also checks that an unknown or empty name gives -1 and that a code maps back
 * to its name.
 */
#include "host/scan_codes.h"
#include "host/sdl_keymap.h"

#include <gtest/gtest.h>

namespace {

TEST(ScanCodes, NamesAndSdlKeysGiveSetOneCodes)
{
    struct Case {
        const char* name;
        int code;
        int sdl;
    };
    const Case cases[] = {
        {"G", 0x22, 10},         {"escape", 0x01, 41}, {"Return", 0x1C, 40},   {"space", 0x39, 44},
        {"backspace", 0x0E, 42}, {"1", 0x02, 30},      {"left", 0xCB, 80},     {"right", 0xCD, 79},
        {"up", 0xC8, 82},        {"down", 0xD0, 81},   {"kp_enter", 0x9C, 88}, {"rctrl", 0x9D, 228},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::ScanCodeByName(c.name), c.code) << c.name;
#ifdef QUARNEL_HAVE_SDL2
        // Compiled only when SDL2 is available.
        EXPECT_EQ(host::ScanCodeForSdlScancode(c.sdl), c.code) << c.name;
#endif
    }
    EXPECT_EQ(host::ScanCodeByName("gg"), -1);
    EXPECT_EQ(host::ScanCodeByName(""), -1);
    EXPECT_STREQ(host::ScanCodeName(0x01), "escape");
}

}  // namespace
