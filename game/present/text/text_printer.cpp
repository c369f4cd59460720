#include "present/text/text_printer.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "console/os/console_address.h"
#include "frontend/quad_batch.h"
#include "present/frame/game_frame.h"
#include "present/text/font.h"
#include "present/text/glyph_cache.h"
#include "present/text/text_state.h"
#include "present/text/text_strings.h"
#include "render/gbi_builders.h"

TextPrinterState g_TextState;

namespace {

struct PendingGlyph {
    const FontGlyph* glyph;   // null: a space or a character without a glyph
    const FontGlyph* accent;  // drawn over the glyph, or null
    uint32_t scale;           // 16.16
    uint32_t colour;
};

PendingGlyph g_PendingLine[kLineGlyphs];
uint16_t g_PendingCount = 0;

// The texture last selected since BeginText, and the palette row in force.
const FontGlyph* g_LastGlyph = nullptr;
int32_t g_LastAlpha = -1;
int32_t g_LastRow = -1;

// The alpha SetTextFade gave the text drawn until ClearTextFade; kNoFade
// while none is set.
constexpr int32_t kNoFade = -1;
int32_t g_TextFade = kNoFade;
// How the fade's text meets what lies under it.
enum class TextFadeKind {
    kAdded,           // presets 11 and 5: added at the environment alpha
    kAddedPrimitive,  // the same in the primitive colour (preset 4)
    kOver,            // preset 0: over what lies under it at the alpha
};
TextFadeKind g_TextFadeKind = TextFadeKind::kAdded;

constexpr uint16_t kLineFeed = 10;
constexpr uint16_t kCarriageReturn = 13;
constexpr int32_t kPenYLimit = 255;
constexpr uint32_t kShadowAlpha = 0x80;
constexpr uint32_t kShadowColour = kShadowAlpha << 24;  // black

TextPrinterState& S()
{
    return g_TextState;
}

int32_t BlankWidth()
{
    return static_cast<int32_t>(S().size / 4 + 6);
}

int32_t ScaledWidth(const FontGlyph* glyph, uint32_t scale)
{
    return static_cast<int32_t>(static_cast<uint64_t>(glyph->width) * scale >> 16);
}

int32_t PendingWidth(const PendingGlyph& g)
{
    return g.glyph ? ScaledWidth(g.glyph, g.scale) : BlankWidth();
}

int32_t GlyphRunWidth(uint32_t from, uint32_t to)
{
    if (to <= from)
        return 0;
    int32_t w = 0;
    for (uint32_t i = from; i < to; ++i)
        w += PendingWidth(g_PendingLine[i]);
    return w + S().letterSpacing * static_cast<int32_t>(to - from - 1);
}

void NextLineY()
{
    const int32_t y = S().penY + static_cast<int32_t>(S().lineAdvance);
    S().penY = static_cast<int16_t>(y >= 256 ? kPenYLimit : y);
}

void EmitGlyph(GbiCommand** dl, const PendingGlyph& g, int32_t x, int32_t y)
{
    if (!g.glyph)
        return;
    const auto cx = static_cast<int16_t>(x), cy = static_cast<int16_t>(y);
    if (S().batching && CacheGlyphUse(g.glyph, g.scale, cx, cy, g.colour)) {
        if (g.accent && !CacheGlyphUse(g.accent, g.scale, cx, cy, g.colour))
            DrawGlyph(dl, g.accent, g.scale, x, y, g.colour);
        return;
    }
    DrawGlyph(dl, g.glyph, g.scale, x, y, g.colour);
    if (g.accent)
        DrawGlyph(dl, g.accent, g.scale, x, y, g.colour);
}

// Lays out the first `count` pending glyphs on the current line and empties
// the buffer.
void LayoutTextLine(GbiCommand** dl, bool justify)
{
    const uint32_t n = g_PendingCount;
    g_PendingCount = 0;
    if (n == 0)
        return;
    TextPrinterState& s = S();
    const int32_t w = GlyphRunWidth(0, n);
    const bool draw = s.penY < s.boxY + s.boxHeight && s.penY < kPenYLimit;
    const uint32_t align = s.mode & 6;
    int32_t penX = s.penX;

    if (justify && align == 6) {
        int32_t blanks = 0;
        for (uint32_t i = 0; i < n; ++i)
            blanks += g_PendingLine[i].glyph ? 0 : 1;
        const int32_t extra = blanks >= 1 ? (s.boxWidth - w) / 4 / blanks : 0;
        const int32_t spread = s.boxWidth - (w + extra * blanks);
        for (uint32_t i = 0; i < n; ++i) {
            const PendingGlyph& g = g_PendingLine[i];
            const int32_t offset = n < 2 ? 0 : spread * static_cast<int32_t>(i) / static_cast<int32_t>(n - 1);
            if (draw)
                EmitGlyph(dl, g, penX + offset, s.penY);
            penX += (g.glyph ? PendingWidth(g) : BlankWidth() + extra) + s.letterSpacing;
        }
        s.penX = static_cast<int16_t>(s.boxX + s.boxWidth);
        return;
    }
    if (align == 4)
        penX = s.boxX + s.boxWidth - w;
    else if (align == 0)
        penX = s.boxX + (s.boxWidth - w) / 2;
    for (uint32_t i = 0; i < n; ++i) {
        if (draw)
            EmitGlyph(dl, g_PendingLine[i], penX, s.penY);
        penX += PendingWidth(g_PendingLine[i]) + s.letterSpacing;
    }
    s.penX = static_cast<int16_t>(align & 4 ? s.boxX + s.boxWidth : penX);
}

void WrapTextLine(GbiCommand** dl)
{
    TextPrinterState& s = S();
    if ((s.mode & 1) == 0)
        return;
    while (g_PendingCount > 0 && GlyphRunWidth(0, g_PendingCount) > s.boxWidth) {
        const uint32_t count = g_PendingCount;
        int32_t space = -1;
        for (int32_t i = static_cast<int32_t>(count) - 1; i >= 0 && space < 0; --i)
            if (!g_PendingLine[i].glyph)
                space = i;
        uint32_t cut, rest;
        if (space >= 0 && GlyphRunWidth(0, static_cast<uint32_t>(space)) >= s.boxWidth / 2) {
            cut = static_cast<uint32_t>(space);
            rest = cut + 1;  // the space itself is dropped
        } else {
            uint32_t n = count - 1;
            while (n >= 1 && GlyphRunWidth(0, n) > s.boxWidth)
                --n;
            // mended: a glyph wider than the box left no prefix that fits and
            // the loop never ended; the line keeps at least one glyph.
            cut = rest = n >= 1 ? n : 1;
        }
        g_PendingCount = static_cast<uint16_t>(cut);
        LayoutTextLine(dl, true);
        s.penX = s.boxX;
        NextLineY();
        std::memmove(g_PendingLine, g_PendingLine + rest, (count - rest) * sizeof(PendingGlyph));
        g_PendingCount = static_cast<uint16_t>(count - rest);
    }
}

void AppendPending(GbiCommand** dl, const PendingGlyph& g)
{
    // mended: a text of more than 160 glyphs without a break wrote past the
    // line buffer; a full buffer is laid out first and the line goes on.
    if (g_PendingCount >= kLineGlyphs) {
        WrapTextLine(dl);
        if (g_PendingCount >= kLineGlyphs)
            LayoutTextLine(dl, false);
    }
    g_PendingLine[g_PendingCount++] = g;
}

void AddTextToLine(GbiCommand** dl, const uint16_t* text)
{
    for (uint32_t i = 0; text && i < kTextUnitLimit && text[i] != 0; ++i) {
        const uint16_t c = text[i];
        if (c == kLineFeed || c == kCarriageReturn) {
            WrapTextLine(dl);
            LayoutTextLine(dl, c == kCarriageReturn);
            S().penX = S().boxX;
            NextLineY();
            continue;
        }
        PendingGlyph g{nullptr, nullptr, 0, S().colour};
        g.glyph = FindGlyph(c, &g.scale, &g.accent);
        if (!g.glyph)
            WrapTextLine(dl);
        AppendPending(dl, g);
    }
    WrapTextLine(dl);
}

void AddAscii(GbiCommand** dl, const char* text)
{
    uint16_t widened[kAsciiTextUnits];
    uint32_t n = 0;
    // At most 127 characters: a longer text is cut.
    for (; text && n + 1 < kAsciiTextUnits && text[n] != 0; ++n)
        widened[n] = static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(text[n])));
    widened[n] = 0;
    AddTextToLine(dl, widened);
}

void FlushLine(GbiCommand** dl)
{
    LayoutTextLine(dl, false);
    FlushGlyphCache(dl);
}

void PipeSyncPerspective(GbiCommand** dl, uint32_t on)
{
    AppendGbi(dl, dl::PipeSync());
    AppendGbi(dl, dl::SetOtherModeH(kModeTexturePersp, on ? 0x00080000 : 0));
}

void SelectGlyphTexture(GbiCommand** dl, const FontGlyph* glyph, int32_t alpha)
{
    if (glyph == g_LastGlyph && alpha == g_LastAlpha)
        return;
    g_LastGlyph = glyph;
    g_LastAlpha = alpha;
    // reading: a glyph's 4-bit texels index the row of the text palette that
    // its alpha nibble names (row 15 ramps to full, row 0 to an eighth), which
    // is why the texture is selected again when the nibble changes; on row 0
    // alone every text came out at under half its colour's brightness.
    if (alpha != g_LastRow) {
        // Glyphs already queued keep the row they were queued under.
        if (S().quadFlag)
            FlushQuadBatch(dl);
        g_LastRow = alpha;
        AppendGbi(dl, dl::SetTlut16(console::ToConsole(g_TextPalette + 16 * alpha)));
    }
    const uint32_t paddedWidth = (glyph->width + 15u) & 0xF0u;
    if (S().quadFlag) {
        SetQuadBatchState(dl, GlyphBitmapAddress(glyph), 4, 0, paddedWidth, glyph->height,
                          static_cast<uint32_t>(alpha));
        return;
    }
    AppendGbi(dl, TextureOfKind(0xA2, paddedWidth, glyph->height, GlyphBitmapAddress(glyph)));
}

void DrawGlyphQuad(GbiCommand** dl, const FontGlyph* glyph, int32_t x, int32_t top, int32_t w, int32_t h,
                   uint32_t colour, int32_t alpha)
{
    const TextPrinterState& s = S();
    const uint32_t topColour = colour | 0xFF000000;
    const uint32_t bottomColour = s.secondColour != kNoSecondColour ? s.secondColour | 0xFF000000 : topColour;
    const auto gw = static_cast<int16_t>(glyph->width), gh = static_cast<int16_t>(glyph->height);
    if (s.shadow) {
        FlushQuadBatch(dl);
        g_LastGlyph = nullptr;  // the flush forgets the batch's textures
        SelectGlyphTexture(dl, glyph, alpha);
        const auto o = static_cast<int32_t>(s.widthClass);
        // reading: the shadow is black at alpha 0x80 over what lies under
        // it; the text's render mode is opaque, which drops a vertex alpha,
        // so the shadow is drawn on its own at that alpha and the text's
        // modes are set again after it. Drawn in the glyph's batch every
        // shadow came out solid black.
        BeginTranslucentQuads(dl, kShadowAlpha);
        BatchQuad(dl, static_cast<int16_t>(x + o), static_cast<int16_t>(top + o), static_cast<int16_t>(w),
                  static_cast<int16_t>(h), 0, gw, gh, kShadowColour, kShadowColour, kShadowColour,
                  kShadowColour);
        EndTranslucentQuads(dl);
        g_LastGlyph = nullptr;
        SelectGlyphTexture(dl, glyph, alpha);
    }
    BatchQuad(dl, static_cast<int16_t>(x), static_cast<int16_t>(top), static_cast<int16_t>(w),
              static_cast<int16_t>(h), static_cast<int16_t>(s.quadDepth), gw, gh, topColour, topColour,
              bottomColour, bottomColour);
    if (s.shadow) {
        FlushQuadBatch(dl);
        g_LastGlyph = nullptr;
    }
}

uint32_t ClampCorner(int32_t quarterPixels)
{
    return quarterPixels > 0 ? static_cast<uint32_t>(quarterPixels) & 0xFFF : 0;
}

void DrawGlyphRect(GbiCommand** dl, int32_t x, int32_t top, int32_t w, int32_t h, uint32_t colour,
                   int32_t alpha, uint32_t scale)
{
    AppendGbi(dl, dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl, dl::RenderPreset(kPresetPremultiply, 1));
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    AppendGbi(dl, dl::SetPrimColor(r << 24 | g << 16 | b << 8 | static_cast<uint32_t>(alpha * 16)));
    // quirk: the rectangle reaches twice the glyph's advance; the bitmap's
    // padding columns are blank, so only the advance shows.
    const uint32_t ulx = ClampCorner(4 * x), uly = ClampCorner(4 * top);
    const uint32_t lrx = ClampCorner(4 * (x + 2 * w) - 4), lry = ClampCorner(4 * (top + h) - 4);
    AppendGbi(dl, dl::TexRect(ulx, uly, lrx, lry));
    const auto step = static_cast<int32_t>(0x4000000u / scale);
    const int32_t cx = x < 0 ? (4 * x * step) >> 7 : 0;
    const int32_t cy = top < 0 ? (4 * top * step) >> 7 : 0;
    const auto s = static_cast<uint32_t>(8 - cx), t = static_cast<uint32_t>(-cy);
    AppendGbi(dl, dl::TexRectOrigin(static_cast<uint32_t>(s), static_cast<uint32_t>(t)));
    AppendGbi(dl, dl::TexRectStep(static_cast<uint32_t>(step), static_cast<uint32_t>(step)));
    AppendGbi(dl, dl::RenderPreset(kPresetPrimColour, 0));
    AppendGbi(dl, dl::RenderPreset(kPresetPremultiply, 0));
}

}  // namespace

int32_t DrawGlyph(GbiCommand** dl, const FontGlyph* glyph, uint32_t scale, int32_t x, int32_t y,
                  uint32_t colour)
{
    const int32_t w = ScaledWidth(glyph, scale);
    // mended: a scale of 0 (a size of 0) divided by zero for the texel step;
    // such a glyph has no extent and draws nothing.
    if (!GlyphOnScreen(x, y) || scale == 0)
        return w;
    const auto h = static_cast<int32_t>(static_cast<uint64_t>(glyph->height) * scale >> 16);
    const auto yo = static_cast<int32_t>(static_cast<uint64_t>(glyph->rise) * scale >> 16);
    const auto alpha = static_cast<int32_t>(colour >> 28);
    SelectGlyphTexture(dl, glyph, alpha);
    if (S().quadFlag)
        DrawGlyphQuad(dl, glyph, x, y - yo, w, h, colour, alpha);
    else
        DrawGlyphRect(dl, x, y - yo, w, h, colour, alpha, scale);
    return w;
}

void BeginText(GbiCommand** dl)
{
    // Text may come before the font is loaded; the list must still name the
    // palette.
    if (g_TextSetupDL[4].w1 == 0)
        LinkTextSetup();
    AppendGbi(dl, dl::Call(console::ToConsole(g_TextSetupDL)));
    ResetTextState();
    g_LastGlyph = nullptr;
    g_LastAlpha = -1;
    g_LastRow = -1;
}

void EndText(GbiCommand** dl)
{
    FlushGlyphCache(dl);
    PipeSyncPerspective(dl, 1);
}

namespace {

// The faded text's modes, on or off; an added fade's alpha stays in the
// environment colour.
void PutTextFadeModes(GbiCommand** dl, uint32_t on)
{
    if (g_TextFadeKind == TextFadeKind::kOver) {
        if (on) {
            AppendGbi(dl, dl::RenderPreset(kPresetConstantAlpha, static_cast<uint32_t>(g_TextFade)));
        } else {
            AppendGbi(dl, dl::RenderPreset(kPresetOpaque, 0));
            AppendGbi(dl, dl::RenderMode(kTextRenderMode));
        }
        return;
    }
    AppendGbi(dl, dl::RenderPreset(kPresetEnvAlpha, on));
    AppendGbi(dl, dl::RenderPreset(kPresetPremultiply, on));
    if (g_TextFadeKind == TextFadeKind::kAddedPrimitive)
        AppendGbi(dl, dl::RenderPreset(kPresetPrimColour, on));
}

}  // namespace

void SetTextFade(GbiCommand** dl, uint32_t alpha)
{
    g_TextFade = static_cast<int32_t>(std::min(alpha, 255u));
    AppendGbi(dl, dl::SetEnvColor(static_cast<uint32_t>(g_TextFade)));
    PutTextFadeModes(dl, 1);
}

void SetTextFadeFromPrimitive(GbiCommand** dl, uint32_t alpha)
{
    g_TextFadeKind = TextFadeKind::kAddedPrimitive;
    SetTextFade(dl, alpha);
}

void SetTextFadeOver(GbiCommand** dl, uint32_t alpha)
{
    FlushGlyphCache(dl);
    g_TextFadeKind = TextFadeKind::kOver;
    g_TextFade = static_cast<int32_t>(std::min(alpha, 255u));
    PutTextFadeModes(dl, 1);
}

void ClearTextFade(GbiCommand** dl)
{
    FlushGlyphCache(dl);
    PutTextFadeModes(dl, 0);
    g_TextFade = kNoFade;
    g_TextFadeKind = TextFadeKind::kAdded;
}

void BeginTranslucentQuads(GbiCommand** dl, uint32_t alpha)
{
    // A faded text's modes would take the quads' alpha to the fade's and
    // then make them opaque, and its primitive colour would replace theirs:
    // they are off for the quads, which take the fade into their own alpha.
    if (g_TextFade != kNoFade) {
        PutTextFadeModes(dl, 0);
        alpha = alpha * static_cast<uint32_t>(g_TextFade) / 255;
    }
    AppendGbi(dl, dl::RenderPreset(kPresetConstantAlpha, std::min(alpha, 255u)));
}

void EndTranslucentQuads(GbiCommand** dl)
{
    FlushQuadBatch(dl);
    AppendGbi(dl, dl::RenderPreset(kPresetOpaque, 0));
    AppendGbi(dl, dl::RenderMode(kTextRenderMode));
    if (g_TextFade != kNoFade)
        PutTextFadeModes(dl, 1);
}

void SetTextQuadMode(GbiCommand** dl, uint32_t depth)
{
    FlushGlyphCache(dl);
    PipeSyncPerspective(dl, 1);
    S().quadFlag = 1;
    S().quadDepth = depth;
}

void ClearTextQuadMode(GbiCommand** dl)
{
    FlushGlyphCache(dl);
    PipeSyncPerspective(dl, 0);
    S().quadFlag = 0;
    S().quadDepth = 0;
}

int16_t PrintText(GbiCommand** dl, const char* directives, ...)
{
    TextPrinterState& s = S();
    const int16_t startX = s.penX;
    g_PendingCount = 0;
    va_list args;
    va_start(args, directives);
    uint16_t number[kNumberTextUnits];
    for (const char* d = directives; d && *d != 0; ++d) {
        switch (static_cast<TextDirective>(*d)) {
        case kDirectiveNewline: {
            static const uint16_t kNewline[] = {kLineFeed, 0};
            AddTextToLine(dl, kNewline);
            break;
        }
        case kDirectiveAscii:
            AddAscii(dl, va_arg(args, const char*));
            break;
        case kDirectiveText:
            AddTextToLine(dl, va_arg(args, const uint16_t*));
            break;
        case kDirectiveCharacter: {
            const uint16_t one[2] = {static_cast<uint16_t>(va_arg(args, uint32_t)), 0};
            AddTextToLine(dl, one);
            break;
        }
        case kDirectiveDecimal:
            FormatInt16(number, va_arg(args, int32_t), kNumberTextUnits);
            AddTextToLine(dl, number);
            break;
        case kDirectiveTwoDigits:
            FormatTwoDigits16(number, va_arg(args, int32_t), kNumberTextUnits);
            AddTextToLine(dl, number);
            break;
        case kDirectiveFixed2:
            FormatFixed2_16(number, va_arg(args, double), kNumberTextUnits);
            AddTextToLine(dl, number);
            break;
        case kDirectiveHex:
        case kDirectiveHexToo:
            FormatHex16(number, va_arg(args, uint32_t), kNumberTextUnits);
            AddTextToLine(dl, number);
            break;
        case kDirectiveColour: {
            const uint32_t rgb = va_arg(args, uint32_t);
            if (s.secondColour != kNoSecondColour)
                FlushLine(dl);
            SetTextColour(rgb);
            break;
        }
        case kDirectiveColourRgb:
            s.colour = (s.colour & 0xFF000000) | (va_arg(args, uint32_t) & 0xFFFFFF);
            break;
        case kDirectiveAlpha:
            s.colour = (s.colour & 0xFFFFFF) | (va_arg(args, uint32_t) & 0xFF) << 24;
            break;
        case kDirectiveGradient: {
            const uint32_t second = va_arg(args, uint32_t);
            FlushLine(dl);
            s.secondColour = second;
            break;
        }
        case kDirectiveMode: {
            const auto mode = static_cast<uint8_t>(va_arg(args, uint32_t));
            LayoutTextLine(dl, false);
            s.mode = mode;
            break;
        }
        case kDirectiveTypeface:
            SetTypeface(static_cast<uint8_t>(va_arg(args, uint32_t)));
            break;
        case kDirectiveSize: {
            const auto size = static_cast<uint8_t>(va_arg(args, uint32_t));
            if (s.shadow && size != s.size)
                FlushLine(dl);
            SetTextSize(size);
            break;
        }
        case kDirectiveSpacing:
            SetLetterSpacing(static_cast<int8_t>(va_arg(args, int32_t)));
            break;
        case kDirectiveLineAdvance:
            SetLineAdvance(static_cast<uint8_t>(va_arg(args, uint32_t)));
            break;
        case kDirectiveBox: {
            const auto x = static_cast<int16_t>(va_arg(args, int32_t));
            const auto y = static_cast<int16_t>(va_arg(args, int32_t));
            const auto w = static_cast<int16_t>(va_arg(args, int32_t));
            const auto h = static_cast<int16_t>(va_arg(args, int32_t));
            LayoutTextLine(dl, false);
            s.boxX = s.penX = x;
            s.boxY = s.penY = y;
            s.boxWidth = w;
            s.boxHeight = h;
            break;
        }
        case kDirectivePenX: {
            const auto x = static_cast<int16_t>(va_arg(args, int32_t));
            LayoutTextLine(dl, false);
            s.penX = x;
            break;
        }
        case kDirectivePenY: {
            const auto y = static_cast<int16_t>(va_arg(args, int32_t));
            LayoutTextLine(dl, false);
            s.penY = y;
            break;
        }
        case kDirectiveShadowOn:
            s.shadow = 1;
            break;
        case kDirectiveShadowOff:
            s.shadow = 0;
            break;
        default:
            break;
        }
        if (g_PendingCount > kLineLayoutThreshold)
            LayoutTextLine(dl, false);
    }
    va_end(args);
    LayoutTextLine(dl, false);
    return static_cast<int16_t>(s.penX - startX);
}

uint16_t TextWidth(const uint16_t* text)
{
    int32_t width = 0;
    const uint32_t length = TextLength16(text);
    for (uint32_t i = 0; i < length; ++i) {
        uint32_t scale = 0;
        const FontGlyph* glyph = FindGlyph(text[i], &scale, nullptr);
        width += glyph ? ScaledWidth(glyph, scale) : BlankWidth();
        if (i + 1 < length)
            width += S().letterSpacing;
    }
    return static_cast<uint16_t>(width);
}

void SetTextSize(uint8_t size)
{
    TextPrinterState& s = S();
    s.size = size;
    s.letterSpacing = -2;
    const uint32_t cls = size / 8u;
    s.widthClass = cls < 1 ? 1 : cls > 3 ? 3 : cls;
    s.lineAdvance = size + size / 2u;
    ClearFontMemo();
}

void SetTypeface(uint8_t typeface)
{
    S().typeface = typeface;
    ClearFontMemo();
}

void SetLetterSpacing(int8_t spacing)
{
    S().letterSpacing = spacing;
}

void SetLineAdvance(uint8_t advance)
{
    S().lineAdvance = advance;
}

void SetTextColour(uint32_t rgb)
{
    S().colour = (rgb & 0xFFFFFF) | 0xFF000000;
    S().secondColour = kNoSecondColour;
}

void SetGlyphBatching(uint32_t on)
{
    S().batching = on;
}

void ResetTextState()
{
    TextPrinterState& s = S();
    s.typeface = 0;
    SetTextSize(8);
    s.colour = 0xFF000000;
    s.secondColour = kNoSecondColour;
    s.batching = 1;
    s.shadow = 0;
    s.penX = s.penY = 0;
    s.boxX = s.boxY = 0;
    s.boxWidth = 320;
    s.boxHeight = 240;
    s.mode = 2;
    s.quadFlag = 0;
    s.quadDepth = 0;
    g_TextFade = kNoFade;
    g_TextFadeKind = TextFadeKind::kAdded;
    EmptyGlyphCache();
}

void TextFrameNoOp()
{
}

int16_t TextPenX()
{
    return S().penX;
}

int16_t TextPenY()
{
    return S().penY;
}
