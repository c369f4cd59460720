// The effects the flamethrower and the shockwave pod start: the flame trail
// behind a bike and the expanding flash sphere.
#pragma once

#include <cstdint>

struct BikeRecord;
struct SpecialObject;
struct ViewCamera;

// Flame from the bike's two lamp points for 600 ticks.
void CreateBikeTrailEffect(BikeRecord* owner);
// The flash sphere swelling from the point for 32 ticks, flashing the views
// of the bikes it reaches (the owner's spared), after a blast at the point
// that hits the bikes near it. Null when the pool is full (the blast is
// still made).
SpecialObject* CreateShockwaveFlash(BikeRecord* owner, const float position[3]);
void UpdateShockwaveFlash(SpecialObject* object, SpecialObject* previous);
void DrawShockwaveFlash(ViewCamera* camera, SpecialObject* object, uint32_t parity);
