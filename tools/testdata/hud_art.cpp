#include "tools/testdata/hud_art.h"

#include <algorithm>
#include <cstdlib>

#include "present/hud/hud_images.h"
#include "tools/testdata/packed_file.h"
#include "tools/testdata/sprite_bank.h"

namespace testdata {

namespace {

// One image being painted: its palette and texels as the entry holds them.
class Canvas {
public:
    explicit Canvas(int id)
        : format_(kHudImageFormats[id]), palette_(format_.paletteColours), texels_(HudTexelBytes(format_))
    {
    }

    void Put(int x, int y, int index)
    {
        if (x < 0 || y < 0 || x >= format_.width || y >= format_.height)
            return;
        if (format_.bits == 8) {
            texels_[static_cast<size_t>(y * format_.width + x)] = static_cast<uint8_t>(index);
            return;
        }
        uint8_t& b = texels_[static_cast<size_t>(y * format_.width + x) / 2];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (index & 15))
                    : static_cast<uint8_t>((b & 0x0F) | index << 4);
    }

    void Fill(int x0, int y0, int x1, int y1, int index)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Put(x, y, index);
    }

    // A panel: rim colour `rim` around a body of `body`.
    void Frame(int x0, int y0, int x1, int y1, int rim, int body)
    {
        Fill(x0, y0, x1, y1, rim);
        Fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, body);
    }

    void Colour(int index, uint16_t colour) { palette_.at(static_cast<size_t>(index)) = colour; }

    std::vector<uint8_t> Entry() const
    {
        std::vector<uint8_t> out;
        for (uint16_t colour : palette_)
            PutLe16(out, colour);
        out.insert(out.end(), texels_.begin(), texels_.end());
        return out;
    }

private:
    HudImageFormat format_;
    std::vector<uint16_t> palette_;
    std::vector<uint8_t> texels_;
};

// Shared-palette indices: 15 white, 6 mid grey, 1 dark.
constexpr int kWhite = 15;
constexpr int kShade = 6;
constexpr int kDark = 1;

// Segments a..g of a seven-segment digit, bit 0 = a.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// A seven-segment digit filling the glyph box, strokes `k` texels thick.
void PaintDigit(Canvas& c, const HudImageRect& r, int digit, int k)
{
    const int x0 = r.s, y0 = r.t, x1 = r.s + r.width - 1, y1 = r.t + r.height, ym = r.t + r.height / 2;
    const uint8_t seg = kSegments[digit];
    auto h = [&](int y) { c.Fill(x0, y, x1, y + k, kWhite); };
    auto v = [&](int x, int ya, int yb) { c.Fill(x, ya, x + k, yb, kWhite); };
    if (seg & 1)
        h(y0);
    if (seg & 2)
        v(x1 - k, y0, ym + 1);
    if (seg & 4)
        v(x1 - k, ym, y1);
    if (seg & 8)
        h(y1 - k);
    if (seg & 16)
        v(x0, ym, y1);
    if (seg & 32)
        v(x0, y0, ym + 1);
    if (seg & 64)
        h(ym - k / 2);
}

// The label images have no lettering: a framed box, the position marks a
// bar per place.
void PaintLabels(Canvas& c)
{
    for (const HudImageRect& r : kHudLabelRects)
        c.Frame(r.s, r.t, r.s + r.width, r.t + r.height, kShade, kDark);
    for (int i = 2; i <= 5; ++i) {
        const HudImageRect& r = kHudLabelRects[i];
        for (int k = 0; k < i - 1; ++k)
            c.Fill(r.s + 2 + 3 * k, r.t + 2, r.s + 3 + 3 * k, r.t + r.height - 2, kWhite);
    }
}

// The large digits, then the slash between lap and laps.
void PaintLargeDigits(Canvas& c)
{
    for (int d = 0; d < 10; ++d)
        PaintDigit(c, kHudLargeDigits[d], d, 2);
    for (int y = 0; y < 18; ++y)
        c.Fill(146 + 16 - y / 2, y, 146 + 18 - y / 2, y + 1, kWhite);
}

// The small and time digits, then the small separator, the dot and the
// minus.
void PaintSmallDigits(Canvas& c)
{
    for (int d = 0; d < 10; ++d) {
        PaintDigit(c, kHudSmallDigits[d], d, 1);
        PaintDigit(c, kHudTimeDigits[d], d, 1);
    }
    for (int y = 0; y < 10; ++y)
        c.Put(178 + 9 - y / 2, y, kWhite);
    c.Fill(165, 6, 167, 8, kWhite);
    c.Fill(169, 5, 174, 6, kWhite);
}

// The speed panel is the gauge's bar: a wedge rising to the right, rimmed,
// clear around it. Only its texels mark the depth the speed fill is held
// to, so the fill takes the wedge's shape. It keeps to the image's top rows
// (0 to 11): the speed digits, drawn after it, stand under its right half
// from row 13, and the depth it writes would hide them.
void PaintSpeedWedge(Canvas& c)
{
    constexpr int kWidth = 80, kBase = 11;
    for (int x = 0; x < kWidth; ++x) {
        const int top = kBase - 3 - x * 8 / (kWidth - 1);
        const bool end = x == 0 || x == kWidth - 1;
        c.Fill(x, top, x + 1, kBase + 1, end ? 2 : 1);
        c.Put(x, top, 2);
        c.Put(x, kBase, 2);
    }
}

// Panels: 1 the backing, 2 its rim, 3 a light edge, 4 a dark well.
void PanelPalette(Canvas& c)
{
    c.Colour(1, Rgba5551(40, 56, 96));
    c.Colour(2, Rgba5551(120, 150, 210));
    c.Colour(3, Rgba5551(220, 230, 255));
    c.Colour(4, Rgba5551(10, 14, 30));
    c.Colour(5, Rgba5551(200, 60, 40));
}

uint16_t Ramp(int i, int n, int r0, int g0, int b0, int r1, int g1, int b1)
{
    auto at = [&](int a, int b) { return static_cast<uint32_t>(a + (b - a) * i / (n - 1)); };
    return Rgba5551(at(r0, r1), at(g0, g1), at(b0, b1));
}

// Entries 1 and 2 are the gauges' frames and 128..199 the speed bar's
// colours; the energy bars' entries are rewritten every frame.
void GaugePalette(Canvas& c)
{
    c.Colour(1, Rgba5551(40, 56, 96));
    c.Colour(2, Rgba5551(120, 150, 210));
    for (int i = 0; i < 72; ++i)
        c.Colour(128 + i, Ramp(i, 72, 255, 255, 0, 255, 40, 0));
}

// The gauges: the speed gauge's bar is the run of entries 128..199 (one
// column each) and the energy gauge's two bars the runs 96..167 and
// 168..248, so that rewriting palette entries fills them.
void PaintSpeedGauge(Canvas& c)
{
    GaugePalette(c);
    // Ticks over the wedge of the speed panel, which lies at (2, 12) of
    // this image on the screen, rows 12 to 23: the speed digits stand below.
    for (int x = 2; x < 84; x += 10)
        c.Fill(x, 7, x + 1, 11, 2);
    c.Fill(2, 6, 82, 7, 2);
    for (int i = 0; i < 72; ++i)
        c.Fill(42 + i, 28, 43 + i, 42, 128 + i);
}

// The gauge adds its colours to the scene behind it, so its ground is left
// clear (adds nothing) inside the rim, and the bars' runs are saturated.
void PaintEnergyGauge(Canvas& c)
{
    GaugePalette(c);
    c.Frame(12, 16, 110, 46, 2, 0);
    for (int i = 0; i < 72; ++i)
        c.Fill(24 + i, 20, 25 + i, 28, 96 + i);
    for (int i = 0; i < 81; ++i)
        c.Fill(24 + i, 34, 25 + i, 40, 168 + i);
}

// The corner badge: a ring with a star-like cross, shaded by distance. It
// keeps to the image's lower right: the lap time is drawn over the image's
// top rows (14 to 25) and the last lap beside it.
void PaintBadge(Canvas& c)
{
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 44, dy = y - 46, d2 = dx * dx + dy * dy;
            int index = 0;
            if (d2 < 14 * 14)
                index = d2 > 11 * 11 ? 3 : 1 + (std::abs(dx) < 2 || std::abs(dy) < 2 ? 1 : 0);
            c.Put(x, y, index);
        }
    }
    c.Colour(1, Rgba5551(30, 40, 90));
    c.Colour(2, Rgba5551(230, 200, 80));
    c.Colour(3, Rgba5551(170, 190, 240));
}

// The ladder strip, ticks every 16 rows.
void PaintLadderStrip(Canvas& c)
{
    c.Colour(1, Rgba5551(70, 90, 140));
    c.Colour(2, Rgba5551(160, 180, 230));
    c.Fill(6, 0, 10, 64, 1);
    for (int y = 0; y < 64; y += 16)
        c.Fill(2, y, 14, y + 2, 2);
}

// The marks (a rival's dot, the viewer's arrow, the lap line), in
// bike-palette colours 7, 12 and 15.
void PaintMarks(Canvas& c)
{
    c.Fill(0, 1, 6, 7, 7);
    for (int y = 0; y < 8; ++y)
        c.Fill(7 + std::abs(y - 4) * 2, y, 18, y + 1, 12);
    c.Fill(13, 3, 24, 5, 15);
}

// The blip: a wedge pointing up, its tip white.
void PaintBlip(Canvas& c)
{
    for (int y = 0; y < 15; ++y)
        c.Fill(8 - y / 2, y, 8 + y / 2 + 1, y + 1, y < 3 ? 15 : 7);
}

// Bright sky above a dark horizon band and a warm floor, so the reflection
// sweeps light to dark as the badge swings.
void PaintBadgeMirror(Canvas& c)
{
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            int grey;
            if (y < 6)
                grey = 15 - y / 2;
            else if (y < 9)
                grey = 3;
            else
                grey = 6 + (y - 9) / 2;
            const int dx = x - 4, dy = y - 3;
            if (dx * dx + dy * dy <= 4)
                grey = 15;
            c.Put(x, y, std::clamp(grey, 0, 15));
        }
    }
}

}  // namespace

std::vector<uint8_t> BuildHudImage(int id)
{
    const int image = std::clamp(id, 0, kHudImageCount - 1);
    Canvas c(image);
    switch (image) {
    case kHudImageLabels:
        PaintLabels(c);
        break;
    case kHudImageLargeDigits:
        PaintLargeDigits(c);
        break;
    case kHudImageSmallDigits:
        PaintSmallDigits(c);
        break;
    case kHudImagePanels:
        PanelPalette(c);
        c.Frame(0, 0, 32, 24, 2, 1);
        c.Frame(32, 0, 128, 24, 2, 1);
        break;
    case kHudImageSpeedPanel:
        PaintSpeedWedge(c);
        break;
    case kHudImageEnergyPanel:
        c.Frame(0, 0, 96, 30, 2, 1);
        break;
    case kHudImageLadderPanel:
        c.Colour(1, Rgba5551(30, 40, 70));
        c.Colour(2, Rgba5551(110, 130, 190));
        c.Frame(0, 0, 16, 112, 2, 1);
        break;
    case kHudImageTokenFrame:
        c.Frame(2, 2, 30, 30, 3, 0);
        break;
    case kHudImageTrialPlate:
        c.Frame(0, 0, 48, 15, 2, 1);
        break;
    case kHudImageScorePlate:
        c.Frame(0, 0, 80, 16, 2, 1);
        break;
    case kHudImageHitMark:
        c.Frame(1, 1, 7, 7, 3, 5);
        break;
    case kHudImageSpeedGauge:
        PaintSpeedGauge(c);
        break;
    case kHudImageEnergyGauge:
        PaintEnergyGauge(c);
        break;
    case kHudImageBadge:
        PaintBadge(c);
        break;
    case kHudImageLadderStrip:
        PaintLadderStrip(c);
        break;
    case kHudImageMarks:
        PaintMarks(c);
        break;
    case kHudImageBlip:
        PaintBlip(c);
        break;
    default:
        PaintBadgeMirror(c);
        break;
    }
    return c.Entry();
}

std::vector<uint8_t> BuildHudGaugeRuns()
{
    std::vector<uint8_t> out;
    for (int i = 0; i < kEnergyRunColours; ++i)
        PutLe16(out, Ramp(i, kEnergyRunColours, 255, 24, 0, 24, 255, 0));
    for (int i = 0; i < kSecondRunColours; ++i)
        PutLe16(out, Ramp(i, kSecondRunColours, 0, 64, 255, 0, 255, 255));
    return out;
}

}  // namespace testdata
