// The 2D quad batch: screen rectangles (sprite tiles, glyphs, bars, panels)
// queued up to eight at a time with their vertices written straight into the
// frame pool, then emitted as one vertex load, a texture command per textured
// quad and a two-triangle command per quad.
//
// The batch relies on nothing else taking from g_FramePoolPtr between two
// quads of one batch: the vertex load covers one run from the first quad's
// vertices.
#pragma once

#include <cstdint>

#include "render/gbi_command.h"

inline constexpr uint32_t kQuadBatchSlots = 32;

// One command slot of the batch's table (16 bytes).
struct QuadBatchSlot {
    uint32_t texture;  // +0 console address, 0 = untextured
    uint16_t p1;       // +4 texture width
    uint16_t p2;       // +6 texture height
    uint16_t p3;       // +8 not emitted
    uint8_t kind;      // +10 4, 8 or 16 bits per texel
    uint8_t flag;      // +11 non-zero: the texture wraps instead of clamping in s
    uint8_t index[4];  // +12 the quad's vertex slots
};
static_assert(sizeof(QuadBatchSlot) == 16);

// The command table: 512 bytes, from the top of the handle heap unless a
// caller (the event caption) placed it elsewhere.
extern QuadBatchSlot* g_QuadBatchBuffer;

void AllocQuadBatch();
// Sets the texture of the next queued quad.
void SetQuadBatchState(GbiCommand** dl, uint32_t texture, uint32_t kind, uint32_t flag, uint32_t p1,
                       uint32_t p2, uint32_t p3);
// Queues a quad with corners P0 (x, y), P1 (x + w, y), P2 (x + w, y + h),
// P3 (x, y + h), texture from (0, 0) to the texture extent and one colour per
// corner (red in bits 0-7, alpha in bits 24-31); flushes by itself when full.
void BatchQuad(GbiCommand** dl, int16_t x, int16_t y, int16_t width, int16_t height, int16_t depth,
               int16_t texWidth, int16_t texHeight, uint32_t colour0, uint32_t colour1, uint32_t colour2,
               uint32_t colour3);
// The same with explicit texture coordinates (10.5 texels): (s0, t0) at P0 to
// (s1, t1) at P2. With rotate the quad is split along its other diagonal.
void BatchQuadUV(GbiCommand** dl, int16_t x, int16_t y, int16_t width, int16_t height, int16_t depth,
                 int16_t s0, int16_t t0, int16_t s1, int16_t t1, uint32_t colour0, uint32_t colour1,
                 uint32_t colour2, uint32_t colour3, bool rotate);
// Emits the queued quads and empties the batch; always ends with a pipe sync.
void FlushQuadBatch(GbiCommand** dl);
