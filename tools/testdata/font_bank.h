// The font bank "bulk/data/font.bin": a small hand-drawn bitmap font in the
// bank's own format.
//
// Two ranges: the printable ASCII codes and the private-use codes U+F000 to
// U+F011 (the accents over capitals and small letters, the dotless i, sharp
// s, degree sign and the inverted exclamation and question marks), each in
// four size entries: typeface 0 at pixel sizes 8 and 16 (the 8-pixel
// glyphs twice as tall, no wider), typeface 1 at pixel size 8 (a bold cut)
// and typeface 0 at pixel size 5 (a three-by-five cut, legible on the title
// screen).
// Letters are five pixels wide and seven high on an 11-row cell whose
// baseline is row 9.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

inline constexpr uint8_t kFontCellRows = 11;
inline constexpr uint8_t kFontBaseline = 9;
// Rows from the cap line to the foot of the cell (the two rows above the cap
// line hold only the capitals' accents).
inline constexpr uint8_t kFontRowsFromCapLine = 9;
// Blank columns at the right of a 16-pixel cell: under the printer's
// spacing of -2 a glyph's drop shadow (two columns at that size) ends before
// the next glyph's ink, so the figures of the results' times stay apart.
inline constexpr uint8_t kFontGapColumns16 = 4;

// The ink of one glyph at pixel size 8 (or 16, whose figures are narrower;
// its glyphs are drawn twice as tall): kFontCellRows rows of '#' and '.'.
std::vector<std::vector<bool>> FontGlyphInk(uint16_t code, uint8_t pixelSize = 8);

std::vector<uint8_t> BuildFontBank();
// The same format with only "A" to "E" and the acute accent, at sizes 8 and
// 16 (a small seed for the fuzz target).
std::vector<uint8_t> BuildSmallFontBank();

}  // namespace testdata
