// Golden frames: pictures rendered headless through the display-list
// interpreter and the software rasteriser, compared with reference PNGs kept
// in tests/golden/<name>.png.
//
// A pixel matches when each of its channels lies within the tolerance of the
// reference (small differences of rounding are allowed, nothing that changes
// what a person sees). On a mismatch the test fails and writes, into
// golden-out/ under the test's working directory, <name>.actual.png and
// <name>.diff.png (mismatching pixels red over a dimmed copy of the
// reference).
//
// References change only on purpose: run the test with
// QUARNEL_UPDATE_GOLDEN=1 and it writes the rendered picture as the new
// reference instead of comparing (then look at it before committing).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/png_writer.h"
#include "tests/golden/png_reader.h"

#ifndef QUARNEL_SOURCE_DIR
#error "golden frames need QUARNEL_SOURCE_DIR"
#endif

namespace golden {

inline constexpr int kDefaultTolerance = 12;

inline std::string ReferencePath(const std::string& name)
{
    return std::string(QUARNEL_SOURCE_DIR) + "/tests/golden/" + name + ".png";
}

// A picture of the rasteriser's 16-bit (5-6-5) pixels.
inline Picture FromRgb565(int width, int height, const std::vector<uint16_t>& pixels)
{
    Picture picture{width, height, {}};
    for (uint16_t p : pixels) {
        const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        picture.rgb.push_back(static_cast<uint8_t>((r * 255 + 15) / 31));
        picture.rgb.push_back(static_cast<uint8_t>((g * 255 + 31) / 63));
        picture.rgb.push_back(static_cast<uint8_t>((b * 255 + 15) / 31));
    }
    return picture;
}

inline bool UpdateRequested()
{
    const char* v = std::getenv("QUARNEL_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

// Compares a picture (packed RGB rows) with its reference; up to
// `allowedPixels` may lie outside the tolerance (another device's edges).
inline void ExpectMatchesReference(const Picture& actual, const std::string& name,
                                   int tolerance = kDefaultTolerance, size_t allowedPixels = 0)
{
    const std::string reference = ReferencePath(name);
    if (UpdateRequested()) {
        ASSERT_TRUE(host::WritePngFile(reference, actual.rgb.data(), actual.width, actual.height))
            << reference;
        std::printf("golden frame %s written to %s\n", name.c_str(), reference.c_str());
        return;
    }
    Picture expected;
    std::string error;
    ASSERT_TRUE(ReadPngFile(reference, &expected, &error))
        << reference << ": " << error << " (QUARNEL_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(expected.width, actual.width) << name;
    ASSERT_EQ(expected.height, actual.height) << name;

    Picture diff = expected;
    size_t bad = 0;
    int worst = 0;
    for (size_t p = 0; p < actual.rgb.size(); p += 3) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(actual.rgb[p + c]) - int(expected.rgb[p + c])));
        worst = std::max(worst, d);
        const bool off = d > tolerance;
        bad += off ? 1 : 0;
        for (size_t c = 0; c < 3; ++c)
            diff.rgb[p + c] = off ? (c == 0 ? 255 : 0) : static_cast<uint8_t>(expected.rgb[p + c] / 4);
    }
    if (bad <= allowedPixels)
        return;
    const std::filesystem::path out = std::filesystem::current_path() / "golden-out";
    std::filesystem::create_directories(out);
    const std::string actualPath = (out / (name + ".actual.png")).string();
    const std::string diffPath = (out / (name + ".diff.png")).string();
    host::WritePngFile(actualPath, actual.rgb.data(), actual.width, actual.height);
    host::WritePngFile(diffPath, diff.rgb.data(), diff.width, diff.height);
    ADD_FAILURE() << "golden frame " << name << ": " << bad << " pixels differ by more than " << tolerance
                  << " (worst " << worst << "); see " << actualPath << " and " << diffPath;
}

}  // namespace golden
