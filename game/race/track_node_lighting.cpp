/*
 * Computes each frame's ambient light and camera fog from the track sections around a tracker.
 * SectionPair picks the node of the tracker's current lane, the section after it and the lane's
 * fraction. Both public functions interpolate between those two records, fall back to fixed values
 * when there is no pair, and then move the results toward neutral values while g_LightFade is
 * below 1.
 */
#include "race/track_node_lighting.h"

#include <algorithm>
#include <cstdint>

#include "data/resource_bank.h"
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/start_sequence.h"
#include "race/track_section.h"
#include "race/track_tracker.h"

namespace {

// The current lane's section and the record after it, with the fraction
// between them; false without sections or with a node outside the table.
bool SectionPair(const TrackTracker* tracker, const TrackSection** s, const TrackSection** s1, float* t)
{
    TrackSection* sections = TrackSections();
    uint32_t count = TrackSectionCount();
    if (sections == nullptr || tracker == nullptr)
        return false;
    int32_t lane = tracker->lane & 1;
    // Only bit 0 of lane is used. With count 10, nodes 0..8 pass the check below, because node 9
    // has no section after it.
    int32_t node = tracker->node[lane];
    // mended: the node comes from the track data's links; one outside the
    // array reads nothing.
    if (node < 0 || static_cast<uint32_t>(node) + 1 >= count)
        return false;
    *s = &sections[node];
    *s1 = &sections[node + 1];
    *t = tracker->fraction[lane];
    return true;
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

}  // namespace

void TrackNodeLights(ObjectLights* lights, const TrackTracker* tracker)
{
    // Mid grey is kept when there is no section pair.
    uint8_t colour[3] = {128, 128, 128};
    const TrackSection *s, *s1;
    float t;
    if (SectionPair(tracker, &s, &s1, &t)) {
        for (int i = 0; i < 3; ++i) {
            float c = Lerp(s->lightColour[i], s1->lightColour[i], t);
            // A fade below 1 darkens the colour. The clamp then turns any value outside 0..255
            // into a byte, including one from a negative fade.
            if (g_LightFade < 1.0f)
                c *= g_LightFade;
            colour[i] = static_cast<uint8_t>(std::clamp(c, 0.0f, 255.0f));
        }
    }
    // Both the colour and its copy are set, in the light block for the current frame parity.
    AmbientLight& ambient = lights->parity[g_FrameParity].ambient;
    for (int i = 0; i < 3; ++i)
        ambient.colour[i] = ambient.colourCopy[i] = colour[i];
}

void TrackNodeFog(ViewCamera* camera, const TrackTracker* tracker)
{
    float fog[3] = {0, 0, 0};
    float far = 6000.0f, near = 990.0f;
    // The backdrop's and the cloud grid's slots and strengths.
    uint8_t backdropSlot = 0, gridSlot = 0;
    float backdropAlpha = 0.0f, gridAlpha = 255.0f;
    int32_t ramp = 0;
    const TrackSection *s, *s1;
    float t;
    if (SectionPair(tracker, &s, &s1, &t)) {
        for (int i = 0; i < 3; ++i)
            fog[i] = Lerp(s->fogColour[i], s1->fogColour[i], t);
        far = Lerp(s->fogFar, s1->fogFar, t);
        near = Lerp(s->fogNear, s1->fogNear, t) * 10.0f;
        // Each environment byte holds a slot in its low two bits and a strength in the upper six:
        // 0x85 gives slot 1 and strength 0x84 (132). Only the strength is interpolated; the slot
        // comes from the current section.
        backdropSlot = s->environment[1] & 3;
        backdropAlpha = Lerp(s->environment[1] & 0xFC, s1->environment[1] & 0xFC, t);
        gridSlot = s->environment[0] & 3;
        gridAlpha = Lerp(s->environment[0] & 0xFC, s1->environment[0] & 0xFC, t);
        // The shade comes and goes over two frames on the flagged sections
        // of the followed rider's chase camera, else of the tracker given.
        const BikeRecord* bike = camera->followedBike;
        // A followed bike's tracker is used only in camera modes 0 and 1.
        const TrackTracker* shaded = bike != nullptr && camera->mode <= 1 ? &bike->tracker : tracker;
        // fogWhitening moves by 128 per call and stays within 0..256, so from 0 it reaches 256 in
        // two calls: 0, 128, 256.
        ramp = TrackTrackerFlagged(shaded) ? std::min(camera->fogWhitening + 128, 256)
                                           : std::max(camera->fogWhitening - 128, 0);
    } else if (g_TrackNumber == 13) {
        // Fog grows with eye height between 1000 and 1500. At 1250, f is 0.5, which gives the
        // colour (50, 60, 60).
        float f = std::clamp((camera->eye[1] - 1000.0f) / 500.0f, 0.0f, 1.0f);
        fog[0] = 100 * f, fog[1] = 120 * f, fog[2] = 120 * f;
    } else if (g_TrackNumber == 17) {
        fog[0] = 50, fog[1] = 35, fog[2] = 20;
    } else if (g_TrackNumber == 18) {
        fog[0] = fog[1] = fog[2] = 32;
    }
    if (g_LightFade < 1.0f) {
        // A negative fade counts as 0. Near and far blend toward 990 and 8192: at f 0.25, near is
        // 0.75 × 990 plus a quarter of the section's value.
        float f = std::max(g_LightFade, 0.0f);
        for (float& c : fog)
            c *= f;
        near = (1 - f) * 990.0f + near * f;
        far = (1 - f) * 8192.0f + far * f;
        backdropAlpha *= f;
        gridAlpha *= f;
    }
    for (int i = 0; i < 3; ++i)
        camera->fogColour[i] = static_cast<uint8_t>(std::clamp(fog[i], 0.0f, 255.0f));
    camera->farDistance = static_cast<int32_t>(far);
    camera->nearValue = static_cast<int32_t>(near);
    camera->backdropSlot = backdropSlot;
    camera->backdropAlpha = static_cast<uint8_t>(std::clamp(backdropAlpha, 0.0f, 255.0f));
    camera->gridSlot = gridSlot;
    camera->gridAlpha = static_cast<uint8_t>(std::clamp(gridAlpha, 0.0f, 255.0f));
    // Without a section pair the ramp is stored as 0.
    camera->fogWhitening = ramp;
}
