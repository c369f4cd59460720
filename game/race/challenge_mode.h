// The drone-target challenge.
#pragma once

// Per logic tick while the challenge is active.
void UpdateChallengeMode();
// Sets the challenge up at race set-up, and places its targets once the
// track is loaded.
void InitChallengeMode();
void PlaceChallengeTargets();
