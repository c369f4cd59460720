// This frame's dynamic lights.
#pragma once

#include <cstdint>

struct ObjectLights;

// A light its owner registers again every frame. Strength falls in straight
// proportion to the squared distance, from 1 at the light to 0 at `limit`.
struct DynamicLight {
    DynamicLight* frameLink;  // next light of this frame's list
    DynamicLight* viewLink;   // next light near the view being relit
    uint8_t colour[3];        // at full strength
    float position[3];
    float limit;         // reach, as a squared distance
    float direction[3];  // unit axis of a spot light
    float spread;        // cosine of a spot light's half-angle
    uint32_t kind;       // see DynamicLightKind
};

enum DynamicLightKind : uint32_t {
    kLightPoint = 0,
    kLightWideningSpot = 1,  // the cone opens up near the light
    kLightSpot = 2,
    // any other kind lights objects as a point light and leaves the track alone
};

// The most recently registered light; null = none. The race thread empties
// the list at the start of every tick.
extern DynamicLight* g_DynamicLights;

// Set by race set-up; the frame renderer resets its light state on the next
// frame and clears it.
extern int32_t g_DynamicLightReset;

// Adds a light to this frame's list.
void RegisterDynamicLight(DynamicLight* light);

// Strength factor 0..1 of a light at offset d (point - light) with squared
// length d2, for objects; 0 when out of reach, at the light, or outside a
// spot's cone.
float DynamicLightFactor(const DynamicLight& light, const float d[3], float d2);
