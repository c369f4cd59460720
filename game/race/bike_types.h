// The bike types and the difficulty records race set-up hands the riders.
//
// Each of the 13 bikes has two types: kinds 0..12 are the versions players
// ride, kinds 13..25 those the computer rides (kind = bike + 13). Set-up
// points g_BikeTypes at these records and gives every bike its type.
#pragma once

#include <cstdint>

#include "race/bike_handling.h"

inline constexpr int kComputerKindBase = 13;
inline constexpr int kBikeModelLimit = 13;  // bike models 0..13 exist
inline constexpr int kDifficultyLevels = 3;

// 24 bytes, chosen by the skill level.
struct DifficultyParams {
    float cpuPace;           // +0
    int32_t holdFireChance;  // +4  a Random(256) draw below this postpones a shot at a human
    int32_t holdFireTicks;   // +8  by this many ticks
    int32_t words3[2];       // +12
    float groundDamage;      // +20 energy taken by damaging ground
};
static_assert(sizeof(DifficultyParams) == 24);

extern const BikeTypeRecord g_BikeTypeTable[kBikeKinds];
extern const DifficultyParams g_DifficultyTable[kDifficultyLevels];
// The record of this race; set by race set-up.
extern const DifficultyParams* g_DifficultyParams;
// 1.0, 0.9 .. 0.1: computer rider j gets entry j.
extern const float g_CpuSkillFactors[10];

// Points g_BikeTypes at the table.
void InstallBikeTypes();
// The difficulty record of a skill level; a level outside the table gives
// the middle one.
const DifficultyParams* DifficultyFor(int32_t level);
