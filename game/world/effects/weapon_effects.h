// The effects the flamethrower and the shockwave pod start: the flame trail
// behind a bike and the expanding flash sphere.
#pragma once

struct BikeRecord;

// Flame from the bike's two lamp points for 600 ticks.
void CreateBikeTrailEffect(BikeRecord* owner);
// The flash sphere that hits the bikes around the point (the owner is spared).
void CreateShockwaveFlash(BikeRecord* owner, const float position[3]);
