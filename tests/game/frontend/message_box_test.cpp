// The message box: it takes the pads from the screen beneath, ignores the
// press that opened it, closes on a press once shown (unless its opener
// holds it) and gives the pads back; the progress code's answer is shown in
// it.
#include "frontend/message_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ios>

#include "frontend/menu_pads.h"
#include "frontend/menu_page_handlers.h"
#include "frontend/menu_screen.h"
#include "frontend/progress_code.h"

namespace {

struct MessageBoxTest : ::testing::Test {
    void SetUp() override
    {
        ResetPanels();
        InsertPanel(&MenuScreenPanel, kPanelTop, 1);
        g_MenuScreen = {};  // no page left by an earlier test
        g_MessageBox = {};
        g_ActiveMenuPad = 0;
        g_MenuPadStates[0] = {};
    }

    // One update of the box, its panel running, with `pressed` newly
    // pressed (the stack's own run would read the real pads).
    void Run(uint32_t pressed)
    {
        for (uint32_t i = 0; i < PanelCount(); ++i)
            if (PanelAt(static_cast<int32_t>(i), nullptr) == &MessageBoxPanel) {
                g_PanelRunning = static_cast<int32_t>(i);
                if (g_PanelFocus == g_PanelRunning)
                    g_PanelStack[i].flags |= kPanelFocus;
            }
        g_MenuPadStates[0].pressed = pressed;
        MessageBoxPanel.update();
        g_PanelRunning = kNoPanel;
    }

    // The stack's runs that destroy a closed panel.
    static void Settle()
    {
        for (int i = 0; i < 6; ++i) {
            RunPanels();
            TickClosingPanels();
        }
    }
};

TEST_F(MessageBoxTest, ItHoldsThePadsUntilAPressOnceShown)
{
    OpenMessageBox(199, 0xFF0000);
    EXPECT_EQ(FocusedPanel(), &MessageBoxPanel);
    MessageBoxPanel.create();
    // The confirm that opened it is still "newly pressed" on its first run.
    Run(0x1000);
    EXPECT_GT(g_MessageBox.level, 0);
    for (int i = 0; i < 10; ++i)
        Run(0);
    EXPECT_EQ(g_MessageBox.level, 255);
    EXPECT_TRUE(IsPanelOpen(&MessageBoxPanel));

    Run(0x4000);  // B
    EXPECT_LT(g_MessageBox.level, 255);
    Run(0x8000);  // a second press while it closes changes nothing
    for (int i = 0; i < 16; ++i)
        Run(0);
    Settle();
    EXPECT_FALSE(IsPanelOpen(&MessageBoxPanel));
    EXPECT_EQ(FocusedPanel(), &MenuScreenPanel);
}

// A held box (the controls page listening for a key) stays fully shown
// through any press; only its opener closes it.
TEST_F(MessageBoxTest, AHeldBoxIgnoresPressesUntilItsOpenerClosesIt)
{
    HoldMessageBox(100, 0xFFFFFF);
    MessageBoxPanel.create();
    for (int i = 0; i < 10; ++i)
        Run(0);
    for (uint32_t press : {0x8000u, 0x4000u, 0x2000u, 0x1000u}) {
        HoldMessageBox(100, 0xFFFFFF);  // the opener holds it every update
        Run(press);
        EXPECT_EQ(g_MessageBox.level, 255) << std::hex << press;
    }
    CloseMessageBox();
    for (int i = 0; i < 10; ++i)
        Run(0);
    Settle();
    EXPECT_FALSE(IsPanelOpen(&MessageBoxPanel));
    EXPECT_EQ(FocusedPanel(), &MenuScreenPanel);

    // An ordinary box opened after it closes on a press again.
    OpenMessageBox(199, 0xFF0000);
    MessageBoxPanel.create();
    for (int i = 0; i < 10; ++i)
        Run(0);
    Run(0x4000);
    EXPECT_LT(g_MessageBox.level, 255);
}

TEST_F(MessageBoxTest, ASecondTextReplacesTheFirstInTheSameBox)
{
    OpenMessageBox(198, 0x00FF00);
    OpenMessageBox(199, 0xFF0000);
    EXPECT_EQ(g_MessageBox.text, 199u);
    EXPECT_EQ(g_MessageBox.colour, 0xFF0000u);
    EXPECT_EQ(g_MessageBox.under, &MenuScreenPanel) << "the pads still go back to the menus";
    uint32_t boxes = 0;
    for (uint32_t i = 0; i < PanelCount(); ++i)
        boxes += PanelAt(static_cast<int32_t>(i), nullptr) == &MessageBoxPanel;
    EXPECT_EQ(boxes, 1u);
}

TEST_F(MessageBoxTest, AProgressCodeIsAnsweredInTheBoxAndACancelIsNot)
{
    std::strcpy(g_ProgressCodeText, "ZZZZ");
    ProgressCodeEntered(0, nullptr);
    EXPECT_FALSE(IsPanelOpen(&MessageBoxPanel));

    ProgressCodeEntered(1, nullptr);
    ASSERT_TRUE(IsPanelOpen(&MessageBoxPanel));
    EXPECT_EQ(g_MessageBox.text, 199u);
    EXPECT_EQ(g_MessageBox.colour, 0xFF0000u);

    // A code the game wrote itself is taken: green text 198.
    EncodeProgressCode(g_ProgressCodeText);
    ProgressCodeEntered(1, nullptr);
    EXPECT_EQ(g_MessageBox.text, 198u);
    EXPECT_EQ(g_MessageBox.colour, 0x00FF00u);
}

}  // namespace
