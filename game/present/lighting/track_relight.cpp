#include "present/lighting/track_relight.h"

#include <cmath>
#include <cstring>

#include "common/vector_math.h"
#include "console/os/console_address.h"

#include "present/lighting/dynamic_lights.h"
#include "race/cameras.h"
#include "race/collision_mesh.h"
#include "race/start_sequence.h"
#include "race/track_geometry.h"
#include "race/track_section.h"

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
    int32_t sum[4];
    for (int k = 0; k < 4; ++k)
        sum[k] = g_LightFade < 1.0f ? static_cast<int32_t>(entry.base[k] * g_LightFade) : entry.base[k];
    // mended: the alpha fades with the colour and stays when lights add to
    // it. The rule was "faded r, g, b with alpha 0" and, under a light, "r,
    // g, b with alpha 0"; but a track vertex is loaded with alpha 0 and takes
    // its alpha only from its colour entry, and the see-through groups blend
    // by that alpha, so they vanished whenever a light (a bike's own lamps)
    // reached the view or the start's light was faded.
    v.rgba[3] = static_cast<uint8_t>(sum[3]);
    if (!g_ActiveViewLights) {
        for (int k = 0; k < 3; ++k)
            v.rgba[k] = static_cast<uint8_t>(sum[k]);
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
    return true;
}

uint16_t g_RelightStamp = 1;
uint8_t g_SectionGroupVisited[32];

void ResetTrackRelight()
{
    g_RelightStamp = 1;
}

namespace {

// Relights a section's colour entries when it is not yet relit this frame
// and lies no more than 1000 behind the camera plane; a section left out
// stays unstamped so that another view may relight it.
void RelightSection(RelightWalk& w, TrackSection& section, const float d[3])
{
    if (section.frameStamp == g_RelightStamp || !(Dot3(d, w.forward) > -1000.0f))
        return;
    const int32_t count = static_cast<int8_t>(section.vertexGroupCount);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t entry = uint32_t{section.firstVertexGroup} + static_cast<uint32_t>(i);
        // mended: an entry number past the table is not read.
        if (entry >= w.entryCount)
            break;
        RelightVertexGroup(w.entries[entry], w.tables);
    }
    section.frameStamp = g_RelightStamp;
}

// One walk from `section` one way (+1 or -1). Returns when the walk leaves
// the range, reaches an end of list or runs out of steps.
void Walk(RelightWalk& w, int32_t s, int32_t step)
{
    while (w.stepsLeft > 0) {
        --w.stepsLeft;
        TrackSection& section = w.sections[s];
        float d[3];
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<float>(section.position[k]) - w.eye[k];
        if (!(Dot3(d, d) < w.rangeSquared))
            return;
        const uint32_t link = section.link;
        if (link != static_cast<uint32_t>(s) && link < w.sectionCount &&
            g_SectionGroupVisited[SectionGroup(w.sections[link])] == 0) {
            RelightSectionsForward(w, static_cast<int32_t>(link));
            RelightSectionsBackward(w, static_cast<int32_t>(link));
        }
        RelightSection(w, section, d);
        s += step;
        // mended: the walk stops at either end of the array instead of reading past it.
        if (s < 0 || static_cast<uint32_t>(s) >= w.sectionCount)
            return;
        const uint16_t next = w.sections[s].link;
        if (next == kSectionEndOfList)
            return;
        if (next & kSectionJump) {
            s = next & 0x7FFF;
            if (static_cast<uint32_t>(s) >= w.sectionCount)
                return;
        }
    }
}

}  // namespace

void RelightSectionsForward(RelightWalk& walk, int32_t section)
{
    if (section < 0 || static_cast<uint32_t>(section) >= walk.sectionCount)
        return;
    g_SectionGroupVisited[SectionGroup(walk.sections[section])] = 1;
    Walk(walk, section, 1);
}

void RelightSectionsBackward(RelightWalk& walk, int32_t section)
{
    if (section < 0 || static_cast<uint32_t>(section) >= walk.sectionCount)
        return;
    Walk(walk, section, -1);
}

void RelightTrackForViews()
{
    TrackSection* sections = TrackSections();
    if (sections == nullptr || g_Track == nullptr || !g_Track->mesh)
        return;
    const CollisionMesh& mesh = *g_Track->mesh;
    RelightWalk w{};
    w.sections = sections;
    w.sectionCount = TrackSectionCount();
    w.entries = mesh.colourEntries ? console::ToHostAs<TrackColourEntry>(mesh.colourEntries) : nullptr;
    w.entryCount = w.entries ? g_TrackColourEntryCount : 0;
    w.tables.groups = mesh.vertexBlocks ? console::ToHostAs<TrackVertexGroup>(mesh.vertexBlocks) : nullptr;
    w.tables.groupCount = w.tables.groups ? g_TrackVertexGroupCount : 0;
    w.tables.vertices = g_TrackVertices;
    w.tables.vertexCount = g_TrackVertices ? g_TrackVertexCount : 0;

    for (int32_t v = 0; v < g_NumCameras && v < kMaxViewCameras; ++v) {
        const ViewCamera& cam = g_ViewCameras[v];
        std::memset(g_SectionGroupVisited, 0, sizeof g_SectionGroupVisited);
        const int32_t start = cam.tracker.node[cam.tracker.lane & 1];
        const auto far = static_cast<float>(cam.farDistance);
        w.rangeSquared = far * far * 1.02f;
        Copy3(cam.eye, w.eye);
        g_ActiveViewLights = nullptr;
        for (DynamicLight* light = g_DynamicLights; light; light = light->frameLink) {
            float d[3];
            Sub3(cam.eye, light->position, d);
            if (w.rangeSquared + light->limit > Dot3(d, d)) {
                light->viewLink = g_ActiveViewLights;
                g_ActiveViewLights = light;
            }
        }
        Sub3(cam.target, cam.eye, w.forward);
        Normalise3InPlace(w.forward);
        w.stepsLeft = 4 * w.sectionCount;
        RelightSectionsForward(w, start);
        RelightSectionsBackward(w, start);
    }
    g_RelightStamp = static_cast<uint16_t>(g_RelightStamp + 1);
}
