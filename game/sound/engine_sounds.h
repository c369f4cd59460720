// The bikes' engine sounds.
//
// Each heard player (a human's bike, or the one bike of a cut-scene) has
// four looping layers (idle, two running layers and a bike-type layer)
// whose volumes and pitches follow the bike's speed, throttle, boost and
// camera. The nearest computer bikes share a few extra voices, one engine
// loop each in 3D, which fade over 8 ticks when the nearest bikes change.
#pragma once

#include <cstdint>

// At race set-up with 0; the cut-scene screen with 1 (one bike, mixed by hand).
void InitEngineSounds(int32_t cutscene);
// Once per logic tick of the race.
void UpdateEngineSounds();
// Stops every heard bike's layers (cut-scene screen).
void StopEngineSounds();
// The cut-scene's own mix of the four layers, weights 0..1; the first
// argument is not read.
void SetCutsceneEngineMix(int32_t unused, float w0, float w1, float w2, float w3, float pitch, int32_t pan);
