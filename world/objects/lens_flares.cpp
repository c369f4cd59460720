#include "world/objects/lens_flares.h"

// The flares come with the world objects.
void TestLensFlareOcclusion(uint32_t)
{
}
