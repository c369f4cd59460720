// What the demonstration's timed captions and the challenge's score caption
// print, read from the glyph rectangles they write with the synthetic font
// and text bank.
#include <algorithm>
#include <string>
#include <vector>

#include "frontend/cut_scene.h"
#include "present/hud/hud_captions.h"
#include "present/hud/hud_elements.h"
#include "race/challenge_mode.h"
#include "race/race_thread.h"
#include "render/gbi_builders.h"
#include "tests/game/present/text_fixture.h"

namespace {

constexpr int32_t kCaptionStart = 780;

// One glyph rectangle: its upper-left corner in pixels and the alpha byte of
// the primitive colour it was drawn with.
struct Glyph {
    int32_t x, y;
    uint32_t colour;
};

class HudCaptionPrintsTest : public TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        KeepRaceTexts();
        // The demonstration's caption text, the three texts joined as the race
        // set-up joins them.
        std::u16string joined;
        for (uint32_t id : {88u, 89u, 91u})
            joined += reinterpret_cast<const char16_t*>(GetText(id));
        SplitCaptionLines(reinterpret_cast<const uint16_t*>(joined.c_str()));
        g_AttractRuns = 1;
    }

    void TearDown() override
    {
        g_AttractRuns = 0;
        g_ChallengeFlash[0] = g_ChallengeFlash[1] = 0;
    }

    std::vector<Glyph> Glyphs() const
    {
        std::vector<Glyph> out;
        uint32_t colour = 0;
        for (const GbiCommand& c : WrittenAtFramePointer()) {
            if (c.w0 >> 24 == G_SETPRIMCOLOR)
                colour = c.w1;
            if (c.w0 >> 24 == G_TEXRECT)
                out.push_back({static_cast<int32_t>(c.w1 >> 12 & 0xFFF) / 4,
                               static_cast<int32_t>(c.w1 & 0xFFF) / 4, colour});
        }
        return out;
    }

    std::vector<Glyph> CaptionsAt(int32_t tick)
    {
        Rewind();
        g_FrameCounter = tick;
        DrawCaptions();
        return Glyphs();
    }

    // The glyphs whose tops lie in [y0, y1).
    static std::vector<Glyph> Rows(const std::vector<Glyph>& glyphs, int32_t y0, int32_t y1)
    {
        std::vector<Glyph> out;
        std::copy_if(glyphs.begin(), glyphs.end(), std::back_inserter(out),
                     [&](const Glyph& g) { return g.y >= y0 && g.y < y1; });
        return out;
    }

    static int32_t Left(const std::vector<Glyph>& glyphs)
    {
        int32_t left = 1000;
        for (const Glyph& g : glyphs)
            left = std::min(left, g.x);
        return left;
    }
};

// A caption of two lines over its 150 ticks: the first line slides in from
// the left as it brightens, the second follows from the right a third of the
// way behind, both hold, then fade together where they stand.
TEST_F(HudCaptionPrintsTest, ATwoLineCaptionSlidesInHoldsAndFades)
{
    const std::vector<Glyph> held = CaptionsAt(kCaptionStart + 90);
    const std::vector<Glyph> heldFirst = Rows(held, 150, 188), heldSecond = Rows(held, 188, 230);
    ASSERT_EQ(heldFirst.size(), 13u) << "\"Ride the course\" on the first line";
    ASSERT_EQ(heldSecond.size(), 9u) << "\"to the line\" on the second";
    const struct {
        int32_t p;
        uint32_t alpha1;
        int32_t offset1;
        uint32_t alpha2;  // 0: the second line is not printed
        int32_t offset2;
    } cases[] = {
        {15, 0x50, -76, 0, 0},     // level 63: q 84; the second line still below its threshold
        {30, 0xA0, -9, 0x50, 76},  // level 127: q 169, the second line at 84
        {90, 0xF0, 0, 0xF0, 0},    // holding
        {140, 0x50, 0, 0x50, 0},   // falling: level 85
    };
    for (const auto& c : cases) {
        const std::vector<Glyph> glyphs = CaptionsAt(kCaptionStart + c.p);
        const std::vector<Glyph> first = Rows(glyphs, 150, 188), second = Rows(glyphs, 188, 230);
        ASSERT_EQ(first.size(), heldFirst.size()) << c.p;
        EXPECT_EQ(first[0].y, heldFirst[0].y) << c.p;
        EXPECT_EQ(first[0].colour, 0xC0C0C000u | c.alpha1)
            << std::hex << first[0].colour << " at " << std::dec << c.p;
        EXPECT_EQ(Left(first) - Left(heldFirst), c.offset1) << c.p;
        if (c.alpha2 == 0) {
            EXPECT_TRUE(second.empty()) << c.p;
            continue;
        }
        ASSERT_EQ(second.size(), heldSecond.size()) << c.p;
        EXPECT_EQ(second[0].y - first[0].y, 28) << c.p;
        EXPECT_EQ(second[0].colour, 0xC0C0C000u | c.alpha2)
            << std::hex << second[0].colour << " at " << std::dec << c.p;
        EXPECT_EQ(Left(second) - Left(heldSecond), c.offset2) << c.p;
    }
    // Nothing before the first caption's tick.
    EXPECT_TRUE(CaptionsAt(kCaptionStart - 1).empty());
}

// A caption of three lines is one block over two periods: its last line as
// a heading at the top, the lines before it smaller below, fading in over
// the first ten ticks and out over the last ten; the caption after it is the
// last of the text, which the count leaves unshown.
TEST_F(HudCaptionPrintsTest, ACaptionOfThreeLinesStaysUpAsOneBlock)
{
    const int32_t start = kCaptionStart + 150;
    const struct {
        int32_t tick;
        uint32_t alpha;
    } cases[] = {{start + 5, 0x80}, {start + 150, 0xF0}, {start + 299, 0x20}};
    for (const auto& c : cases) {
        const std::vector<Glyph> glyphs = CaptionsAt(c.tick);
        const std::vector<Glyph> heading = Rows(glyphs, 30, 70), body = Rows(glyphs, 80, 240);
        EXPECT_EQ(heading.size(), 16u) << "\"at the riders ahead\" at " << c.tick;
        EXPECT_EQ(body.size(), 28u) << "\"Collect the pickups\" and \"and fire them\" at " << c.tick;
        ASSERT_FALSE(heading.empty());
        EXPECT_EQ(heading[0].colour, 0xC0C0C000u | c.alpha) << std::hex << heading[0].colour;
        std::vector<int32_t> rows;
        for (const Glyph& g : body)
            if (std::find(rows.begin(), rows.end(), g.y) == rows.end())
                rows.push_back(g.y);
        EXPECT_GE(rows.size(), 2u) << "the block's two lines at " << c.tick;
    }
    EXPECT_TRUE(CaptionsAt(start + 300).empty());
}

// Seven of every nine demonstration races show the pulsing banner instead.
TEST_F(HudCaptionPrintsTest, OtherDemonstrationsShowThePulsingBanner)
{
    const struct {
        uint32_t runs;
        bool banner;
    } cases[] = {{0, true}, {1, false}, {2, true}, {7, false}, {9, true}, {10, false}, {16, false}};
    for (const auto& c : cases) {
        g_AttractRuns = c.runs;
        const std::vector<Glyph> glyphs = CaptionsAt(0);
        EXPECT_EQ(Rows(glyphs, 200, 240).size(), c.banner ? 13u : 0u) << "\"DEMONSTRATION\" after " << c.runs;
        const std::vector<GbiCommand> written = WrittenAtFramePointer();
        const bool pulse = std::any_of(written.begin(), written.end(), [](const GbiCommand& g) {
            return g.w0 >> 24 == 0xFB && g.w1 == 191;  // sin 0 × 64 + 191
        });
        EXPECT_EQ(pulse, c.banner) << c.runs;
    }
}

// The challenge's captions: a hit's in green with its level's alpha, the
// last target's in its own colour once its level is up, centred on the
// point the driver gives; nothing while both levels are down.
TEST_F(HudCaptionPrintsTest, TheScoreCaptionPrintsTheHitOrTheLastTarget)
{
    const struct {
        int32_t first, second;
        size_t glyphs;
        uint32_t colour;
    } cases[] = {
        {0, 0, 0, 0},
        {200, 0, 9, 0x40FF40C0},     // "TARGET HIT"
        {200, 100, 10, 0x5080FF60},  // "ALL TARGETS"
    };
    for (const auto& c : cases) {
        g_ChallengeFlash[0] = c.first;
        g_ChallengeFlash[1] = c.second;
        Rewind();
        DrawScoreCaption(160, 201);
        const std::vector<Glyph> glyphs = Glyphs();
        ASSERT_EQ(glyphs.size(), c.glyphs) << c.first << " " << c.second;
        if (glyphs.empty())
            continue;
        EXPECT_EQ(glyphs[0].colour, c.colour) << std::hex << glyphs[0].colour;
        int32_t right = 0;
        for (const Glyph& g : glyphs) {
            EXPECT_GE(g.y, 180) << g.x;
            EXPECT_LT(g.y, 215) << g.x;
            right = std::max(right, g.x);
        }
        // Centred on x 160 within a few pixels.
        EXPECT_NEAR((Left(glyphs) + right) / 2, 157, 6);
    }
}

}  // namespace
