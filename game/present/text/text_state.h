// The text printer's state, shared by the printer, the font lookup and the
// glyph cache of this folder (callers go through text_printer.h).
#pragma once

#include <cstdint>

#include "render/gbi_command.h"

struct FontGlyph;

struct TextPrinterState {
    uint32_t lineAdvance;   // added to pen y at each new line
    uint32_t secondColour;  // bottom colour of the quad path's gradient; kNoSecondColour = none
    int16_t penX, penY;     // pen y is the baseline
    uint32_t quadDepth;
    uint32_t shadow;
    uint32_t size;  // pixels, 0 to 255
    int16_t boxWidth;
    int16_t boxX, boxY;
    uint32_t widthClass;  // 1 to 3, the drop-shadow offset
    uint32_t colour;      // red in bits 0-7 ... alpha in bits 24-31
    int16_t boxHeight;
    int32_t letterSpacing;
    uint32_t quadFlag;
    uint32_t batching;
    uint8_t mode;  // bit 0 wrap; bits 1-2 alignment
    uint32_t typeface;
};

inline constexpr uint32_t kNoSecondColour = 0xFF00FF;

extern TextPrinterState g_TextState;

// Draws one glyph at once and gives its scaled width (the glyph cache's
// flush draws through it too).
int32_t DrawGlyph(GbiCommand** dl, const FontGlyph* glyph, uint32_t scale, int32_t x, int32_t y,
                  uint32_t colour);

// The printer's visible window: glyphs outside it are skipped.
inline bool GlyphOnScreen(int32_t x, int32_t y)
{
    return x >= -320 && x <= 640 && y >= -240 && y <= 480;
}
