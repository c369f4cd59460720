// The engine voices, for their own file and tests.
#pragma once

#include <cstdint>

inline constexpr int kEngineLayers = 4;
inline constexpr int kMaxHeardBikes = 4;
inline constexpr int kMaxCpuEngines = 4;

struct EngineSoundSlot {
    int32_t volume[kEngineLayers];  // last mix, 65536 per unit of layer weight
    uint32_t id[kEngineLayers];     // 0 = none
    int32_t wav[kEngineLayers];     // -1 = layer off
};

struct CpuEngineSoundSlot {
    int32_t bike[kMaxCpuEngines];
    uint32_t id[kMaxCpuEngines];
    int32_t fade[kMaxCpuEngines];  // 0..256
    int32_t chosen[8];             // by bike: among the nearest computer bikes
    int32_t count;
};

extern EngineSoundSlot g_EngineSlots[kMaxHeardBikes];
extern int32_t g_HeardBikeCount;
extern CpuEngineSoundSlot g_CpuEngines;

// The bike-type layer's wav is 3 + this, by bike choice 0..12.
extern const int8_t EngineWavByBikeType[13];
