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

// The ghost's lead over the bike in ticks; false while there is none.
// stand-in: answered by the ghost player once it exists.
bool GetGhostTimeDiff(const BikeRecord* bike, int32_t* difference);

void DrawHudLabels(BikeRecord* bike);
void DrawLapAndPosition();
void DrawHudTimes(BikeRecord* bike);
