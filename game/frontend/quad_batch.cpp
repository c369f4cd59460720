#include "frontend/quad_batch.h"
#include "present/frame/game_frame.h"

#include <cstring>

#include "common/gbi_types.h"
#include "console/os/console_address.h"
#include "data/handle_heap.h"
#include "render/gbi_builders.h"

QuadBatchSlot* g_QuadBatchBuffer = nullptr;

namespace {

// A batched quad's texture command word: the opcode, then the kind byte
// (texel size, format and address modes) in bits 16-23; the texture's width
// and height follow from the slot.
constexpr uint32_t kQuadTexture4 = 0xAEA00000;   // 4-bit texels
constexpr uint32_t kQuadTexture8 = 0xAEA40000;   // 8-bit texels
constexpr uint32_t kQuadTexture16 = 0xAEA80000;  // 16-bit texels, never clamped
// Clamped in s, unless the slot's flag makes the texture wrap.
constexpr uint32_t kQuadClampS = 0x00020000;
// A batch is flushed once its vertices pass this: one quad more would not fit
// the 32 vertex slots.
constexpr uint32_t kQuadBatchVertexLimit = 28;
// The bits of a vertex slot that the two-triangle command keeps.
constexpr uint32_t kQuadIndexMask = 0x7F;

Vtx* g_VertexBase = nullptr;
uint32_t g_VertexCount = 0;
uint32_t g_CommandCount = 0;
bool g_ClearPending = true;
// Stands in for the table until one is allocated, so that a quad queued
// early is still drawn.
QuadBatchSlot g_FallbackSlots[kQuadBatchSlots];

QuadBatchSlot* Slots()
{
    return g_QuadBatchBuffer ? g_QuadBatchBuffer : g_FallbackSlots;
}

void ClearTextures()
{
    for (uint32_t i = 0; i < kQuadBatchSlots; ++i)
        Slots()[i].texture = 0;
}

void PutVertex(Vtx* v, int16_t x, int16_t y, int16_t z, int16_t s, int16_t t, uint32_t colour)
{
    *v = Vtx{};
    v->x = x;
    v->y = y;
    v->z = z;
    v->s = s;
    v->t = t;
    for (int i = 0; i < 4; ++i)
        v->rgba[i] = static_cast<uint8_t>(colour >> (8 * i));
}

}  // namespace

void AllocQuadBatch()
{
    g_QuadBatchBuffer =
        static_cast<QuadBatchSlot*>(HandleHeapAllocTop(sizeof(QuadBatchSlot) * kQuadBatchSlots));
    if (g_QuadBatchBuffer)
        std::memset(g_QuadBatchBuffer, 0, sizeof(QuadBatchSlot) * kQuadBatchSlots);
    g_VertexBase = nullptr;
    g_VertexCount = g_CommandCount = 0;
    g_ClearPending = true;
}

void SetQuadBatchState(GbiCommand**, uint32_t texture, uint32_t kind, uint32_t flag, uint32_t p1, uint32_t p2,
                       uint32_t p3)
{
    if (g_ClearPending) {
        ClearTextures();
        g_ClearPending = false;
    }
    QuadBatchSlot& slot = Slots()[g_CommandCount % kQuadBatchSlots];
    slot.texture = texture;
    slot.kind = static_cast<uint8_t>(kind);
    slot.flag = static_cast<uint8_t>(flag);
    slot.p1 = static_cast<uint16_t>(p1);
    slot.p2 = static_cast<uint16_t>(p2);
    slot.p3 = static_cast<uint16_t>(p3);
}

namespace {

struct QuadCorners {
    int16_t x, y, width, height, depth, s0, t0, s1, t1;
    uint32_t colour[4];
};

void QueueQuad(GbiCommand** dl, const QuadCorners& q, bool rotate)
{
    // mended: the one vertex load of a batch covers a single run of the pool,
    // so a batch whose run something else has taken from in between drew that
    // something's vertices; the batch so far is emitted and a new one begun,
    // keeping the texture already set for this quad.
    if (g_VertexBase && reinterpret_cast<uint8_t*>(g_VertexBase + g_VertexCount) != g_FramePoolPtr) {
        const QuadBatchSlot next = Slots()[g_CommandCount];
        FlushQuadBatch(dl);
        Slots()[0] = next;
    }
    if (!g_VertexBase) {
        g_VertexBase = reinterpret_cast<Vtx*>(g_FramePoolPtr);
        g_VertexCount = 0;
    }
    const auto x1 = static_cast<int16_t>(q.x + q.width), y1 = static_cast<int16_t>(q.y + q.height);
    const int16_t xs[4] = {q.x, x1, x1, q.x}, ys[4] = {q.y, q.y, y1, y1};
    const int16_t ss[4] = {q.s0, q.s1, q.s1, q.s0}, ts[4] = {q.t0, q.t0, q.t1, q.t1};
    const uint32_t n = g_VertexCount;
    Vtx* v = g_VertexBase + n;
    for (uint32_t corner = 0; corner < 4; ++corner) {
        // Rotated, the corners move up a slot so the quad splits along its
        // other diagonal.
        const uint32_t at = rotate ? (corner + 3) % 4 : corner;
        PutVertex(v + at, xs[corner], ys[corner], q.depth, ss[corner], ts[corner], q.colour[corner]);
    }
    QuadBatchSlot& slot = Slots()[g_CommandCount];
    for (uint32_t i = 0; i < 4; ++i)
        slot.index[i] = static_cast<uint8_t>(n + 3 - i);
    ++g_CommandCount;
    g_VertexCount += 4;
    g_FramePoolPtr += 4 * sizeof(Vtx);
    if (g_CommandCount >= kQuadBatchSlots || g_VertexCount > kQuadBatchVertexLimit)
        FlushQuadBatch(dl);
}

}  // namespace

void BatchQuad(GbiCommand** dl, int16_t x, int16_t y, int16_t width, int16_t height, int16_t depth,
               int16_t texWidth, int16_t texHeight, uint32_t colour0, uint32_t colour1, uint32_t colour2,
               uint32_t colour3)
{
    const auto s1 = static_cast<int16_t>(texWidth * 32), t1 = static_cast<int16_t>(texHeight * 32);
    QueueQuad(dl, {x, y, width, height, depth, 0, 0, s1, t1, {colour0, colour1, colour2, colour3}}, false);
}

void BatchQuadUV(GbiCommand** dl, int16_t x, int16_t y, int16_t width, int16_t height, int16_t depth,
                 int16_t s0, int16_t t0, int16_t s1, int16_t t1, uint32_t colour0, uint32_t colour1,
                 uint32_t colour2, uint32_t colour3, bool rotate)
{
    QueueQuad(dl, {x, y, width, height, depth, s0, t0, s1, t1, {colour0, colour1, colour2, colour3}}, rotate);
}

void FlushQuadBatch(GbiCommand** dl)
{
    if (g_VertexCount != 0) {
        const uint32_t count = g_VertexCount;
        AppendGbi(dl, dl::Vertices(console::ToConsole(g_VertexBase), count));
        for (uint32_t i = 0; i < g_CommandCount; ++i) {
            const QuadBatchSlot& slot = Slots()[i];
            if (slot.texture != 0) {
                const uint32_t m = slot.flag ? 0 : kQuadClampS;
                const uint32_t base = slot.kind == 8    ? kQuadTexture8 | m
                                      : slot.kind == 16 ? kQuadTexture16
                                                        : kQuadTexture4 | m;
                // The second parameter is taken whole, its high byte falling
                // on the first's.
                const uint32_t w = (slot.p1 & 0xFFu) << 8 | slot.p2;
                AppendGbi(dl, GbiCommand{base | w, slot.texture});
            }
            const uint32_t i0 = slot.index[0] & kQuadIndexMask, i1 = slot.index[1] & kQuadIndexMask,
                           i2 = slot.index[2] & kQuadIndexMask, i3 = slot.index[3] & kQuadIndexMask;
            AppendGbi(dl, dl::Tri2(i0, i1, i2, i2, i3, i0));
        }
        g_VertexBase = nullptr;
        g_VertexCount = g_CommandCount = 0;
    }
    ClearTextures();
    AppendGbi(dl, dl::PipeSync());
}
