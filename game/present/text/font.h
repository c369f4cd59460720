// The font bank and the glyph lookup.
//
// "bulk/data/font.bin" holds every glyph of the game's text as a 4-bit
// bitmap, in several pixel sizes and typefaces for each range of character
// codes. The file is little-endian and is used as stored: LoadFont copies it
// into the arena once and checks every count and offset against its size;
// a bank that fails the check (or a missing file) is refused and every
// lookup then finds no glyph, so text draws nothing. Offsets stay offsets in
// memory and are resolved against the bank's base when used.
//
// FindGlyph picks, for a character, the glyph of the size entry that best
// matches the printer's size and typeface (FontSizeCost), and composes
// accented Latin-1 letters that no range covers from a base glyph and an
// accent glyph kept in private-use codes.
#pragma once

#include <cstdint>

#include "render/gbi_command.h"

struct FontHeader {
    uint16_t rangeCount;  // +0
    uint16_t unused;      // +2
    uint32_t ranges;      // +4 offset of the range table
};
static_assert(sizeof(FontHeader) == 8);

struct FontRange {
    uint16_t firstCode;  // +0
    uint16_t count;      // +2
    uint16_t sizeCount;  // +4
    uint16_t unused;     // +6
    uint32_t sizes;      // +8 offset of the size entries
};
static_assert(sizeof(FontRange) == 12);

struct FontSizeEntry {
    uint8_t typeface;     // +0
    uint8_t pixelSize;    // +1 never 0
    uint16_t glyphCount;  // +2 at least the range's count
    uint32_t glyphs;      // +4 offset of the glyph records
};
static_assert(sizeof(FontSizeEntry) == 8);

struct FontGlyph {
    uint8_t width;    // +0 the advance in pixels
    uint8_t height;   // +1
    uint8_t rise;     // +2 rows from the bitmap's top down to the baseline
    uint8_t unused;   // +3
    uint32_t bitmap;  // +4 offset: height rows of 4-bit texels, rows padded to 16 texels
};
static_assert(sizeof(FontGlyph) == 8);

inline constexpr int kComposedGlyphs = 59;

// Loads the bank from the data image (called once at start-up) and resets
// the printer.
void LoadFont();
// Checks a bank in memory and, when it is sound, makes it the font; false
// (and no font) otherwise. The bank must stay in place while it is used.
bool UseFontBank(const uint8_t* bank, uint32_t size);
// True when every count and offset of the bank lies inside size.
bool FontBankIsSound(const uint8_t* bank, uint32_t size);

// The glyph of a character (null for a space or a character without one),
// its scale (16.16: printer size / pixel size) and, when asked, the accent
// glyph drawn over it.
const FontGlyph* FindGlyph(uint16_t character, uint32_t* scale, const FontGlyph** accent);
uint32_t FontSizeCost(const FontSizeEntry* entry);
// Forgets the last range found (the printer's size or typeface changed).
void ClearFontMemo();
// Console address of a glyph's bitmap.
uint32_t GlyphBitmapAddress(const FontGlyph* glyph);

// The display list BeginText calls, and the palette it selects: 16 rows of
// 16 entries, entry i of row p holding the bytes i (p + 2) and 0xFF.
// LinkTextSetup fills the palette and puts its address into the list. The
// list's render mode is opaque: glyphs are cut out by their blank texels.
constexpr uint32_t kTextRenderMode = 0x00504240;
void LinkTextSetup();
extern GbiCommand g_TextSetupDL[7];
extern uint16_t g_TextPalette[256];
