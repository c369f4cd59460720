// Computer riders: the pad a computer-driven bike is ridden with.
//
// On render ticks the driver looks along the track from the bike's tracker,
// sums the side axes of the sections ahead into a turn estimate, keeps the
// bike inside a lateral band (narrowed to pass the rider ahead or to reach a
// target) and writes stick x, throttle, brake, boost and fire into the pad.
// A bike facing backwards turns about on full lock first.
//
// The tracker's side axis and lateral offset are positive to the left; the
// driver steers with the rightward ones, as a positive stick turns right.
#pragma once

#include <cstdint>

#include "console/os/cont_pad.h"

struct BikeRecord;
struct RiderControlMap;

// Something a rider steers for (registered on the bike by other objects).
struct SteerTarget {
    float lateral;  // lateral offset, as the tracker measures it
};

// One branch record: two weights and a percentage the branch choice weighs.
struct BranchRecord {
    int32_t word[4];
};

// The track's branch table, by a section's branch index; race set-up points
// it at the loaded track's table (none: no branch is ever preferred).
extern const BranchRecord* g_BranchTable;
extern uint32_t g_BranchCount;
// Bike 0's last two branch scores, for display.
extern float g_BranchScoreA;
extern float g_BranchScoreB;

// Writes this tick's buttons and stick into pad.
void CpuRiderDrive(OSContPad* pad, BikeRecord* bike, const RiderControlMap* map);
// Preference of section B's branch over section A's; negative: take B.
float CpuBranchScore(int32_t sectionA, int32_t sectionB, const BikeRecord* bike);
// The stick x of a steering error at a speed (the output stage of the
// driver).
int8_t CpuSteerStick(float error, float speed);
