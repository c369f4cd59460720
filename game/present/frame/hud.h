// The in-race HUD.
#pragma once

// Builds the per-bike HUD palettes; at race set-up after the bikes exist.
void InitHudPalettes();
