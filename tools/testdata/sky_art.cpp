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

namespace {

constexpr int kSkyWidth = 64, kSkyHeight = 32;
// A chase camera's horizon lies about row 20 of its sky (its eye row): far
// off, the fog meets the sky there, and a spinning box on the verge stands
// just above it.
constexpr int kHazeRow = 20;
// The clouds thin out down to the horizon and are gone from this row.
constexpr int kCloudlessRow = 20;

// A sky from its colour at the top to the horizon row, with clouds of
// `cloud` that thin out towards the horizon; `shade` (0 to 1) dims each row.
template <typename Shade>
std::vector<uint8_t> PaintSky(int seed, const double top[3], const double horizon[3], const double cloud[3],
                              Shade shade)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < kSkyHeight; ++y) {
        // 0 at the top, 1 at the horizon row.
        const double h = y / double(kSkyHeight - 1);
        const double thinning = (1.0 - 0.7 * h) * std::clamp((kCloudlessRow - y) / 6.0, 0.0, 1.0);
        for (int x = 0; x < kSkyWidth; ++x) {
            const double c = Puffs(x, y, kSkyWidth, kSkyHeight, seed) * thinning;
            uint32_t rgb[3];
            for (int k = 0; k < 3; ++k) {
                const double sky = top[k] + (horizon[k] - top[k]) * h;
                rgb[k] = static_cast<uint32_t>(std::lround((sky + (cloud[k] - sky) * c) * shade(y)));
            }
            PutLe16(out, Rgba5551(rgb[0], rgb[1], rgb[2]));
        }
    }
    return out;
}

constexpr double kTop[3] = {60, 105, 200};
constexpr double kHorizon[3] = {170, 185, 235};

// A track's sky at its top and its horizon row: each a little differently
// tinted.
void TrackSkyEnds(int track, double top[3], double horizon[3])
{
    const double tint = (track % 4) * 8.0;
    const double shift[3] = {tint, 0, -tint / 2};
    for (int k = 0; k < 3; ++k) {
        top[k] = kTop[k] + shift[k];
        horizon[k] = kHorizon[k] + shift[k];
    }
}

}  // namespace

std::vector<uint8_t> BuildSkyBackdrop(int track)
{
    double top[3], horizon[3];
    TrackSkyEnds(track, top, horizon);
    // The clouds are a pale blue, not white: the HUD adds its figures' light
    // to the sky, and over white (or any red near full) its red and white
    // figures would have nothing left to stand out by.
    return PaintSky(track, top, horizon, kCloud, [](int) { return 1.0; });
}

std::array<uint8_t, 3> SkyHaze(int track)
{
    double top[3], horizon[3];
    TrackSkyEnds(track, top, horizon);
    const double h = kHazeRow / double(kSkyHeight - 1);
    std::array<uint8_t, 3> haze{};
    for (int k = 0; k < 3; ++k)
        haze[k] = static_cast<uint8_t>(std::lround(top[k] + (horizon[k] - top[k]) * h));
    return haze;
}

std::vector<uint8_t> BuildMenuSkyBackdrop(int slot)
{
    // The menus see rows 5 to 29 from the top of the screen to its foot. The
    // results' place numbers stand on the sky left of the table in the
    // design's grey, darkening down the rows to about a sixth of white by
    // the eighth: below the menu titles' rows the sky darkens into a black
    // night, where the lowest numbers still read.
    constexpr int kLit = 10, kNight = 19;
    return PaintSky(kFrontEndSkies + 17 * slot, kTop, kHorizon, kCloud, [](int y) {
        return std::clamp(static_cast<double>(kNight - y) / (kNight - kLit), 0.0, 1.0);
    });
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
    if (track == kFrontEndSkies)
        return BuildMenuSkyBackdrop(slot);
    return BuildSkyBackdrop(track + 17 * slot);
}

std::vector<uint8_t> BuildCloudGridOfSlot(int track, int slot)
{
    return BuildCloudGrid(track + 17 * slot);
}

}  // namespace testdata
