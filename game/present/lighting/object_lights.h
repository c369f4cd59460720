// The console light blocks that object draws load into the geometry state.
#pragma once

#include <cstdint>

// One directional light as the display list loads it (16 bytes).
struct ConsoleLight {
    uint8_t colour[3];      // +0
    uint8_t pad0;           // +3
    uint8_t colourCopy[3];  // +4
    uint8_t pad1;           // +7
    int8_t direction[3];    // +8, unit vector × 128
    uint8_t pad2[5];        // +11
};
static_assert(sizeof(ConsoleLight) == 16);

// The ambient light of a block: a colour and its copy.
struct AmbientLight {
    uint8_t colour[3];      // +0
    uint8_t pad0;           // +3
    uint8_t colourCopy[3];  // +4
    uint8_t pad1;           // +7
};
static_assert(sizeof(AmbientLight) == 8);

// An object's light block for one frame parity: the ambient light, then seven
// directional lights.
struct Lights7 {
    AmbientLight ambient;   // +0
    ConsoleLight light[7];  // +8
};
static_assert(sizeof(Lights7) == 120);

// An object's lights: a block per frame parity, so the block the renderer is
// reading is never the one being lit for the next frame.
struct ObjectLights {
    Lights7 parity[2];       // +0
    uint32_t flag;           // +240 1 after set-up, 0 once reset for lighting
    uint32_t word;           // +244
    int32_t lightCount[2];   // +248 lights in use, per parity
    uint32_t frameStamp[2];  // +256 per parity
};
static_assert(sizeof(ObjectLights) == 264);

// Flag word 0 and the current parity's ambient colour mid grey, ready to be
// lit afresh.
void ResetObjectLights(ObjectLights* lights);
