// The three twisting fins that mortar shells and missiles leave behind: 16
// trail points, each with three strand directions turning about the flight.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "render/gbi_command.h"

struct ViewCamera;

inline constexpr int kTrailPoints = 16;

struct RibbonTrail {
    float points[kTrailPoints][3];
    int16_t strands[3][kTrailPoints][3];  // unit vectors x 4096
    float maxWidth;
    float growth;   // per trail point until the maximum
    float shrink;   // per trail point after it
    uint16_t spin;  // 65536 a turn
    int16_t spinRate;
    int16_t length;
    int16_t index;  // the newest point
    // Texture s of the oldest ring and the step per ring toward the newest
    // (the newest ring takes 128): the shells' and missiles' by default.
    int16_t firstS;
    int16_t stepS;
    // The vertices of the last draw and the frame they were built for: a
    // second view of the same frame reuses them.
    Vtx* vertices;
    int32_t drawnFrame;
};

// A trail of `length` points all at `point`, strands cleared, random spin.
void StartRibbonTrail(RibbonTrail* trail, const float point[3], float maxWidth, float growth, float shrink);
// Advances the trail: a new head at `head`, its strands across the flight
// from `up` and `side`; the spin then turns and may change direction.
void StepRibbonTrail(RibbonTrail* trail, const float head[3], const float up[3], const float side[3]);
// Appends the fins to the list at *dl, points taken relative to `origin`
// (the matrix the caller loaded is at the origin).
void DrawRibbonTrail(RibbonTrail* trail, GbiCommand** dl, const float origin[3], uint32_t colour);
