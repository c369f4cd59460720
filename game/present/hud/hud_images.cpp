#include "present/hud/hud_images.h"

#include <algorithm>

#include "common/gbi_types.h"
#include "console/os/console_address.h"
#include "present/hud/hud_primitives.h"

namespace {

struct ImageSize {
    int w, h, bits;
};
constexpr ImageSize kSizes[kHudImageCount] = {
    {64, 32, 4},  {256, 32, 4}, {256, 16, 4}, {128, 32, 4}, {80, 30, 4}, {96, 30, 4},
    {16, 112, 4}, {32, 32, 4},  {48, 15, 4},  {80, 16, 4},  {16, 8, 4},  {128, 64, 8},
    {128, 64, 8}, {64, 64, 8},  {16, 64, 4},  {32, 8, 4},   {16, 15, 4},
};

constexpr size_t ImageBytes(const ImageSize& s)
{
    return static_cast<size_t>(s.w) * s.h * s.bits / 8;
}

constexpr size_t TotalBytes()
{
    size_t n = 0;
    for (const ImageSize& s : kSizes)
        n += (ImageBytes(s) + 15) & ~size_t{15};
    return n;
}

alignas(16) CONSOLE_STATIC uint8_t g_texels[TotalBytes()];

// Colours as the TLUT reads them: 5 bits each of red, green and blue, then
// the opaque bit.
constexpr uint16_t Rgb(int r, int g, int b)
{
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | 1);
}

// Panels: 1 the backing, 2 its rim, 3 a light edge, 4 a dark well.
CONSOLE_STATIC uint16_t kPanelPalette[16] = {
    0, Rgb(40, 56, 96), Rgb(120, 150, 210), Rgb(220, 230, 255), Rgb(10, 14, 30), Rgb(200, 60, 40),
};
CONSOLE_STATIC uint16_t kLadderPalette[16] = {0, Rgb(30, 40, 70), Rgb(110, 130, 190)};
CONSOLE_STATIC uint16_t kStripPalette[16] = {0, Rgb(70, 90, 140), Rgb(160, 180, 230)};
CONSOLE_STATIC uint16_t g_badgePalette[256];

uint8_t* ImageBase(int id)
{
    size_t offset = 0;
    for (int i = 0; i < id; ++i)
        offset += (ImageBytes(kSizes[i]) + 15) & ~size_t{15};
    return g_texels + offset;
}

// Sets one texel of an image.
void Put(int id, int x, int y, int index)
{
    const ImageSize& s = kSizes[id];
    if (x < 0 || y < 0 || x >= s.w || y >= s.h)
        return;
    uint8_t* base = ImageBase(id);
    if (s.bits == 8) {
        base[y * s.w + x] = static_cast<uint8_t>(index);
        return;
    }
    uint8_t& b = base[(y * s.w + x) / 2];
    b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (index & 15))
                : static_cast<uint8_t>((b & 0x0F) | index << 4);
}

void Fill(int id, int x0, int y0, int x1, int y1, int index)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Put(id, x, y, index);
}

// A panel: rim colour `rim` around a body of `body`.
void Frame(int id, int x0, int y0, int x1, int y1, int rim, int body)
{
    Fill(id, x0, y0, x1, y1, rim);
    Fill(id, x0 + 1, y0 + 1, x1 - 1, y1 - 1, body);
}

// Shared-palette indices: 15 white, 13 light grey, 6 mid grey.
constexpr int kWhite = 15;
constexpr int kShade = 6;
constexpr int kDark = 1;

// Segments a..g of a seven-segment digit, bit 0 = a.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// A seven-segment digit filling the glyph box, strokes `k` texels thick.
void PaintDigit(int id, const HudImageRect& r, int digit, int k)
{
    const int x0 = r.s, y0 = r.t, x1 = r.s + r.width - 1, y1 = r.t + r.height, ym = r.t + r.height / 2;
    const uint8_t seg = kSegments[digit];
    auto h = [&](int y) { Fill(id, x0, y, x1, y + k, kWhite); };
    auto v = [&](int x, int ya, int yb) { Fill(id, x, ya, x + k, yb, kWhite); };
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
void PaintLabels()
{
    for (int i = 0; i < kHudLabels; ++i) {
        const HudImageRect* r = HudLabelRect(i);
        Frame(kHudImageLabels, r->s, r->t, r->s + r->width, r->t + r->height, kShade, kDark);
    }
    for (int i = 2; i <= 5; ++i) {
        const HudImageRect* r = HudLabelRect(i);
        for (int k = 0; k < i - 1; ++k)
            Fill(kHudImageLabels, r->s + 2 + 3 * k, r->t + 2, r->s + 3 + 3 * k, r->t + r->height - 2, kWhite);
    }
}

void PaintDigits()
{
    for (int d = 0; d < 10; ++d) {
        PaintDigit(kHudImageLargeDigits, kHudLargeDigits[d], d, 2);
        PaintDigit(kHudImageSmallDigits, kHudSmallDigits[d], d, 1);
        PaintDigit(kHudImageSmallDigits, kHudTimeDigits[d], d, 1);
    }
    // The slash between lap and laps, the small separator, the dot and the
    // minus.
    for (int y = 0; y < 18; ++y)
        Fill(kHudImageLargeDigits, 146 + 16 - y / 2, y, 146 + 18 - y / 2, y + 1, kWhite);
    for (int y = 0; y < 10; ++y)
        Put(kHudImageSmallDigits, 178 + 9 - y / 2, y, kWhite);
    Fill(kHudImageSmallDigits, 165, 6, 167, 8, kWhite);
    Fill(kHudImageSmallDigits, 169, 5, 174, 6, kWhite);
}

// The speed panel is the gauge's bar: a wedge rising to the right, rimmed,
// clear around it. Only its texels mark the depth the speed fill is held
// to, so the fill takes the wedge's shape.
void PaintSpeedWedge()
{
    constexpr int kWidth = 80, kBase = 28;
    for (int x = 0; x < kWidth; ++x) {
        const int top = kBase - 5 - x * 21 / (kWidth - 1);
        const bool end = x == 0 || x == kWidth - 1;
        Fill(kHudImageSpeedPanel, x, top, x + 1, kBase + 1, end ? 2 : 1);
        Put(kHudImageSpeedPanel, x, top, 2);
        Put(kHudImageSpeedPanel, x, kBase, 2);
    }
}

void PaintPanels()
{
    Frame(kHudImagePanels, 0, 0, 32, 24, 2, 1);
    Frame(kHudImagePanels, 32, 0, 128, 24, 2, 1);
    PaintSpeedWedge();
    Frame(kHudImageEnergyPanel, 0, 0, 96, 30, 2, 1);
    Frame(kHudImageLadderPanel, 0, 0, 16, 112, 2, 1);
    Frame(kHudImageTokenFrame, 2, 2, 30, 30, 3, 0);
    Frame(kHudImageTrialPlate, 0, 0, 48, 15, 2, 1);
    Frame(kHudImageScorePlate, 0, 0, 80, 16, 2, 1);
    Frame(kHudImageHitMark, 1, 1, 7, 7, 3, 5);
}

// The gauges: the speed gauge's bar is the run of entries 128..199 (one
// column each) and the energy gauge's two bars the runs 96..167 and
// 168..248, so that rewriting palette entries fills them.
void PaintGauges()
{
    // Ticks under the wedge of the speed panel, which lies at (2, 12) of
    // this image on the screen.
    for (int x = 2; x < 84; x += 10)
        Fill(kHudImageSpeedGauge, x, 42, x + 1, 46, 2);
    Fill(kHudImageSpeedGauge, 2, 46, 82, 47, 2);
    for (int c = 0; c < 72; ++c)
        Fill(kHudImageSpeedGauge, 42 + c, 28, 43 + c, 42, 128 + c);
    Frame(kHudImageEnergyGauge, 12, 16, 110, 46, 2, 1);
    for (int c = 0; c < 72; ++c)
        Fill(kHudImageEnergyGauge, 24 + c, 20, 25 + c, 28, 96 + c);
    for (int c = 0; c < 81; ++c)
        Fill(kHudImageEnergyGauge, 24 + c, 34, 25 + c, 40, 168 + c);
}

// The corner badge: a ring with a star-like cross, shaded by distance.
void PaintBadge()
{
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 32, dy = y - 32, d2 = dx * dx + dy * dy;
            int index = 0;
            if (d2 < 18 * 18)
                index = d2 > 14 * 14 ? 3 : 1 + (std::abs(dx) < 3 || std::abs(dy) < 3 ? 1 : 0);
            Put(kHudImageBadge, x, y, index);
        }
    }
    g_badgePalette[1] = Rgb(30, 40, 90);
    g_badgePalette[2] = Rgb(230, 200, 80);
    g_badgePalette[3] = Rgb(170, 190, 240);
}

// The ladder strip (ticks every 16 rows), the marks (a rival's dot, the
// viewer's arrow, the lap line) and the blip, in bike-palette colours 7
// and 12.
void PaintIndicators()
{
    Fill(kHudImageLadderStrip, 6, 0, 10, 64, 1);
    for (int y = 0; y < 64; y += 16)
        Fill(kHudImageLadderStrip, 2, y, 14, y + 2, 2);
    Fill(kHudImageMarks, 0, 1, 6, 7, 7);
    for (int y = 0; y < 8; ++y)
        Fill(kHudImageMarks, 7 + std::abs(y - 4) * 2, y, 18, y + 1, 12);
    Fill(kHudImageMarks, 13, 3, 24, 5, 15);
    for (int y = 0; y < 15; ++y)
        Fill(kHudImageBlip, 8 - y / 2, y, 8 + y / 2 + 1, y + 1, y < 3 ? 15 : 7);
}

// Token: a square turned on its corner, two triangles; arrow: a head and a
// shaft, three triangles, pointing up the screen.
CONSOLE_STATIC Vtx g_tokenVertices[4] = {
    {0, -40, 0, 0, 0, 0, {{255, 220, 90, 255}}},
    {40, 0, 0, 0, 0, 0, {{255, 160, 40, 255}}},
    {0, 40, 0, 0, 0, 0, {{255, 220, 90, 255}}},
    {-40, 0, 0, 0, 0, 0, {{255, 160, 40, 255}}},
};
CONSOLE_STATIC Vtx g_arrowVertices[7] = {
    {0, -60, 0, 0, 0, 0, {{255, 240, 60, 255}}},  {-40, -10, 0, 0, 0, 0, {{255, 180, 30, 255}}},
    {40, -10, 0, 0, 0, 0, {{255, 180, 30, 255}}}, {-16, -10, 0, 0, 0, 0, {{255, 200, 40, 255}}},
    {16, -10, 0, 0, 0, 0, {{255, 200, 40, 255}}}, {-16, 50, 0, 0, 0, 0, {{200, 120, 20, 255}}},
    {16, 50, 0, 0, 0, 0, {{200, 120, 20, 255}}},
};
CONSOLE_STATIC GbiCommand g_tokenModel[3];
CONSOLE_STATIC GbiCommand g_arrowModel[4];

void LinkModels()
{
    g_tokenModel[0] = dl::Vertices(console::ToConsole(g_tokenVertices), 4);
    g_tokenModel[1] = dl::Tri2(0, 1, 2, 0, 2, 3);
    g_tokenModel[2] = dl::End();
    g_arrowModel[0] = dl::Vertices(console::ToConsole(g_arrowVertices), 7);
    g_arrowModel[1] = dl::Tri2(0, 1, 2, 3, 5, 4);
    g_arrowModel[2] = dl::Tri1(4, 5, 6);
    g_arrowModel[3] = dl::End();
}

constexpr uint16_t Ramp(int i, int n, int r0, int g0, int b0, int r1, int g1, int b1)
{
    return Rgb(r0 + (r1 - r0) * i / (n - 1), g0 + (g1 - g0) * i / (n - 1), b0 + (b1 - b0) * i / (n - 1));
}

template <int N> constexpr auto MakeRun(int r0, int g0, int b0, int r1, int g1, int b1)
{
    struct Run {
        uint16_t c[N];
    } run{};
    for (int i = 0; i < N; ++i)
        run.c[i] = Ramp(i, N, r0, g0, b0, r1, g1, b1);
    return run;
}

constexpr auto kEnergyRunData = MakeRun<kEnergyRunColours>(200, 40, 20, 60, 230, 60);
constexpr auto kSecondRunData = MakeRun<kSecondRunColours>(30, 80, 200, 90, 230, 255);

// Entries 1..4 are the gauges' frames; the bars are rewritten every frame.
constexpr auto MakeGaugeSource()
{
    struct Source {
        uint16_t c[256];
    } s{};
    s.c[1] = Rgb(40, 56, 96);
    s.c[2] = Rgb(120, 150, 210);
    for (int i = 0; i < 72; ++i)
        s.c[128 + i] = Ramp(i, 72, 255, 255, 0, 255, 40, 0);
    return s;
}
constexpr auto kGaugeSourceData = MakeGaugeSource();

}  // namespace

const HudImageRect kHudLargeDigits[11] = {
    {0, 0, 15, 18},  {15, 0, 10, 18},  {26, 0, 15, 18},  {42, 0, 14, 18},  {57, 0, 15, 18},  {72, 0, 15, 18},
    {87, 0, 14, 18}, {102, 0, 12, 18}, {116, 0, 14, 18}, {131, 0, 14, 18}, {146, 0, 25, 18},
};
const HudImageRect kHudSmallDigits[11] = {
    {0, 0, 7, 10},  {8, 0, 5, 10},  {14, 0, 8, 10}, {23, 0, 7, 10}, {31, 0, 8, 10},   {40, 0, 8, 10},
    {49, 0, 8, 10}, {58, 0, 7, 10}, {66, 0, 7, 10}, {74, 0, 8, 10}, {178, 0, 15, 10},
};
const HudImageRect kHudTimeDigits[12] = {
    {92, 0, 6, 11},  {99, 0, 6, 11},  {106, 0, 6, 11}, {113, 0, 6, 11}, {120, 0, 6, 11}, {127, 0, 6, 11},
    {134, 0, 6, 11}, {141, 0, 6, 11}, {148, 0, 6, 11}, {155, 0, 6, 11}, {165, 3, 2, 5},  {169, 5, 5, 1},
};

namespace {
constexpr HudImageRect kLabels[kHudLabels] = {
    {0, 0, 22, 10},  {23, 0, 21, 10}, {0, 11, 11, 7}, {12, 11, 13, 7}, {0, 19, 13, 7},
    {14, 19, 11, 7}, {27, 12, 7, 8},  {36, 12, 6, 8}, {27, 22, 15, 4},
};
}  // namespace

const uint16_t* const kSpeedGaugeSource = kGaugeSourceData.c;
const uint16_t* const kEnergyGaugeSource = kGaugeSourceData.c;
const uint16_t* const kEnergyRun = kEnergyRunData.c;
const uint16_t* const kSecondRun = kSecondRunData.c;

const HudImageRect* HudLabelRect(int32_t index)
{
    return &kLabels[index >= 0 && index < kHudLabels ? index : 0];
}

uint32_t HudImage(HudImageId id)
{
    return console::ToConsole(ImageBase(std::clamp<int>(id, 0, kHudImageCount - 1)));
}

uint32_t HudLabelTexels()
{
    return HudImage(kHudImageLabels);
}

uint32_t HudLargeDigitTexels()
{
    return HudImage(kHudImageLargeDigits);
}

uint32_t HudSmallDigitTexels()
{
    return HudImage(kHudImageSmallDigits);
}

uint32_t HudPanelPalette()
{
    return console::ToConsole(kPanelPalette);
}

uint32_t HudLadderPalette()
{
    return console::ToConsole(kLadderPalette);
}

uint32_t HudStripPalette()
{
    return console::ToConsole(kStripPalette);
}

uint32_t HudBadgePalette()
{
    return console::ToConsole(g_badgePalette);
}

uint32_t HudTokenModel()
{
    return console::ToConsole(g_tokenModel);
}

uint32_t HudArrowModel()
{
    return console::ToConsole(g_arrowModel);
}

void InitHudImages()
{
    static bool painted = false;
    if (painted)
        return;
    painted = true;
    PaintLabels();
    PaintDigits();
    PaintPanels();
    PaintGauges();
    PaintBadge();
    PaintIndicators();
    LinkModels();
}
