// Texel conversion into the texture pixel layout, the surface sizes the
// device's capabilities ask for, and what a built texture's surface holds.
#include <gtest/gtest.h>

#include <vector>

#include "render/texel_conversion.h"
#include "tests/render/gbi_rig.h"

namespace {

using gbi::InRam;
using gbi::Rgb565;
using gbi::Rig;

constexpr TexturePixelLayout kTexel565 = {11, 5, 0, 31, 63, 31, 1};
constexpr TexturePixelLayout k555 = {10, 5, 0, 31, 31, 31, 0};

struct Caps {
    uint8_t alpha, pow2, square;
};

void SetCaps(Caps caps)
{
    // SurfaceSizeFor and LoadN64 read these three globals, so every case sets all three and no
    // flag carries over from the case before.
    g_TexCapsAlpha = caps.alpha;
    g_TexCapsPow2 = caps.pow2;
    g_TexCapsSquareOnly = caps.square;
}

// The texels of a surface, rows packed.
std::vector<uint16_t> SurfaceTexels(IDirectDrawSurface* surface, uint32_t* width, uint32_t* height)
{
    // DirectDraw needs dwSize filled before Lock. The zeroed description also matters: if the lock
    // fails, dwHeight stays 0, the loop copies nothing and the caller gets an empty vector.
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    std::vector<uint16_t> texels;
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    for (DWORD y = 0; y < desc.dwHeight; ++y) {
        const auto* row =
            reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
        texels.insert(texels.end(), row, row + desc.dwWidth);
    }
    // The surface is unlocked before the texels are handed back, so later code can lock it again
    // or release it.
    surface->Unlock(nullptr);
    *width = desc.dwWidth;
    *height = desc.dwHeight;
    return texels;
}

TEST(TexelConversion, EveryFormatWithAndWithoutAPalette)
{
    // Entry i is 0x1000 + i, so a texel that went through the palette shows its index in the low
    // byte. For example, index 0xC8 becomes 0x10C8, and index 0 becomes 0x1000.
    for (int i = 0; i < 256; ++i)
        g_ConvertedTlut[i] = static_cast<uint16_t>(0x1000 + i);
    struct Case {
        const char* what;
        TexturePixelLayout layout;
        uint32_t format, size, tlutMode;
        std::vector<uint8_t> source;
        std::vector<uint16_t> want;  // the first texels of one row
    };
    const Case cases[] = {
        {"4-bit grey, high nibble first",
         kTexel565,
         0,
         3,
         kTlutNone,
         {0x0F, 0x80},
         {0, Rgb565(240, 240, 240), 16 << 11 | 32 << 5 | 16, 0}},
        {"4-bit grey on 5-5-5 keeps green narrow",
         k555,
         0,
         3,
         kTlutNone,
         {0xF0},
         {30 << 10 | 30 << 5 | 30, 0}},
        {"4-bit through the palette", kTexel565, 0, 0, kTlutRgba16, {0x3A}, {0x1003, 0x100A}},
        {"4-bit through an intensity palette", kTexel565, 0, 0, kTlutIa16, {0xF1}, {0x100F, 0x1001}},
        {"8-bit grey scales by 256",
         kTexel565,
         1,
         1,
         kTlutNone,
         {0, 4, 8, 255},
         {0, 0, 1 << 5, 30 << 11 | 62 << 5 | 30}},
        {"8-bit through the palette", kTexel565, 1, 1, kTlutRgba16, {0xC8, 0}, {0x10C8, 0x1000}},
        {"16-bit alpha clear is the key", kTexel565, 2, 2, kTlutNone, {0xFE, 0xFF}, {0}},
        {"16-bit red", kTexel565, 2, 2, kTlutNone, {0x01, 0xF8}, {31 << 11}},
        {"16-bit green widened", kTexel565, 2, 2, kTlutNone, {0xC1, 0x07}, {62 << 5}},
        {"16-bit opaque black gets blue 1", kTexel565, 2, 2, kTlutNone, {0x01, 0x00}, {1}},
        {"16-bit ignores the palette", kTexel565, 2, 0, kTlutRgba16, {0x3F, 0x00}, {31}},
        {"intensity 0 is the key", kTexel565, 2, 3, kTlutNone, {0x00, 0x7F}, {0}},
        {"intensity 32 is half, green doubled",
         kTexel565,
         2,
         3,
         kTlutNone,
         {0x20, 0x00},
         {15 << 11 | 62 << 5 | 15}},
        {"intensity 16 on 5-5-5 doubles green too",
         k555,
         2,
         3,
         kTlutNone,
         {0x10, 0x00},
         {7 << 10 | 14 << 5 | 7}},
        {"intensity 64 saturates", kTexel565, 2, 3, kTlutRgba16, {0x40, 0x00}, {0xFFFF}},
        {"intensity 255 saturates", kTexel565, 2, 3, kTlutNone, {0xFF, 0x00}, {0xFFFF}},
        {"intensity 1 is not the key", kTexel565, 2, 3, kTlutNone, {0x01, 0x00}, {1}},
        {"format 3 converts nothing", kTexel565, 3, 0, kTlutNone, {}, {0, 0}},
        {"an unknown TLUT mode converts nothing", kTexel565, 1, 1, 0x4000, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ConvertTexels reads this global layout, so the layout is set again for each case.
        g_TexturePixelLayout = c.layout;
        const auto width = static_cast<uint32_t>(c.want.size());
        // The byte count the converter expects must match the hand-written source. Two 4-bit
        // texels need one byte, four 8-bit texels need four, and a case that converts nothing
        // needs zero.
        EXPECT_EQ(TexelSourceBytes(width, 1, c.format, c.size, c.tlutMode), c.source.size());
        // Staging starts as 0xBEEF. The cases that convert nothing still expect zeros, so the
        // converter must write every texel of the row, not leave it alone.
        std::vector<uint16_t> staging(width, 0xBEEF);
        // The last argument is the destination stride in texels; here it equals the width.
        uint16_t fill =
            ConvertTexels(c.source.data(), width, 1, c.format, c.size, c.tlutMode, staging.data(), width);
        EXPECT_EQ(staging, c.want);
        // The returned fill value is the last texel written. With one row, that is the row's final
        // entry.
        EXPECT_EQ(fill, c.want.back());
    }
}

TEST(TexelConversion, AnOddWidthStartsTheNextRowOnTheNibbleItEndedOn)
{
    g_TexturePixelLayout = kTexel565;
    // Three 4-bit texels per row: row 0 reads 1, 2, 3; the pointer stops on
    // the byte holding 3, so row 1 reads 3, 4, 5.
    const uint8_t source[] = {0x12, 0x34, 0x56};
    // Three 4-bit texels times two rows is six nibbles, which makes three bytes; a width of 4
    // makes eight nibbles and four bytes.
    EXPECT_EQ(TexelSourceBytes(3, 2, 0, 3, kTlutNone), 3u);
    EXPECT_EQ(TexelSourceBytes(4, 2, 0, 3, kTlutNone), 4u);
    uint16_t staging[2 * 4] = {};
    // The destination stride is 4 against a width of 3, so row 1 starts at staging[4]. staging[3]
    // and staging[7] are never checked.
    ConvertTexels(source, 3, 2, 0, 3, kTlutNone, staging, 4);
    // The expected values come from ConvertGrey4 itself, so this test checks only which nibble
    // goes where, not the grey formula.
    auto grey = [](uint32_t n) { return ConvertGrey4(n); };
    EXPECT_EQ(std::vector<uint16_t>(staging, staging + 3),
              (std::vector<uint16_t>{grey(1), grey(2), grey(3)}));
    EXPECT_EQ(std::vector<uint16_t>(staging + 4, staging + 7),
              (std::vector<uint16_t>{grey(3), grey(4), grey(5)}));
}

TEST(TexelConversion, SurfaceSizesFollowTheCapabilities)
{
    struct Case {
        Caps caps;
        uint32_t width, height, sMode, tMode;
        uint32_t wantWidth, wantHeight;
    };
    // As the cases show, a clamped side is enlarged unless the first flag is set. The power-of-two
    // flag then rounds up to the next power, but only up to 256, and a side of 0 becomes 2. The
    // square flag makes both sides equal the larger one: 3 x 100 becomes 4 x 128, then 128 x 128.
    const Case cases[] = {
        {{1, 0, 0}, 32, 16, 2, 2, 32, 16},   // the device clamps per texture
        {{0, 0, 0}, 32, 16, 1, 3, 32, 16},   // only mode 2 is enlarged
        {{0, 1, 0}, 32, 16, 2, 0, 128, 16},  // 96 rounds up to 128
        {{1, 1, 0}, 3, 100, 0, 0, 4, 128},
        {{0, 1, 0}, 128, 0, 2, 0, 384, 2},  // above 256 stays; 0 becomes 2
        {{1, 1, 0}, 1, 256, 0, 0, 1, 256},
        {{1, 0, 1}, 64, 16, 0, 0, 64, 64},
        {{1, 1, 1}, 3, 100, 0, 0, 128, 128},
        {{0, 1, 1}, 32, 8, 2, 0, 128, 128},
    };
    for (const Case& c : cases) {
        SetCaps(c.caps);
        TextureSurfaceSize size = SurfaceSizeFor(c.width, c.height, c.sMode, c.tMode);
        EXPECT_EQ(size.width, c.wantWidth) << c.width << " x " << c.height;
        EXPECT_EQ(size.height, c.wantHeight) << c.width << " x " << c.height;
    }
}

// Without the device's own clamping a clamped side is enlarged, but not
// alike: three widths against two heights.
TEST(TexelConversion, QuirkAClampedWidthIsTripledButAClampedHeightOnlyDoubled)
{
    SetCaps({0, 0, 0});
    TextureSurfaceSize s = SurfaceSizeFor(32, 16, 2, 0);
    // 32 times 3 is 96, and with no power-of-two flag it is not rounded.
    EXPECT_EQ(s.width, 96u);
    EXPECT_EQ(s.height, 16u);
    TextureSurfaceSize t = SurfaceSizeFor(32, 16, 0, 2);
    EXPECT_EQ(t.width, 32u);
    // Clamping the height gives 16 times 2, which is 32.
    EXPECT_EQ(t.height, 32u);
}

TEST(TexelConversion, AnEnlargedSurfaceRepeatsTheLastTexel)
{
    Rig rig;
    // 4 x 2 texels of 16 bits: red row, then green with a blue last texel.
    const uint16_t red = 0xF801, green = 0x07C1, blue = 0x003F;
    const uint16_t texels[8] = {red, red, red, red, green, green, green, blue};
    // The test texels are 4 x 2 at 16 bits, one per entry of texels.
    const console::Addr address = InRam(texels, 8);
    struct Case {
        Caps caps;
        uint32_t sMode, tMode;
        uint32_t wantWidth, wantHeight;
    };
    // With no caps, S clamping gives 4 x 3 = 12 by 2, and T clamping gives 4 by 2 x 2 = 4. Both
    // together give 12 x 4, which rounds to 16 x 4 and then squares to 16 x 16. The first flag
    // stops any enlargement and keeps 4 x 2.
    const Case cases[] = {
        {{0, 0, 0}, 2, 0, 12, 2},
        {{0, 0, 0}, 0, 2, 4, 4},
        {{0, 1, 1}, 2, 2, 16, 16},
        {{1, 0, 0}, 2, 2, 4, 2},
    };
    for (const Case& c : cases) {
        SetCaps(c.caps);
        D3DTexture texture{};
        // Arguments: 4 x 2 texels, the 16-bit format and size, no TLUT, and cache slot 5. LoadN64
        // returns 1 on success.
        ASSERT_EQ(texture.LoadN64(g_D3DDevice, 4, 2, 2, 2, kTlutNone, address, 5, c.sMode, c.tMode), 1u);
        EXPECT_NE(texture.handle, 0u);
        EXPECT_EQ(texture.systemSurface, nullptr);  // given back once its texels were moved
        EXPECT_EQ(g_TextureCache[5].width, c.wantWidth);
        EXPECT_EQ(g_TextureCache[5].height, c.wantHeight);
        // inverseWidth follows the surface width, not the texture width: 1 / 12 in the first case.
        EXPECT_FLOAT_EQ(g_TextureCache[5].inverseWidth, 1.0f / static_cast<float>(c.wantWidth));
        uint32_t width = 0, height = 0;
        std::vector<uint16_t> got = SurfaceTexels(texture.deviceSurface, &width, &height);
        ASSERT_EQ(width, c.wantWidth);
        ASSERT_EQ(height, c.wantHeight);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                // Every texel outside the 4 x 2 source area repeats the last source texel, which
                // is blue.
                uint16_t want = Rgb565(0, 0, 255);  // the fill texel
                if (x < 4 && y < 2)
                    want = y == 0 ? Rgb565(255, 0, 0) : (x < 3 ? uint16_t{62 << 5} : Rgb565(0, 0, 255));
                ASSERT_EQ(got[y * width + x], want) << x << ", " << y;
            }
        }
        // The key starts at 1 so that a call which left it unwritten would fail the check below.
        DDCOLORKEY key{1, 1};
        EXPECT_EQ(texture.deviceSurface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        EXPECT_EQ(key.dwColorSpaceLowValue, 0u);  // black is transparent
        // Each case builds into slot 5 again, so the texture is released before the next case.
        texture.Release();
    }
}

TEST(TexelConversion, AFailedLockBuildsNothing)
{
    Rig rig;
    const uint8_t texels[16] = {};
    const console::Addr address = InRam(texels, 16);
    // The surface count before the builds, so the checks can show that a failed build leaves no
    // surface behind.
    const int before = host::LiveSurfaceCount();
    struct Case {
        host::FaultPoint point;
        HRESULT code;
        int skip;
    };
    const Case cases[] = {
        {host::FaultPoint::Lock, DDERR_SURFACEBUSY, 0},
        {host::FaultPoint::Lock, DDERR_SURFACELOST, 0},
        {host::FaultPoint::Blt, DDERR_GENERIC, 0},
        {host::FaultPoint::CreateSurface, DDERR_OUTOFMEMORY, 0},  // the system-memory surface
    };
    for (const Case& c : cases) {
        // The injected failure hits the next call at that point once (count 1), with no successful
        // calls skipped first.
        host::InjectFailure(c.point, c.code, 1, c.skip);
        EXPECT_EQ(MakeMatN64(4, 4, 1, 1, kTlutNone, address, 0, 0), 0u);
        EXPECT_FALSE(g_TextureCache[1].used);
        EXPECT_EQ(g_TextureCache[1].texture.handle, 0u);
        // Every surface made before the failing step has been released.
        EXPECT_EQ(host::LiveSurfaceCount(), before);
        // Failures are cleared so they do not pile up across cases.
        host::ClearInjectedFailures();
    }
    // With no failures left, the same build goes into slot 1, so the failed attempts left nothing
    // that blocks it.
    EXPECT_EQ(MakeMatN64(4, 4, 1, 1, kTlutNone, address, 0, 0), 1u);
    EXPECT_TRUE(g_TextureCache[1].used);
}

TEST(TexelConversion, TexelsOutsideConsoleMemoryBuildNothing)
{
    Rig rig;
    const uint8_t texels[8] = {};
    const console::Addr address = InRam(texels, 8);
    const int before = host::LiveSurfaceCount();
    EXPECT_EQ(MakeMatN64(4, 4, 1, 1, kTlutNone, 0x70000000, 0, 0), 0u);  // an unmapped window
    EXPECT_EQ(MakeMatN64(4, 4, 1, 1, kTlutNone, 0x05000000, 0, 0), 0u);  // an unresolved segment
    // 16 texels of 8 bits from a block of 8 would read past its end into
    // whatever follows: that is allowed inside console RAM, but not past the
    // end of the window.
    const console::Addr nearEnd = (address & 0xF0000000) | (console::kRamSize - 8);
    EXPECT_EQ(MakeMatN64(4, 4, 1, 1, kTlutNone, nearEnd, 0, 0), 0u);
    // None of the refused builds created a surface.
    EXPECT_EQ(host::LiveSurfaceCount(), before);
}

}  // namespace
