/*
 * Checks the HUD's digit drawing (times, plain numbers, seven-digit scores, the palette and the
 * lap time) by comparing the rectangles each draw records against expected lists. Rewind between
 * draws, so each check sees only its own output.
 */
#include "tests/game/present/hud/hud_fixture.h"

namespace {

using HudPrimitivesTest = HudFixture;

// Texel s of a time glyph: the digits 0..9, then the dot and the minus.
int32_t TimeS(int32_t glyph)
{
    // Digits step 7 texels from 92, so glyph 3 sits at 92 + 21 = 113; the dot and the minus break
    // that run at 165 and 169.
    return glyph == 10 ? 165 : glyph == 11 ? 169 : 92 + 7 * glyph;
}

// The rectangles of a time drawn at (100, 50): digits m, s, s, h, h.
std::vector<WrittenRect> TimeRects(int32_t m, int32_t s1, int32_t s2, int32_t h1, int32_t h2)
{
    // Each digit advances x by 7 and each dot by 3 (100, 107, 110), and the dots sit 3 lower than
    // the digits.
    return {{100, 50, TimeS(m), 0},  {107, 53, TimeS(10), 3}, {110, 50, TimeS(s1), 0},
            {117, 50, TimeS(s2), 0}, {124, 53, TimeS(10), 3}, {127, 50, TimeS(h1), 0},
            {134, 50, TimeS(h2), 0}};
}

TEST_F(HudPrimitivesTest, TimeFormatsMinutesSecondsAndHundredths)
{
    struct Case {
        int32_t ticks;
        std::vector<WrittenRect> rects;
    };
    std::vector<WrittenRect> minus = {{94, 55, TimeS(11), 5}};
    for (const WrittenRect& r : TimeRects(0, 0, 1, 5, 0))
        minus.push_back(r);
    // At 60 ticks a second, -90 draws a minus at (94, 55) and then 0:01.50, and 35999 shows
    // 9:59.98; 36000 and anything larger stick at 9:59.99.
    const Case cases[] = {
        {0, TimeRects(0, 0, 0, 0, 0)},       {-90, minus},
        {35999, TimeRects(9, 5, 9, 9, 8)},   {36000, TimeRects(9, 9, 9, 9, 9)},
        {1 << 30, TimeRects(9, 9, 9, 9, 9)},
    };
    for (const Case& c : cases) {
        Rewind();
        DrawHudTime(c.ticks, 100, 50);
        EXPECT_EQ(Rects(), c.rects) << c.ticks;
    }
}

TEST_F(HudPrimitivesTest, NumbersDropLeadingDigitsAndCapAt999)
{
    DrawHudNumber(7, 100, 50, kHudDigitSmall);
    // A lone 7 keeps only the last of three 8-wide places: 100 + 2 × 8 = 116.
    EXPECT_EQ(Rects(), (std::vector<WrittenRect>{{116, 50, 58, 0}}));
    Rewind();
    // The large 7 is narrower than the 0, so it is centred in the 0's box.
    DrawHudNumber(7, 100, 50, kHudDigitLarge);
    EXPECT_EQ(Rects(), (std::vector<WrittenRect>{{131, 50, 102, 0}}));
    Rewind();
    DrawHudNumber(1234, 100, 50, kHudDigitSmall);
    // 1234 caps to 999, giving three 9s at texel 74.
    EXPECT_EQ(Rects(), (std::vector<WrittenRect>{{100, 50, 74, 0}, {108, 50, 74, 0}, {116, 50, 74, 0}}));
}

TEST_F(HudPrimitivesTest, ScoreKeepsSevenDigitsWithLeadingZeros)
{
    DrawHudScore(42, 10, 20);
    const auto rects = Rects();
    ASSERT_EQ(rects.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rects[i].x, 10 + 15 * i) << i;
    EXPECT_EQ(rects[5].s, 57);  // 4
    EXPECT_EQ(rects[6].s, 26);  // 2
    EXPECT_EQ(rects[0].s, 0);
}

TEST_F(HudPrimitivesTest, PalettePatchesTheProfileColoursAndRejectsUnknownIndices)
{
    uint16_t p[kHudPaletteColours];
    BuildHudPalette(p, 3);
    EXPECT_EQ(p[7], 0x5017);
    EXPECT_EQ(p[11], 0x5017);
    EXPECT_EQ(p[12], 0x61D9);
    EXPECT_EQ(p[15], 0xFFFF);
    for (int32_t bad : {20, -1, 1000}) {
        BuildHudPalette(p, bad);
        EXPECT_EQ(p[7], 0x6001) << bad;
        EXPECT_EQ(p[12], 0x618B) << bad;
    }
}

TEST_F(HudPrimitivesTest, LapTimeNeedsAStartedLap)
{
    g_Bikes[0].lapStartTime = -1;
    DrawLapTime(&g_Bikes[0], 0, 0);
    EXPECT_TRUE(Written().empty());
    // 150 frames make 0:02.50: rects[3] holds the seconds' 2 and rects[5] the tenths' 5.
    g_Bikes[0].lapStartTime = g_FrameCounter - 150;  // 0:02.50
    DrawLapTime(&g_Bikes[0], 0, 0);
    const auto rects = Rects();
    ASSERT_EQ(rects.size(), 7u);
    EXPECT_EQ(rects[3].s, TimeS(2));
    EXPECT_EQ(rects[5].s, TimeS(5));
}

}  // namespace
