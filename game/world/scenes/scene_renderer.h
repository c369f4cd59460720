// The scene channel renderer: draws the evaluated, sorted channels of a
// keyframe animation as cameras, lights, bikes, rider figures, scene models,
// sprites, text and effect objects.
//
// Scene mode (the front end and the cut-scenes) uses the animation's own
// camera. Track mode (the animated track objects) draws in the race view's
// camera: positions are offset by g_SceneOrigin (eye-relative), mirrored with
// the track and culled beyond g_SceneFarLimit.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"

struct AnimChannel;
struct AnimInstance;
struct BikeModelRoot;
struct ViewCamera;

struct SceneLight {
    int8_t direction[3];
    uint8_t colour[3];
};

extern uint32_t g_SceneTrackMode;
extern float g_SceneOrigin[3];
extern float g_SceneFarLimit;
extern ViewCamera* g_SceneView;
extern ViewCamera g_SceneCamera;
extern SceneLight g_SceneLightTable[8];
extern Mtx* g_SceneViewMatrix;
extern Mtx* g_SceneSkyMatrix;
extern AnimChannel* g_SceneLastBike;
extern uint32_t g_SceneKey;

// Called by the player with the visible channels sorted by type.
void SceneRender(AnimInstance* instance, AnimChannel** list, int32_t count);

// The channel's placement at scale s: false when track mode culls it.
bool ScenePlacement(const AnimChannel& channel, float s, Mtx* out);
// How much of a light channel's colour shines at a key: 1 steady, 0 or 1
// blinking (value above 1), 0..1 pulsing smoothly (value below 1).
float SceneLightPulse(float value, uint32_t key, float roll);
// The fog word of a camera whose parameter 3 is `depth`.
uint32_t SceneFogWord(uint8_t depth);
