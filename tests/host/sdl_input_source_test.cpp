// The SDL2 keyboard as the passes read it: from SDL's key events as well as
// its state after the pump, so a tap within one pass is read.
#include "host/input_source.h"

#include <gtest/gtest.h>

#ifdef QUARNEL_HAVE_SDL2

#include <SDL.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kRightArrow = 0xCD;

void PushKey(SDL_Scancode code, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The events come without the keyboard's state changing, as a press and a
// release both between two pumps leave it: the tap reads down for one pass.
TEST(SdlInputSource, ATapWithinOnePassReadsDownForOnePass)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        auto source = host::MakeSdlInputSource();
        ASSERT_NE(source, nullptr);
        PushKey(SDL_SCANCODE_RIGHT, true);
        PushKey(SDL_SCANCODE_RIGHT, false);
        std::vector<bool> seen;
        for (int pass = 0; pass < 3; ++pass) {
            uint8_t keys[host::kSourceKeys];
            source->ReadKeyboard(keys);
            source->ReadKeyboard(keys);  // every read of a pass alike
            seen.push_back(keys[kRightArrow] & 0x80);
            source->NextPass();
        }
        EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace

#endif
