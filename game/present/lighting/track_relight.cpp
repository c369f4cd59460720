#include "present/lighting/track_relight.h"

#include <cmath>

#include "present/lighting/dynamic_lights.h"
#include "race/race.h"

DynamicLight* g_ActiveViewLights = nullptr;

namespace {

// The track's share of a light at offset d: spots without the object's
// zero-distance exception, kinds beyond the spots not at all.
float TrackLightFactor(const DynamicLight& light, const float d[3], float d2)
{
    if (!(d2 < light.limit))
        return 0.0f;
    float f = (light.limit - d2) / light.limit;
    if (light.kind == kLightPoint)
        return f;
    if (light.kind != kLightWideningSpot && light.kind != kLightSpot)
        return 0.0f;
    float len = std::sqrt(d2);
    // mended: a spot exactly on the vertex gives it no direction to divide by; it adds nothing.
    if (len <= 0.0f)
        return 0.0f;
    float c = (d[0] * light.direction[0] + d[1] * light.direction[1] + d[2] * light.direction[2]) / len;
    if (light.kind == kLightWideningSpot)
        c = (c - 1.0f) * (d2 / light.limit) + 1.0f;
    if (!(c > light.spread))
        return 0.0f;
    return f * (c - light.spread) / (1.0f - light.spread);
}

}  // namespace

bool RelightVertexGroup(const TrackColourEntry& entry, const TrackLightTables& tables)
{
    // mended: the group and vertex numbers come from the track file and are checked.
    if (entry.group >= tables.groupCount || entry.vertex >= tables.vertexCount)
        return false;
    Vtx& v = tables.vertices[entry.vertex];
    int32_t sum[3];
    for (int k = 0; k < 3; ++k)
        sum[k] = g_LightFade < 1.0f ? static_cast<int32_t>(entry.base[k] * g_LightFade) : entry.base[k];
    if (!g_ActiveViewLights) {
        for (int k = 0; k < 3; ++k)
            v.rgba[k] = static_cast<uint8_t>(sum[k]);
        v.rgba[3] = g_LightFade >= 1.0f ? entry.base[3] : 0;
        return true;
    }
    const TrackVertexGroup& group = tables.groups[entry.group];
    const float p[3] = {static_cast<float>(v.x + group.offset[0]), static_cast<float>(v.y + group.offset[1]),
                        static_cast<float>(v.z + group.offset[2])};
    for (const DynamicLight* light = g_ActiveViewLights; light; light = light->viewLink) {
        float d[3];
        for (int k = 0; k < 3; ++k)
            d[k] = p[k] - light->position[k];
        float f = TrackLightFactor(*light, d, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (f > 0.0f)
            for (int k = 0; k < 3; ++k)
                sum[k] += static_cast<int32_t>(light->colour[k] * f);
        if (sum[0] >= 255 && sum[1] >= 255 && sum[2] >= 255)
            break;
    }
    for (int k = 0; k < 3; ++k)
        v.rgba[k] = static_cast<uint8_t>(sum[k] > 255 ? 255 : sum[k]);
    v.rgba[3] = 0;
    return true;
}
