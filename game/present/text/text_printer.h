// The text printer: 16-bit text drawn into a display list on the 320 x 240
// design screen.
//
// Callers bracket their text with BeginText and EndText and call PrintText in
// between with a directive string: each character of it is one directive that
// takes its arguments, in order, from the variable argument list (integers
// and colours as int or uint32_t, 'f' a double, 'a' a char pointer, 's' a
// uint16_t pointer, 'r' four ints). Text is collected glyph by glyph into a
// line, laid out by alignment and word wrap when the line is complete, and
// each glyph is drawn at once as a textured rectangle or queued in the glyph
// cache and drawn in batches.
//
// Directives: newline; a s b d i f # $ add text (ASCII, 16-bit, one
// character, decimal, two digits, two decimals, hexadecimal); c C l g set the
// colour, its red-green-blue, its alpha and the gradient's bottom colour; m
// the mode (bit 0 wrap; bits 1-2: 2 left, 4 right, 0 centred, 6 justified);
// t typeface; z size; p letter spacing; h line advance; r box and pen; x y
// pen; / \ drop shadow on and off. Any other character is ignored and takes
// no argument.
//
// The printer state (pen, box, colour, size, mode) carries from one PrintText
// to the next; the line buffer does not.
#pragma once

#include <cstdint>

#include "render/gbi_command.h"

inline constexpr uint32_t kLineGlyphs = 160;
inline constexpr uint32_t kLineLayoutThreshold = 120;
inline constexpr uint32_t kAsciiTextUnits = 128;

void BeginText(GbiCommand** dl);
void EndText(GbiCommand** dl);
void SetTextQuadMode(GbiCommand** dl, uint32_t depth);
void ClearTextQuadMode(GbiCommand** dl);

// The text printed until ClearTextFade is drawn at `alpha`: the environment
// colour carries it, render preset 11 makes it every glyph's alpha and
// preset 5 weighs the glyph's colour by it and adds the glyph to what lies
// under it, so at 0 the text draws nothing. Glyph shadows fade with it.
void SetTextFade(GbiCommand** dl, uint32_t alpha);
// SetTextFade with render preset 4 on as well: the glyphs take their colour
// from the primitive colour (set by the caller); their shadows stay black.
void SetTextFadeFromPrimitive(GbiCommand** dl, uint32_t alpha);
// The text printed until ClearTextFade is drawn over what lies under it at
// `alpha` (render preset 0), as a glyph's colour alpha asks and the text's
// opaque render mode drops: a black text darkens what lies under it, and at
// 0 draws nothing. The text queued before it is drawn first, as it was.
// Glyph shadows fade with it.
void SetTextFadeOver(GbiCommand** dl, uint32_t alpha);
// Draws the text queued so far (the glyph cache) while the presets are on,
// then turns them off.
void ClearTextFade(GbiCommand** dl);

// Quads queued in the quad batch from here to EndTranslucentQuads are drawn
// over what lies under them at `alpha` (times a text fade in force), which
// the text's opaque render mode would drop: glyph shadows, the menu
// banner's bar. The batch must hold nothing queued before.
void BeginTranslucentQuads(GbiCommand** dl, uint32_t alpha);
// Draws them and sets the text's modes again.
void EndTranslucentQuads(GbiCommand** dl);

// One character of a directive string and the argument it takes.
enum TextDirective : char {
    kDirectiveNewline = '\n',
    kDirectiveAscii = 'a',        // const char*
    kDirectiveText = 's',         // const uint16_t*
    kDirectiveCharacter = 'b',    // one 16-bit character
    kDirectiveDecimal = 'd',      // int
    kDirectiveTwoDigits = 'i',    // int, 0..99
    kDirectiveFixed2 = 'f',       // double, two decimals
    kDirectiveHex = '#',          // uint32_t
    kDirectiveHexToo = '$',       // the same
    kDirectiveColour = 'c',       // red-green-blue
    kDirectiveColourRgb = 'C',    // red-green-blue, alpha kept
    kDirectiveAlpha = 'l',        // alpha
    kDirectiveGradient = 'g',     // the gradient's bottom colour
    kDirectiveMode = 'm',         // wrap and alignment
    kDirectiveTypeface = 't',     // typeface number
    kDirectiveSize = 'z',         // size in pixels
    kDirectiveSpacing = 'p',      // letter spacing
    kDirectiveLineAdvance = 'h',  // line advance
    kDirectiveBox = 'r',          // x, y, width, height
    kDirectivePenX = 'x',         // pen x
    kDirectivePenY = 'y',         // pen y
    kDirectiveShadowOn = '/',     // no argument
    kDirectiveShadowOff = '\\',   // no argument
};

// Runs the directives; gives the pen's horizontal advance.
int16_t PrintText(GbiCommand** dl, const char* directives, ...);

// Width in pixels of a text at the current size and typeface; changes no
// printer state.
uint16_t TextWidth(const uint16_t* text);

void SetTextSize(uint8_t size);
void SetTypeface(uint8_t typeface);
void SetLetterSpacing(int8_t spacing);
void SetLineAdvance(uint8_t advance);
// Colour = rgb (red in bits 0-7) with alpha 0xFF; the gradient is dropped.
void SetTextColour(uint32_t rgb);
void SetGlyphBatching(uint32_t on);
void ResetTextState();
void TextFrameNoOp();

// The pen, for callers that continue where a text ended.
int16_t TextPenX();
int16_t TextPenY();
