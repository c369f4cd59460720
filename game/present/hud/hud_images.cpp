#include "present/hud/hud_images.h"

#include "console/os/console_address.h"
#include "present/hud/hud_primitives.h"

namespace {

constexpr int kLabelW = 64, kLabelH = 32;
constexpr int kLargeW = 256, kLargeH = 32;
constexpr int kSmallW = 256, kSmallH = 16;

CONSOLE_STATIC uint16_t g_labelTexels[kLabelW * kLabelH];
CONSOLE_STATIC uint16_t g_largeTexels[kLargeW * kLargeH];
CONSOLE_STATIC uint16_t g_smallTexels[kSmallW * kSmallH];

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

constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kShade = 0x8C65;

// Segments a..g of a seven-segment digit, bit 0 = a.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void Fill(uint16_t* img, int stride, int x0, int y0, int x1, int y1, uint16_t c)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            img[y * stride + x] = c;
}

// A seven-segment digit filling the glyph box, strokes `k` texels thick.
void PaintDigit(uint16_t* img, int stride, const HudImageRect& r, int digit, int k)
{
    const int x0 = r.s, y0 = r.t, x1 = r.s + r.width - 1, y1 = r.t + r.height - 1, ym = r.t + r.height / 2;
    const uint8_t seg = kSegments[digit];
    auto h = [&](int y) { Fill(img, stride, x0, y, x1, y + k, kWhite); };
    auto v = [&](int x, int ya, int yb) { Fill(img, stride, x, ya, x + k, yb, kWhite); };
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

// A framed box: the label images and separators have no lettering of their own.
void PaintBox(uint16_t* img, int stride, const HudImageRect& r)
{
    Fill(img, stride, r.s, r.t, r.s + r.width, r.t + r.height, kShade);
    Fill(img, stride, r.s + 1, r.t + 1, r.s + r.width - 1, r.t + r.height - 1, 0x0001);
}

}  // namespace

// Blue to red ramps; the gauges pick ranges of them.
const uint16_t kSpeedGaugeSource[256] = {};
const uint16_t kEnergyGaugeSource[256] = {};

const HudImageRect* HudLabelRect(int32_t index)
{
    return &kLabels[index >= 0 && index < kHudLabels ? index : 0];
}

uint32_t HudLabelTexels()
{
    return console::ToConsole(g_labelTexels);
}

uint32_t HudLargeDigitTexels()
{
    return console::ToConsole(g_largeTexels);
}

uint32_t HudSmallDigitTexels()
{
    return console::ToConsole(g_smallTexels);
}

void InitHudImages()
{
    for (const HudImageRect& r : kLabels)
        PaintBox(g_labelTexels, kLabelW, r);
    for (int d = 0; d < 10; ++d) {
        PaintDigit(g_largeTexels, kLargeW, kHudLargeDigits[d], d, 2);
        PaintDigit(g_smallTexels, kSmallW, kHudSmallDigits[d], d, 1);
        PaintDigit(g_smallTexels, kSmallW, kHudTimeDigits[d], d, 1);
    }
    Fill(g_largeTexels, kLargeW, 146 + 10, 0, 146 + 14, 18, kWhite);  // slash between lap and laps
    Fill(g_smallTexels, kSmallW, 178 + 6, 0, 178 + 8, 10, kWhite);    // the small separator
    Fill(g_smallTexels, kSmallW, 165, 6, 167, 8, kWhite);             // time dot
    Fill(g_smallTexels, kSmallW, 169, 5, 174, 6, kWhite);             // minus
}
