// The particle burst: a twisting ribbon of 30 particles streamed from a
// bike's lamp point, or trailing a moving object, for several seconds.
#pragma once

#include <cstdint>

#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/track_tracker.h"

inline constexpr uint16_t kRiderBurstKind = 22;
inline constexpr int kBurstParticles = 30;

// What a followed object lends the burst. It lies in the followed object's
// own record, so the burst reads it only while its hold on that object
// resolves.
struct BurstSource {
    SpecialObject* object;
    const TrackTracker* tracker;
    const float* speed;
};

struct BurstParticle {
    float position[3];
    uint16_t state;    // 0 free, 1 live
    int8_t drift[3];   // unit vector × 127
    int8_t across[3];  // vector × 127
};

struct RiderBurstPayload {
    BikeRecord* owner;          // null when following a source
    const BurstSource* source;  // null when streaming from a bike; read only while sourceRef resolves
    BurstParticle particles[kBurstParticles];
    float offset[3];    // model axes: x lateral, y up, z backwards
    float emission[3];  // world coordinates
    int32_t life;       // ticks of streaming left, then the fade level
    int32_t countdown;  // ticks until the next particle
    int32_t head;       // newest particle
    // side and phase are 16-bit so the hold and the last speed fit the payload.
    int16_t side;                // +1 or -1
    int16_t phase;               // 0 streaming, 2 fading
    SpecialObjectRef sourceRef;  // the followed object
    float sourceSpeed;           // its speed when the burst last saw it
};

// Modes 0 and 1 stream from the bike's first and second lamp; mode 2 follows
// `source` (bike null). Null when the pool is full.
SpecialObject* SpawnRiderParticleBurst(BikeRecord* bike, const BurstSource* source, int32_t mode);
void UpdateRiderParticleBurst(SpecialObject* object, SpecialObject* previous);
void DrawRiderParticleBurst(ViewCamera* camera, SpecialObject* object, uint32_t parity);

// The soft 32 × 32 dot the bursts and the track emitters' puffs draw with
// (console address, 16-bit colour in the burst's texture format).
uint32_t RiderBurstTexture();
inline constexpr uint32_t kRiderBurstTextureFormat = 2;
