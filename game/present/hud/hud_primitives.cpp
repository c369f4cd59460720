/*
 * Builds the HUD's 2D drawing pieces by appending display-list commands: rectangles from the HUD
 * image atlases, digits, numbers, scores and times, and textured quads placed by a matrix.
 * Positions are in design-screen pixels, and each rectangle is scaled by g_ScreenScaleX and
 * g_ScreenScaleY into the 10.2 corners the texture-rectangle command takes. InitHudPalettes loads
 * the HUD images and fills the per-bike and gauge palettes in arena memory. DrawTexRect and the
 * digit helpers draw from whatever texture the caller has bound.
 */
#include "present/hud/hud_primitives.h"

#include <cstring>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/hud/hud_images.h"
#include "present/hud/hud_layout.h"
#include "race/bike_record.h"
#include "race/race_thread.h"
#include "race/viewports.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

// Holds kMaxBikes palettes of kHudPaletteColours entries each, back to back; bike b's palette
// starts at b * kHudPaletteColours.
uint16_t* g_HudPalettes = nullptr;
uint16_t* g_SpeedGaugePalettes = nullptr;
uint16_t* g_EnergyGaugePalettes = nullptr;
// Only the value 1 switches DrawPaletteRect to an untextured fill; any other value textures as
// usual.
int32_t g_HudFlatFill = 0;

CONSOLE_STATIC const uint16_t kHudSharedPalette[kHudPaletteColours] = {
    0x0000, 0x6B9F, 0x7BDF, 0x7BE1, 0x8463, 0x8C65, 0x9CE7, 0x9D29,
    0xAD6B, 0xAD6D, 0xBDEF, 0xD6B5, 0xE739, 0xEF7B, 0xF7BD, 0xFFFF,
};

namespace {

// Base for every bike's palette; BuildHudPalette overwrites entries 7, 11 and 12 from a colour
// pair.
constexpr uint16_t kPaletteTemplate[kHudPaletteColours] = {
    0x0000, 0x4211, 0x5AD7, 0x8421, 0xD6B5, 0xE739, 0xEF7B, 0x07FF,
    0x07C1, 0x07C1, 0x07C1, 0x6ABF, 0x183F, 0xA52D, 0xD6B5, 0xFFFF,
};

// Indexed by a profile's colour choice: the first colour of a pair goes to palette entries 7 and
// 11, the second to entry 12.
constexpr uint16_t kColourPairTable[kColourPairs][2] = {
    {0x6001, 0x618B}, {0x5A41, 0x0AD3}, {0x0281, 0x4B19}, {0x5017, 0x61D9}, {0x0013, 0x21D9},
    {0x61C1, 0x62CD}, {0x3A97, 0x6319}, {0x098B, 0x3295}, {0x4211, 0x5AD7}, {0x5211, 0x6319},
    {0x0199, 0x6307}, {0x62C1, 0x6319}, {0x2109, 0x5801}, {0xE381, 0xE381}, {0x2E81, 0x2E81},
    {0x183F, 0x183F}, {0xD02B, 0xD02B}, {0x803B, 0x803B}, {0xCEC7, 0xCEC7}, {0x057D, 0x057D},
};

// Glyph indices past the ten digits in the time atlas; only the time style accepts index 11.
constexpr int kTimeSeparator = 10;
constexpr int kTimeMinus = 11;

// Twelve bits of a 10.2 screen coordinate.
uint32_t Corner(float v)
{
    // A design x of 100 at scale 1.5 arrives as 150.0 and becomes 600; the mask keeps the result
    // to the command's 12-bit field.
    return static_cast<uint32_t>(static_cast<int32_t>(v) * 4) & 0xFFF;
}

uint32_t ScaledCorner(int32_t v, float scale)
{
    // Same 10.2 encoding as Corner, but it scales an integer design coordinate itself: 20 at scale
    // 2 gives 160.
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(v) * 4.0f * scale)) & 0xFFF;
}

const HudImageRect* DigitGlyph(int32_t index, int32_t style)
{
    switch (style) {
    case kHudDigitLarge:
        return &kHudLargeDigits[index >= 0 && index <= 10 ? index : 0];
    case kHudDigitTime:
        return &kHudTimeDigits[index >= 0 && index <= 11 ? index : 0];
    default:
        return &kHudSmallDigits[index >= 0 && index <= 10 ? index : 0];
    }
}

// Draws a whole w × h texture from its first texel. The origin is 0,0 and the step is 1024 divided
// by the screen scale, so the texture stretches over the scaled rectangle.
void RectAt(uint32_t texels, int32_t x, int32_t y, int32_t w, int32_t h)
{
    AppendGbi(dl::TexRect(ScaledCorner(x, g_ScreenScaleX), ScaledCorner(y, g_ScreenScaleY),
                          ScaledCorner(x + w, g_ScreenScaleX), ScaledCorner(y + h, g_ScreenScaleY)));
    AppendGbi(dl::TexRectOrigin(0, 0));
    AppendGbi(dl::TexRectStep(static_cast<uint32_t>(1024.0f / g_ScreenScaleX),
                              static_cast<uint32_t>(1024.0f / g_ScreenScaleY)));
    (void)texels;
}

}  // namespace

uint32_t HudColour(uint32_t rgb, uint32_t alpha)
{
    // Packs in RRGGBBAA order: HudColour(0xFF8000, 0x40) gives 0xFF800040. Bits of rgb above 24
    // and bits of alpha above 8 are dropped.
    return (rgb & 0xFFFFFF) << 8 | (alpha & 0xFF);
}

uint32_t HudSharedPaletteAddress()
{
    return console::ToConsole(kHudSharedPalette);
}

void CopyHalfwords(uint16_t* dst, const uint16_t* src, int32_t n)
{
    if (n > 0)
        std::memcpy(dst, src, static_cast<size_t>(n) * sizeof(uint16_t));
}

void BuildHudPalette(uint16_t out[kHudPaletteColours], int32_t colourIndex)
{
    // mended: the colour index comes from saved profile data and indexed
    // past the pair table; an unknown index takes the first pair.
    if (colourIndex < 0 || colourIndex >= kColourPairs)
        colourIndex = 0;
    CopyHalfwords(out, kPaletteTemplate, kHudPaletteColours);
    out[7] = out[11] = kColourPairTable[colourIndex][0];
    out[12] = kColourPairTable[colourIndex][1];
}

void InitHudPalettes()
{
    LoadHudImages();
    g_HudPalettes = static_cast<uint16_t*>(ArenaAlloc(kMaxBikes * kHudPaletteColours * sizeof(uint16_t)));
    for (int32_t b = 0; b < kMaxBikes; ++b) {
        // Bikes past the racer slots, and slots with no profile, get colour index 0.
        const ProfileRecord* profile = b < kRacerSlots ? g_GameData.racerProfiles[b] : nullptr;
        BuildHudPalette(g_HudPalettes + b * kHudPaletteColours, profile ? profile->bikeChoice : 0);
    }
    // Each gauge buffer holds kGaugePaletteCopies identical 256-colour copies; copy c starts at c
    // * 256.
    constexpr uint32_t kGaugeBytes = kGaugePaletteCopies * 256 * sizeof(uint16_t);
    g_SpeedGaugePalettes = static_cast<uint16_t*>(ArenaAlloc(kGaugeBytes));
    g_EnergyGaugePalettes = static_cast<uint16_t*>(ArenaAlloc(kGaugeBytes));
    for (int32_t c = 0; c < kGaugePaletteCopies; ++c) {
        CopyHalfwords(g_SpeedGaugePalettes + c * 256, HudSpeedGaugeSource(), 256);
        CopyHalfwords(g_EnergyGaugePalettes + c * 256, HudEnergyGaugeSource(), 256);
    }
}

void DrawTexRect(int32_t x, int32_t y, const HudImageRect* r)
{
    const uint32_t x0 = Corner(static_cast<float>(x) * g_ScreenScaleX);
    const uint32_t y0 = Corner(static_cast<float>(y) * g_ScreenScaleY);
    const uint32_t x1 = Corner(static_cast<float>(x + r->width) * g_ScreenScaleX);
    const uint32_t y1 = Corner(static_cast<float>(y + r->height) * g_ScreenScaleY);
    AppendGbi(dl::TexRect(x0, y0, x1, y1));
    // Unlike RectAt, the origin comes from the atlas rectangle: s and t are whole texels,
    // multiplied by 32 for the command's 10.5 texture coordinates. For x 10, width 8 and scale 2,
    // the x corners are 80 and 144.
    AppendGbi(dl::TexRectOrigin(r->s * 32u, r->t * 32u));
    AppendGbi(dl::TexRectStep(static_cast<uint32_t>(1024.0f / g_ScreenScaleX),
                              static_cast<uint32_t>(1024.0f / g_ScreenScaleY)));
}

void DrawTextureRect(uint32_t texels, int32_t x, int32_t y, int32_t w, int32_t h)
{
    AppendGbi(HudTexture(texels, static_cast<uint32_t>(w), static_cast<uint32_t>(h)));
    RectAt(texels, x, y, w, h);
}

void DrawPaletteRect(uint32_t texels, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Only a flat-fill value of 1 removes the texture for this rectangle; texturing is switched
    // back on afterwards so later draws are unaffected.
    if (g_HudFlatFill == 1)
        AppendGbi(dl::NoTexture(true));
    else
        AppendGbi(HudTexture(texels, static_cast<uint32_t>(w), static_cast<uint32_t>(h), kTexelsColourIndex));
    RectAt(texels, x, y, w, h);
    if (g_HudFlatFill == 1)
        AppendGbi(dl::NoTexture(false));
}

int32_t DrawHudDigit(int32_t index, int32_t x, int32_t y, int32_t style)
{
    const HudImageRect* glyph = DigitGlyph(index, style);
    const int32_t w = glyph->width;
    // Small and large glyphs are centred in the width of the zero glyph so that narrow ones stay
    // in their column: a glyph 6 wide beside a zero 12 wide shifts by 3. Time glyphs are not
    // shifted. The function returns the drawn glyph's own width.
    const int32_t w0 = style == kHudDigitTime ? w : DigitGlyph(0, style)->width;
    DrawTexRect(x + (w0 - w) / 2, y, glyph);
    return w;
}

void DrawHudNumber(int32_t value, int32_t x, int32_t y, int32_t style)
{
    // Right-aligned in three columns one step apart, with leading zeros dropped. In large style,
    // 42 draws 4 at x + 15 and 2 at x + 30, and nothing at x. Values over 999 show as 999.
    if (value > 999)
        value = 999;
    const int32_t step = style == kHudDigitLarge ? 15 : 8;
    if (value > 99)
        DrawHudDigit(value / 100, x, y, style);
    if (value > 9)
        DrawHudDigit(value / 10 % 10, x + step, y, style);
    DrawHudDigit(value % 10, x + 2 * step, y, style);
}

void DrawHudScore(int32_t value, int32_t x, int32_t y)
{
    // Always seven large digits with leading zeros, 15 pixels apart: 1234 shows as 0001234. Only
    // the low seven decimal digits are kept, and the sign is dropped.
    value %= 10000000;
    if (value < 0)
        value = -value;
    int32_t divisor = 1000000;
    for (int32_t i = 0; i < 7; ++i, divisor /= 10)
        DrawHudDigit(value / divisor % 10, x + 15 * i, y, kHudDigitLarge);
}

void DrawHudTime(int32_t ticks, int32_t x, int32_t y)
{
    // Widened to 64 bits so that negating the most negative tick count stays in range.
    int64_t t = ticks;
    if (t < 0) {
        DrawTexRect(x - 6, y + 5, &kHudTimeDigits[kTimeMinus]);
        t = -t;
    }
    // Ticks are sixtieths of a second, shown as m:ss.hh. For example, 4530 ticks give 1, 15 and
    // 50, so the display reads 1:15.50. Ten minutes (36000 ticks) or more shows 9:99.99.
    int32_t m = 9, s = 99, h = 99;
    if (t < 36000) {
        m = static_cast<int32_t>(t / 3600);
        s = static_cast<int32_t>(t % 3600 / 60);
        h = static_cast<int32_t>(t % 60 * 100 / 60);
    }
    DrawHudDigit(m, x, y, kHudDigitTime);
    DrawHudDigit(kTimeSeparator, x + 7, y + 3, kHudDigitTime);
    DrawHudDigit(s / 10, x + 10, y, kHudDigitTime);
    DrawHudDigit(s % 10, x + 17, y, kHudDigitTime);
    DrawHudDigit(kTimeSeparator, x + 24, y + 3, kHudDigitTime);
    DrawHudDigit(h / 10, x + 27, y, kHudDigitTime);
    DrawHudDigit(h % 10, x + 34, y, kHudDigitTime);
}

void DrawLapTime(BikeRecord* bike, int32_t x, int32_t y)
{
    // A negative lap start means no lap is running, so nothing is drawn. Computer-driven bikes
    // show their last completed lap; other bikes show the frames elapsed since lapStartTime.
    if (bike->lapStartTime < 0)
        return;
    const int32_t time =
        HudBikeIsComputerDriven(bike) ? bike->lastLapTime : g_FrameCounter - bike->lapStartTime;
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
    DrawHudTime(time, x, y);
}

void DrawHudLabel(int32_t x, int32_t y, int32_t index)
{
    // Labels draw at a full-white primitive colour; the preset is switched off afterwards so later
    // draws don't inherit it.
    AppendGbi(dl::SetPrimColor(0xFFFFFFFF));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    DrawTexRect(x, y, HudLabelRect(index));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
}

namespace {

// Four corners of a w × h quad about its centre, texture-mapped whole, then
// drawn under `m` moved to (x, y).
void EmitQuad(int32_t x, int32_t y, uint32_t w, uint32_t h, const Mtx& m)
{
    // Vertices and the matrix live in per-frame memory that the command list points at. If either
    // can't be taken, or the list lacks room for eight commands, the quad is silently skipped this
    // frame.
    auto* v = static_cast<Vtx*>(FramePoolTake(4 * sizeof(Vtx)));
    Mtx* slot = TakeMatrixSlot();
    if (v == nullptr || slot == nullptr || !FrameListHasRoom(8))
        return;
    // The corners sit at plus and minus half the size about the origin, so the matrix turns the
    // quad about its centre before OffsetMatrix moves it to (x, y).
    const auto hw = static_cast<int16_t>(static_cast<int32_t>(w) >> 1);
    const auto hh = static_cast<int16_t>(static_cast<int32_t>(h) >> 1);
    // Texture coordinates run from 0 at one corner to w * 128 and h * 128 at the far edges;
    // HudQuadTextureScale sets the scale that maps them.
    const auto s = static_cast<int16_t>(w * 128), t = static_cast<int16_t>(h * 128);
    v[0] = {static_cast<int16_t>(-hw), static_cast<int16_t>(-hh), 0, 0, 0, 0, {{255, 255, 255, 255}}};
    v[1] = {hw, static_cast<int16_t>(-hh), 0, 0, s, 0, {{255, 255, 255, 255}}};
    v[2] = {static_cast<int16_t>(-hw), hh, 0, 0, 0, t, {{255, 255, 255, 255}}};
    v[3] = {hw, hh, 0, 0, s, t, {{255, 255, 255, 255}}};
    OffsetMatrix(&m, slot, static_cast<float>(x), static_cast<float>(y), 0.0f);
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::Matrix(console::ToConsole(slot), kMtxLoad));
    // The corners carry white, not normals: lit, the quad took the HUD
    // models' dim warm ambient instead of its texture's colours.
    AppendGbi(dl::ClearGeometryMode(kGeomLighting));
    AppendGbi(dl::Vertices(console::ToConsole(v), 4));
    // The two triangles share the diagonal between corners 1 and 2 and together cover the quad.
    AppendGbi(dl::Tri2(2, 1, 0, 2, 3, 1));
    AppendGbi(dl::SetGeometryMode(kGeomLighting));
    AppendGbi(dl::PipeSync());
}

}  // namespace

GbiCommand HudQuadTextureScale()
{
    // 0x4000 is a quarter scale, so a quad's w * 128 coordinate becomes w * 32, which is w texels
    // in 10.5 coordinates.
    return dl::Texture(0x4000, 0x4000);
}

void DrawHudQuadRotZ(int32_t x, int32_t y, uint32_t w, uint32_t h, float angle)
{
    Mtx m;
    MakeRotZ(&m, angle);
    EmitQuad(x, y, w, h, m);
}

void DrawHudQuadRotXYZ(int32_t x, int32_t y, uint32_t w, uint32_t h, const float angles[3], float scale)
{
    Mtx rot, size, m;
    MakeRotXYZ(&rot, angles[0], angles[1], angles[2]);
    MakeScale(&size, scale, scale, scale);
    // Uniform scale and rotation are combined into one matrix; EmitQuad then adds the translation.
    MatMul(&size, &rot, &m);
    EmitQuad(x, y, w, h, m);
}

void DrawHudQuadAligned(int32_t x, int32_t y, uint32_t w, uint32_t h, const float dir[3], const float up[3],
                        float scale)
{
    Mtx basis, size, m;
    AlignBasis(&basis, dir[0], dir[1], dir[2], up[0], up[1], up[2]);
    MakeScale(&size, scale, scale, scale);
    // The orientation comes from dir and up, and the scale is folded in the same way as in
    // DrawHudQuadRotXYZ.
    MatMul(&size, &basis, &m);
    EmitQuad(x, y, w, h, m);
}
