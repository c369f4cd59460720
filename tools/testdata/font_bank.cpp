/*
 * Builds a binary font bank from hand-drawn art tables. Art strings of '#' and '.' are painted
 * into boolean ink grids. Cut turns a grid into a sized glyph: the tiny cut, the 8-pixel cut, the
 * bold 8-pixel cut or the 16-pixel cut of doubled rows. Bitmap packs a glyph at four bits per
 * texel, and BuildBank lays out the header, range table, size table, glyph records and pixels with
 * absolute little-endian offsets. BuildBank computes every section's offset from the counts before
 * writing, so the record sizes it writes must match those formulas.
 */
#include "tools/testdata/font_bank.h"

#include <initializer_list>
#include <iterator>
#include <span>
#include <string>

#include "tools/testdata/packed_file.h"

namespace testdata {
namespace {

// One glyph's art. FontGlyphInk paints the first string into cell row 2, and TinyCut paints it
// into row 1. An empty string leaves its row blank, and the widest string sets the cell's width.
struct GlyphArt {
    uint16_t code;
    std::initializer_list<const char*> rows;  // from the cap line down; rows 7 and 8 lie below the baseline
};

// Letters, digits and signs, from the cap line (cell row 2) down.
const GlyphArt kGlyphArt[] = {
    {'!', {"#", "#", "#", "#", "#", "", "#"}},
    {'"', {"#.#", "#.#"}},
    {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
    {'$', {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."}},
    {'%', {"##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"}},
    {'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
    {'\'', {"#", "#"}},
    {'(', {"..#", ".#.", "#..", "#..", "#..", ".#.", "..#"}},
    {')', {"#..", ".#.", "..#", "..#", "..#", ".#.", "#.."}},
    {'*', {"", "..#..", "#.#.#", ".###.", "#.#.#", "..#.."}},
    {'+', {"", "..#..", "..#..", "#####", "..#..", "..#.."}},
    {',', {"", "", "", "", "", "##", ".#", "#."}},
    {'-', {"", "", "", "####"}},
    {'.', {"", "", "", "", "", "##", "##"}},
    {'/', {"....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#...."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {':', {"", "##", "##", "", "##", "##"}},
    {';', {"", "##", "##", "", "##", ".#", "#."}},
    {'<', {"...#", "..#.", ".#..", "#...", ".#..", "..#.", "...#"}},
    {'=', {"", "", "####", "", "####"}},
    {'>', {"#...", ".#..", "..#.", "...#", "..#.", ".#..", "#..."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", "", "..#.."}},
    {'@', {".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".####"}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'[', {"###", "#..", "#..", "#..", "#..", "#..", "###"}},
    {'\\', {"#....", ".#...", ".#...", "..#..", "...#.", "...#.", "....#"}},
    {']', {"###", "..#", "..#", "..#", "..#", "..#", "###"}},
    {'^', {"..#..", ".#.#.", "#...#"}},
    {'_', {"", "", "", "", "", "", "", "#####"}},
    {'`', {"#.", ".#"}},
    {'a', {"", "", ".###.", "....#", ".####", "#...#", ".####"}},
    {'b', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####."}},
    {'c', {"", "", ".###.", "#....", "#....", "#...#", ".###."}},
    {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"}},
    {'e', {"", "", ".###.", "#...#", "#####", "#....", ".###."}},
    {'f', {"..##", ".#..", "####", ".#..", ".#..", ".#..", ".#.."}},
    {'g', {"", "", ".####", "#...#", "#...#", ".####", "....#", "#...#", ".###."}},
    {'h', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#"}},
    {'i', {"#", "", "#", "#", "#", "#", "#"}},
    {'j', {"..#", "", "..#", "..#", "..#", "..#", "..#", "#.#", ".#."}},
    {'k', {"#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#"}},
    {'l', {"##", ".#", ".#", ".#", ".#", ".#", ".##"}},
    {'m', {"", "", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
    {'n', {"", "", "####.", "#...#", "#...#", "#...#", "#...#"}},
    {'o', {"", "", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'p', {"", "", "####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'q', {"", "", ".####", "#...#", "#...#", ".####", "....#", "....#", "....#"}},
    {'r', {"", "", "#.##", "##..", "#...", "#...", "#..."}},
    {'s', {"", "", ".####", "#....", ".###.", "....#", "####."}},
    {'t', {".#..", ".#..", "####", ".#..", ".#..", ".#..", "..##"}},
    {'u', {"", "", "#...#", "#...#", "#...#", "#...#", ".####"}},
    {'v', {"", "", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'w', {"", "", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
    {'x', {"", "", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    {'y', {"", "", "#...#", "#...#", "#...#", ".####", "....#", "#...#", ".###."}},
    {'z', {"", "", "#####", "...#.", "..#..", ".#...", "#####"}},
    {'{', {"..#", ".#.", ".#.", "#..", ".#.", ".#.", "..#"}},
    {'|', {"#", "#", "#", "#", "#", "#", "#"}},
    {'}', {"#..", ".#.", ".#.", "..#", ".#.", ".#.", "#.."}},
    {'~', {"", "", ".#..#", "#.##."}},
    {0xF00D, {"", "", "..#", "..#", "..#", "..#", "..#"}},
    {0xF00E, {".##.", "#..#", "#..#", "#.#.", "#..#", "#..#", "#.#."}},
    {0xF00F, {".#.", "#.#", ".#."}},
    {0xF010, {"#", "", "#", "#", "#", "#", "#"}},
    {0xF011, {"..#..", "", "..#..", ".#...", "#....", "#...#", ".###."}},
};

// The 16-pixel cut's figures, a column narrower than the 8-pixel ones: a
// time at the results' size 16 then stands clear of its drop shadow within
// the forty pixels the narrowest results columns leave it.
const GlyphArt kNarrowFigureArt[] = {
    {'0', {".##.", "#..#", "#.##", "##.#", "#..#", "#..#", ".##."}},
    {'1', {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'2', {".##.", "#..#", "...#", "..#.", ".#..", "#...", "####"}},
    {'3', {"###.", "...#", "...#", ".##.", "...#", "...#", "###."}},
    {'4', {"..#.", ".##.", "#.#.", "#.#.", "####", "..#.", "..#."}},
    {'5', {"####", "#...", "###.", "...#", "...#", "#..#", ".##."}},
    {'6', {".##.", "#...", "#...", "###.", "#..#", "#..#", ".##."}},
    {'7', {"####", "...#", "..#.", "..#.", ".#..", ".#..", ".#.."}},
    {'8', {".##.", "#..#", "#..#", ".##.", "#..#", "#..#", ".##."}},
    {'9', {".##.", "#..#", "#..#", ".###", "...#", "..#.", ".#.."}},
};

// The smallest cut (pixel size 5, the title's line): capitals, digits and
// the common signs drawn afresh three pixels wide and five high (M, N and W
// wider), small letters in the capitals' art. Other codes take rows 2, 4, 5,
// 6 and 8 of their 8-pixel art.
const GlyphArt kTinyArt[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
    {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}},
    {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}},
    {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},
    {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
    {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#...#", "#...#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {'0', {"###", "#.#", "#.#", "#.#", "###"}},
    {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"##.", "..#", ".#.", "#..", "###"}},
    {'3', {"##.", "..#", ".#.", "..#", "##."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}},
    {'5', {"###", "#..", "##.", "..#", "##."}},
    {'6', {".##", "#..", "###", "#.#", "###"}},
    {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}},
    {'9', {"###", "#.#", "###", "..#", "##."}},
    {'.', {"", "", "", "", "#"}},
    {',', {"", "", "", "#", "#"}},
    {'!', {"#", "#", "#", "", "#"}},
    {'?', {"##.", "..#", ".#.", "", ".#."}},
    {':', {"", "#", "", "#", ""}},
    {'-', {"", "", "###", "", ""}},
    {'\'', {"#", "#", "", "", ""}},
    {'"', {"#.#", "#.#", "", "", ""}},
    {'/', {"..#", "..#", ".#.", "#..", "#.."}},
    {'(', {".#", "#.", "#.", "#.", ".#"}},
    {')', {"#.", ".#", ".#", ".#", "#."}},
    {'+', {"", ".#.", "###", ".#.", ""}},
    {'%', {"#.#", "..#", ".#.", "#..", "#.#"}},
    {'=', {"", "###", "", "###", ""}},
};
// TinyCut paints the five tiny rows into rows 1 to 5 of a seven-row cell, leaving rows 0 and 6
// blank, and reports kTinyBaseline as every tiny glyph's rise.
constexpr size_t kTinyRows = 7, kTinyBaseline = 6;

// Accent marks: over capitals in cell rows 0-1, over small letters in rows
// 2-3; the cedilla hangs below the baseline for both.
const char* const kAccentArt[6][2] = {
    {".#...", "..#.."},  // grave
    {"...#.", "..#.."},  // acute
    {"..#..", ".#.#."},  // circumflex
    {".#..#", "#.##."},  // tilde
    {".#.#.", "....."},  // diaeresis
    {"..#..", ".#.#."},  // ring
};
// AccentInk paints these two strings into cell rows 9 and 10, the last two rows of the 11-row
// cell.
const char* const kCedillaArt[2] = {"..#..", ".##.."};

// kAsciiCount is 0x7E - 0x21 + 1 = 94, the codes '!' through '~'.
constexpr uint16_t kFirstAscii = 0x21, kAsciiCount = 0x7E - 0x21 + 1;
// 0x12 is 18 codes, 0xF000 to 0xF011: AccentInk draws 0xF000 to 0xF00C, and the last five come
// from kGlyphArt.
constexpr uint16_t kFirstPrivate = 0xF000, kPrivateCount = 0x12;

using Ink = std::vector<std::vector<bool>>;

// Returns kFontCellRows (11) rows of width cleared columns; each art table paints into cells of
// this shape.
Ink EmptyCell(size_t width)
{
    return Ink(kFontCellRows, std::vector<bool>(width, false));
}

// Sets a column to true for '#' and to false for any other character. It stops at the end of the
// string or at the cell's width, so longer art is clipped, and the columns past a shorter string
// keep their old value. The row index is not checked and must be below ink.size().
void Paint(Ink& ink, size_t row, const char* art)
{
    for (size_t x = 0; art[x] != 0 && x < ink[row].size(); ++x)
        ink[row][x] = art[x] == '#';
}

// Precondition: code lies in 0xF000 to 0xF00C, which FontGlyphInk checks. 0xF006 is the cedilla,
// 0xF000 to 0xF005 index kAccentArt at rows 0-1, and 0xF007 to 0xF00C index it again at rows 2-3.
// For example, 0xF008 is small, gives accent index 1 and paints rows 2 and 3.
Ink AccentInk(uint16_t code)
{
    Ink ink = EmptyCell(5);
    if (code == 0xF006) {
        Paint(ink, 9, kCedillaArt[0]);
        Paint(ink, 10, kCedillaArt[1]);
        return ink;
    }
    const bool small = code >= 0xF007;
    const int accent = code - (small ? 0xF007 : 0xF000);
    const size_t top = small ? 2 : 0;
    Paint(ink, top, kAccentArt[accent][0]);
    Paint(ink, top + 1, kAccentArt[accent][1]);
    return ink;
}

// Returns one past the rightmost set column in any row, or 0 for blank ink. Blank columns on the
// left are counted: the '1' art ".#.", "##.", "###" gives 3.
size_t InkWidth(const Ink& ink)
{
    size_t width = 0;
    for (const auto& row : ink)
        for (size_t x = 0; x < row.size(); ++x)
            if (row[x])
                width = x + 1 > width ? x + 1 : width;
    return width;
}

// width is the advance, meaning the ink width plus blank gap columns; height is the number of ink
// rows; rise is the row count from the top to the baseline. Ink rows may be narrower or wider than
// width, and Bitmap pads or clips them.
struct Glyph {
    uint8_t width = 0, height = 0, rise = 0;
    Ink ink;  // height rows
};

// Small letters take their capital's tiny art. Codes without tiny art take five rows of their
// 8-pixel ink, clipped to five columns. A code with neither returns an all-zero Glyph with no ink.
// For example, tiny 'A' has ink 3 columns wide, so its width is 6; 'M' has ink 5 wide, so its
// width is 8.
Glyph TinyCut(uint16_t code)
{
    const uint16_t art = code >= 'a' && code <= 'z' ? static_cast<uint16_t>(code - 'a' + 'A') : code;
    Ink ink(kTinyRows, std::vector<bool>(5, false));
    bool drawn = false;
    for (const GlyphArt& tiny : kTinyArt) {
        if (tiny.code != art)
            continue;
        size_t y = 1;
        for (const char* row : tiny.rows)
            Paint(ink, y++, row);
        drawn = true;
    }
    if (!drawn) {
        // Uses the default pixel size 8, so the digits here come from kGlyphArt, not the narrow
        // figures.
        const Ink base = FontGlyphInk(code);
        if (base.empty())
            return {};
        constexpr size_t kRows[5] = {2, 4, 5, 6, 8};
        for (size_t y = 0; y < 5; ++y)
            for (size_t x = 0; x < 5 && x < base[kRows[y]].size(); ++x)
                ink[y + 1][x] = base[kRows[y]][x];
    }
    Glyph g;
    // Adds three blank columns after the ink as spacing.
    g.width = static_cast<uint8_t>(InkWidth(ink) + 3);
    g.height = static_cast<uint8_t>(kTinyRows);
    g.rise = static_cast<uint8_t>(kTinyBaseline);
    g.ink = ink;
    return g;
}

// Scale 0 goes to TinyCut. Scale 2 reads the 16-pixel ink, whose digits are narrower, and doubles
// each row. Typeface 1 is bold: each inked pixel is copied one column right. Unknown codes return
// the zero Glyph, which Bitmap turns into no bytes.
Glyph Cut(uint16_t code, int typeface, int scale)
{
    if (scale == 0)
        return TinyCut(code);
    Ink base = FontGlyphInk(code, scale == 2 ? 16 : 8);
    Glyph g;
    if (base.empty())
        return g;
    // The 16-pixel cut (scale 2) is narrow: the 8-pixel glyphs twice as tall
    // and no wider (a capital five pixels wide, fourteen high), its figures
    // narrower still.
    const size_t ink = InkWidth(base);
    // Row 0 has the art's full width, because EmptyCell sized every row alike. Bold adds one
    // column so that x + 1 stays in range.
    size_t columns = base[0].size() + (typeface == 1 ? 1 : 0);
    Ink cut = EmptyCell(columns);
    for (size_t y = 0; y < base.size(); ++y)
        for (size_t x = 0; x < base[y].size(); ++x)
            if (base[y][x]) {
                cut[y][x] = true;
                if (typeface == 1)
                    cut[y][x + 1] = true;
            }
    // The 16-pixel cell starts at the cap line unless the glyph inks the
    // rows above it (the capitals' accents), so rows of text at size 16 stand
    // clear of what is drawn between them.
    size_t skip = 0;
    // At scale 2 the rows above the cap line are dropped unless one of them has ink. For 'A',
    // capLine is 11 - 9 = 2 and both rows are blank, so skip is 2, giving 18 output rows, rise (9
    // - 2) * 2 = 14 and width 5 + 4 = 9. The capitals' accents 0xF000 to 0xF005 ink row 0, so they
    // keep all 22 rows.
    if (scale == 2) {
        const size_t capLine = kFontCellRows - kFontRowsFromCapLine;
        skip = capLine;
        // Once any row above the cap line is inked, skip stays 0 for the remaining rows.
        for (size_t y = 0; y < capLine; ++y)
            skip = InkWidth(Ink{cut[y]}) != 0 ? 0 : skip;
    }
    // Output row y reads source row y / scale + skip, so at scale 1 the cell is copied as it is,
    // and at scale 2 each source row appears twice.
    g.ink = Ink((cut.size() - skip) * scale, std::vector<bool>(columns, false));
    for (size_t y = 0; y < g.ink.size(); ++y)
        for (size_t x = 0; x < g.ink[y].size(); ++x)
            g.ink[y][x] = cut[y / scale + skip][x];
    const size_t inkWidth = ink + (typeface == 1 ? 1 : 0);
    // Bold 'A' at scale 1 has ink 5 + 1, giving width 9, height 11 and rise 9.
    g.width = static_cast<uint8_t>(inkWidth + (scale == 2 ? kFontGapColumns16 : 3));
    g.height = static_cast<uint8_t>((kFontCellRows - skip) * scale);
    g.rise = static_cast<uint8_t>((kFontBaseline - skip) * scale);
    return g;
}

std::vector<uint8_t> Bitmap(const Glyph& g)
{
    // Rounds each row up to a multiple of 16 texels, two texels per byte, with the even column in
    // the high nibble and inked texels set to 0xF. Width 9 gives 16 texels, or 8 bytes a row; at
    // height 18 that is 144 bytes. Width 0 yields an empty vector.
    const size_t rowTexels = (g.width + 15u) & ~15u;
    std::vector<uint8_t> bytes(rowTexels / 2 * g.height, 0);
    for (size_t y = 0; y < g.height; ++y)
        for (size_t x = 0; x < g.ink[y].size() && x < rowTexels; ++x)
            if (g.ink[y][x])
                bytes[y * rowTexels / 2 + x / 2] |= x % 2 == 0 ? 0xF0 : 0x0F;
    return bytes;
}

// scale selects the cut in Cut: 0 is tiny, 1 is the 8-pixel cell and 2 is doubled rows. pixelSize
// is only written into the bank's size entries.
struct SizeCut {
    uint8_t typeface, pixelSize;
    int scale;
};
// Scale 0 is the tiny cut. It comes last, so a size as far from 5 as from 8
// takes the 8-pixel glyphs.
constexpr SizeCut kSizes[] = {{0, 8, 1}, {0, 16, 2}, {1, 8, 1}, {0, 5, 0}};
// A run of count consecutive codes starting at first, each stored in every size entry.
struct RangeDef {
    uint16_t first, count;
};
constexpr RangeDef kRanges[] = {{kFirstAscii, kAsciiCount}, {kFirstPrivate, kPrivateCount}};

}  // namespace

// Accent codes get 5-column ink from AccentInk. At pixel size 16, digits use kNarrowFigureArt;
// every other size and code searches kGlyphArt. The art is painted from cell row 2, and a nine-row
// art such as 'g' reaches row 10, the last row of the cell. A code without art returns an empty
// vector.
Ink FontGlyphInk(uint16_t code, uint8_t pixelSize)
{
    if (code >= 0xF000 && code <= 0xF00C)
        return AccentInk(code);
    const bool narrow = pixelSize == 16 && code >= '0' && code <= '9';
    for (const GlyphArt& art :
         narrow ? std::span<const GlyphArt>(kNarrowFigureArt) : std::span<const GlyphArt>(kGlyphArt)) {
        if (art.code != code)
            continue;
        size_t width = 0;
        for (const char* row : art.rows)
            width = std::string(row).size() > width ? std::string(row).size() : width;
        Ink ink = EmptyCell(width);
        size_t y = 2;
        for (const char* row : art.rows)
            Paint(ink, y++, row);
        return ink;
    }
    return {};
}

namespace {

// Layout: an 8-byte header (range count, 0, range table offset); 12 bytes per range (first, count,
// size count, 0, offset of its size entries); 8 bytes per size entry (typeface, pixel size, glyph
// count, record offset); 8 bytes per glyph record (width, height, rise, 0, bitmap offset); then
// the bitmaps. For the full bank, the size table is at 32, the records at 96 and the bitmaps at 96
// + 8 * 448 = 3680.
std::vector<uint8_t> BuildBank(const RangeDef* rangeDefs, size_t rangeCount, const SizeCut* sizeCuts,
                               size_t sizeCount)
{
    const size_t rangeTable = 8;
    const size_t sizeTable = rangeTable + 12 * rangeCount;
    size_t glyphTable = sizeTable + 8 * sizeCount * rangeCount;
    size_t glyphRecords = 0;
    for (size_t i = 0; i < rangeCount; ++i)
        glyphRecords += rangeDefs[i].count * sizeCount;
    size_t bitmaps = glyphTable + 8 * glyphRecords;

    std::vector<uint8_t> bank;
    PutLe16(bank, static_cast<uint16_t>(rangeCount));
    PutLe16(bank, 0);
    PutLe32(bank, static_cast<uint32_t>(rangeTable));
    // Each section is filled in its own buffer and appended in order, so each section is
    // contiguous at the offset computed above. Ranges run in the outer loop and sizes in the inner
    // loop, which is the order that sizeTable + 8 * sizeCount * r assumes.
    std::vector<uint8_t> sizes, glyphs, pixels;
    size_t nextGlyph = glyphTable;
    for (size_t r = 0; r < rangeCount; ++r) {
        PutLe16(bank, rangeDefs[r].first);
        PutLe16(bank, rangeDefs[r].count);
        PutLe16(bank, static_cast<uint16_t>(sizeCount));
        PutLe16(bank, 0);
        PutLe32(bank, static_cast<uint32_t>(sizeTable + 8 * sizeCount * r));
        for (size_t c = 0; c < sizeCount; ++c) {
            const SizeCut& cut = sizeCuts[c];
            sizes.push_back(cut.typeface);
            sizes.push_back(cut.pixelSize);
            PutLe16(sizes, rangeDefs[r].count);
            PutLe32(sizes, static_cast<uint32_t>(nextGlyph));
            nextGlyph += 8u * rangeDefs[r].count;
            for (uint16_t i = 0; i < rangeDefs[r].count; ++i) {
                const Glyph g = Cut(static_cast<uint16_t>(rangeDefs[r].first + i), cut.typeface, cut.scale);
                const std::vector<uint8_t> bits = Bitmap(g);
                glyphs.push_back(g.width);
                glyphs.push_back(g.height);
                glyphs.push_back(g.rise);
                glyphs.push_back(0);
                // A glyph's bitmap offset is the start of the bitmaps plus the pixel bytes already
                // written, so glyphs are stored in the same order as their records.
                PutLe32(glyphs, static_cast<uint32_t>(bitmaps + pixels.size()));
                pixels.insert(pixels.end(), bits.begin(), bits.end());
            }
        }
    }
    bank.insert(bank.end(), sizes.begin(), sizes.end());
    bank.insert(bank.end(), glyphs.begin(), glyphs.end());
    bank.insert(bank.end(), pixels.begin(), pixels.end());
    return bank;
}

}  // namespace

// Both ranges in all four size entries: 112 codes, giving 448 glyph records.
std::vector<uint8_t> BuildFontBank()
{
    return BuildBank(kRanges, std::size(kRanges), kSizes, std::size(kSizes));
}

std::vector<uint8_t> BuildSmallFontBank()
{
    // Codes 'A' to 'E' plus 0xF001. Passing 2 as the size count keeps only the first two entries
    // of kSizes, typeface 0 at sizes 8 and 16. The size table is at 32, 12 records start at 64,
    // and the bitmaps start at 160.
    constexpr RangeDef ranges[] = {{'A', 5}, {0xF001, 1}};
    return BuildBank(ranges, std::size(ranges), kSizes, 2);
}

}  // namespace testdata
