// The drone-target challenge: waves of target bikes in slots 1..7 fly ahead
// of the player in patterns; destroying them scores, and a chain of hits is
// cashed in for a weapon whose strength follows the score.
#pragma once

#include <cstdint>

#include "race/track_tracker.h"

struct ViewCamera;

inline constexpr int32_t kChallengeTargets = 7;

enum ChallengeState : uint32_t {
    kTargetFree = 0,
    // 1..9: the flight patterns
    kTargetBonus = 10,
    kTargetDyingLast = 11,
    kTargetDyingBonus = 12,
};

struct ChallengeTarget {
    uint32_t state;   // ChallengeState
    float threshold;  // destroyed when its bike's energy drops below this
    float phase;
    float life;  // negative before the target starts
    float rate;
    float step;
    int32_t countdown;
    TrackTracker tracker;
    float position[3];
    float forward[3];
    float up[3];
    float velocity[3];
    uint8_t lightColour[3];  // picked when its life begins
    int32_t lit;
};

struct ChallengeRecord {
    ChallengeTarget targets[kChallengeTargets];
    int32_t remaining;
    int32_t flag;  // set once the wave's last-target bonus was given
    int32_t bonusValue;
    int32_t bonusCount;  // bonus targets the wave still holds
    float bonusThreshold;
    int32_t waveCounter;
    int32_t perfectWaves;
    int32_t waveKills;  // targets of the wave destroyed rather than lost
    int32_t waveTargets;
    const void* graphics[2];  // the target's and its marker's list tables; null when missing
};

extern ChallengeRecord* g_Challenge;
extern int32_t g_ChallengeChain;  // hits in a row, cashed in by ChallengeDifficulty
extern int32_t g_ChallengeFlash[2];

// Per logic tick while the challenge is active.
void UpdateChallengeMode();
// Sets the challenge up at race set-up, and places its targets once the
// track is loaded.
void InitChallengeMode();
void PlaceChallengeTargets();
void InitChallengeTarget(int32_t t);
// The first free target, else the first dying one, else -1.
int32_t FindFreeChallengeTarget();
int32_t SpawnChallengeTarget(uint32_t state, float threshold, float phase, float life, float rate);
void SetupChallengeWave();
// Target t fires at the player when its weapon's period, range and cone
// allow; 1 when it fired.
int32_t ChallengeTargetFire(int32_t t);
// Wrecks the player rides through add to the hit chain.
void CollectChallengeTargets();
// The cash-in of the hit chain when the player fires with no weapon held.
void ChallengeDifficulty();
// The weapon a chain of c (2..6) buys at score s, and the energy step per
// hit beyond six.
int32_t ChallengeRewardWeapon(int32_t score, int32_t chain);
float ChallengeEnergyStep(int32_t score);
// 1 when target t is in play and to be drawn, with its pose.
int32_t GetChallengeTargetPose(int32_t t, float position[3], float forward[3], float up[3]);
// Draws the targets into one view.
void DrawChallengeTargets(ViewCamera* camera);
