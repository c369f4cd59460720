// Track emitters and the wind: fixed sources of glowing puffs that rise,
// spin, swell, drift with the wind and fade from one colour to another.
#pragma once

#include <cstdint>

#include "race/cameras.h"
#include "race/world_objects.h"

struct TrackObjectRecord;

inline constexpr int kEmitterParticles = 8;

enum EmitterParticleState : uint8_t {
    kPuffWaiting = 0,
    kPuffFadingIn = 1,
    kPuffRising = 2,
    kPuffFadingOut = 3,
};

struct EmitterParticle {
    float position[3];  // from the emitter's point, in its scaled frame
    uint8_t colour[4];  // written by the draw
    uint16_t spin;
    int16_t spinSpeed;
    uint16_t size;
    uint16_t timer;
    uint8_t state;  // EmitterParticleState
    uint8_t alpha;
    int16_t phase;  // 0..4096 from the first colour to the second
};

struct EmitterObject {
    WorldObject head;
    EmitterParticle particles[kEmitterParticles];
    float widthScale;
    float heightScale;
    float depthScale;
    float riseStep[3];        // units per tick
    float sceneDirection[3];  // set by an animated scene's channel
    uint8_t colour1[4];
    uint8_t colour2[4];
    float windFactor;
};

struct WindObject {
    WorldObject head;
    float target[3];
    int32_t countdown;
};

// The wind the emitters drift with, moved by the wind object once a frame.
extern float g_WindVector[3];

// Creator of stream record type 3 -> 32.
uint32_t CreateTrackEmitter(TrackObjectRecord* record);
void UpdateTrackEmitter(WorldObject* object, WorldObject* previous);
void DrawTrackEmitter(ViewCamera* camera, WorldObject* object, uint32_t parity);
// The wind object that drifts the wind vector; after the stream.
void CreateWindObject();
void UpdateWind(WorldObject* object, WorldObject* previous);
// value moved by step towards target until less than 1 away from it.
float StepTowards(float value, float target, float step);
