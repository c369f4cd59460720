// This frame's dynamic lights.
#pragma once

#include <cstdint>

// Console address of the first registered DynamicLight; 0 = none. The race
// thread empties the list at the start of every tick.
extern uint32_t g_DynamicLights;

// Set by race set-up; the frame renderer resets its light state on the next
// frame and clears it.
extern int32_t g_DynamicLightReset;

// A light its owner registers again every frame; intensity (limit - d²) /
// limit.
struct DynamicLight {
    uint32_t frameLink;  // console address of the next registered light
    uint32_t viewLink;
    uint8_t colour[3];
    float position[3];
    float limit;
    float direction[3];
    float spread;
    float word;
};

// Adds a light to this frame's list.
void RegisterDynamicLight(DynamicLight* light);
