// The bike's own gun: a glow in front of the bike that grows while the rider
// holds the charge control and discharges into one shot of the shot pool.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/world_objects.h"

inline constexpr int kChargeLevelKinds = 13;
extern const int16_t g_ChargeLevelsByBikeType[kChargeLevelKinds];

enum ChargeGlowState : uint32_t { kGlowIdle = 0, kGlowCharging = 1, kGlowDischarging = 2 };

struct ChargeGlow {
    WorldObject header;
    Mtx glowMatrix;
    BikeRecord* owner;
    float scale[3];
    uint32_t state;  // ChargeGlowState
    int32_t counter;
    uint32_t chargeRequest;
    int32_t level;
    int32_t maxLevel;
    int32_t heldLevel;
    uint32_t autoFire;
    int32_t idleTicks;
    uint32_t loopSound;
    float pitch;
    int32_t volume;
};

// The highest charge level of a bike kind (any kind the race holds).
int32_t ChargeLevelsOf(int32_t bikeKind);
// Asks the bike's glow to charge this tick.
void RequestCharge(BikeRecord* bike);
void UpdateChargeGlow(WorldObject* object, WorldObject* previous);
void DrawChargeGlow(ViewCamera* camera, WorldObject* object, uint32_t parity);
