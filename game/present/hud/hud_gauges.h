// What the HUD's gauges, tokens and held-weapon icon keep between frames.
#pragma once

#include <cstdint>

struct WeaponLauncher;

inline constexpr int kHudPlayers = 4;

// The energy and second-bar steps last written into the gauge palette.
struct GaugeFillCache {
    int32_t energy, second;
};
extern GaugeFillCache g_GaugeFillCache;

// Per player: the icon's angles (x, y, z) and the frame counter of the
// previous call.
struct HeldIconState {
    float angles[3];
    int32_t lastFrame;
    int32_t shownType = 0;  // the weapon type whose icon was drawn last, plus one; 0 for none
};
extern HeldIconState g_HeldIconState[kHudPlayers];

// The flat fill's width behind the speed gauge for the bike's speed (0..100
// full scale): 63 at rest, 142 at full speed.
int32_t SpeedGaugeFillWidth(float speed);
// Rewrites the energy gauge's bar entries of palette `p`; marks the palette
// for reconversion when a bar's step count changed.
void FillEnergyPalette(uint16_t* p, float energy, float second);
// Turns the icon for the launcher's state; gives the icon's alpha.
uint32_t HeldIconStep(HeldIconState* s, const WeaponLauncher& launcher, int32_t elapsed, bool keepSpinning);
// A boost token's current angle.
float TokenSpin(int32_t player, int32_t slot);
