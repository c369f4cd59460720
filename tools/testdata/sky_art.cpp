#include "tools/testdata/sky_art.h"

#include <algorithm>
#include <cmath>

#include "tools/testdata/packed_file.h"
#include "tools/testdata/sprite_bank.h"

namespace testdata {

namespace {

// Puffs of cloud from a few waves whose periods divide the picture's, so
// the picture tiles.
double Puffs(double x, double y, double width, double height, int seed)
{
    const double u = 2.0 * M_PI * x / width, v = 2.0 * M_PI * y / height;
    const double w = std::sin(2.0 * u + seed) * std::cos(v + 0.5 * seed) +
                     0.5 * std::sin(3.0 * u - v + 0.7 * seed) * std::sin(2.0 * v + 1.1 * seed) +
                     0.35 * std::cos(5.0 * u + 2.0 * v + 1.3 * seed);
    return std::clamp((w - 0.35) / 0.9, 0.0, 1.0);
}

}  // namespace

// The clouds' colour in the backdrop.
constexpr double kCloud[3] = {170, 195, 240};

std::vector<uint8_t> BuildSkyBackdrop(int track)
{
    constexpr int kWidth = 64, kHeight = 32;
    const double tint = (track % 4) * 8.0;
    std::vector<uint8_t> out;
    for (int y = 0; y < kHeight; ++y) {
        // 0 at the top, 1 at the horizon row.
        const double h = y / double(kHeight - 1);
        double r = 60 + tint + 110 * h, g = 105 + 80 * h, b = 200 - tint / 2 + 35 * h;
        for (int x = 0; x < kWidth; ++x) {
            // The clouds thin out towards the horizon. They are a pale blue,
            // not white: the HUD adds its figures' light to the sky, and
            // over white (or any red near full) its red and white figures
            // would have nothing left to stand out by.
            const double c = Puffs(x, y, kWidth, kHeight, track) * (1.0 - 0.7 * h);
            const auto mix = [c](double sky, double cloud) {
                return static_cast<uint32_t>(std::lround(sky + (cloud - sky) * c));
            };
            PutLe16(out, Rgba5551(mix(r, kCloud[0]), mix(g, kCloud[1]), mix(b, kCloud[2])));
        }
    }
    return out;
}

// The cloud grid's brightest texel.
constexpr double kGridLevel = 80.0;

std::vector<uint8_t> BuildCloudGrid(int track)
{
    constexpr int kSide = 32;
    std::vector<uint8_t> out;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // The grid adds its light over the backdrop: held low enough
            // that the sky under the HUD's figures stays short of white.
            const auto level =
                static_cast<uint32_t>(std::lround(kGridLevel * Puffs(x, y, kSide, kSide, track + 3)));
            PutLe16(out, Rgba5551(level, level, level));
        }
    }
    return out;
}

// The other slots take the pictures of tracks further on, so that each
// differs from slot 0's; the front end's begin after the last track.
std::vector<uint8_t> BuildSkyBackdropOfSlot(int track, int slot)
{
    return BuildSkyBackdrop(track + 17 * slot);
}

std::vector<uint8_t> BuildCloudGridOfSlot(int track, int slot)
{
    return BuildCloudGrid(track + 17 * slot);
}

}  // namespace testdata
