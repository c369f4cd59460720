/*
 * Converts console texel data into 16-bit pixels of the device texture layout, written row by row
 * into a staging image whose rows are pitch pixels apart. KindOf sorts format, size and palette
 * mode into one of six kinds. TexelSourceBytes gives how many source bytes that kind reads, and
 * ConvertTexels converts them: a nibble walker for 4-bit texels, a fixed-step walker for the rest.
 * Palette kinds read g_ConvertedTlut, so the palette must be converted before the texels, and
 * every channel is packed by g_TexturePixelLayout. A conversion returns the last pixel it wrote,
 * or 0 when it wrote none.
 */
#include "render/texel_conversion.h"
#include "common/byte_order.h"

#include <algorithm>
#include <cstring>

#include "render/display_list.h"
#include "render/texture_cache.h"

namespace {

uint16_t Place(uint32_t r, uint32_t g, uint32_t b)
{
    const TexturePixelLayout& l = g_TexturePixelLayout;
    return static_cast<uint16_t>(r << l.redShift | g << l.greenShift | b << l.blueShift);
}

enum class TexelKind { None, Grey4, Palette4, Grey8, Palette8, Intensity16, Rgba16 };

// Formats 0 and 1 need a known palette mode or give None. Format 2 ignores the palette mode, and
// size matters only there: 3 is intensity, any other size RGBA. Every other format is None.
TexelKind KindOf(uint32_t format, uint32_t size, uint32_t tlutMode)
{
    const bool palette = tlutMode == kTlutRgba16 || tlutMode == kTlutIa16;
    const bool known = palette || tlutMode == kTlutNone;
    switch (format) {
    case 0:
        return !known ? TexelKind::None : palette ? TexelKind::Palette4 : TexelKind::Grey4;
    case 1:
        return !known ? TexelKind::None : palette ? TexelKind::Palette8 : TexelKind::Grey8;
    case 2:
        return size == 3 ? TexelKind::Intensity16 : TexelKind::Rgba16;
    default:
        return TexelKind::None;
    }
}

// 4-bit rows: see the header for how the pointer moves.
uint16_t Convert4(const uint8_t* source, uint32_t width, uint32_t height, bool palette, uint16_t* staging,
                  uint32_t pitch)
{
    // The high nibble comes first and the pointer moves after the low one. An odd-width row ends
    // on a high nibble without moving, so the next row starts on that byte again: width 3, height
    // 2 reads bytes 0, 0, 1 then 1, 1, 2, three bytes.
    uint16_t last = 0;
    for (uint32_t y = 0; y < height; ++y) {
        bool high = true;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t nibble = high ? *source >> 4 : *source & 15;
            if (!high)
                ++source;
            high = !high;
            last = palette ? g_ConvertedTlut[nibble] : ConvertGrey4(nibble);
            staging[y * pitch + x] = last;
        }
    }
    return last;
}

// The source moves step bytes a texel straight across rows, with no row padding; only the staging
// rows are pitch pixels apart.
template <typename F>
uint16_t ConvertEach(const uint8_t* source, uint32_t width, uint32_t height, uint32_t step, uint16_t* staging,
                     uint32_t pitch, F texel)
{
    uint16_t last = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x, source += step) {
            last = texel(source);
            staging[y * pitch + x] = last;
        }
    }
    return last;
}

}  // namespace

// The nibble is doubled, 15 giving 30 in red and blue, with green widened by the layout.
uint16_t ConvertGrey4(uint32_t nibble)
{
    uint32_t n = nibble * 2;
    return Place(n, n << g_TexturePixelLayout.greenWiden, n);
}

// Each channel is the index times its maximum over 256: 255 with a maximum of 31 gives 30.
uint16_t ConvertGrey8(uint32_t index)
{
    const TexturePixelLayout& l = g_TexturePixelLayout;
    return Place(index * l.redMax >> 8, index * l.greenMax >> 8, index * l.blueMax >> 8);
}

// Only the low byte is read, and it saturates from 64 up as intensity palettes do.
uint16_t ConvertIntensity16(uint16_t texel)
{
    uint32_t i = texel & 0xFF;
    if (i == 0)
        return 0;
    const TexturePixelLayout& l = g_TexturePixelLayout;
    // Green is doubled after scaling to its own maximum, so mid intensities
    // lean green; intensity palettes do not do this.
    uint16_t pixel =
        Place(std::min(l.redMax * i >> 6, l.redMax), std::min((l.greenMax * i >> 6) * 2, l.greenMax),
              std::min(l.blueMax * i >> 6, l.blueMax));
    return pixel ? pixel : 1;
}

uint16_t ConvertRgba16(uint16_t texel)
{
    // A clear alpha bit gives pixel 0; 0x0001, opaque black, becomes blue 1.
    if ((texel & 1) == 0)
        return 0;
    uint32_t r = texel >> 11;
    uint32_t g = ((texel >> 6) & 31) << g_TexturePixelLayout.greenWiden;
    uint32_t b = (texel >> 1) & 31;
    if (r == 0 && g == 0 && b == 0)
        b = 1;  // opaque black must not be the colour key
    return Place(r, g, b);
}

// A 5-by-4 4-bit image needs 4 x 2 + 1 = 9 bytes, the extra byte for the odd width; 8-bit kinds
// read one byte a texel, 16-bit kinds two, None nothing.
size_t TexelSourceBytes(uint32_t width, uint32_t height, uint32_t format, uint32_t size, uint32_t tlutMode)
{
    const size_t texels = size_t{width} * height;
    switch (KindOf(format, size, tlutMode)) {
    case TexelKind::Grey4:
    case TexelKind::Palette4: {
        // Without this check an odd width over zero rows would still report one byte.
        if (texels == 0)
            return 0;
        size_t bytes = size_t{height} * (width / 2);
        return width % 2 ? bytes + 1 : bytes;
    }
    case TexelKind::Grey8:
    case TexelKind::Palette8:
        return texels;
    case TexelKind::Intensity16:
    case TexelKind::Rgba16:
        return texels * 2;
    case TexelKind::None:
        break;
    }
    return 0;
}

uint16_t ConvertTexels(const uint8_t* source, uint32_t width, uint32_t height, uint32_t format, uint32_t size,
                       uint32_t tlutMode, uint16_t* staging, uint32_t pitch)
{
    switch (KindOf(format, size, tlutMode)) {
    case TexelKind::Grey4:
        return Convert4(source, width, height, false, staging, pitch);
    case TexelKind::Palette4:
        return Convert4(source, width, height, true, staging, pitch);
    case TexelKind::Grey8:
        return ConvertEach(source, width, height, 1, staging, pitch,
                           [](const uint8_t* p) { return ConvertGrey8(*p); });
    case TexelKind::Palette8:
        return ConvertEach(source, width, height, 1, staging, pitch,
                           [](const uint8_t* p) { return g_ConvertedTlut[*p]; });
    // 16-bit texels are read little-endian through LoadLe16.
    case TexelKind::Intensity16:
        return ConvertEach(source, width, height, 2, staging, pitch,
                           [](const uint8_t* p) { return ConvertIntensity16(LoadLe16(p)); });
    case TexelKind::Rgba16:
        return ConvertEach(source, width, height, 2, staging, pitch,
                           [](const uint8_t* p) { return ConvertRgba16(LoadLe16(p)); });
    case TexelKind::None:
        break;
    }
    // Nothing to convert: rather than whatever the staging image last held,
    // a transparent texture, the same on every run.
    for (uint32_t y = 0; y < height; ++y)
        std::fill_n(staging + y * pitch, width, uint16_t{0});
    return 0;
}
