// The on-screen message queue: posting, dismissing, paging and scrolling.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/menu_state.h"
#include "frontend/panels.h"
#include "present/text/screen_messages.h"
#include "present/text/text_state.h"
#include "tests/game/present/text_fixture.h"

namespace {

// Each test opens the message panel before it runs and closes it after, so every test starts from
// an empty queue; the helpers read the queue front first and step it one frame per call.
class ScreenMessagesTest : public TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        ASSERT_TRUE(OpenPanel(&g_ScreenMessageModule));
    }
    void TearDown() override { ClosePanel(&g_ScreenMessageModule); }

    // A text in console memory, posted by its address.
    static uint32_t Text(const std::u16string& text)
    {
        // UTF-16 units plus the terminator, two bytes each: "Stay" takes (4 + 1) * 2 = 10 bytes,
        // and the memcpy copies the terminating zero from c_str().
        const size_t bytes = (text.size() + 1) * 2;
        auto* p = static_cast<uint16_t*>(console::RamReserve(bytes, 16, "message"));
        std::memcpy(p, text.c_str(), bytes);
        // The console address, not the host pointer, is what PostScreenMessage receives for a
        // text.
        return console::ToConsole(p);
    }

    // Ids in queue order, so comparing vectors checks the order as well as the contents.
    static std::vector<uint32_t> Ids()
    {
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < ScreenMessageCount(); ++i)
            ids.push_back(ScreenMessageAt(i)->id);
        return ids;
    }
    // Reads the entry at the back, where posts land; callers post at least one message first.
    static const ScreenMessage& Newest() { return *ScreenMessageAt(ScreenMessageCount() - 1); }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            UpdateScreenMessages();
    }
};

TEST_F(ScreenMessagesTest, PostsAndDismissalsKeepOneEntryPerMessage)
{
    PostScreenMessage(10, 1);
    PostScreenMessage(10, 1);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{10})) << "the same message twice is one entry";

    PostScreenMessage(11, 1);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{10, 11}));
    EXPECT_EQ(ScreenMessageAt(0)->closing, 1u) << "a new message of the same tag closes the old one";

    PostScreenMessage(12, 2);
    PostScreenMessage(10, 1);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{11, 12, 10})) << "a queued message moves to the end";

    PostScreenMessage(13, 0);
    for (uint32_t i = 0; i + 1 < ScreenMessageCount(); ++i)
        EXPECT_EQ(ScreenMessageAt(i)->closing, 1u) << "tag 0 closes every other message";

    // The third argument 1 removes at once instead of fading; message 12 was the only one posted
    // with tag 2.
    DismissScreenMessages(0, 2, 1);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{10, 11, 13})) << "removed at once";
    DismissScreenMessages(10, 0, 0);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{10, 11, 13}))
        << "a closing message closed again moves to the front";

    // 40 frames are enough for every closing entry to fade and leave; only 13, the last posted,
    // was never closed.
    Frames(40);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{13})) << "closed messages fade out and go";
}

// Every message is drawn on the same line: a new one, of the same tag (which
// closes the old) or of another (which leaves the old to fade as older),
// shows once the old one has faded, never over it.
TEST_F(ScreenMessagesTest, ANewMessageShowsOnceTheOldOneHasFaded)
{
    // Tag 1 replaces the first message by closing it, while tag 2 leaves it as an older entry;
    // both must show one line at a time.
    for (uint32_t tag : {1u, 2u}) {
        SCOPED_TRACE(tag);
        // The same arguments that later dismiss nothing while closed here empty the queue, so each
        // tag's pass starts alone.
        DismissScreenMessages(0, 0, 1);
        PostScreenMessage(10, 1);
        // 30 frames bring the first message to full alpha before the second is posted.
        Frames(30);
        ASSERT_EQ(Newest().alpha, 255);
        PostScreenMessage(11, tag);
        int frames = 0;
        // Page -1 marks an entry not yet shown; the 100-frame cap stops a hung queue from looping
        // forever.
        while (Newest().page == -1 && frames < 100) {
            UpdateScreenMessages();
            ++frames;
            int shown = 0;
            for (uint32_t i = 0; i < ScreenMessageCount(); ++i)
                shown += ScreenMessageAt(i)->page != -1 ? 1 : 0;
            EXPECT_LE(shown, 1) << "two lines at once, frame " << frames;
        }
        // 255 alpha falling by 16 a frame reaches zero on the 16th frame (15 * 16 = 240 is still
        // above zero).
        EXPECT_EQ(frames, 16) << "the old line fades by 16 a frame, then the new one shows";
        EXPECT_EQ(Newest().id, 11u);
    }
}

TEST_F(ScreenMessagesTest, PostsAreRefusedInSomeMenuStatesAndWaitWhileClosed)
{
    // Menu states 3 to 6 each refuse a post, whatever its tag.
    for (int32_t state : {3, 4, 5, 6}) {
        g_MenuState = state;
        PostScreenMessage(10, static_cast<uint32_t>(state));
    }
    EXPECT_EQ(ScreenMessageCount(), 0u);
    g_MenuState = 0;
    // Twenty distinct tags, so none closes another, yet only 16 entries fit.
    for (uint32_t i = 0; i < 20; ++i)
        PostScreenMessage(100 + i, 100 + i);
    EXPECT_EQ(ScreenMessageCount(), 16u) << "the queue holds 16";

    // While the panel is closed, posts are held rather than queued, and only the last one survives
    // to the first update after reopening.
    ClosePanel(&g_ScreenMessageModule);
    PostScreenMessage(20, 1);
    PostScreenMessage(21, 1);
    DismissScreenMessages(0, 0, 1);  // nothing to dismiss while closed
    ASSERT_TRUE(OpenPanel(&g_ScreenMessageModule));
    EXPECT_EQ(ScreenMessageCount(), 0u);
    UpdateScreenMessages();
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{21})) << "the last post waited";
}

TEST_F(ScreenMessagesTest, ATextShowsEachLineBeforeItsFirstEmptyLine)
{
    // The empty line ends the text, so "Never" is not a page and pageCount is 3.
    PostScreenMessage(Text(u"One\nTwo\nThree\n\nNever"), 1);
    EXPECT_EQ(Newest().pageCount, 3);
    UpdateScreenMessages();
    EXPECT_EQ(Newest().page, 0);
    EXPECT_EQ(Newest().timer, 300);
    int frames = 0;
    while (Newest().page == 0 && frames < 1000) {
        UpdateScreenMessages();
        ++frames;
    }
    // Roughly 300 frames at full view plus 16 of fading; the tolerance of 2 allows for the first
    // and last frame.
    EXPECT_NEAR(frames, 300 + 16, 2) << "shown about 300 frames, then faded out by 16 a frame";
    Frames(1000);
    EXPECT_GE(Newest().page, 0);
    // After 1000 more frames the pages have wrapped around, yet the page stays in 0 to 2.
    EXPECT_LT(Newest().page, 3) << "after the last line the first comes again";

    // A single line that fits stays up.
    PostScreenMessage(Text(u"Stay"), 2);
    Frames(40);
    // A single line that fits never counts its timer down, so it neither fades nor leaves.
    const int32_t timer = Newest().timer;
    Frames(500);
    EXPECT_EQ(Newest().timer, timer);
    EXPECT_EQ(Newest().alpha, 255);
}

TEST_F(ScreenMessagesTest, AWideLineScrollsAcrossThenFades)
{
    // Eighty wide letters exceed the 240-pixel limit and so must scroll.
    PostScreenMessage(Text(std::u16string(80, u'W')), 1);
    UpdateScreenMessages();
    const int32_t width = Newest().scrollWidth;
    ASSERT_GT(width, 240);
    EXPECT_EQ(Newest().timer, 600);
    // Counting starts at 1 for the update that measured the line; the loop ends when x, which is
    // timer / 2, reaches -width; for a width of 300 that is 600 + 600 + 1 = 1201 frames.
    int frames = 1;
    while (Newest().alpha > 0 || frames < 10) {
        UpdateScreenMessages();
        ++frames;
        if (Newest().timer / 2 <= -width)
            break;
    }
    EXPECT_EQ(frames, 600 + 2 * width + 1) << "from x 300 one pixel every two frames until x is -width";

    // %- scrolls a short line too.
    PostScreenMessage(Text(u"%-short"), 2);
    Frames(20);
    EXPECT_GT(Newest().scrollWidth, 0);
}

TEST_F(ScreenMessagesTest, RestartShowsEveryMessageAgainFromItsFirstLine)
{
    PostScreenMessage(Text(u"A\nB"), 1);
    Frames(400);
    ASSERT_EQ(Newest().page, 1);
    RestartScreenMessages();
    EXPECT_EQ(Newest().page, -1);
    EXPECT_EQ(Newest().alpha, 0);
    UpdateScreenMessages();
    EXPECT_EQ(Newest().page, 0);
}

TEST_F(ScreenMessagesTest, MeasuringALineLeavesSizeTwelveAndSpacingMinusOne)
{
    BeginText(&dl);
    // Printing first leaves other settings in the text state, so the checks below show that
    // measuring sets them itself.
    PrintText(&dl, "zp", 20, 3);
    // %a is an icon and %% a literal percent sign; the line must still measure with a positive
    // timer.
    PostScreenMessage(Text(u"Press %a now, 100%% sure"), 1);
    UpdateScreenMessages();  // measures the line
    EXPECT_EQ(g_TextState.size, 12u);
    EXPECT_EQ(g_TextState.letterSpacing, -1);
    EXPECT_GT(Newest().timer, 0);

    // Eight icons at most are recorded on a line; the rest are dropped.
    uint32_t scrolls = 0;
    PostScreenMessage(Text(u"%a%a%a%a%a%a%a%a%a%a"), 2);
    UpdateScreenMessages();
    // Ten icons are written but only eight are kept, each 18 pixels wide: 8 * 18 = 144.
    EXPECT_EQ(DrawMessageBox(&dl, &Newest(), 0, 255, &scrolls), 8 * 18);
    EXPECT_EQ(scrolls, 0u);
}

// Every icon of the data set's two banks, drawn as a message line draws it,
// covers no more than the 18 pixels the line gives it: the character after
// an icon stays in sight.
TEST_F(ScreenMessagesTest, EachIconStaysWithinItsPlaceOnTheLine)
{
    for (const std::string line : {"%a%b%cu%cd%cl%cr%s%z", "%l%r%du%dd%dl%dr%0%1", "%2%3%4%5"}) {
        PostScreenMessage(Text(std::u16string(line.begin(), line.end())), 1);
        UpdateScreenMessages();
        // A scroll width of 0 means the line fits and is drawn from x 40 without scrolling.
        ASSERT_EQ(Newest().scrollWidth, 0) << "a line that stays at x 40";
        Rewind();
        const int32_t width = DrawMessageBox(&dl, &Newest(), 1, 255, nullptr);
        std::vector<GbiCommand> rects;
        // Opcode 0xE4 is the textured rectangle; with no letters on the line, each one is an icon.
        for (const GbiCommand& c : Written())
            if ((c.w0 >> 24) == 0xE4)  // a sprite's rectangle: the line holds no letter
                rects.push_back(c);
        ASSERT_EQ(static_cast<int32_t>(rects.size()) * 18, width) << "one rectangle per icon";
        for (size_t k = 0; k < rects.size(); ++k) {
            // Quarter pixels: upper left in the second word, lower right in the first.
            const uint32_t left = (rects[k].w1 >> 12) & 0xFFF, right = (rects[k].w0 >> 12) & 0xFFF;
            // Icon k owns pixels 40 + 18k onward: k = 2 starts at 4 * 76 = 304 quarter pixels and
            // must end by 376.
            const uint32_t from = 4 * (40 + 18 * static_cast<uint32_t>(k));
            EXPECT_GE(left, from) << "icon " << k << " of " << line;
            EXPECT_LE(right, from + 4 * 18)
                << "icon " << k << " of " << line << " runs under the next character";
        }
    }
}

}  // namespace
