// The bike's shield: the object that turns pending hits, energy pads and
// damaging ground into shield damage, recharge and effects, and shows the
// shimmer, the recharge glow and the invulnerability bubble.
#pragma once

#include <cstdint>

#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/world_objects.h"

enum BikeShieldState : int16_t {
    kShieldIdle = 0,
    kShieldContact = 1,  // a hit, or a pad recharging
    kShieldGround = 2,   // damaging ground: the scrape only
    kShieldFading = 3,
    kShieldLastFade = 4,
    kShieldBubbleOpening = 5,
    kShieldInvulnerable = 6,
    kShieldBubbleClosing = 7,
};

enum BikeShieldMode : uint16_t {
    kShieldHit = 0,
    kShieldRecharge = 1,
    kEnergyRecharge = 2,
    kBothRecharge = 3
};

struct BikeShield {
    WorldObject header;
    float drawOffsets[2][3];
    float hitVector[3];
    BikeRecord* bike;
    void* bubbleTextures[3];
    uint8_t bubbleAlpha;
    uint8_t tint[3];
    uint8_t shieldAlpha;
    uint32_t scrapeSound;
    float scrapePitch;
    uint32_t rechargeSound;
    float rechargePitch;
    int32_t rechargeVolume;
    uint16_t spin;
    int16_t size;
    int16_t state;  // BikeShieldState
    int16_t invulnerableTicks;
    int16_t fade;
    uint16_t mode;  // BikeShieldMode
};

inline constexpr int32_t kBikeInvulnerable = 6;  // bikeState while the bubble holds

// 0 nothing, 1 a hit or a recharge this tick, 2 damaging ground.
int32_t BikeHitHandler(BikeRecord* bike, BikeShield* shield);
void UpdateBikeShield(WorldObject* object, WorldObject* previous);
void DrawBikeShield(ViewCamera* camera, WorldObject* object, uint32_t parity);
// The shape of the bike's model the shield is drawn over, by the view's
// distance to the bike and its camera's levels of detail; 0 at a level, or
// for a model, that has none.
uint32_t BikeShieldShape(const ViewCamera& camera, const BikeRecord& bike);
