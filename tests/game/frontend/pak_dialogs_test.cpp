// The pak request stack and its two dialogs: a timed question answers by
// itself unless a button is held, a one-answer box is the short one and B
// takes its only answer, and the note manager scrolls within its notes and
// asks for deletions and refreshes through the stack.
#include "frontend/pak_dialogs.h"

#include <gtest/gtest.h>

#include "frontend/menu_pads.h"
#include "frontend/menu_state.h"

namespace {

constexpr uint32_t kButtonB = 0x4000, kButtonL = 0x20;

struct PakDialogsTest : ::testing::Test {
    void SetUp() override
    {
        ResetPanels();
        g_PakRequestTop = 0;
        g_PakRequests[0] = PakRequest{};
        for (MenuPadState& pad : g_MenuPadStates)
            pad = {};
        g_ActiveMenuPad = 0;
        g_MenuPadOwner = -1;
    }

    // Opens a dialog over the request and runs its create.
    void Open(const PanelDescriptor* panel, uint32_t kind, uint32_t a1, uint32_t a2, uint32_t a3)
    {
        PakRequest r{};
        r.kind = kind;
        r.args[0] = 2;
        r.args[1] = a1;
        r.args[2] = a2;
        r.args[3] = a3;
        r.result = -1;
        ASSERT_TRUE(PushPakRequest(r));
        ASSERT_TRUE(InsertPanel(panel, kPanelTop, 1));
        // Its update runs as the focused entry of the stack.
        g_PanelRunning = static_cast<int32_t>(g_PanelCount) - 1;
        g_PanelStack[g_PanelRunning].flags |= kPanelFocus;
        panel->create();
    }

    void Run(const PanelDescriptor* panel, uint32_t held = 0, uint32_t pressed = 0)
    {
        g_MenuPadStates[0].held = held;
        g_MenuPadStates[0].pressed = pressed;
        g_MenuPadStates[0].repeat = pressed;
        panel->update();
    }
};

TEST_F(PakDialogsTest, ATimedQuestionAnswersByItselfUnlessAButtonIsHeld)
{
    Open(&PakQuestionPanel, 72, 20, 21, 0);
    EXPECT_EQ(g_MenuPadOwner, 2) << "the question's controller drives the menus";
    PakRequest* asked = TopPakRequest();
    for (int i = 0; i < 200; ++i)
        Run(&PakQuestionPanel);
    Run(&PakQuestionPanel, kButtonL);  // held: the count starts again
    for (int i = 0; i < 240; ++i)
        Run(&PakQuestionPanel);
    EXPECT_EQ(asked->result, -1);
    Run(&PakQuestionPanel);
    Run(&PakQuestionPanel);
    EXPECT_EQ(asked->result, 1);
    EXPECT_LT(g_PakQuestion.step, 0) << "answered: the box closes";
    for (int i = 0; i < 10; ++i)
        Run(&PakQuestionPanel);
    EXPECT_EQ(g_PakRequestTop, 0) << "closed: its request is taken off the stack";
    PakQuestionPanel.destroy();
    EXPECT_EQ(g_MenuPadOwner, -1);
}

TEST_F(PakDialogsTest, OneAnswerMakesTheShortBoxAndBTakesIt)
{
    const int32_t heights[][2] = {{1, 112}, {2, 142}, {3, 157}};
    for (const auto& h : heights)
        EXPECT_EQ(PakQuestionBoxHeight(h[0]), h[1]);
    // An answer text of 0 (or the quiet kind's id) is hidden; the first
    // answer is never empty.
    Open(&PakQuestionPanel, 60, 0, 76, 0);
    EXPECT_EQ(g_PakQuestion.items[0].text, 187u);
    EXPECT_TRUE(g_PakQuestion.items[1].flags & kItemHidden);
    Run(&PakQuestionPanel, kButtonB, kButtonB);
    EXPECT_EQ(TopPakRequest()->result, 0);
}

TEST_F(PakDialogsTest, TheNoteManagerScrollsAndAsksThroughTheStack)
{
    Open(&PakNotesPanel, kPakNotesRequest, 0, 0, 0);
    // Creating it asks for the notes: a kind 3 request above its own.
    ASSERT_EQ(g_PakRequestTop, 2);
    EXPECT_EQ(TopPakRequest()->kind, 3u);
    EXPECT_EQ(TopPakRequest()->args[0], 2u);
    Run(&PakNotesPanel, 0x0004, 0x0004);
    EXPECT_EQ(g_PakNotes.scroll, 0) << "nothing acts until the notes are read";
    g_PakRequestTop = 1;  // the pak layer served the read

    for (int i = 0; i < 14; ++i)
        Run(&PakNotesPanel, 0x0004, 0x0004);
    EXPECT_EQ(g_PakNotes.scroll, kPakNotes - kPakNoteRows);
    Run(&PakNotesPanel, 0x0008, 0x0008);
    EXPECT_EQ(g_PakNotes.scroll, kPakNotes - kPakNoteRows - 1);

    // B closes; a full stack refuses further pushes.
    Run(&PakNotesPanel, kButtonB, kButtonB);
    EXPECT_LT(g_PakNotes.step, 0);
    PakNotesPanel.destroy();
    g_PakRequestTop = kPakRequestSlots - 1;
    EXPECT_FALSE(PushPakRequest4(0, 1, 2, 3));
    EXPECT_EQ(g_PakRequestTop, kPakRequestSlots - 1);
    // Only state 5 is a ready pak.
    g_PakReady[1] = 3;
    EXPECT_EQ(FindReadyPak(), -1);
    g_PakReady[1] = kPakStateReady;
    EXPECT_EQ(FindReadyPak(), 1);
    g_PakReady[1] = 0;
}

}  // namespace
