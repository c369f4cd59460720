// What a bike's ride is made of: the handling words of its type record, the
// wheel radii of its model, and the tables shared by every bike.
//
// g_BikeTypes names one BikeTypeRecord per bike kind (0..12 the player
// versions of the thirteen bikes, 13..25 the computer versions); race set-up
// fills it from the game data and points each bike's type at its entry. The
// rider update reads only the handling words; a bike without a type rides
// with g_DefaultHandling.
#pragma once

#include <cstdint>

struct BikeModelRoot;
struct BikeRecord;

struct BikeTypeRecord {
    float accel;            // +0 thrust multiplier
    float grip;             // +4 rolling drag multiplier
    float steerA;           // +8 steering gain at rest
    float steerB;           // +12 steering fall-off with speed
    float steerSpeedCap;    // +16 speed above which steering no longer falls off
    float lateralFriction;  // +20 share of the sideways velocity removed per tick
    float mass;             // +24 share in shoves between bikes
    uint32_t word7;         // +28
    int32_t modelIndex;     // +32 bike model slot
    uint32_t word9;         // +36
    float thrustC10;        // +40 thrust curve: (v + c10) / (v + c11), 1 at speed c12
    float thrustC11;        // +44
    float thrustC12;        // +48
    uint32_t word13;        // +52
};
static_assert(sizeof(BikeTypeRecord) == 56);

inline constexpr int kBikeKinds = 26;
extern const BikeTypeRecord* g_BikeTypes[kBikeKinds];
extern const BikeTypeRecord g_DefaultHandling;

inline constexpr int kSurfaceTypes = 16;
inline constexpr int kCpuThrustSettings = 4;

// The tables every bike reads.
struct RideTables {
    float surfaceDrag[kSurfaceTypes];     // rolling drag by the front contact's surface type
    float cpuThrust[kCpuThrustSettings];  // computer riders' thrust, by the skill setting
    float thrustScale;
};
extern RideTables g_RideTables;

// The bike's handling: its type's record, or the default one.
const BikeTypeRecord* BikeHandling(const BikeRecord* bike);

// Wheel radii of a bike model; a model without sensible values (0 or
// beyond 200) gets the default, which reaches the ground from the 48 units
// a bike stands above it on the start grid.
inline constexpr float kDefaultWheelRadius = 50.0f;
float FrontWheelRadius(const BikeRecord* bike);
float BackWheelRadius(const BikeRecord* bike);

// The model word that tells a bike (non-zero) from a rider character (0),
// whose sounds are the rider's voice.
uint32_t ModelWord(const BikeRecord* bike);
