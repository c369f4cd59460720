/*
 * Keeps this frame's dynamic lights as a list pushed at its head, and computes a light's strength
 * at a point from the squared distance, narrowed for spot kinds by the cone around direction.
 */
#include "present/lighting/dynamic_lights.h"

#include <cmath>

DynamicLight* g_DynamicLights = nullptr;
int32_t g_DynamicLightReset = 0;

void RegisterDynamicLight(DynamicLight* light)
{
    light->frameLink = g_DynamicLights;
    g_DynamicLights = light;
}

float DynamicLightFactor(const DynamicLight& light, const float d[3], float d2)
{
    if (!(d2 > 0.0f && d2 < light.limit))
        return 0.0f;
    float f = (light.limit - d2) / light.limit;
    if (light.kind != kLightWideningSpot && light.kind != kLightSpot)
        return f;
    float c =
        (d[0] * light.direction[0] + d[1] * light.direction[1] + d[2] * light.direction[2]) / std::sqrt(d2);
    if (light.kind == kLightWideningSpot)
        c = (c - 1.0f) * (d2 / light.limit) + 1.0f;
    if (c <= light.spread)
        return 0.0f;
    return f * (c - light.spread) / (1.0f - light.spread);
}
