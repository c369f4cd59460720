// The HUD readouts: labels and plain bars, lap and position digits, times.
#pragma once

#include <cstdint>

struct BikeRecord;

// The glide of the last lap time onto the record in time trial.
struct HudSlide {
    int32_t on;
    float x, y;
};
extern HudSlide g_HudSlide;

void DrawHudLabels(BikeRecord* bike);
void DrawLapAndPosition();
void DrawHudTimes(BikeRecord* bike);
