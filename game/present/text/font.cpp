/*
 * Loads the glyph bank from the data image into the arena, checks that every count and offset in
 * it stays inside it, then answers glyph lookups from the bank in place. FindGlyph searches the
 * ranges for a character, picks the size entry with the lowest FontSizeCost, and remembers that
 * range and entry so later characters of the same range skip the search. Accented Latin-1 letters
 * that no range covers are composed through the table below. The bank pointer and the memo are
 * shared state: UseFontBank clears both before checking a bank, so a refused bank leaves no font
 * at all.
 */
#include "present/text/font.h"

#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/rom_image.h"
#include "data/rom_transfer.h"
#include "present/text/text_printer.h"
#include "present/text/text_state.h"
#include "render/gbi_builders.h"
#include "render/text_texels.h"

namespace {

const uint8_t* g_FontBank = nullptr;
uint32_t g_FontBankSize = 0;

// The last range found and its chosen size entry.
const FontRange* g_MemoRange = nullptr;
// Set together with g_MemoRange, and only to a range that has size entries. It is not checked
// again against the printer's size or typeface, so a change to either must go through
// ClearFontMemo.
const FontSizeEntry* g_MemoSize = nullptr;

struct ComposedGlyph {
    uint16_t character;
    uint16_t base;
    uint16_t accent;  // 0: the base alone
};

constexpr uint16_t kGrave = 0xF000, kAcute = 0xF001, kCircumflex = 0xF002, kTilde = 0xF003,
                   kDiaeresis = 0xF004, kRing = 0xF005, kCedilla = 0xF006;
constexpr uint16_t kLowerOffset = 7;  // lower-case accents follow the upper-case ones
constexpr uint16_t kDotlessI = 0xF00D, kSharpS = 0xF00E, kDegree = 0xF00F, kInvertedExclamation = 0xF010,
                   kInvertedQuestion = 0xF011;

constexpr uint16_t Lower(uint16_t accent)
{
    // Lower(kGrave) is 0xF007 and Lower(kRing) 0xF00C; a lower cedilla would be 0xF006 + 7 =
    // 0xF00D, which is kDotlessI, so the cedilla is kept as it is.
    return accent == kCedilla ? kCedilla : static_cast<uint16_t>(accent + kLowerOffset);
}

// Every base is an ASCII code or a private-use code, and none of them is a row's character, so
// composing never goes more than one level deep.
constexpr ComposedGlyph g_ComposedGlyphTable[kComposedGlyphs] = {
    {0xA1, kInvertedExclamation, 0},
    {0xB0, kDegree, 0},
    {0xB4, 0x27, 0},
    {0xBA, kDegree, 0},
    {0xBF, kInvertedQuestion, 0},
    {0xC0, 'A', kGrave},
    {0xC1, 'A', kAcute},
    {0xC2, 'A', kCircumflex},
    {0xC3, 'A', kTilde},
    {0xC4, 'A', kDiaeresis},
    {0xC5, 'A', kRing},
    {0xC7, 'C', kCedilla},
    {0xC8, 'E', kGrave},
    {0xC9, 'E', kAcute},
    {0xCA, 'E', kCircumflex},
    {0xCB, 'E', kDiaeresis},
    {0xCC, 'I', kGrave},
    {0xCD, 'I', kAcute},
    {0xCE, 'I', kCircumflex},
    {0xCF, 'I', kDiaeresis},
    {0xD1, 'N', kTilde},
    {0xD2, 'O', kGrave},
    {0xD3, 'O', kAcute},
    {0xD4, 'O', kCircumflex},
    {0xD5, 'O', kTilde},
    {0xD6, 'O', kDiaeresis},
    {0xD9, 'U', kGrave},
    {0xDA, 'U', kAcute},
    {0xDB, 'U', kCircumflex},
    {0xDC, 'U', kDiaeresis},
    {0xDD, 'Y', kAcute},
    {0xDF, kSharpS, 0},
    {0xE0, 'a', Lower(kGrave)},
    {0xE1, 'a', Lower(kAcute)},
    {0xE2, 'a', Lower(kCircumflex)},
    {0xE3, 'a', Lower(kTilde)},
    {0xE4, 'a', Lower(kDiaeresis)},
    {0xE5, 'a', Lower(kRing)},
    {0xE7, 'c', Lower(kCedilla)},
    {0xE8, 'e', Lower(kGrave)},
    {0xE9, 'e', Lower(kAcute)},
    {0xEA, 'e', Lower(kCircumflex)},
    {0xEB, 'e', Lower(kDiaeresis)},
    {0xEC, kDotlessI, Lower(kGrave)},
    {0xED, kDotlessI, Lower(kAcute)},
    {0xEE, kDotlessI, Lower(kCircumflex)},
    {0xEF, kDotlessI, Lower(kDiaeresis)},
    {0xF1, 'n', Lower(kTilde)},
    {0xF2, 'o', Lower(kGrave)},
    {0xF3, 'o', Lower(kAcute)},
    {0xF4, 'o', Lower(kCircumflex)},
    {0xF5, 'o', Lower(kTilde)},
    {0xF6, 'o', Lower(kDiaeresis)},
    {0xF9, 'u', Lower(kGrave)},
    {0xFA, 'u', Lower(kAcute)},
    {0xFB, 'u', Lower(kCircumflex)},
    {0xFC, 'u', Lower(kDiaeresis)},
    {0xFD, 'y', Lower(kAcute)},
    {0xFF, 'y', Lower(kDiaeresis)},
};

// Whether count records of size bytes at offset lie inside the bank, on a
// 4-byte boundary (the records are read in place).
bool RecordsFit(uint32_t offset, uint32_t count, uint32_t size, uint32_t bankSize)
{
    // Widened to 64 bits so a huge count cannot wrap the end back inside the bank: offset 8, count
    // 0x40000000 and size 8 give 0x200000008, where 32 bits would give 8.
    uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) * size;
    return offset % 4 == 0 && end <= bankSize;
}

template <typename T> const T* At(const uint8_t* bank, uint32_t offset)
{
    return reinterpret_cast<const T*>(bank + offset);
}

bool GlyphIsSound(const uint8_t* bank, uint32_t size, const FontGlyph& glyph)
{
    // Rows are padded to 16 four-bit texels: width 20 rounds up to 32 texels, which is 16 bytes a
    // row, so a 10-row glyph needs 160 bytes from its offset.
    const uint64_t rowBytes = ((glyph.width + 15u) & ~15u) / 2;
    return static_cast<uint64_t>(glyph.bitmap) + rowBytes * glyph.height <= size;
}

bool SizeEntryIsSound(const uint8_t* bank, uint32_t size, const FontRange& range, const FontSizeEntry& entry)
{
    // A zero pixel size would divide by zero in GlyphOf. Fewer glyphs than the range's count would
    // let GlyphOf index past the records.
    if (entry.pixelSize == 0 || entry.glyphCount < range.count)
        return false;
    if (!RecordsFit(entry.glyphs, entry.glyphCount, sizeof(FontGlyph), size))
        return false;
    for (uint32_t g = 0; g < entry.glyphCount; ++g)
        if (!GlyphIsSound(bank, size, At<FontGlyph>(bank, entry.glyphs)[g]))
            return false;
    return true;
}

// The scale is the printer size over the pixel size in 16.16: size 12 drawn from 16-pixel glyphs
// gives 12 × 65536 / 16 = 0xC000, three quarters. The index is the character's distance from
// firstCode, which the soundness check keeps below glyphCount.
const FontGlyph* GlyphOf(const FontRange* range, const FontSizeEntry* entry, uint16_t character,
                         uint32_t* scale)
{
    *scale = static_cast<uint32_t>(static_cast<int32_t>(g_TextState.size << 16) / entry->pixelSize);
    return At<FontGlyph>(g_FontBank, entry->glyphs) + (character - range->firstCode);
}

const ComposedGlyph* FindComposed(uint16_t character)
{
    for (const ComposedGlyph& row : g_ComposedGlyphTable)
        if (row.character == character)
            return &row;
    return nullptr;
}

}  // namespace

CONSOLE_STATIC uint16_t g_TextPalette[256];

// The second word of entry 4 stays 0 until LinkTextSetup stores the palette's address in it.
CONSOLE_STATIC GbiCommand g_TextSetupDL[7] = {
    dl::PipeSync(),
    dl::SetOtherModeH(kModeCycleType, kCycleOne),
    dl::RenderMode(kTextRenderMode),
    dl::SetOtherModeH(kModeTlut, 0x0000C000),  // IA16
    dl::SetTlut256(0),                         // g_TextPalette, linked at load
    dl::SetOtherModeH(kModeTexturePersp, 0),   // perspective off
    dl::End(),
};

bool FontBankIsSound(const uint8_t* bank, uint32_t size)
{
    // A null bank, or one shorter than the header, is refused before anything in it is read.
    if (!bank || size < sizeof(FontHeader))
        return false;
    const auto* header = At<FontHeader>(bank, 0);
    if (!RecordsFit(header->ranges, header->rangeCount, sizeof(FontRange), size))
        return false;
    // Checking each range's size table and each entry's glyph table here is what lets FindGlyph
    // and GlyphOf index them later without bounds checks.
    for (uint32_t r = 0; r < header->rangeCount; ++r) {
        const FontRange& range = At<FontRange>(bank, header->ranges)[r];
        if (!RecordsFit(range.sizes, range.sizeCount, sizeof(FontSizeEntry), size))
            return false;
        for (uint32_t s = 0; s < range.sizeCount; ++s)
            if (!SizeEntryIsSound(bank, size, range, At<FontSizeEntry>(bank, range.sizes)[s]))
                return false;
    }
    return true;
}

bool UseFontBank(const uint8_t* bank, uint32_t size)
{
    // The memo and the old bank are dropped before the new bank is checked. If the new bank is
    // refused, no pointer into the old one remains and FindGlyph returns null.
    ClearFontMemo();
    g_FontBank = nullptr;
    g_FontBankSize = 0;
    SetTextTextureRange(0, 0);
    // mended: a missing bank (address 0, size 0) or one whose counts and
    // offsets run past its end was parsed anyway; it is now refused and the
    // printer finds no glyphs.
    if (!FontBankIsSound(bank, size)) {
        DebugPrintf("font bank refused: its records run past its %u bytes\n", size);
        return false;
    }
    g_FontBank = bank;
    g_FontBankSize = size;
    // Only a bank in console memory can be told apart by the texture address
    // the renderer sees.
    if (console::IsAddressable(bank))
        SetTextTextureRange(console::ToConsole(bank), size);
    return true;
}

void LinkTextSetup()
{
    // With p 0 and i 15 the entry is 15 × 2 | 0xFF00 = 0xFF1E. With p 15 and i 15 it is 255, the
    // largest product, so no product spills into the high byte.
    for (uint32_t p = 0; p < 16; ++p)
        for (uint32_t i = 0; i < 16; ++i)
            g_TextPalette[p * 16 + i] = static_cast<uint16_t>((i * (p + 2)) | 0xFF00);
    g_TextSetupDL[4].w1 = console::ToConsole(g_TextPalette);
}

void LoadFont()
{
    LinkTextSetup();

    const uint32_t size = g_RomFileSize[kRomFileFont];
    const uint32_t address = g_RomFileAddress[kRomFileFont];
    uint8_t* bank = nullptr;
    if (address != 0 && size != 0) {
        bank = static_cast<uint8_t*>(ArenaAlloc(size));
        RomCopy(address, bank, size);
    }
    // A missing file passes size 0, which FontBankIsSound refuses, so it ends as no font.
    UseFontBank(bank, bank ? size : 0);
    ResetTextState();
}

uint32_t GlyphBitmapAddress(const FontGlyph* glyph)
{
    // Only meaningful while a bank is in use, since the offset is resolved against the bank's
    // base.
    return console::ToConsole(g_FontBank + glyph->bitmap);
}

void ClearFontMemo()
{
    g_MemoRange = nullptr;
    g_MemoSize = nullptr;
}

uint32_t FontSizeCost(const FontSizeEntry* entry)
{
    const uint32_t s = g_TextState.size, p = entry->pixelSize;
    // A larger entry costs its excess and a smaller one twice its shortfall, so scaling down is
    // preferred over scaling up. Example: at size 12, entries of 15 and 10 pixels in the same
    // typeface cost 3 and 4, so the 15-pixel entry wins.
    uint32_t cost = p >= s ? p - s : 2 * (s - p);
    if (entry->typeface != g_TextState.typeface)
        cost += 256;
    return cost;
}

const FontGlyph* FindGlyph(uint16_t character, uint32_t* scale, const FontGlyph** accent)
{
    *scale = 0;
    if (accent)
        *accent = nullptr;
    if (character == ' ' || !g_FontBank)
        return nullptr;
    auto inRange = [character](const FontRange* range) {
        return character >= range->firstCode && character < range->firstCode + range->count;
    };
    // Its entry was chosen for the size and typeface that were current when the memo was set.
    if (g_MemoRange && inRange(g_MemoRange))
        return GlyphOf(g_MemoRange, g_MemoSize, character, scale);

    const auto* header = At<FontHeader>(g_FontBank, 0);
    for (uint32_t r = 0; r < header->rangeCount; ++r) {
        const FontRange* range = At<FontRange>(g_FontBank, header->ranges) + r;
        if (!inRange(range) || range->sizeCount == 0)
            continue;
        const FontSizeEntry* sizes = At<FontSizeEntry>(g_FontBank, range->sizes);
        const FontSizeEntry* best = sizes;
        // The strict less-than keeps the earliest of several equally costly entries.
        for (uint32_t s = 1; s < range->sizeCount; ++s)
            if (FontSizeCost(sizes + s) < FontSizeCost(best))
                best = sizes + s;
        g_MemoRange = range;
        g_MemoSize = best;
        return GlyphOf(range, best, character, scale);
    }

    // Only characters that no range covers reach this table, so a bank with its own glyph for a
    // Latin-1 letter overrides composition.
    const ComposedGlyph* row = FindComposed(character);
    if (!row)
        return nullptr;
    // The accent is looked up first with its own scale and then the base. The memo therefore ends
    // on the base's range, and the returned scale is the base's.
    if (accent && row->accent != 0) {
        uint32_t accentScale = 0;
        *accent = FindGlyph(row->accent, &accentScale, nullptr);
    }
    return FindGlyph(row->base, scale, nullptr);
}
