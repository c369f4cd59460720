// The object-stream records of the world's objects.
//
// Each record is big-endian in the stream; its creator converts it in place
// (ConvertTrackObjectRecord, with the offsets below) and then reads it as its
// struct through TrackObjectFields, a copy, since the stream keeps records at
// any alignment. Positions are s32 world units, scales and rates 16.16.
#pragma once

#include <cstdint>

#include "race/track_objects.h"

// Type 1: a flame quad.
struct TextureAnimRecord {
    TrackObjectRecord head;  // +0
    int16_t direction[3];    // +2  converted, not otherwise read
    int32_t position[3];     // +8
    int32_t scaleX;          // +20
    int32_t scaleY;          // +24
    uint8_t palette;         // +28 5..10 pick palettes 0..5, anything else 0
    uint8_t tint[3];         // +29
};
static_assert(sizeof(TextureAnimRecord) == 32);

// Type 3: a track emitter.
struct EmitterRecord {
    TrackObjectRecord head;  // +0
    int16_t rise[3];         // +2  rise direction
    int32_t position[3];     // +8
    int32_t width;           // +20 only the integer part counts; 0 is 1
    uint8_t wind;            // +24 /255
    uint8_t colour1[3];      // +25
    uint8_t colour2[3];      // +28
    uint8_t unused31;        // +31
};
static_assert(sizeof(EmitterRecord) == 32);

// Types 6 (positional) and 7 (directional): a lens flare.
struct LensFlareRecord {
    TrackObjectRecord head;  // +0 (the route byte is not read)
    int16_t direction[3];    // +2
    int32_t position[3];     // +8
    int16_t group;           // +20 directional flares only
    int16_t unused22;        // +22 converted, not read
    uint8_t colour[3];       // +24
    int8_t hidden;           // +27 non-zero: hidden at start
    uint8_t unused28[4];     // +28
};
static_assert(sizeof(LensFlareRecord) == 32);

// Type 8: a flash burst.
struct FlashBurstRecord {
    TrackObjectRecord head;  // +0
    int16_t direction[3];    // +2  the flash's up axis is its negation
    int32_t position[3];     // +8
    uint8_t unused20[4];     // +20
};
static_assert(sizeof(FlashBurstRecord) == 24);

// Type 9: a glow, bound to a scripted model or free.
struct ModelLinkedRecord {
    TrackObjectRecord head;  // +0
    int16_t sparkle;         // +2  kept, read by nothing
    int32_t position[3];     // +4  in the bound model's frame when bound
    int32_t scale;           // +16
    uint8_t colour[3];       // +20
    uint8_t unused23;        // +23
    int16_t startDelay;      // +24 ticks hidden at the start
    int16_t shownTime;       // +26
    int16_t hiddenTime;      // +28
    int8_t blinking;         // +30 0: once shown, stays shown
    uint8_t bind;            // +31 non-zero: ride on the opcode-99 model
};
static_assert(sizeof(ModelLinkedRecord) == 32);

// Types 10 and 14: a swarm.
struct SwarmRecord {
    TrackObjectRecord head;  // +0
    int16_t direction[3];    // +2
    int32_t position[3];     // +8
    uint32_t variant;        // +20 0..3
};
static_assert(sizeof(SwarmRecord) == 24);

// Type 16: a spinning billboard.
struct SpinningBillboardRecord {
    TrackObjectRecord head;  // +0
    int16_t axis[3];         // +2  facing axis
    int32_t position[3];     // +8
    int32_t scale;           // +20
    int32_t rate;            // +24 degrees per tick
    uint8_t colour[3];       // +28
    uint8_t intensity[3];    // +31 /256
    uint8_t unused34[6];     // +34
};
static_assert(sizeof(SpinningBillboardRecord) == 40);

// Type 21: a track light.
struct TrackLightRecord {
    TrackObjectRecord head;   // +0
    uint16_t circleInterval;  // +2  low 14 bits
    int32_t position[3];      // +4
    int32_t pathLength;       // +16 0: does not travel
    int32_t speed;            // +20 units per tick
    uint8_t colour1[3];       // +24
    uint8_t startPercent;     // +27 of the path length
    int16_t onTime;           // +28
    int16_t offTime;          // +30
    int16_t radius;           // +32 the range is its square
    int16_t cone;             // +34 cosine of the half-angle x 32767
    int16_t startAngle;       // +36 65536 = one turn
    int16_t angleRate;        // +38
    uint8_t colour2[3];       // +40
    uint8_t flags;            // +43 TrackLightFlags
    int16_t fadeInTime;       // +44
    int16_t fadeOutTime;      // +46
    int8_t sweepA[3];         // +48
    int8_t sweepB[3];         // +51
    uint16_t trackAimed;      // +54 non-zero: aim the sweep by the track
};
static_assert(sizeof(TrackLightRecord) == 56);

// Type 23: a spin object.
struct SpinRecord {
    TrackObjectRecord head;  // +0
    int16_t axis[3];         // +2
    int32_t position[3];     // +8
    int32_t scale;           // +20
    int32_t zScale;          // +24 factor on the scale for z
    int32_t speed;           // +28 degrees per tick
    uint32_t model;          // +32
    uint8_t unused36[4];     // +36
};
static_assert(sizeof(SpinRecord) == 40);

// Type 24: a swinging piece, or a rotor when `kind` is non-zero.
struct SwingRecord {
    TrackObjectRecord head;  // +0
    int16_t forward[3];      // +2
    int32_t position[3];     // +8
    int32_t scale;           // +20
    int16_t up[3];           // +24
    int16_t frameless;       // +30 swinging piece: draw without the frame
    uint32_t kind;           // +32 only tested against zero, never converted
    uint8_t unused36[4];     // +36
};
static_assert(sizeof(SwingRecord) == 40);

// Types 25 (scenery) and 26 (sound zone): an oriented box and what it holds.
struct PlacedObjectRecord {
    TrackObjectRecord head;  // +0
    int16_t extents[3];      // +2  along axes 1..3
    int32_t corner[3];       // +8
    int32_t axes[3][3];      // +20 axis 1, +32 axis 2, +44 axis 3 (up)
    int32_t selector;        // +56 scenery kind, or the zone's sound
    uint8_t volume;          // +60 zones: /255
    uint8_t edgeGain;        // +61 zones: /255
    uint8_t positional;      // +62 zones
    uint8_t unused63;        // +63
};
static_assert(sizeof(PlacedObjectRecord) == 64);
