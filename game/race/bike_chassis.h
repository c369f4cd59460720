// The four-point chassis of bikes in chassis mode 1, one per bike.
//
// Four chassis points (the two sides of the front and of the rear wheel), two
// axle points and a rider point, each with a velocity, move as point masses.
// Each tick the chassis is pushed off the other bikes, turned by the stick,
// integrated, squared back into a rectangle, swept against the world, driven
// and dropped by gravity; then its pose is written back into the bike.
#pragma once

#include <cstdint>

#include "console/os/cont_pad.h"

struct BikeModelRoot;
struct BikeRecord;
struct RiderControlMap;

inline constexpr int kChassisPoints = 8;

// Indices into BikeChassis::points.
inline constexpr int kChassisP0 = 0;  // front wheel, first side
inline constexpr int kChassisP1 = 1;  // rear wheel, first side
inline constexpr int kChassisP2 = 2;  // front wheel, second side
inline constexpr int kChassisP3 = 3;  // rear wheel, second side
inline constexpr int kChassisA0 = 4;  // front axle
inline constexpr int kChassisA1 = 5;  // rear axle
// Indices into BikeChassis::velocity, in the record's own order.
inline constexpr int kVelocityP0 = 0;
inline constexpr int kVelocityP2 = 1;
inline constexpr int kVelocityP1 = 2;
inline constexpr int kVelocityP3 = 3;
inline constexpr int kVelocityA0 = 4;
inline constexpr int kVelocityA1 = 5;

// Chassis parameters, by index in the parameter block.
inline constexpr int kChassisParams = 26;
inline constexpr int kParamRearOffsets = 16;  // 16-18 P1, 19-21 P3: along side, up and forward
inline constexpr int kParamLength = 22;
inline constexpr int kParamRearRadius = 23;
inline constexpr int kParamFrontRadius = 24;
inline constexpr int kParamWidth = 25;  // also the rider point's height

// The race thread lifts all eight points out of the world with a wreck.
struct BikeChassis {
    float points[kChassisPoints][3];  // P0..P3, A0, A1, two further points
    float up[3];
    const float* params;  // the bike model's chassis parameters
    float frontRoll;      // front wheel: distance rolled this tick
    float frontRollTotal;
    float rearRoll;
    float rearRollTotal;
    float velocity[6][3];  // P0, P2, P1, P3, A0, A1
    float rider[3];
    // The rider model the race frame draws from this record (words 0-6 its
    // parts by level of detail, 10 and 11 its animated textures, the two
    // rolls their frame and scroll); null for a bike that has none.
    const BikeModelRoot* riderModel;
};

extern BikeChassis g_BikeChassis[8];

// The parameters of a rider model; the data set has no rider model files,
// so every chassis uses these.
extern const float g_DefaultChassisParams[kChassisParams];

// One chassis step of bike `index`; renderTick is passed on, not used.
void CollideBikes(const OSContPad* pad, int32_t index, int32_t player, uint16_t previousButtons,
                  const RiderControlMap* map, int32_t renderTick);
// Writes the chassis pose into the bike; returns the bike.
BikeRecord* ResolveBikeCollision(const BikeChassis* chassis, BikeRecord* bike, uint32_t contactBits);
// Builds bike `index`'s chassis from the bike's pose.
void StoreBikeContacts(int32_t index, BikeRecord* bike);
// Squares four chassis points into a length × width rectangle about their
// mean; n receives the chassis normal. Returns the mean.
void ResquareChassis(float points[4][3], float length, float width, float n[3], float centre[3]);
