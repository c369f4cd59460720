#include "present/models/bike_flames.h"

#include <cmath>

#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

namespace {

constexpr int kConeSides = 16;

// The ring of 16 (radius 8) lies round the bike; the apex trails 6 units
// back towards the camera. The draw's scale, up to about 7 across and 29
// along at full boost, gives the flame its size.
struct ConeVertices {
    Vtx v[kConeSides + 1];
};

constexpr ConeVertices MakeCone()
{
    constexpr int16_t kRing[kConeSides][2] = {{8, 0},  {7, 3},  {6, 6},  {3, 7},   {0, 8},   {-3, 7},
                                              {-6, 6}, {-7, 3}, {-8, 0}, {-7, -3}, {-6, -6}, {-3, -7},
                                              {0, -8}, {3, -7}, {6, -6}, {7, -3}};
    ConeVertices c{};
    c.v[0] = Vtx{0, 0, 6, 0, 0, 0, {{255, 255, 255, 255}}};
    for (int i = 0; i < kConeSides; ++i)
        c.v[i + 1] = Vtx{kRing[i][0], kRing[i][1], 0, 0, 0, 0, {{255, 255, 255, 255}}};
    return c;
}

CONSOLE_STATIC ConeVertices g_coneVertices = MakeCone();

// Matrix slots a drawing flame pair takes: a cone each and one for the
// restore.
constexpr int32_t kFlameSlots = 3;

}  // namespace

CONSOLE_STATIC GbiCommand g_FlameConeDL[2 + kConeSides / 2] = {};

namespace {

void BuildConeList()
{
    if (g_FlameConeDL[0].w0 != 0)
        return;
    g_FlameConeDL[0] = dl::Vertices(console::ToConsole(&g_coneVertices.v[0]), kConeSides + 1);
    for (uint32_t i = 0; i < kConeSides / 2; ++i) {
        const uint32_t a = 1 + 2 * i, b = a + 1, c = 1 + (a + 1) % kConeSides;
        g_FlameConeDL[1 + i] = dl::Tri2(0, a, b, 0, b, c);
    }
    g_FlameConeDL[1 + kConeSides / 2] = dl::End();
}

}  // namespace

float FlamePhase(float p)
{
    if (p < 0.5f)
        return std::sqrt(2.0f * p) / 4.0f + p / 2.0f;
    return 0.5f - std::sqrt(1.0f - 2.0f * (p - 0.5f)) / 4.0f + p / 2.0f;
}

void DrawOwnBikeFlames(BikeRecord* bike, const ViewCamera* camera)
{
    // reading: the flame scale is the boost level, which no other rule
    // writes; the flames show while a boost runs.
    const float b = bike->boostLevel;
    if (b == 0.0f)
        return;
    // mended: the pool and the list are checked first, so a crowded frame
    // leaves the flames out instead of writing past them.
    if (g_MatrixPool == nullptr || g_MatrixCount + kFlameSlots > kMatrixPoolSlots ||
        !FrameListHasRoom(kFlameCommands)) {
        DebugPrintf("flames: no room left in the frame\n");
        return;
    }
    BuildConeList();
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::ClearGeometryMode(kGeomFog | kGeomCullFront | kGeomCullBack));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::RenderMode(0x0C184DD8));

    Mtx basis;
    AlignBasis(&basis, camera->target[0] - camera->eye[0], camera->target[1] - camera->eye[1],
               camera->target[2] - camera->eye[2], camera->up[0], camera->up[1], camera->up[2]);
    for (int i = 0; i < 2; ++i) {
        const float p = static_cast<float>((g_FrameCounter + 64 * i) & 127) / 127.0f;
        const float a =
            std::trunc((0.5f - std::fabs(p - 0.5f)) * static_cast<float>(255 - bike->fadeLevel) / 3.0f);
        const float k = 3.0f * FlamePhase(p);
        Mtx scale;
        MakeScale(&scale, 2 * b * k, 2 * b * k, 8 * b * k);
        Mtx* slot = TakeMatrixSlot();
        MatMul(&scale, &basis, slot);
        OffsetMatrix(slot, slot, bike->position[0] - camera->eye[0], bike->position[1] - camera->eye[1],
                     bike->position[2] - camera->eye[2]);
        AppendGbi(dl::Matrix(console::ToConsole(slot), kMtxLoad));
        // quirk: a negative boost still draws; its alpha byte is the low byte
        // of a negative product.
        const auto alpha = static_cast<uint32_t>(static_cast<int32_t>(a * b)) & 0xFF;
        AppendGbi(dl::SetPrimColor(0xA0C0E000 | alpha));
        AppendGbi(dl::NoTexture(true));
        AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
        AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
        AppendGbi(dl::Call(console::ToConsole(g_FlameConeDL)));
        AppendGbi(dl::PipeSync());
    }

    AppendGbi(dl::PipeSync());
    AppendGbi(dl::RenderMode(0x0C1849D8));
    g_MatrixCount++;
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::RenderMode(0xC8103078));
    AppendGbi(dl::SetGeometryMode(kGeomFog | (camera->mirrored != 0 ? kGeomCullFront : kGeomCullBack)));
    AppendGbi(dl::NoTexture(false));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
    AppendGbi(dl::RenderPreset(kPresetZCompare, 0));
}
