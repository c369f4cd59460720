// The HUD's own images for the common bank: digit and label atlases, panels,
// gauges with their source palettes and colour runs, the corner badge, the
// ladder, marks and blip, and the podium badge's reflection.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

// The entry of HUD image `id` (a HudImageId): its palette, when it has its
// own, then its texels.
std::vector<uint8_t> BuildHudImage(int id);
// The energy gauge's two colour runs, 72 then 81 colours.
std::vector<uint8_t> BuildHudGaugeRuns();

}  // namespace testdata
