// The rider's animation on its bike: which of the bank's eight rider
// animations plays, and how fast, from the bike's state and speed.
#pragma once

#include <cstdint>

struct BikeRecord;

// The rider animations of the bank.
enum RiderAnimation : int32_t {
    kRiderAiming = 0,
    kRiderRiding = 1,
    kRiderJump = 2,
    kRiderLanding = 3,
    kRiderFast = 4,
    kRiderStill = 5,
    kRiderWaiting = 6,
    kRiderSlow = 7,
};

// The sounds of the rider: the beat of a looping animation and the jump
// voices.
inline constexpr int32_t kRiderBeatSound = 39;
inline constexpr int32_t kRiderJumpVoiceA = 44;
inline constexpr int32_t kRiderJumpVoiceB = 45;
// On the ground while the contact timer is at least this.
inline constexpr int32_t kRiderGroundContact = 6;

// Plays a rider sound; the sound manager's bike sound unless a test replaces it.
extern void (*g_RiderSound)(BikeRecord* bike, int32_t wav);

// The time step of animation `anim` for the bike this tick (8.8 frames).
int32_t RiderAnimationStep(const BikeRecord& bike, int32_t anim);

// Chooses the rider animation and advances its time, once per logic tick.
void SelectRiderAnimation(BikeRecord* bike);

// The close camera's height above a rider character: it bobs once per loop
// of the rider's animation, the more the faster the bike goes.
float RiderCameraHeight(const BikeRecord& bike);
