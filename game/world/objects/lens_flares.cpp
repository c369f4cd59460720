#include "world/objects/lens_flares.h"

// stand-in: the flares come with the world objects.
uint32_t CreateLensFlare(TrackObjectRecord*, uint32_t, FlareManager*, int32_t)
{
    return 32;
}

void CreateLensFlareManager()
{
}

void TestLensFlareOcclusion(uint32_t)
{
}

void LoadLensFlareTextures(int32_t)
{
}
