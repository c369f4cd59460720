/*
 * Writes an input script, names it in QUARNEL_INPUT and checks that Start loads it and that each
 * Pass applies the events of the current script pass to the pads, with host::AdvanceInputPass
 * moving to the next pass.
 */
#include "pc_input_fixture.h"

#include "host/input_source.h"

namespace {

TEST_F(PcInputTest, AnInputScriptDrivesThePadsPassByPass)
{
    std::filesystem::path script = dir_ / "race.input";
    std::ofstream(script) << "at 0 key g down\n"
                             "at 0 key right down\n"
                             "at 3 key g up\n"
                             "at 3 key right up\n"
                             "joystick 0 buttons 4 hats 1 axes x,y\n"
                             "at 5 joy 0 axis x -1.0\n"
                             "at 6 joy 0 axis x 0\n"
                             "at 7 key return down   # 'return' is not mapped in a race\n"
                             "at 7 joy 0 hat 0 left\n"
                             "this line is wrong\n";
    setenv("QUARNEL_INPUT", script.c_str(), 1);
    // The input source is cleared so the next Start chooses one again and finds the variable.
    host::SetInputSource(nullptr);  // choose again, as at start
    testing::internal::CaptureStderr();
    Start();
    std::string errors = testing::internal::GetCapturedStderr();
    // The bad tenth line is reported with its file and line number; the statements before it still
    // take effect, including the declared joystick.
    EXPECT_NE(errors.find("race.input:10: unknown statement"), std::string::npos) << errors;
    EXPECT_EQ(g_PcInput.joystickCount, 1);

    const struct {
        uint16_t a;
        int x;
    } passes[] = {{kPadA, 4}, {kPadA, 8}, {kPadA, 12}, {0, 1}, {0, 0}, {0, -70}, {0, -59}, {0, -48}};
    for (size_t pass = 0; pass < std::size(passes); ++pass) {
        Pass();
        EXPECT_EQ(g_ContPads[0].button & kPadA, passes[pass].a) << "pass " << pass;
        EXPECT_EQ(int{g_ContPads[0].stickX}, passes[pass].x) << "pass " << pass;
        host::AdvanceInputPass();
    }
    EXPECT_EQ(g_ContPads[0].button, 0);
    // Return is held from pass 7 and never released, so it is not up.
    EXPECT_EQ(IsReturnKeyUp(), 0);
}

}  // namespace
