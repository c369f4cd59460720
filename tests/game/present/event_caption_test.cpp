// The event-start caption: its fade and slide, its texts and its arena.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data/arena.h"
#include "frontend/game_data.h"
#include "frontend/quad_batch.h"
#include "frontend/text_bank.h"
#include "present/text/event_caption.h"
#include "present/text/text_strings.h"
#include "tests/game/present/text_fixture.h"

namespace {

// Copies a zero-terminated 16-bit text into a u16string; a null pointer gives an empty string.
std::u16string Str(const uint16_t* text)
{
    std::u16string s;
    for (; text && *text; ++text)
        s.push_back(static_cast<char16_t>(*text));
    return s;
}

// The slots hold console addresses, converted here for reading on the host.
const uint16_t* SlotText(int slot)
{
    return console::ToHostAs<const uint16_t>(g_CaptionTexts[slot]);
}

using EventCaptionTest = TextFixture;

// The fade rises from 0 after tick 15 to 255 at tick 75, holds through 300 and falls toward 360;
// at tick 45, halfway up, the fade is 127 but the title offset is already 64.
TEST(EventCaptionFade, FadeAndTitleOffsetByTick)
{
    struct Case {
        int32_t tick, fade, offset;
    } cases[] = {{0, 0, 254},   {14, 0, 254},  {15, 0, 254},  {45, 127, 64}, {75, 255, 0},
                 {299, 255, 0}, {300, 255, 0}, {330, 127, 0}, {359, 4, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CaptionFade(c.tick), c.fade) << c.tick;
        EXPECT_EQ(CaptionTitleOffset(c.tick), c.offset) << c.tick;
    }
}

TEST_F(EventCaptionTest, TextsArePreparedIntoTheArenaAndTheCaptionEndsAtTick360)
{
    g_GameMode = 1;
    g_SelectedTrack = 2;
    g_TrackVariant = 4;
    PrepareEventCaptionTexts();
    ASSERT_NE(g_CaptionTexts, nullptr);
    // The quad batch buffer starts at the arena end, so the texts begin 512 bytes later.
    EXPECT_EQ(console::ToConsole(g_CaptionTexts), g_ArenaEnd + 512) << "after the quad batch's buffer";
    EXPECT_EQ(console::ToConsole(g_QuadBatchBuffer), g_ArenaEnd);
    std::u16string name = Str(GetText(269));  // two lines on the track page, one here
    std::replace(name.begin(), name.end(), u'\n', u' ');
    EXPECT_EQ(Str(SlotText(kCaptionTrackName)), name);
    std::u16string subtitle = Str(GetText(271));  // 269 + 1 + 4 % 3
    subtitle.assign(subtitle.rbegin(), subtitle.rend());
    EXPECT_EQ(Str(SlotText(kCaptionSubtitle)), subtitle) << "reversed for the mirrored courses";
    EXPECT_NE(g_CaptionTexts[kCaptionPicture], 0u);

    g_SelectedTrack = 15;
    PrepareEventCaptionTexts();
    EXPECT_EQ(TextLength16(SlotText(kCaptionSubtitle)), 0) << "the extra tracks have no subtitle";
    std::u16string extra = Str(GetText(4));
    std::replace(extra.begin(), extra.end(), u'\n', u' ');
    EXPECT_EQ(Str(SlotText(kCaptionTrackName)), extra);

    // The list is pointed at the fixture's buffer so any command written moves the pointer.
    g_DisplayListPtr = list_;
    EXPECT_EQ(DrawEventCaption(10), 1);
    EXPECT_EQ(g_DisplayListPtr, list_) << "nothing is drawn before the fade starts";
    EXPECT_EQ(DrawEventCaption(100), 1);
    EXPECT_GT(g_DisplayListPtr, list_);
    // 0 at tick 360 tells the caller the caption is over.
    EXPECT_EQ(DrawEventCaption(360), 0);
}

TEST_F(EventCaptionTest, TheArenaRefusesWhatDoesNotFit)
{
    PrepareEventCaptionTexts();
    void* a = CaptionArenaAlloc(1);
    void* b = CaptionArenaAlloc(1);
    // Two 1-byte requests sit 16 bytes apart.
    EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 16) << "rounded to 16";
    EXPECT_EQ(CaptionArenaAlloc(kCaptionArenaSize), nullptr);
    // A size so close to 2^32 that rounding it up to 16 would wrap is refused too.
    EXPECT_EQ(CaptionArenaAlloc(0xFFFFFFF8u), nullptr);
}

TEST_F(EventCaptionTest, TheRacersOfModeTenAreNamedWithTheirBikes)
{
    g_GameMode = 10;
    ProfileRecord racers[2] = {};
    racers[0].bikeChoice = 14;  // the alternative of bike 1
    racers[1].bikeChoice = 3;
    g_RacerProfiles[0] = &racers[0];
    g_RacerProfiles[1] = &racers[1];
    PrepareEventCaptionTexts();
    EXPECT_EQ(Str(SlotText(kCaptionRacer0Bike)), Str(GetText(10)));
    EXPECT_EQ(Str(SlotText(kCaptionRacer1Bike)), Str(GetText(12)));
    EXPECT_EQ(Str(SlotText(kCaptionRacer1Rider)), Str(GetText(25)));
}

}  // namespace
