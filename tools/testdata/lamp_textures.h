// The bike lamps' textures for the common bank: the glow, the trail strip
// and the tail beam, in the layout the lamps select them with; and the
// sparks' star beside them.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

// The entry of lamp texture `which` (a LampTexture): its texels alone.
std::vector<uint8_t> BuildLampTexture(int which);
// The sparks' texture entry: its texels alone.
std::vector<uint8_t> BuildSparkTexture();

}  // namespace testdata
