// Sprites: tile placement, palette selection and the checks of a bank.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "present/text/sprites.h"
#include "tests/game/present/text_fixture.h"
#include "tools/testdata/sprite_bank.h"

namespace {

class SpritesTest : public TextFixture {
protected:
    // The bank is copied into console memory, and its byte size travels with the pointer; the bank
    // checks of the later test measure frames against that size.
    SpriteBank InRam(const std::vector<uint8_t>& bytes)
    {
        auto* p = static_cast<uint8_t*>(console::RamReserve(bytes.size(), 16, "sprite bank"));
        std::memcpy(p, bytes.data(), bytes.size());
        return {p, static_cast<uint32_t>(bytes.size())};
    }

    // Builds a one-tile frame. A 4-bit frame gets 16 palette entries and an 8-bit frame 256, all
    // set to the given value. A 16-bit frame gets no palette and two bytes per texel. Every texel
    // byte is 1.
    static testdata::SpriteFrameArt Frame(uint16_t bits, uint16_t w, uint16_t h, int16_t dx, int16_t dy,
                                          uint16_t palette = 0)
    {
        testdata::SpriteFrameArt f;
        f.bitsPerTexel = bits;
        if (bits != 16)
            f.palette.assign(bits == 4 ? 16 : 256, palette);
        const size_t texels = bits == 16 ? 2u * w * h : static_cast<size_t>(w) * h;
        f.tiles.push_back({w, h, dx, dy, std::vector<uint8_t>(texels, 1)});
        return f;
    }

    struct Rect {
        uint32_t ulx, uly, lrx, lry;  // quarter pixels
    };
    // Each 0xE4 command carries its lower-right corner in w0 and its upper-left in w1, as 12-bit
    // fields.
    std::vector<Rect> Rects() const
    {
        std::vector<Rect> rects;
        for (const GbiCommand& c : Written())
            if ((c.w0 >> 24) == 0xE4)
                rects.push_back({(c.w1 >> 12) & 0xFFF, c.w1 & 0xFFF, (c.w0 >> 12) & 0xFFF, c.w0 & 0xFFF});
        return rects;
    }
};

// Positions are already quarter pixels, and tile offsets are whole pixels times 4. Frame 0 at
// (100, 40) with offset (-8, 4) starts at ulx 100 - 32 = 68 and uly 40 + 16 = 56. Its 10 x 7
// texels at scale 0x10000 add 40 and 28, giving 108 and 84.
TEST_F(SpritesTest, TilesArePlacedAndSizedInQuarterPixels)
{
    const SpriteBank bank = InRam(testdata::BuildSpriteBank({Frame(4, 10, 7, -8, 4), Frame(4, 9, 2, 0, 0)}));
    BeginSprites(&dl);
    DrawSprite(&dl, &bank, 0, 100, 40, 0x10000);
    // 0xAAAA is about two thirds in 16.16 fixed point.
    DrawSprite(&dl, &bank, 1, 0, 0, 0xAAAA);
    const std::vector<Rect> rects = Rects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].ulx, 68u);
    EXPECT_EQ(rects[0].lrx, 108u);
    EXPECT_EQ(rects[0].uly, 56u);
    EXPECT_EQ(rects[0].lry, 84u);
    EXPECT_EQ(rects[1].lrx - rects[1].ulx, 24u) << "two thirds of 9 texels rounds up to 6 pixels";
}

// Frames 0 and 2 are 4-bit with the same palette value, and frame 1 is 16-bit. The palette load
// 0xAD is counted after the first pair of draws and again at the end.
TEST_F(SpritesTest, APaletteIsSelectedOnceAndSixteenBitFramesTurnItOff)
{
    const SpriteBank bank = InRam(
        testdata::BuildSpriteBank({Frame(4, 4, 4, 0, 0, 7), Frame(16, 4, 4, 0, 0), Frame(4, 4, 4, 0, 0, 7)}));
    BeginSprites(&dl);
    DrawSprite(&dl, &bank, 0, 0, 0, 0x10000);
    DrawSprite(&dl, &bank, 0, 40, 0, 0x10000);
    EXPECT_EQ(CountOpcode(Written(), 0xAD), 1u) << "the same palette twice";
    DrawSprite(&dl, &bank, 1, 80, 0, 0x10000);
    DrawSprite(&dl, &bank, 2, 120, 0, 0x10000);
    std::vector<uint32_t> tlutModes;
    for (const GbiCommand& c : Written())
        if (c.w0 == 0xBA000E02)
            tlutModes.push_back(c.w1);
    // The TLUT mode goes on (0x8000) for the first 4-bit frame, off for the 16-bit one, and on
    // again for the last. The second 4-bit frame loads its palette anew, which makes the count of
    // 2 below.
    EXPECT_EQ(tlutModes, (std::vector<uint32_t>{0x8000, 0, 0x8000}));
    EXPECT_EQ(CountOpcode(Written(), 0xAD), 2u);
    std::vector<uint32_t> kinds;
    for (const GbiCommand& c : Written())
        if ((c.w0 >> 24) == 0xAE)
            kinds.push_back((c.w0 >> 16) & 0xFF);
    // The second byte of each 0xAE command differs for the 16-bit frame.
    EXPECT_EQ(kinds, (std::vector<uint32_t>{0xA2, 0xA2, 0xA8, 0xA2}));
}

TEST_F(SpritesTest, FramesThatDoNotFitTheirBankOrAZeroScaleDrawNothing)
{
    std::vector<uint8_t> good = testdata::BuildSpriteBank({Frame(4, 4, 4, 0, 0)});
    struct Case {
        const char* name;
        size_t at;  // byte to spoil, or the size to cut to with value 0xFFFF
        uint16_t value;
        uint32_t frame;
        uint32_t scale;
    } cases[] = {
        {"bits per texel 5", 10, 5, 0, 0x10000},
        {"frame past the bank", 0, 0, 9, 0x10000},
        {"tile count past the bank", 8, 200, 0, 0x10000},
        {"tile offset past the bank", 16, 0xFFF0, 0, 0x10000},
        {"palette past the bank", 12, 0xFFF0, 0, 0x10000},
        {"zero scale", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        // Offset 0 marks the cases that change no byte: the out-of-range frame and the zero scale.
        if (c.at != 0) {
            // The value is written low byte first as a 16-bit field.
            bytes[c.at] = static_cast<uint8_t>(c.value);
            bytes[c.at + 1] = static_cast<uint8_t>(c.value >> 8);
        }
        const SpriteBank bank = InRam(bytes);
        Rewind();
        BeginSprites(&dl);
        DrawSpriteScaled(&dl, &bank, c.frame, 0, 0, c.scale, 0x10000);
        // Rewind and BeginSprites restart the list, so a single command means the draw appended
        // nothing.
        EXPECT_EQ(Written().size(), 1u) << "only the set-up call";
        int32_t x, y, w, h;
        // Frame 9 lies past the one-frame bank, so asking for its box also fails.
        if (c.frame == 9) {
            EXPECT_EQ(GetSpriteFrameBox(&bank, 9, &x, &y, &w, &h), nullptr);
        }
    }
}

// The frame carries two identical 8-bit tiles. In quad mode they share one vertex load and give
// two 0xB1 commands, with no 0xE4 rectangle at all.
TEST_F(SpritesTest, QuadModeBatchesEachTileAndFlushesAfterTheFrame)
{
    testdata::SpriteFrameArt two = Frame(8, 4, 4, 0, 0);
    two.tiles.push_back(two.tiles[0]);
    const SpriteBank bank = InRam(testdata::BuildSpriteBank({two}));
    BeginSprites(&dl);
    SetSpriteQuadMode(&dl, 3);
    DrawSprite(&dl, &bank, 0, 0, 0, 0x10000);
    EXPECT_EQ(CountOpcode(Written(), 0x04), 1u) << "one vertex load for both tiles";
    EXPECT_EQ(CountOpcode(Written(), 0xB1), 2u);
    EXPECT_EQ(CountOpcode(Written(), 0xE4), 0u);
}

}  // namespace
