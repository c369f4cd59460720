#include "tools/testdata/lamp_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/testdata/packed_file.h"
#include "world/effects/bike_sparks.h"
#include "world/objects/bike_lights.h"

namespace testdata {

namespace {

uint16_t Grey5551(uint32_t level)
{
    return static_cast<uint16_t>(level << 11 | level << 6 | level << 1 | 1);
}

// Soft white across the strip, at its brightest along the middle rows.
uint32_t AcrossLevel(uint32_t y, float along)
{
    const float across = 1.0f - std::fabs(static_cast<float>(y) - 3.5f) / 4.0f;
    return static_cast<uint32_t>(std::clamp(31.0f * across * along, 0.0f, 31.0f));
}

}  // namespace

std::vector<uint8_t> BuildLampTexture(int which)
{
    const LampTextureFormat& f = kLampTextureFormats[which];
    std::vector<uint8_t> out;
    out.reserve(LampTextureBytes(f));
    for (uint32_t y = 0; y < f.height; ++y) {
        for (uint32_t x = 0; x < f.width; ++x) {
            if (which == kLampGlowTexture) {
                // An orange-white glow, brightest in the middle, faintly
                // grained.
                const int dx = static_cast<int>(x) - 16, dy = static_cast<int>(y) - 16;
                const int grain = static_cast<int>(x * 7 + y * 3 + 3) & 3;
                const int level = std::clamp(31 - (dx * dx + dy * dy) / 10 + grain, 0, 31);
                const int g = std::min(level * 3 / 4 + 4, 31), b = level / 6;
                PutLe16(out, static_cast<uint16_t>(level << 11 | g << 6 | b << 1 | 1));
            } else if (which == kLampTrailTexture) {
                PutLe16(out, Grey5551(AcrossLevel(y, 1.0f)));
            } else {
                // Fading over the first quarter from the lamp; the beam's far
                // part is dark.
                const float along = 1.0f - static_cast<float>(std::min<uint32_t>(x, 31)) / 32.0f;
                const uint32_t level = AcrossLevel(y, along);
                // The grey that converts back to this level exactly.
                out.push_back(static_cast<uint8_t>(std::min<uint32_t>(255, (level * 256 + 30) / 31)));
            }
        }
    }
    return out;
}

std::vector<uint8_t> BuildSparkTexture()
{
    const LampTextureFormat& f = kSparkTextureFormat;
    std::vector<uint8_t> out;
    out.reserve(LampTextureBytes(f));
    for (uint32_t y = 0; y < f.height; ++y) {
        for (uint32_t x = 0; x < f.width; ++x) {
            // A small white-hot core with four thin rays, yellowing outwards,
            // on black (which adds nothing).
            const int dx = std::abs(static_cast<int>(x) - 16), dy = std::abs(static_cast<int>(y) - 16);
            const int core = 31 - 4 * (dx * dx + dy * dy);
            const int ray = std::min(dx, dy) <= 1 ? 31 - 2 * std::max(dx, dy) - 8 * std::min(dx, dy) : 0;
            const int level = std::clamp(std::max(core, ray), 0, 31);
            const int g = level * 7 / 8, b = std::max(0, level - 2 * std::max(dx, dy));
            PutLe16(out, static_cast<uint16_t>(level << 11 | g << 6 | b << 1 | 1));
        }
    }
    return out;
}

}  // namespace testdata
