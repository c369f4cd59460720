// The text printer: directives, layout, wrap and alignment, the 16-bit
// string routines and formatter.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "present/text/text_state.h"
#include "present/text/text_strings.h"
#include "tests/game/present/text_fixture.h"
#include "tools/testdata/font_bank.h"

namespace {

struct DrawnGlyph {
    uint32_t texture;  // bitmap address
    int x, y;          // upper-left, whole pixels
};

// The glyph rectangles of a list, each with the texture selected before it.
std::vector<DrawnGlyph> Glyphs(const std::vector<GbiCommand>& list)
{
    std::vector<DrawnGlyph> glyphs;
    uint32_t texture = 0;
    for (const GbiCommand& c : list) {
        if ((c.w0 >> 24) == 0xAE)
            texture = c.w1;
        if ((c.w0 >> 24) == 0xE4)
            glyphs.push_back(
                {texture, static_cast<int>((c.w1 >> 12) & 0xFFF) / 4, static_cast<int>(c.w1 & 0xFFF) / 4});
    }
    return glyphs;
}

uint32_t Bitmap(uint16_t c)
{
    uint32_t scale = 0;
    const FontGlyph* glyph = FindGlyph(c, &scale, nullptr);
    return glyph ? GlyphBitmapAddress(glyph) : 0;
}

std::u16string Text(const uint16_t* text)
{
    std::u16string s;
    for (; text && *text; ++text)
        s.push_back(static_cast<char16_t>(*text));
    return s;
}

class TextPrinterTest : public TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        BeginText(&dl);
        SetGlyphBatching(0);
    }
    // The advance of one glyph of the font at size 8 (with the spacing).
    static int Advance(uint16_t c)
    {
        const uint16_t one[2] = {c, 0};
        return TextWidth(one) + g_TextState.letterSpacing;
    }
};

TEST_F(TextPrinterTest, EveryDirectiveTakesItsOwnArguments)
{
    // Each call ends with an "s" of "Z": a directive that took too many or
    // too few arguments would print something else there or crash.
    static const std::u16string zText = u"Z";
    const uint16_t* z = U16(zText);
    struct Case {
        const char* name;
        std::u16string printed;  // before the final Z
        int (*call)(GbiCommand**, const uint16_t*);
    } cases[] = {
        {"a", u"ab", [](GbiCommand** d, const uint16_t* t) { return int(PrintText(d, "as", "ab", t)); }},
        {"b", u"Q", [](GbiCommand** d, const uint16_t* t) { return int(PrintText(d, "bs", 'Q', t)); }},
        {"d", u"-42", [](GbiCommand** d, const uint16_t* t) { return int(PrintText(d, "ds", -42, t)); }},
        {"i", u"07", [](GbiCommand** d, const uint16_t* t) { return int(PrintText(d, "is", 7, t)); }},
        {"f", u"2.01", [](GbiCommand** d, const uint16_t* t) { return int(PrintText(d, "fs", 2.006, t)); }},
        {"#", u"$FF", [](GbiCommand** d, const uint16_t* t) { return int(PrintText(d, "#s", 255u, t)); }},
        {"$", u"$0", [](GbiCommand** d, const uint16_t* t) { return int(PrintText(d, "$s", 0u, t)); }},
        {"c C l g", u"",
         [](GbiCommand** d, const uint16_t* t) {
             return int(PrintText(d, "cClgs", 0xFFu, 0xFF00u, 0x80u, 0xFF00FFu, t));
         }},
        {"m t z p h", u"",
         [](GbiCommand** d, const uint16_t* t) { return int(PrintText(d, "mtzphs", 2, 0, 8, -2, 12, t)); }},
        {"x y", u"", [](GbiCommand** d, const uint16_t* t) { return int(PrintText(d, "xys", 0, 100, t)); }},
        {"/ \\ and unknown letters", u"",
         [](GbiCommand** d, const uint16_t* t) { return int(PrintText(d, "/\\qQ?~es", t)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeginText(&dl);
        SetGlyphBatching(0);
        const std::u16string expected = c.printed + u"Z";
        const int advance = c.call(&dl, z);
        EXPECT_EQ(advance, TextWidth(U16(expected)) + g_TextState.letterSpacing);
        const std::vector<DrawnGlyph> glyphs = Glyphs(Written());
        ASSERT_FALSE(glyphs.empty());
        EXPECT_EQ(glyphs.back().texture, Bitmap('Z'));
    }
}

// Each glyph's texture is read through the palette row its alpha nibble
// names, in both paths, and in the quad path the glyphs queued under one row
// are emitted before the next row is loaded.
TEST_F(TextPrinterTest, GlyphsReadTheTextPaletteRowTheirAlphaNames)
{
    const uint32_t palette = console::ToConsole(g_TextPalette);
    // The palette address in force at each texture command.
    auto rows = [palette](const std::vector<GbiCommand>& list) {
        std::vector<uint32_t> seen;
        uint32_t row = ~0u;
        for (const GbiCommand& c : list) {
            if ((c.w0 >> 24) == G_SETTLUT16 || (c.w0 >> 24) == G_SETTLUT256)
                row = (c.w1 - palette) / 32;
            if ((c.w0 >> 24) == 0xAE)
                seen.push_back(row);
        }
        return seen;
    };
    PrintText(&dl, "rlca", 0, 0, 320, 240, 0xFF, 0xFFFFFFu, "A");
    PrintText(&dl, "la", 0x3F, "B");
    EXPECT_EQ(rows(Written()), (std::vector<uint32_t>{15, 3}));

    Rewind();
    BeginText(&dl);
    SetTextQuadMode(&dl, 0);
    PrintText(&dl, "rlcala", 0, 0, 320, 240, 0xFF, 0xFFFFFFu, "AB", 0x3F, "AB");
    EndText(&dl);
    // The cache draws each glyph's uses latest first.
    EXPECT_EQ(rows(Written()), (std::vector<uint32_t>{3, 15, 3, 15}));
}

// The results print their times at size 16 with the drop shadow on: each
// figure's ink and its shadow (offset by the width class) end before the
// next glyph's ink begins, so the figures of a time do not run together.
TEST_F(TextPrinterTest, TheGlyphsOfATimeAtSizeSixteenStandClearOfTheShadowBeforeThem)
{
    // The first and last inked column of a glyph of the 16-pixel cut.
    auto ink = [](char c) {
        int first = INT_MAX, last = -1;
        for (const std::vector<bool>& row : testdata::FontGlyphInk(static_cast<uint16_t>(c), 16))
            for (int x = 0; x < static_cast<int>(row.size()); ++x)
                if (row[x]) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::pair{first, last};
    };
    for (const char* time : {"10:29.61", "+16.88", "0:30.75"}) {
        SCOPED_TRACE(time);
        Rewind();
        PrintText(&dl, "/zra", 16, 0, 100, 320, 40, time);
        const int shadow = static_cast<int>(g_TextState.widthClass);
        const std::vector<DrawnGlyph> glyphs = Glyphs(Written());
        ASSERT_EQ(glyphs.size(), std::strlen(time));
        for (size_t i = 0; i + 1 < glyphs.size(); ++i)
            EXPECT_LT(glyphs[i].x + ink(time[i]).second + shadow, glyphs[i + 1].x + ink(time[i + 1]).first)
                << "'" << time[i] << "' then '" << time[i + 1] << "'";
    }
}

TEST_F(TextPrinterTest, TheBoxAndPenCarryFromOneCallToTheNext)
{
    PrintText(&dl, "rs", 10, 20, 100, 50, U16(u"A"));
    const int afterFirst = TextPenX();
    PrintText(&dl, "s", U16(u"B"));
    const std::vector<DrawnGlyph> glyphs = Glyphs(Written());
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].x, 10);
    EXPECT_EQ(glyphs[0].y, 20 - 9) << "the pen is the baseline; glyphs rise 9 rows above it";
    EXPECT_EQ(afterFirst, 10 + Advance('A'));
    EXPECT_EQ(glyphs[1].x, afterFirst);
}

TEST_F(TextPrinterTest, AlignmentPlacesEachLineInTheBox)
{
    const int w = TextWidth(U16(u"ABC"));
    struct Case {
        uint32_t mode;
        int firstX;
        int penAfter;
    } cases[] = {
        {2, 40, 40 + w + g_TextState.letterSpacing},  // left
        {0, 40 + (100 - w) / 2, -1},                  // centred
        {4, 140 - w, 140},                            // right: the pen ends at the box's right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Rewind();
        PrintText(&dl, "rms", 40, 100, 100, 50, c.mode, U16(u"ABC"));
        const std::vector<DrawnGlyph> glyphs = Glyphs(Written());
        ASSERT_EQ(glyphs.size(), 3u);
        EXPECT_EQ(glyphs[0].x, c.firstX);
        if (c.penAfter >= 0) {
            EXPECT_EQ(TextPenX(), c.penAfter);
        }
    }
}

TEST_F(TextPrinterTest, WrapBreaksAtTheLastSpaceOrInsideAWordThatFillsTheLine)
{
    // 12 letters of 6 pixels (with spacing) in a 40-pixel box: no space, so
    // each line takes the widest prefix that fits.
    PrintText(&dl, "rms", 0, 20, 40, 200, 3, U16(u"AAAAAAAAAAAA"));
    std::vector<DrawnGlyph> glyphs = Glyphs(Written());
    ASSERT_EQ(glyphs.size(), 12u);
    const int overhang = -g_TextState.letterSpacing;  // the last glyph's spacing is not counted
    const int perLine = (40 - overhang) / Advance('A');
    EXPECT_EQ(glyphs[perLine - 1].y, glyphs[0].y);
    EXPECT_EQ(glyphs[perLine].y, glyphs[0].y + 12) << "the line advance of size 8";
    EXPECT_EQ(glyphs[perLine].x, 0);

    // With a space after at least half the box, the break is there and the
    // space is not carried to the next line.
    Rewind();
    PrintText(&dl, "rms", 0, 20, 40, 200, 3, U16(u"AAAA BBBB"));
    glyphs = Glyphs(Written());
    ASSERT_EQ(glyphs.size(), 8u);
    EXPECT_EQ(glyphs[4].texture, Bitmap('B'));
    EXPECT_EQ(glyphs[4].x, 0);
    EXPECT_GT(glyphs[4].y, glyphs[3].y);
}

TEST_F(TextPrinterTest, JustifiedLinesFillTheBoxAndTheLastLineStaysLeft)
{
    PrintText(&dl, "rms", 0, 20, 80, 200, 7, U16(u"AA BB CC DD EE FF GG"));
    const std::vector<DrawnGlyph> glyphs = Glyphs(Written());
    ASSERT_EQ(glyphs.size(), 14u);
    int lastOfFirstLine = 0;
    while (glyphs[lastOfFirstLine + 1].y == glyphs[0].y)
        ++lastOfFirstLine;
    const int rightEdge = glyphs[lastOfFirstLine].x + Advance('A') - g_TextState.letterSpacing;
    EXPECT_GE(rightEdge, 80 - 2) << "a wrapped line is spread to the box";
    EXPECT_LE(rightEdge, 80 + 2);
    // The last line starts at the box's left and keeps its natural spacing.
    const DrawnGlyph& last = glyphs.back();
    const DrawnGlyph& beforeLast = glyphs[glyphs.size() - 2];
    EXPECT_EQ(last.x - beforeLast.x, Advance('G'));
}

TEST_F(TextPrinterTest, NewLinesStopAtTheScreenBottom)
{
    PrintText(&dl, "rs", 0, 250, 320, 240, U16(u"A\nB"));
    EXPECT_EQ(TextPenY(), 255) << "pen y is held at 255";
    EXPECT_EQ(Glyphs(Written()).size(), 1u) << "the line at 255 is not drawn";
}

TEST_F(TextPrinterTest, AGlyphWiderThanTheBoxStillLetsWrapFinish)
{
    // Size 16 glyphs are 14 pixels wide; a 4-pixel box holds none of them.
    PrintText(&dl, "rmzs", 0, 30, 4, 200, 3, 16, U16(u"MMM"));
    const std::vector<DrawnGlyph> glyphs = Glyphs(Written());
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_LT(glyphs[0].y, glyphs[1].y);
    EXPECT_LT(glyphs[1].y, glyphs[2].y);
}

TEST_F(TextPrinterTest, LongTextsAreCutOrLaidOutInsteadOfOverflowing)
{
    // 400 glyphs without a break, past the 160-glyph line.
    const std::u16string many(400, u'A');
    const int advance = PrintText(&dl, "rs", 0, 20, 320, 240, U16(many));
    EXPECT_EQ(advance, 400 * Advance('A'));
    // An ASCII text is cut at 127 characters.
    const std::string ascii(200, 'B');
    PrintText(&dl, "ra", 0, 40, 320, 240, ascii.c_str());
    EXPECT_EQ(TextPenX(), 127 * Advance('B'));
}

TEST_F(TextPrinterTest, BytesAboveTheAsciiRangeAndUnknownCharactersPrintAsSpace)
{
    const int blank = static_cast<int>(g_TextState.size / 4 + 6);
    EXPECT_EQ(TextWidth(U16(u"\u00c6")), blank) << "in no range and not composed";
    EXPECT_EQ(PrintText(&dl, "a", "\xC6"), blank + g_TextState.letterSpacing);
    EXPECT_TRUE(Glyphs(Written()).empty());
}

TEST_F(TextPrinterTest, MeasuringLeavesThePrinterStateAlone)
{
    PrintText(&dl, "rzcs", 5, 30, 200, 100, 16, 0x123456u, U16(u"A"));
    const TextPrinterState before = g_TextState;
    EXPECT_GT(TextWidth(U16(u"Hello")), 0);
    EXPECT_EQ(std::memcmp(&before, &g_TextState, sizeof before), 0);
}

TEST(TextStrings, FormattersPrintAsTheirTableSays)
{
    uint16_t out[kNumberTextUnits];
    struct IntCase {
        void (*format)(uint16_t*, int32_t, uint32_t);
        int32_t v;
        std::u16string text;
    } ints[] = {
        {FormatInt16, -42, u"-42"},    {FormatInt16, 0, u"0"},         {FormatInt16, INT_MIN, u"-2147483648"},
        {FormatTwoDigits16, 7, u"07"}, {FormatTwoDigits16, 99, u"99"},
    };
    for (const IntCase& c : ints) {
        c.format(out, c.v, kNumberTextUnits);
        EXPECT_EQ(Text(out), c.text);
    }
    struct HexCase {
        uint32_t v;
        std::u16string text;
    } hexes[] = {{255, u"$FF"}, {0, u"$0"}, {0xDEADBEEF, u"$DEADBEEF"}};
    for (const HexCase& c : hexes) {
        FormatHex16(out, c.v, kNumberTextUnits);
        EXPECT_EQ(Text(out), c.text);
    }
    struct FixedCase {
        double v;
        std::u16string text;
    } fixed[] = {{2.006, u"2.01"},   {3.0, u"3.00"},   {-0.5, u"-0.50"},
                 {-1.234, u"-1.23"}, {0.004, u"0.00"}, {-0.001, u"0.00"}};
    for (const FixedCase& c : fixed) {
        FormatFixed2_16(out, c.v, kNumberTextUnits);
        EXPECT_EQ(Text(out), c.text) << c.v;
    }
}

TEST(TextStrings, SprintfConvertsAndCutsAtTheCapacity)
{
    uint16_t out[64];
    const std::u16string name = u"Kira";
    SprintfText16(out, 64, "%% %a %d %f %i %s %q!%", "ab\xE9", -3, 1.5, 4, U16(name));
    EXPECT_EQ(Text(out), u"% ab\uFFE9 -3 1.50 04 Kira !");

    uint16_t small[5];
    SprintfText16(small, 5, "%s and more", U16(name));
    EXPECT_EQ(Text(small), u"Kira");
    CopyText16(small, U16(u"abcdefgh"), 5);
    EXPECT_EQ(Text(small), u"abcd");
    AppendText16(small, U16(u"xyz"), 5);
    EXPECT_EQ(Text(small), u"abcd") << "a full buffer takes no more";
    CopyText16(small, nullptr, 5);
    EXPECT_EQ(TextLength16(small), 0);
}

}  // namespace
