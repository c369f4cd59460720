#include "frontend/quad_batch.h"

#include <cstring>

#include "common/gbi_types.h"
#include "console/os/console_address.h"
#include "data/handle_heap.h"
#include "present/present.h"
#include "render/gbi_builders.h"

QuadBatchSlot* g_QuadBatchBuffer = nullptr;

namespace {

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

void BatchQuad(GbiCommand** dl, int16_t x, int16_t y, int16_t width, int16_t height, int16_t depth,
               int16_t texWidth, int16_t texHeight, uint32_t colour0, uint32_t colour1, uint32_t colour2,
               uint32_t colour3)
{
    if (!g_VertexBase) {
        g_VertexBase = reinterpret_cast<Vtx*>(g_FramePoolPtr);
        g_VertexCount = 0;
    }
    const auto x1 = static_cast<int16_t>(x + width), y1 = static_cast<int16_t>(y + height);
    const auto s1 = static_cast<int16_t>(texWidth * 32), t1 = static_cast<int16_t>(texHeight * 32);
    Vtx* v = g_VertexBase + g_VertexCount;
    PutVertex(v + 0, x, y, depth, 0, 0, colour0);
    PutVertex(v + 1, x1, y, depth, s1, 0, colour1);
    PutVertex(v + 2, x1, y1, depth, s1, t1, colour2);
    PutVertex(v + 3, x, y1, depth, 0, t1, colour3);
    const uint32_t n = g_VertexCount;
    QuadBatchSlot& slot = Slots()[g_CommandCount];
    for (uint32_t i = 0; i < 4; ++i)
        slot.index[i] = static_cast<uint8_t>(n + 3 - i);
    ++g_CommandCount;
    g_VertexCount += 4;
    g_FramePoolPtr += 4 * sizeof(Vtx);
    if (g_CommandCount >= kQuadBatchSlots || g_VertexCount > 28)
        FlushQuadBatch(dl);
}

void FlushQuadBatch(GbiCommand** dl)
{
    if (g_VertexCount != 0) {
        const uint32_t count = g_VertexCount;
        AppendGbi(dl, dl::Vertices(console::ToConsole(g_VertexBase), count));
        for (uint32_t i = 0; i < g_CommandCount; ++i) {
            const QuadBatchSlot& slot = Slots()[i];
            if (slot.texture != 0) {
                const uint32_t m = slot.flag ? 0 : 0x20000;
                const uint32_t base = slot.kind == 8    ? 0xAEA40000 | m
                                      : slot.kind == 16 ? 0xAEA80000
                                                        : 0xAEA00000 | m;
                AppendGbi(dl,
                          TextureOfKind(base >> 16 & 0xFFu, slot.p1 & 0xFFu, slot.p2 & 0xFFu, slot.texture));
            }
            const uint32_t i0 = slot.index[0] & 0x7Fu, i1 = slot.index[1] & 0x7Fu, i2 = slot.index[2] & 0x7Fu,
                           i3 = slot.index[3] & 0x7Fu;
            AppendGbi(dl, dl::Tri2(i0, i1, i2, i2, i3, i0));
        }
        g_VertexBase = nullptr;
        g_VertexCount = g_CommandCount = 0;
    }
    ClearTextures();
    AppendGbi(dl, dl::PipeSync());
}
