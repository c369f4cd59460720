#include "world/objects/bike_lights.h"

#include <cmath>

#include "common/interpolation.h"
#include "race/race.h"

const float g_BikeLampPoints[2][3] = {{-12.0f, 22.0f, 30.0f}, {12.0f, 22.0f, 30.0f}};

const uint8_t g_BikeFlashColours[kBikeFlashColours][4] = {
    {255, 255, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255},   {255, 0, 0, 255},
    {0, 0, 0, 255},       {255, 128, 0, 255}, {254, 254, 254, 255}, {0, 0, 0, 0},
};

void SetBikeViewFlash(BikeRecord* bike, float strength, float holdTicks, int32_t colour)
{
    // mended: a colour index beyond the table would read past it; it wraps
    // into the table instead.
    const uint8_t* rgba = g_BikeFlashColours[static_cast<uint32_t>(colour) % kBikeFlashColours];
    bike->viewFlashStrength = strength;
    bike->viewFlashHold = holdTicks;
    for (int i = 0; i < 4; ++i)
        bike->viewFlashColour[i] = rgba[i];
}

void FlashBikesInRange(BikeRecord* except, const float point[3], float radius)
{
    for (BikeRecord& bike : g_Bikes) {
        if (&bike == except)
            continue;
        const float dx = bike.position[0] - point[0], dy = bike.position[1] - point[1],
                    dz = bike.position[2] - point[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d > 4096.0f)
            continue;
        if (d <= radius)
            SetBikeViewFlash(&bike, 1.0f, 1.0f, 0);
        else
            SetBikeViewFlash(&bike, LerpF4096(1.0f, 0.0f, d - radius), 0.0f, 0);
    }
}

void DecayBikeViewFlash()
{
    for (int tick = 0; tick < g_FrameTicks; ++tick)
        for (BikeRecord& bike : g_Bikes) {
            if (bike.viewFlashHold != 0) {
                bike.viewFlashHold -= 1.0f;
            } else if (bike.viewFlashStrength != 0) {
                bike.viewFlashStrength -= 0.01f;
                if (bike.viewFlashStrength < 0)
                    bike.viewFlashStrength = 0;
            }
        }
}
