// Big-endian type 25/26 records as a track's object stream holds them.
#pragma once

#include <array>
#include <cstdint>

#include "race/track_objects.h"
#include "tests/game/race/world_object_fixture.h"
#include "tools/testdata/placed_models.h"
#include "tools/testdata/resource_bank.h"
#include "tools/testdata/scene_anims.h"

namespace placed_test {

struct BoxSpec {
    int16_t extents[3];
    int32_t corner[3];
    int32_t axes[3][3];
};

inline std::array<uint8_t, 64> PlacedRecord(uint8_t type, const BoxSpec& box, int32_t selector,
                                            uint8_t volume = 0, uint8_t edge = 0, uint8_t positional = 0)
{
    std::array<uint8_t, 64> r{};
    auto put16 = [&](int at, int32_t v) {
        r[at] = static_cast<uint8_t>(v >> 8);
        r[at + 1] = static_cast<uint8_t>(v);
    };
    auto put32 = [&](int at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            r[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (24 - 8 * i));
    };
    r[0] = type;
    r[1] = 1;
    for (int k = 0; k < 3; ++k) {
        put16(2 + 2 * k, box.extents[k]);
        put32(8 + 4 * k, box.corner[k]);
        for (int i = 0; i < 3; ++i)
            put32(20 + 12 * k + 4 * i, box.axes[k][i]);
    }
    put32(56, selector);
    r[60] = volume;
    r[61] = edge;
    r[62] = positional;
    return r;
}

inline TrackObjectRecord* AsRecord(std::array<uint8_t, 64>& bytes)
{
    return reinterpret_cast<TrackObjectRecord*>(bytes.data());
}

// A box 1000 x 2000 x 400 at (100, 200, 300) with the world's axes (given at
// lengths other than 1, which the decoding normalises).
inline constexpr BoxSpec kWorldBox = {{1000, 2000, 400}, {100, 200, 300}, {{5, 0, 0}, {0, 7, 0}, {0, 0, 3}}};

// The common bank with the data set's models of the placed scenery, the
// swinging piece and the rotor (the fly-by's is the animated scene's box).
inline void InstallPlacedModels()
{
    testdata::BankBuilder common;
    while (common.Count() <= testdata::kBigWandererModelEntry)
        common.Add(common.Count() == testdata::kTrackSceneModelEntry
                       ? testdata::BuildBoxModel({70, 40, 110}, testdata::kModelSegmentNumber)
                       : testdata::BuildPlacedModel(common.Count()));
    world_object_test::InstallBank(0, common.Build());
}

}  // namespace placed_test
