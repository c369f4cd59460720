// The HUD's rival and track indicators: what they compute, for the tests.
#pragma once

#include <cstdint>

// Whether a rival threatens the viewer: c is the cosine between the rival's
// heading and the direction from it to the viewer.
bool RivalThreatens(int32_t aiming, int32_t armed, int32_t weaponType, float c, bool targetsViewer);
// The radar's arc below the screen centre: flat in the middle, quarter
// circles of radius 40 at the ends.
float RadarArcY(float x);
// The arrow's fade after one frame: down by 16 when hidden, else up by 16,
// jumping to 255 from 239 on.
int32_t StepIndicatorFade(int32_t fade, bool hidden);
// The viewer's warning counter of each rival, 0..24.
extern int32_t g_RivalWarning[4][4];
