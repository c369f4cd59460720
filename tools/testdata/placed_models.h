// The models of the lit trackside scenery the object stream places: the
// swinging piece, the rotor and the creatures and craft that move in their
// boxes, each a display-list resource of the common bank made of coloured
// boxes shaded by the draw's lights.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

// Common bank entries: the swinging piece (lists: frame, board, end piece),
// the rotor piece (base, rotor), the circling craft (body), the glider and
// the two wanderers (body, then the wings either side of the body's z axis).
// The fly-by shares entry 0x68 with the animated scene's model.
inline constexpr uint32_t kSwingModelEntry = 0x4E;
inline constexpr uint32_t kRotorModelEntry = 0x66;
inline constexpr uint32_t kCirclingModelEntry = 0x62;
inline constexpr uint32_t kGliderModelEntry = 0x63;
inline constexpr uint32_t kWandererModelEntry = 0x61;
inline constexpr uint32_t kBigWandererModelEntry = 0x69;

// The model of one of the entries above; empty for any other entry.
std::vector<uint8_t> BuildPlacedModel(uint32_t entry);

// The spin objects' model (their table's one list): a box 120 on a side.
std::vector<uint8_t> BuildSpinBoxModel();

}  // namespace testdata
