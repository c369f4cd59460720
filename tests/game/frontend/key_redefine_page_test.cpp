// The key redefinition page against a fake input layer: Return must be let go
// before listening, Escape cancels, a control without a button never binds,
// and the defaults and the closing store reach the input layer.
#include "frontend/key_redefine_page.h"

#include <gtest/gtest.h>

#include "frontend/frontend_flags.h"
#include "frontend/menu_ring.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_state.h"
#include "frontend/message_box.h"
#include "frontend/panels.h"

namespace {

// Return starts held, so the page must wait for it to be let go before it listens for a key.
struct FakeInput {
    bool returnHeld = true;
    bool escapeHeld = false;
    int keyHeld = 0;  // 1 when a key to bind is held
    uint32_t boundMask = 0;
    int defaults = 0;
    int stores = 0;
} g_Fake;

// Returns 4 while Escape is held, and 2 when the mask is zero or no key is held. Otherwise it
// records the mask as bound and returns 1. The tests below show the page treating 4 as a cancel
// (state -2) and 1 as done (state 0).
int Match(int, uint32_t mask)
{
    if (g_Fake.escapeHeld)
        return 4;
    if (mask == 0 || !g_Fake.keyHeld)
        return 2;
    g_Fake.boundMask = mask;
    return 1;
}
int ReturnUp()
{
    return !g_Fake.returnHeld;
}
int EscapeUp()
{
    return !g_Fake.escapeHeld;
}
void Defaults()
{
    ++g_Fake.defaults;
}
void Store()
{
    ++g_Fake.stores;
}

struct KeyRedefineTest : ::testing::Test {
    ProfileRecord profile{};

    // Installs the fake services and puts MenuScreenPanel on the panel stack. Then it opens the
    // page, which must be queued as pending. Pending is cleared and kPageCreate sent by hand, so
    // each test starts on a created page.
    void SetUp() override
    {
        g_Fake = {};
        g_KeyBindingServices = {.match = Match,
                                .returnUp = ReturnUp,
                                .escapeUp = EscapeUp,
                                .setDefaults = Defaults,
                                .store = Store};
        ResetPanels();
        InsertPanel(&MenuScreenPanel, kPanelTop, 1);
        g_MessageBox = {};
        g_MenuScreen = {};
        g_MenuState = kMenuIdle;
        g_UnsavedChanges = 0;
        // Control i gets mask 1 << (i + 1), so no control starts at zero and every mask is
        // distinct.
        for (int i = 0; i < 11; ++i)
            profile.controlMasks[i] = 1u << (i + 1);
        OpenKeyRedefinition(&profile);
        EXPECT_EQ(g_MenuScreen.pending, &BikeSelectMorePage);
        g_MenuScreen.pending = nullptr;
        Send(kPageCreate);
    }
    // Clearing the services keeps later tests from reaching these fakes.
    void TearDown() override { g_KeyBindingServices = {}; }

    uint32_t Send(uint32_t message)
    {
        return KeyRedefinePage(g_MenuPadStates, &BikeSelectMorePage, message, 0, 0);
    }

    // Puts cursor 0 of BikeSelectMorePage on the item and confirms it.
    void Choose(int32_t item)
    {
        BikeSelectMorePage.cursor[0] = item;
        Send(kPageConfirm);
    }
};

TEST_F(KeyRedefineTest, ListensOnlyAfterReturnIsLetGoAndBindsTheItemsMask)
{
    EXPECT_EQ(BikeSelectMorePage.cursor[0], 13);  // opens on "back"
    Choose(3);                                    // the profile's mask 1
    // -1 means the page is waiting for Return to be released. It becomes 1 (listening) on the
    // first update after release and 0 once a key is bound or the binding is cancelled.
    EXPECT_EQ(g_KeyBindingState, -1);
    EXPECT_EQ(g_KeyRedefineActive, 1u);
    g_Fake.keyHeld = 1;  // Return still held counts as nothing
    Send(kPageUpdate);
    Send(kPageUpdate);
    EXPECT_EQ(g_Fake.boundMask, 0u);
    EXPECT_EQ(Send(kPageInput), 1u) << "the pad does not move the cursor while binding";
    EXPECT_FALSE(IsPanelOpen(&MessageBoxPanel));
    // After release, the first update moves to listening and the next one opens the message box.
    // Only then does a held key bind, to controlMasks[1], which is 4.
    g_Fake.returnHeld = false;
    g_Fake.keyHeld = 0;
    Send(kPageUpdate);
    EXPECT_EQ(g_KeyBindingState, 1);
    Send(kPageUpdate);
    ASSERT_TRUE(IsPanelOpen(&MessageBoxPanel)) << "the player is asked for the key";
    EXPECT_EQ(g_MessageBox.text, 100u);
    EXPECT_EQ(g_MessageBox.held, 1u);
    g_Fake.keyHeld = 1;
    Send(kPageUpdate);
    EXPECT_EQ(g_Fake.boundMask, profile.controlMasks[1]);
    EXPECT_EQ(g_KeyBindingState, 0);
    EXPECT_LT(g_MessageBox.step, 0) << "the box closes once the key is taken";
    EXPECT_EQ(g_KeyRedefineActive, 0u);
    EXPECT_EQ(g_UnsavedChanges, 1u);
}

TEST_F(KeyRedefineTest, EscapeCancelsAndAMaskOfZeroNeverBinds)
{
    // A zero mask makes the fake's Match return 2 forever, so the page keeps listening and binds
    // nothing.
    profile.controlMasks[4] = 0;
    g_Fake.returnHeld = false;
    g_Fake.keyHeld = 1;
    Choose(2);  // mask 4, which is 0
    for (int i = 0; i < 5; ++i)
        Send(kPageUpdate);
    EXPECT_EQ(g_KeyBindingState, 1);
    EXPECT_EQ(g_Fake.boundMask, 0u);

    // Escape turns the state to -2. Back is ignored until the state is 0 again, and the box stays
    // open until Escape is released.
    g_Fake.escapeHeld = true;
    Send(kPageUpdate);
    EXPECT_EQ(g_KeyBindingState, -2);
    Send(kPageBack);  // back waits while a binding is open
    EXPECT_EQ(g_MenuScreen.pending, nullptr);
    Send(kPageUpdate);
    EXPECT_EQ(g_KeyBindingState, -2);
    EXPECT_GE(g_MessageBox.step, 0) << "the box stays while Escape is held";
    g_Fake.escapeHeld = false;
    Send(kPageUpdate);
    EXPECT_EQ(g_KeyBindingState, 0);
    EXPECT_LT(g_MessageBox.step, 0);
    Send(kPageBack);
    EXPECT_EQ(g_MenuScreen.pending, &BikeSelectPage);
}

TEST_F(KeyRedefineTest, DefaultsAndClosingReachTheInputLayer)
{
    // The layout message takes the layout's address as its argument. Outer scale 2 comes back as
    // 2.8 and inner 3 stays 3.0, with 4 texels above and below.
    MenuRingLayout layout{};
    layout.texScaleOuter = 2;
    layout.texScaleInner = 3;
    KeyRedefinePage(g_MenuPadStates, &BikeSelectMorePage, kPageLayout, reinterpret_cast<uintptr_t>(&layout),
                    -1);
    EXPECT_FLOAT_EQ(layout.texScaleOuter, 2.8f);
    EXPECT_FLOAT_EQ(layout.texScaleInner, 3.0f);
    EXPECT_FLOAT_EQ(layout.texelsAbove, 4.0f);
    EXPECT_FLOAT_EQ(layout.texelsBelow, 4.0f);

    // Item 12 calls setDefaults once and marks changes unsaved. Item 13 queues BikeSelectPage, and
    // kPageDestroy calls store once.
    Choose(12);
    EXPECT_EQ(g_Fake.defaults, 1);
    EXPECT_EQ(g_UnsavedChanges, 1u);
    EXPECT_EQ(g_KeyBindingState, 0);
    Choose(13);
    EXPECT_EQ(g_MenuScreen.pending, &BikeSelectPage);
    Send(kPageDestroy);
    EXPECT_EQ(g_Fake.stores, 1);
}

}  // namespace
