/*
 * Builds two copies of a ten-by-ten arch-shaped vertex grid, three static triangle lists and a
 * painted fallback texture. DrawVertexGridObject animates the copy chosen by parity: wobbling
 * texture coordinates and grey levels. It does this only when g_GateGridRequest is set and at most
 * once per render frame. WriteGateGrid then emits loads of that copy in batches of 30 and 20
 * vertices, rotating through three ten-slot rows of the vertex buffer, and calls the matching row
 * lists. GateTexture returns the common-bank texture when it is big enough, otherwise the painted
 * one.
 */
#include "world/effects/vertex_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/sine_table.h"
#include "data/resource_bank.h"
#include "present/frame/game_frame.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "world/effects/effect_helpers.h"

// Must be set for a draw to animate; the draw clears it.
uint32_t g_GateGridRequest = 0;
// Set by BuildGrids; WriteGateGrid treats null as not yet built.
Vtx* g_GateGrids[2] = {nullptr, nullptr};

namespace {

using fx::Addr;

constexpr ResourceId kGateTextureResource = MakeResourceId(kCommonBankSlot, 0x72);
// Four bits per texel.
constexpr uint32_t kGateTextureBytes = kGateTextureSize * kGateTextureSize / 2;
// The arch's profile: the sine of 0 to 90 degrees in tens, the first raised
// from 0 so the crown keeps a sliver of width.
constexpr float kArch[kGateGridSide] = {0.01f, 0.17f, 0.34f, 0.5f, 0.64f, 0.77f, 0.87f, 0.94f, 0.98f, 1.0f};

// head must stay first, because the draw casts the WorldObject pointer straight to this type.
struct VertexGridObject {
    WorldObject head;
    Vtx* grids[2];
    int32_t stamp;  // g_RenderFrameCount of the last animation
};

CONSOLE_STATIC Vtx g_GridVtx[2][kGateGridVertices];
CONSOLE_STATIC uint8_t g_PaintedGateTexture[kGateTextureBytes];
// The triangles between buffer rows 0-1 and 1-2, 2-0 and 0-1, and 1-2 only
// (a buffer row is ten slots).
CONSOLE_STATIC GbiCommand g_RowsStraightDL[2 * (kGateGridSide - 1) + 1];
CONSOLE_STATIC GbiCommand g_RowsWrappedDL[2 * (kGateGridSide - 1) + 1];
CONSOLE_STATIC GbiCommand g_RowsLastDL[kGateGridSide - 1 + 1];
const void* g_GateTexture = nullptr;
bool g_GridBuilt = false;

// The cells between the row in buffer slots a.. and the row below it in b..
GbiCommand* PutCells(GbiCommand* out, uint32_t a, uint32_t b)
{
    // Nine cells per pair of rows, each cell split into two triangles.
    for (uint32_t c = 0; c + 1 < kGateGridSide; ++c)
        *out++ = dl::Tri2(a + c, a + c + 1, b + c, a + c + 1, b + c + 1, b + c);
    return out;
}

// Bands of light crossed by slanted ripples; the scroll makes them flow.
void PaintGateTexture()
{
    for (int y = 0; y < kGateTextureSize; ++y) {
        for (int x = 0; x < kGateTextureSize; ++x) {
            const float a = static_cast<float>(x) * 6.2831853f / kGateTextureSize;
            const float b = static_cast<float>(y) * 6.2831853f / kGateTextureSize;
            const float v = 0.5f + 0.3f * std::sin(2.0f * b + std::sin(a)) + 0.2f * std::cos(a + 3.0f * b);
            const int level = std::clamp(static_cast<int>(v * 15.0f), 0, 15);
            uint8_t& t = g_PaintedGateTexture[(y * kGateTextureSize + x) / 2];
            t = x % 2 == 0 ? static_cast<uint8_t>((t & 0x0F) | level << 4)
                           : static_cast<uint8_t>((t & 0xF0) | level);
        }
    }
}

void BuildGrids()
{
    // Rebuilds both copies on every call, resetting any animation; only the lists and the texture
    // below are guarded.
    for (int p = 0; p < 2; ++p) {
        for (int r = 0; r < kGateGridSide; ++r) {
            for (int c = 0; c < kGateGridSide; ++c) {
                Vtx& v = g_GridVtx[p][kGateGridSide * r + c];
                v = Vtx{};
                // Columns span -90 to 90 in steps of 20, scaled by the row's profile: row 0
                // truncates to about zero width and row 9 is full width. Height runs from 180 at
                // row 0 down to 0 at row 9.
                v.x = static_cast<int16_t>(static_cast<float>(-90 + 20 * c) * kArch[r]);
                v.y = static_cast<int16_t>(180.0f * kArch[kGateGridSide - 1 - r]);
                const int ring = std::min({c, r, kGateGridSide - 1 - c, kGateGridSide - 1 - r});
                // Alpha is 0 on the outer ring, 128 one cell in, and 255 elsewhere.
                v.rgba[3] = ring == 0 ? 0 : ring == 1 ? 128 : 255;
            }
        }
        g_GateGrids[p] = g_GridVtx[p];
    }
    if (g_GridBuilt)
        return;
    g_GridBuilt = true;
    *PutCells(PutCells(g_RowsStraightDL, 0, 10), 10, 20) = dl::End();
    *PutCells(PutCells(g_RowsWrappedDL, 20, 0), 0, 10) = dl::End();
    *PutCells(g_RowsLastDL, 10, 20) = dl::End();
    PaintGateTexture();
}

void TakeGateTexture()
{
    // The common bank may not carry the gate texture; the painted one serves.
    const void* data = GetResource(kGateTextureResource);
    // A bank texture smaller than a full 4-bit 32-square image is ignored.
    g_GateTexture = data != nullptr && GetResourceSize(kGateTextureResource) >= kGateTextureBytes
                        ? data
                        : g_PaintedGateTexture;
}

void EmptyUpdate(WorldObject*, WorldObject*)
{
}

}  // namespace

int32_t CreateVertexGridObject()
{
    // Resets both grids before the object takes them.
    BuildGrids();
    auto* object = reinterpret_cast<VertexGridObject*>(AllocWorldObject(sizeof(VertexGridObject)));
    if (object == nullptr)
        return -1;
    object->head.update = EmptyUpdate;
    object->head.draw = DrawVertexGridObject;
    object->head.flags = kObjectAllViews;
    object->grids[0] = g_GateGrids[0];
    object->grids[1] = g_GateGrids[1];
    // Stamp one frame behind, so the first requested draw is not skipped.
    object->stamp = g_RenderFrameCount - 1;
    g_GateGridRequest = 0;
    TakeGateTexture();
    return 0;
}

void DrawVertexGridObject(ViewCamera*, WorldObject* node, uint32_t parity)
{
    // The request is consumed even when the stamp check then skips the work.
    if (g_GateGridRequest == 0)
        return;
    g_GateGridRequest = 0;
    auto* object = reinterpret_cast<VertexGridObject*>(node);
    // A second view in the same render frame leaves the grid as already animated.
    if (object->stamp == g_RenderFrameCount)
        return;
    object->stamp = g_RenderFrameCount;
    Vtx* grid = object->grids[parity & 1];
    const int32_t f = g_FrameCounter;
    int32_t wx[kGateGridSide], wy[kGateGridSide];
    for (int i = 0; i < kGateGridSide; ++i) {
        // Per-column and per-row wobbles, about -128 to 128, shifted over time by the frame
        // counter.
        wx[i] = SinS(static_cast<uint16_t>(25000 * i + 703 * f)) / 256;
        wy[i] = SinS(static_cast<uint16_t>(20000 * i + 640 * f)) / 256;
    }
    // A bright ring sweeps out from the middle every 128 ticks.
    const float p = static_cast<float>((f & 127) - 40);
    for (int r = 0; r < kGateGridSide; ++r) {
        for (int c = 0; c < kGateGridSide; ++c) {
            // The base grey is 160, moved by an eighth of the two wobbles.
            int32_t level = (wx[c] + wy[r]) / 8 + 160;
            const float dc = std::fabs(static_cast<float>(c) - 4.5f),
                        dr = std::fabs(static_cast<float>(r) - 4.5f);
            const float m = std::max(dc, dr) + std::min(dc, dr) / 2.0f;
            // m approximates distance from the centre, and g is positive only where p is within 8
            // of 8m, peaking at 80. For a centre cell m is 0.75, so p = 6 gives g = 80.
            const auto g = static_cast<int32_t>(80.0f - std::fabs(p - 8.0f * m) * 10.0f);
            if (g > 0)
                level -= g;
            level = std::clamp(level, 0, 255);
            Vtx& v = grid[kGateGridSide * r + c];
            // s is centred at 1024 and spread by the row's width plus the column wobble. t runs
            // from 0 at row 0 to about 2027 at row 9, plus the row wobble.
            v.s = static_cast<int16_t>((static_cast<float>(c) - 4.5f) * 2048.0f * kArch[r] / 9.0f + 1024.0f +
                                       static_cast<float>(wx[c]));
            v.t = static_cast<int16_t>((1.0f - kArch[kGateGridSide - 1 - r]) * 2048.0f +
                                       static_cast<float>(wy[r]));
            v.rgba[0] = v.rgba[1] = v.rgba[2] = static_cast<uint8_t>(level);
        }
    }
}

const void* GateTexture()
{
    // Covers use before any grid object was created.
    if (g_GateTexture == nullptr) {
        BuildGrids();
        g_GateTexture = g_PaintedGateTexture;
    }
    return g_GateTexture;
}

GbiCommand* WriteGateGrid(GbiCommand* dl, uint32_t parity)
{
    if (g_GateGrids[0] == nullptr)
        BuildGrids();
    // After rows 0 to 2, each later load keeps the previous batch's last row in the buffer, so the
    // wrapped list joins it to the new rows. The last load puts row 9 at slot 20, beside row 8 in
    // slots 10 to 19.
    const Vtx* g = g_GateGrids[parity & 1];
    // Rows 0-2, 3-4 (row 2 kept), 4-6, 7-8 (row 6 kept), then 9 beside 8.
    *dl++ = dl::Vertices(Addr(&g[0]), 30);
    *dl++ = dl::Call(Addr(g_RowsStraightDL));
    *dl++ = dl::Vertices(Addr(&g[30]), 20);
    *dl++ = dl::Call(Addr(g_RowsWrappedDL));
    *dl++ = dl::Vertices(Addr(&g[40]), 30);
    *dl++ = dl::Call(Addr(g_RowsStraightDL));
    *dl++ = dl::Vertices(Addr(&g[70]), 20);
    *dl++ = dl::Call(Addr(g_RowsWrappedDL));
    *dl++ = dl::Vertices(Addr(&g[90]), 10, 20);
    *dl++ = dl::Call(Addr(g_RowsLastDL));
    return dl;
}
