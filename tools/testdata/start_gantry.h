// The start gantry's resources for the common bank: the tower drawn on each
// side of the start line, its lamp and the grid markers' texture.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

// A lit tower (a post with a head) standing on its origin, y up; its lamps
// are drawn on the face towards +z.
std::vector<uint8_t> BuildGantryTower();
// One lamp: a square facing +z just in front of the tower's face, white and
// unlit so the lamp's colour comes from the primitive colour.
std::vector<uint8_t> BuildGantryLamp();
// The grid marker: 32 x 32 16-bit texels of a pale ring with a bar across,
// drawn added to what lies behind it.
std::vector<uint8_t> BuildGridMarkerTexture();

}  // namespace testdata
