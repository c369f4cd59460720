/*
 * Tests Matchn64button, which during key redefinition binds the newly active input to one pad's
 * button mask and reports nothing yet, cancelled, unknown mask or assigned. It acts on the state
 * read by the latest Pass, so each step sets fake keys, joystick buttons or hats, then calls Pass,
 * then Matchn64button.
 */
#include "pc_input_fixture.h"

namespace {

TEST_F(PcInputTest, MatchingReportsCancelNothingAndUnknownMasks)
{
    Start();
    Pass();
    EXPECT_EQ(Matchn64button(0, kPadA), kMatchNothingYet);
    EXPECT_EQ(Matchn64button(0, 0), kMatchNothingYet);
    // 0x0040 has no entry in the button table, and pad index 4 is rejected the same way.
    EXPECT_EQ(Matchn64button(0, 0x0040), kMatchUnknownMask);
    EXPECT_EQ(Matchn64button(4, kPadA), kMatchUnknownMask);

    // Escape cancels even an item whose mask cannot be bound.
    fake_->Key(DIK_ESCAPE, true);
    Pass();
    // Escape is checked before the mask, so even mask 0 reports cancelled.
    EXPECT_EQ(Matchn64button(0, 0), kMatchCancelled);
    EXPECT_EQ(Matchn64button(0, kPadB), kMatchCancelled);
    EXPECT_EQ(IsEscapeKeyUp(), 0);
    EXPECT_EQ(IsReturnKeyUp(), 1);
    // A cancel leaves entry 1 on its default K.
    EXPECT_EQ(g_PadButtonMaps[0].entries[1].code, KeyCode(DIK_K));
}

TEST_F(PcInputTest, MatchingBindsTheHeldKeyButNeverAnArrow)
{
    Start();
    fake_->Key(DIK_LEFT, true);
    Pass();
    // An arrow alone is never bound, so the entry stays empty.
    EXPECT_EQ(Matchn64button(1, kPadB), kMatchNothingYet);
    EXPECT_EQ(g_PadButtonMaps[1].entries[1].code, 0u);

    // Left stays held, yet only G is taken.
    fake_->Key(DIK_G, true);  // the lowest code held wins
    Pass();
    EXPECT_EQ(Matchn64button(1, kPadB), kMatchAssigned);
    EXPECT_EQ(g_PadButtonMaps[1].entries[1].code, 0x04000022u);
    fake_->Key(DIK_LEFT, false);
    fake_->Key(DIK_G, false);
    fake_->Key(DIK_RETURN, true);
    Pass();
    // Return confirms the change and does not reach the second pad as B.
    EXPECT_EQ(IsReturnKeyUp(), 0);
    EXPECT_EQ(g_ContPads[1].button & kPadB, 0);
    fake_->Key(DIK_RETURN, false);
    fake_->Key(DIK_G, true);
    Pass();
    EXPECT_EQ(g_ContPads[1].button & kPadB, kPadB);  // the second pad now answers to G
}

TEST_F(PcInputTest, MatchingBindsJoystickButtonsAndNewlyPushedHats)
{
    fake_->AddJoystick();
    fake_->AddJoystick(8, 1);
    Start();
    // Two buttons held on the second joystick; the lower number, 5, is bound.
    fake_->samples[1].buttons[5] = 1;
    fake_->samples[1].buttons[7] = 1;
    Pass();
    ASSERT_EQ(Matchn64button(0, kPadZ), kMatchAssigned);
    // Joystick 1 is shifted by 8 bits and button 5 by 11 bits.
    EXPECT_EQ(g_PadButtonMaps[0].entries[4].code, 0x28000000u | 1u << 8 | 5u << 11);

    fake_->samples[1].buttons[5] = 0;
    fake_->samples[1].buttons[7] = 0;
    // A hat value of 9000 is read as right.
    fake_->samples[0].hats[0] = 9000;
    Pass();
    ASSERT_EQ(Matchn64button(0, kPadCUp), kMatchAssigned);
    EXPECT_EQ(g_PadButtonMaps[0].entries[10].code, 0x18000000u | kHatRight << 19);
    // A hat held since the last pass does not count as newly pushed, so the next item stays
    // unbound.
    Pass();  // still held: not newly pushed
    EXPECT_EQ(Matchn64button(0, kPadCDown), kMatchNothingYet);
    EXPECT_EQ(g_PadButtonMaps[0].entries[13].code, KeyCode(DIK_SPACE));

    // Restores the defaults over both new bindings.
    SetDefaultGameKeys();
    EXPECT_EQ(g_PadButtonMaps[0].entries[4].code, KeyCode(DIK_J));
    EXPECT_EQ(g_PadButtonMaps[0].entries[10].code, KeyCode(DIK_M));
}

}  // namespace
