// Records that display lists carry by address: the matrix, the vertex and the
// look-at record. Their byte layouts are fixed by the game's display lists and
// data files, so every field keeps its offset beside it.
#pragma once

#include <cstddef>
#include <cstdint>

// Display-list matrix: 16 floats, row-major (element (row, column) at index
// row * 4 + column), used with row vectors (p' = p * M), so the translation
// sits in elements 12, 13 and 14 and element 15 is 1 for affine matrices.
// Every matrix of the game uses this layout, the "float matrix" of the matrix
// library included.
struct Mtx {
    float m[16];  // +0
};
static_assert(sizeof(Mtx) == 64);

// Display-list vertex, native byte order, as the game builds it.
struct Vtx {
    int16_t x, y, z;       // +0
    uint16_t flag;         // +6, not read
    int16_t s, t;          // +8, +10: texture coordinates, 10.5 fixed point
    union {                // +12
        uint8_t rgba[4];   // colour
        int8_t normal[4];  // with lighting or texture generation: normal x, y, z and alpha
    };
};
static_assert(sizeof(Vtx) == 16);
static_assert(offsetof(Vtx, flag) == 6);
static_assert(offsetof(Vtx, s) == 8);
static_assert(offsetof(Vtx, rgba) == 12);

// One half of the look-at record used for reflection mapping.
struct LookAtEntry {
    uint8_t colour[3];      // +0
    uint8_t pad0;           // +3
    uint8_t colourCopy[3];  // +4
    uint8_t pad1;           // +7
    int8_t direction[3];    // +8, 127 is about 1.0
    uint8_t pad2;           // +11
    uint8_t unused[4];      // +12
};
static_assert(sizeof(LookAtEntry) == 16);
static_assert(offsetof(LookAtEntry, direction) == 8);

// Look-at record: entry 0 drives the s coordinate, entry 1 the t coordinate.
struct LookAt {
    LookAtEntry entry[2];  // +0, +16
};
static_assert(sizeof(LookAt) == 32);
