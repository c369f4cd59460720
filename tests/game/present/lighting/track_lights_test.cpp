/*
 * Checks the reader of a course's light data in two ways. A grid read from a built course lights
 * an object standing straight under its first light. Copies of the same entry, each with one
 * header word damaged, are refused. The entry is handled as an array of 32-bit words, read and
 * patched through Word and SetWord, so each damage case changes exactly one word of an otherwise
 * good entry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "present/lighting/track_lights.h"
#include "race/start_sequence.h"
#include "tools/testdata/course_scenery.h"

namespace {

// Reads the i-th 32-bit word in host byte order; memcpy avoids an unaligned or type-punned load.
// There is no bounds check, so i must lie inside the entry.
uint32_t Word(const std::vector<uint8_t>& entry, int i)
{
    uint32_t v;
    std::memcpy(&v, entry.data() + 4 * i, 4);
    return v;
}

// Overwrites the i-th word in place, the counterpart of Word; the caller keeps i inside the entry.
void SetWord(std::vector<uint8_t>& entry, int i, uint32_t v)
{
    std::memcpy(entry.data() + 4 * i, &v, 4);
}

TEST(TrackLightData, BuiltCourseLightsABikeUnderItsFirstLight)
{
    // Course 0's light data as a whole entry; the grid read from it must hold at least one light
    // for the checks below to mean anything.
    std::vector<uint8_t> entry = testdata::BuildCourseLightData(0);
    LightGrid grid{};
    ASSERT_TRUE(ReadTrackLightGrid(entry.data(), static_cast<uint32_t>(entry.size()), &grid));
    ASSERT_GT(grid.lightCount, 0u);
    const PlacedLight first = grid.lights[0];

    g_TrackLightGrid = &grid;
    g_LightFade = 1.0f;
    ObjectLights lights{};
    ResetObjectLights(&lights);
    lights.frameStamp[0] = lights.frameStamp[1] = 0xFFFFFFFF;
    ComputeObjectLights(&lights, static_cast<float>(first.position[0]), 0.0f,
                        static_cast<float>(first.position[2]));
    // The global grid pointer is cleared as soon as the lights are computed, because the grid
    // lives on this test's stack.
    g_TrackLightGrid = nullptr;
    // The lights land in the slot set of the current frame parity, so that is the set read back.
    const uint32_t parity = g_FrameParity & 1;
    ASSERT_GE(lights.lightCount[parity], 1);
    // Straight below it, well inside its inner radius: its full colour,
    // shining down.
    const ConsoleLight& slot = lights.parity[parity].light[0];
    EXPECT_EQ(slot.colour[0], first.colour[0]);
    EXPECT_EQ(slot.colour[2], first.colour[2]);
    EXPECT_LT(slot.direction[1], -100);
}

TEST(TrackLightData, DamagedEntriesAreRefused)
{
    // Each case damages one word of a copy of the good entry, while the size passed stays the good
    // entry's, so only the header's own values are at fault.
    const std::vector<uint8_t> good = testdata::BuildCourseLightData(0);
    const auto size = static_cast<uint32_t>(good.size());
    struct Case {
        const char* what;
        int word;
        uint32_t value;
    } cases[] = {
        {"no grid", 7, 0},
        {"cell size 0", 1, 0},
        {"negative extent", 2, 0xFFFFFFFF},
        {"extent past the cell table", 3, 4000},
        {"cell table past the end", 7, size - 4},
        {"cell table inside the header", 7, 8},
        {"entries misaligned", 8, Word(good, 8) + 2},
        {"entry count past the end", 9, size},
        {"light numbers past the end", 11, 0x80000000},
        {"lights past the end", 12, size - 10},
        {"light count wrapping", 13, 0xFFFFFFFF},
    };
    // Every case starts from a fresh copy, so damage never builds up between cases; the case's
    // name goes into the failure message.
    for (const Case& c : cases) {
        std::vector<uint8_t> entry = good;
        SetWord(entry, c.word, c.value);
        LightGrid grid{};
        EXPECT_FALSE(ReadTrackLightGrid(entry.data(), size, &grid)) << c.what;
    }
    // An entry one byte shorter than the header, and a null entry of size 0, are refused too.
    LightGrid grid{};
    EXPECT_FALSE(ReadTrackLightGrid(good.data(), kTrackLightsHeaderBytes - 1, &grid));
    EXPECT_FALSE(ReadTrackLightGrid(nullptr, 0, &grid));
}

}  // namespace
