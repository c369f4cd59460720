// Rider dynamics: one tick of a bike from a pad, and the camera keys.
#pragma once

#include <cstdint>

#include "console/os/cont_pad.h"

struct BikeRecord;

inline constexpr int kRiderControlWords = 11;
inline constexpr int kControlCameraA =
    2;  // camera keys; 0x8000 in either turns the camera keys off while paused
inline constexpr int kControlCameraB = 3;
inline constexpr int kControlSkip = 6;  // skip-intro and hurry key mask

// The button masks of one rider's controls; the rider update gives the other
// words their meaning.
struct RiderControlMap {
    uint32_t word[kRiderControlWords];
};

// One tick of one bike.
void RiderUpdate(const OSContPad* pad, int32_t bike, int32_t player, uint16_t previousButtons,
                 const RiderControlMap* map, int32_t renderTick, int32_t raceTickCount);
// The camera buttons of the bike's own camera.
void RiderCameraControl(BikeRecord* bike, const OSContPad* pad, uint16_t previousButtons,
                        const RiderControlMap* map);
