// The flame trail a flamethrower hangs behind its bike: a twisting
// three-strand ribbon for 600 ticks with two flickering glows at the lamps;
// another bike running into the ribbon is pushed and slowed.
#pragma once

#include <cstdint>

#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "weapons/ribbon_trail.h"

inline constexpr uint16_t kBikeTrailKind = 20;
inline constexpr int32_t kBikeTrailLife = 600;
inline constexpr float kBikeTrailReach = 50.0f;

struct BikeTrailEffect {
    BikeRecord* owner;
    float lamps[2][3];          // the lamp points, 25 further back
    float emission[2][3];       // the glows' world points this frame
    RibbonTrail ribbon;         // points are offsets from the object's position
    float reach[kTrailPoints];  // each point's distance from the object
    int32_t tickToggle;
    int32_t life;
};

// CreateBikeTrailEffect (weapon_effects.h) makes it; its callbacks:
void UpdateBikeTrailEffect(SpecialObject* object, SpecialObject* previous);
void DrawBikeTrailEffect(ViewCamera* camera, SpecialObject* object, uint32_t parity);
