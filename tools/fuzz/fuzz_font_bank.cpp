// Font bank: an arbitrary bank must be refused or read without a read
// outside it, and an accepted bank must give glyphs whose bitmaps lie inside.
//
// Input: the printer size, the typeface, then the bank.
#include "present/text/font.h"
#include "present/text/text_printer.h"
#include "present/text/text_state.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t textSize = in.U8();
    const uint8_t typeface = in.U8();
    const auto bank = fuzz::ExactCopy(in.Rest(), in.RestSize());
    const auto bankSize = static_cast<uint32_t>(in.RestSize());
    const bool accepted = UseFontBank(in.RestSize() ? bank.get() : nullptr, bankSize);
    if (accepted != FontBankIsSound(bank.get(), bankSize))
        fuzz::Finding();
    SetTextSize(textSize);
    SetTypeface(typeface);
    static const uint16_t kCodes[] = {'A', 'z', ' ', '0', 0xC9, 0xE9, 0xDF, 0xF000, 0xF011, 0xFFC6, 0x7F, 0};
    for (uint16_t c : kCodes) {
        uint32_t scale = 0;
        const FontGlyph* accent = nullptr;
        const FontGlyph* glyph = FindGlyph(c, &scale, &accent);
        if (glyph && !accepted)
            fuzz::Finding();
        for (const FontGlyph* g : {glyph, accent}) {
            if (!g)
                continue;
            const auto* p = reinterpret_cast<const uint8_t*>(g);
            if (p < bank.get() || p + sizeof(FontGlyph) > bank.get() + bankSize)
                fuzz::Finding();
            const uint64_t bitmapEnd =
                uint64_t{g->bitmap} + uint64_t{(g->width + 15u) & ~15u} / 2 * g->height;
            if (bitmapEnd > bankSize)
                fuzz::Finding();
        }
    }
    static const uint16_t kText[] = {'H', 'i', 0xE9, ' ', 0xF00D, 0};
    TextWidth(kText);
    UseFontBank(nullptr, 0);
    return 0;
}
