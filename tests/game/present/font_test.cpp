// The font bank's checks, the glyph lookup and the glyph cache.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "present/text/text_state.h"
#include "tests/game/present/text_fixture.h"
#include "tools/testdata/font_bank.h"

namespace {

// Counts 0xE4 commands; each glyph drawn writes one.
size_t Rects(const std::vector<GbiCommand>& list)
{
    return CountOpcode(list, 0xE4);
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    // The top byte is widened to uint32_t first, because shifting a promoted int with its high bit
    // set by 24 would overflow int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void PutLe32At(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

using FontTest = TextFixture;

// At size 12 the 16-pixel entry is 4 above and costs 4, while the 8-pixel entry is 4 below and
// costs 8, so scaling up costs double; 0xC000 is 12/16 in 16.16.
TEST_F(FontTest, TheSizeEntryOfLeastCostIsChosen)
{
    uint32_t scale = 0;
    SetTextSize(12);
    FindGlyph('A', &scale, nullptr);
    EXPECT_EQ(scale, 0xC000u) << "16-pixel glyphs scaled down beat 8-pixel glyphs scaled up";
    FontSizeEntry e8{0, 8, 0, 0}, e16{0, 16, 0, 0}, bold8{1, 8, 0, 0}, e12{1, 12, 0, 0};
    EXPECT_EQ(FontSizeCost(&e16), 4u);
    EXPECT_EQ(FontSizeCost(&e8), 8u);
    EXPECT_EQ(FontSizeCost(&e12), 256u) << "another typeface costs more than any size";
    // Under typeface 1 the bold 8-pixel entry costs the same 8 as a same-typeface entry 4 below.
    SetTypeface(1);
    EXPECT_EQ(FontSizeCost(&bold8), 8u);
    SetTextSize(8);
    FindGlyph('A', &scale, nullptr);
    EXPECT_EQ(scale, 0x10000u) << "the bold cut at its own size";
}

TEST_F(FontTest, AccentedLettersAreComposedAndAdvanceByTheirBase)
{
    uint32_t scale = 0, baseScale = 0;
    const FontGlyph* accent = nullptr;
    const FontGlyph* e = FindGlyph('E', &baseScale, nullptr);
    const FontGlyph* composed = FindGlyph(0xC9, &scale, &accent);
    // É resolves to E's glyph and scale, with the accent glyph 0xF001 returned separately.
    EXPECT_EQ(composed, e);
    EXPECT_EQ(scale, baseScale);
    uint32_t accentScale = 0;
    EXPECT_EQ(accent, FindGlyph(0xF001, &accentScale, nullptr));
    EXPECT_EQ(TextWidth(U16(u"\u00c9")), TextWidth(U16(u"E")));
    // Substitutes without an accent, and a letter no row names.
    EXPECT_EQ(FindGlyph(0xDF, &scale, &accent), FindGlyph(0xF00E, &scale, nullptr));
    EXPECT_EQ(accent, nullptr);
    EXPECT_EQ(FindGlyph(0xC6, &scale, &accent), nullptr);
    EXPECT_EQ(FindGlyph(' ', &scale, &accent), nullptr);

    BeginText(&dl);
    // Batching off, so each glyph is drawn as soon as it is printed.
    SetGlyphBatching(0);
    PrintText(&dl, "s", U16(u"\u00c9"));
    EXPECT_EQ(Rects(Written()), 2u) << "the letter, then its accent at the same place";
}

TEST_F(FontTest, ABankThatDoesNotHoldTogetherIsRefusedAndDrawsNothing)
{
    const std::vector<uint8_t> good = testdata::BuildFontBank();
    // The range table offset sits at byte 4, the size entries' offset 8 bytes into the range table
    // and the glyph table's 4 bytes into the size entry, so each case spoils exactly one field.
    const size_t ranges = Le32(good, 4);
    const size_t sizes = Le32(good, ranges + 8);
    const size_t glyphs = Le32(good, sizes + 4);
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } cases[] = {
        {"no bank", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"more ranges than bytes", [](std::vector<uint8_t>& b) { b[0] = 0xFF; }},
        {"range table outside", [](std::vector<uint8_t>& b) { PutLe32At(b, 4, 0x7FFFFFF0); }},
        {"size entries outside", [&](std::vector<uint8_t>& b) { PutLe32At(b, ranges + 8, 0xFFFFFFFC); }},
        {"pixel size 0", [&](std::vector<uint8_t>& b) { b[sizes + 1] = 0; }},
        {"fewer glyphs than codes", [&](std::vector<uint8_t>& b) { b[sizes + 2] = 1, b[sizes + 3] = 0; }},
        {"a bitmap past the end",
         [&](std::vector<uint8_t>& b) { PutLe32At(b, glyphs + 4, static_cast<uint32_t>(b.size())); }},
        {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        // One extra byte keeps the reservation non-empty for the "no bank" case, which passes
        // nullptr instead.
        auto* bank = static_cast<uint8_t*>(console::RamReserve(bytes.size() + 1, 16, "bank"));
        std::memcpy(bank, bytes.data(), bytes.size());
        EXPECT_FALSE(UseFontBank(bytes.empty() ? nullptr : bank, static_cast<uint32_t>(bytes.size())));
        uint32_t scale = 1;
        // A refused bank leaves no font in use, even though the fixture had one loaded before.
        EXPECT_EQ(FindGlyph('A', &scale, nullptr), nullptr);
        Rewind();
        BeginText(&dl);
        SetGlyphBatching(0);
        PrintText(&dl, "s", U16(u"Text"));
        EndText(&dl);
        EXPECT_EQ(Rects(Written()), 0u);
    }
    // The unspoiled bytes are accepted, so each refusal above comes from its spoiled field.
    auto* bank = static_cast<uint8_t*>(console::RamReserve(good.size(), 16, "bank"));
    std::memcpy(bank, good.data(), good.size());
    EXPECT_TRUE(UseFontBank(bank, static_cast<uint32_t>(good.size())));
}

class GlyphCacheTest : public TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        BeginText(&dl);  // batching on
    }
};

TEST_F(GlyphCacheTest, WhatTheCacheCannotHoldIsDrawnAtOnce)
{
    // 64 distinct glyphs fill the entries; the 65th is drawn at once.
    std::u16string distinct;
    // 65 consecutive codes from '!', all distinct.
    for (char16_t c = u'!'; distinct.size() < 65; ++c)
        distinct.push_back(c);
    PrintText(&dl, "rs", 0, 20, 320, 240, U16(distinct));
    EXPECT_EQ(Rects(Written()), 1u);
    EXPECT_EQ(GlyphCacheEntryCount(), 64u);
    EndText(&dl);
    // The queued 64 are drawn by EndText, after the one drawn at once.
    EXPECT_EQ(Rects(Written()), 65u) << "the flush draws the queued 64";

    // 16 colours fill the slots; a glyph in a 17th colour is drawn at once.
    Rewind();
    BeginText(&dl);
    // Colours step by 0x010101, giving 17 distinct ones; only the glyph in the 17th is drawn at
    // once.
    for (uint32_t c = 0; c < 17; ++c)
        PrintText(&dl, "cs", c * 0x010101u, U16(u"A"));
    EXPECT_EQ(Rects(Written()), 1u);
    EndText(&dl);

    // Uses 1 to 1023 are stored; the 1024th is drawn at once.
    Rewind();
    BeginText(&dl);
    const std::u16string line(64, u'A');
    for (int i = 0; i < 16; ++i)
        PrintText(&dl, "rs", 0, 20 + i, 320, 240, U16(line));
    // The count starts at 1 when empty, so 1023 stored uses bring it to 1024; 16 lines of 64 make
    // 1024 prints, and the last is drawn at once.
    EXPECT_EQ(GlyphCacheUseCount(), 1024u);
    EXPECT_EQ(Rects(Written()), 1u);
}

TEST_F(GlyphCacheTest, AFlushDrawsEntriesInOrderAndEachEntrysUsesLatestFirst)
{
    PrintText(&dl, "rs", 10, 20, 320, 240, U16(u"ABA"));
    EXPECT_EQ(Rects(Written()), 0u) << "queued, not drawn";
    EndText(&dl);
    std::vector<int> xs;
    for (const GbiCommand& c : Written())
        if ((c.w0 >> 24) == 0xE4)
            xs.push_back(static_cast<int>((c.w1 >> 12) & 0xFFF) / 4);
    const int a = TextWidth(U16(u"A")) + g_TextState.letterSpacing;
    const int b = TextWidth(U16(u"B")) + g_TextState.letterSpacing;
    // Entry A is drawn before entry B, and its later use at 10 + a + b comes before its first at
    // 10.
    EXPECT_EQ(xs, (std::vector<int>{10 + a + b, 10, 10 + a}));
    EXPECT_EQ(GlyphCacheUseCount(), 1u) << "emptied";
    // The two uses of A share one texture command.
    EXPECT_EQ(CountOpcode(Written(), 0xAE), 2u);
}

TEST_F(GlyphCacheTest, AGradientColourChangeFlushesWhatWasQueuedFirst)
{
    PrintText(&dl, "gs", 0xFF0000u, U16(u"AB"));
    EXPECT_EQ(Rects(Written()), 0u);
    PrintText(&dl, "c", 0x00FF00u);
    // Changing colour draws the two queued glyphs before the new colour applies.
    EXPECT_EQ(Rects(Written()), 2u) << "drawn with the gradient they were queued under";
}

}  // namespace
