// Records of the glowing scenery types, as the object stream holds them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "race/track_objects.h"
#include "tools/testdata/object_stream.h"

namespace scenery_test {

using Point = std::array<int32_t, 3>;
using Colour = std::array<uint8_t, 3>;

// Each builder writes its fields at fixed byte offsets into one record; the flame puts its
// position through Placed at offset 0, its two scales at 20 and 24, the palette at 28 and one tint
// byte per channel at 29 to 31.
inline std::vector<uint8_t> FlameRecord(Point at, int32_t scaleX, int32_t scaleY, uint8_t palette,
                                        Colour tint)
{
    testdata::ObjectRecord r(1, 0xFF, 32);
    r.Placed(0, at[0], at[1], at[2]).S32(20, scaleX).S32(24, scaleY).U8(28, palette);
    for (int k = 0; k < 3; ++k)
        r.U8(29 + k, tint[k]);
    return r.Bytes();
}

inline std::vector<uint8_t> GlowRecord(Point at, int32_t scale, Colour colour, int16_t delay, int16_t shown,
                                       int16_t hidden, int8_t blinking, uint8_t bind)
{
    // The glow has no Placed call: its position goes straight into offsets 4, 8 and 12, its scale
    // into 16 and its colour into 20 to 22.
    testdata::ObjectRecord r(9, 0xFF, 32);
    r.S32(4, at[0]).S32(8, at[1]).S32(12, at[2]).S32(16, scale);
    for (int k = 0; k < 3; ++k)
        r.U8(20 + k, colour[k]);
    // Blinking is stored as one raw byte, so -1 becomes 0xFF.
    r.S16(24, delay).S16(26, shown).S16(28, hidden).U8(30, static_cast<uint8_t>(blinking)).U8(31, bind);
    return r.Bytes();
}

inline std::vector<uint8_t> BillboardRecord(std::array<int16_t, 3> axis, Point at, int32_t scale,
                                            int32_t rate, Colour colour)
{
    // The axis takes three 16-bit values at 2, 4 and 6, ahead of the position at 8 to 19.
    testdata::ObjectRecord r(16, 0xFF, 40);
    r.S16(2, axis[0]).S16(4, axis[1]).S16(6, axis[2]).S32(8, at[0]).S32(12, at[1]).S32(16, at[2]);
    r.S32(20, scale).S32(24, rate);
    for (int k = 0; k < 3; ++k)
        r.U8(28 + k, colour[k]).U8(31 + k, 255);
    return r.Bytes();
}

// The pointer aims into the vector's storage, so the vector must outlive it and must not grow,
// since reallocation would leave the pointer dangling.
inline TrackObjectRecord* AsRecord(std::vector<uint8_t>& bytes)
{
    return reinterpret_cast<TrackObjectRecord*>(bytes.data());
}

}  // namespace scenery_test
