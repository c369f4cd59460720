#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "console/os/console_address.h"
#include "weapons/weapon_art.h"

namespace {

// The brightest 5-bit channel of a 5-5-5-1 texel.
int Level(uint16_t texel)
{
    return std::max({texel >> 11 & 31, texel >> 6 & 31, texel >> 1 & 31});
}

// The round images the weapons paint for themselves, each with the radius
// (1 = the image's half-width) outside which it must be dark: drawn added
// to the view on square quads, a lit texel there shows the quad's edge.
TEST(WeaponArt, RoundImagesAreDarkOutsideTheirCircleAndLitInside)
{
    struct Round {
        int art;
        float radius;
        const char* what;
    };
    const Round kRound[] = {
        {kArtGlow, 1.0f, "glow"},           {kArtSpark, 1.0f, "glint"},
        {kArtFlash0, 1.0f, "flash 0"},      {kArtFlash0 + 1, 0.88f, "flash 1"},
        {kArtFlash0 + 2, 0.76f, "flash 2"}, {kArtFlash0 + 3, 0.64f, "flash 3"},
        {kArtFlash0 + 4, 0.52f, "flash 4"}, {kArtFlash0 + 5, 0.40f, "flash 5"},
    };
    for (const Round& round : kRound) {
        const auto* texels = static_cast<const uint16_t*>(console::ToHost(WeaponArtAddress(round.art)));
        int litOutside = 0, brightest = 0;
        for (uint32_t y = 0; y < kArtTexels; ++y)
            for (uint32_t x = 0; x < kArtTexels; ++x) {
                const float fx = (static_cast<float>(x) + 0.5f) / kArtTexels * 2.0f - 1.0f;
                const float fy = (static_cast<float>(y) + 0.5f) / kArtTexels * 2.0f - 1.0f;
                const int level = Level(texels[y * kArtTexels + x]);
                brightest = std::max(brightest, level);
                litOutside += std::sqrt(fx * fx + fy * fy) > round.radius && level > 0 ? 1 : 0;
            }
        EXPECT_EQ(litOutside, 0) << round.what;
        EXPECT_GE(brightest, 16) << round.what << ": hardly lit at all";
    }
}

// The pickup's ring image is drawn round its quads (WeaponRingList), its
// borders along the quad's outer and inner edges and where a turn meets its
// start: dark on every border, it fades out at each; bright in its middle.
TEST(WeaponArt, RingImageIsDarkOnEveryBorderAndLitInside)
{
    const auto* texels = static_cast<const uint16_t*>(console::ToHost(WeaponArtAddress(kArtRing)));
    int litBorder = 0;
    for (uint32_t i = 0; i < kArtTexels; ++i)
        for (uint32_t at :
             {i, (kArtTexels - 1) * kArtTexels + i, i * kArtTexels, i * kArtTexels + kArtTexels - 1})
            litBorder += Level(texels[at]) > 0 ? 1 : 0;
    EXPECT_EQ(litBorder, 0);
    EXPECT_GE(Level(texels[kArtTexels / 2 * kArtTexels + kArtTexels / 2]), 28);
    // Next to the border it is faint, so no step shows there.
    EXPECT_LE(Level(texels[kArtTexels / 2 * kArtTexels + 1]), 4);
}

}  // namespace
