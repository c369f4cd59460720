// Lens flares.
#pragma once

#include <cstdint>

// Tests the flares against the depth image (a console address) of the frame
// just displayed.
void TestLensFlareOcclusion(uint32_t depthImage);
