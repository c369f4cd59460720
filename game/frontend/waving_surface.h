// The waving surface: a textured grid of 8 by 5 vertices whose rows are
// displaced by a travelling wave, the cloth of the language flags. A history
// of wave samples per row moves one step per update, so a disturbance born at
// the fixed left edge reaches the free right edge 63 updates later.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "console/os/console_address.h"
#include "render/gbi_command.h"

inline constexpr int kWaveHistory = 64;
inline constexpr int kWaveRows = 5;
inline constexpr int kWaveColumns = 8;
inline constexpr int kWaveVertices = kWaveRows * kWaveColumns;

struct WaveState {
    float history[kWaveHistory][kWaveRows];  // newest first
    float speed;                             // drives the wind offset
    float amplitude;
    float rate;  // scales the phase steps; below 0.001 the surface winds down
    float phase[3];
    float windOffset;
    float windPhase;
    Vtx* vertices;  // two halves of kWaveVertices, one per frame parity
    uint16_t vertexHandle;
    uint16_t bankHandle;
    console::Addr texture;   // 0: untextured
    console::Addr loadList;  // the picture's texture-load commands
    uint32_t width, height;
};

// From the arena (never freed) when fromArena is set, else from the handle
// heap. Without a picture the surface is untextured.
void WaveInit(WaveState* state, bool fromArena);
// Points the surface at a picture: its texture-load list, image and size.
void WaveSetPicture(WaveState* state, console::Addr loadList, console::Addr texture, uint32_t width,
                    uint32_t height);
void WaveFree(WaveState* state);
float WaveSample(const WaveState& state, float pA, float pB);
void WaveStep(WaveState* state);
// Builds this frame half's vertices and appends the draw to *out. alpha below
// 255 draws translucent; colour is 0xRRGGBBAA (the hub's flag light colour).
void WaveDraw(WaveState* state, GbiCommand** out, uint32_t alpha, uint32_t colour);
// The language page's flag, centred on the current modelview and flattened.
void DrawLanguageFlag(WaveState* state, uint32_t colour);
