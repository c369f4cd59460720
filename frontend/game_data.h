// The front end's game data as the race core reads it: the race selection,
// the players' profiles and the options.
#pragma once

#include <cstdint>

inline constexpr int kRacerSlots = 8;
inline constexpr int kControlMasks = 11;

// A rider's profile in memory.
struct ProfileRecord {
    uint32_t word0;                        // +0 points, wins or the round reached
    int32_t controllerPort;                // +4 -1..3, -1 = none
    int32_t bikeChoice;                    // +8 0..25; the character is choice mod 13
    uint8_t placeCounts[8];                // +12 one per finishing place
    uint8_t rating;                        // +20 0..4
    char name[9];                          // +21 eight characters and a zero
    uint32_t wordA;                        // +32
    uint32_t wordB;                        // +36
    uint32_t controlMasks[kControlMasks];  // +40 one console button bit per game control
    float cameraZoom;                      // +84 the camera distance setting, 0.15 by default
    uint32_t insetRequest;                 // +88 the inset cut-away request (first rider only)
};
static_assert(sizeof(ProfileRecord) == 92);

// The saved sound levels, 16.16 (0x10000 = full).
struct VolumeLevels {
    int32_t effects;
    int32_t music;
    int32_t speech;
};

extern int32_t g_GameMode;
extern int32_t g_HumanCount;
extern ProfileRecord* g_RacerProfiles[kRacerSlots];  // humans first
extern uint32_t g_HiResOption;                       // 1: the 448-pixel-wide screen
extern uint32_t g_RaceCheatFlags;                    // the cheat bits of this race
extern int32_t g_TrackVariant;                       // course variant 0..5 of the selected track
extern uint32_t g_RaceCounter;                       // races set up so far
extern VolumeLevels g_VolumeLevels;

// Fills the game data with its defaults; called first by the game manager.
void InitDefaultSaveData();
