#include "present/lighting/object_lights.h"

#include "present/frame/game_frame.h"

void ResetObjectLights(ObjectLights* lights)
{
    constexpr uint8_t kMidGrey = 128;
    lights->flag = 0;
    AmbientLight& ambient = lights->parity[g_FrameParity & 1].ambient;
    for (int i = 0; i < 3; ++i)
        ambient.colour[i] = ambient.colourCopy[i] = kMidGrey;
}
