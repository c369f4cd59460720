#include "present/models/rider_model_draw.h"

#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "present/models/model_draw_internal.h"
#include "race/cameras.h"
#include "race/race_world.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

namespace {

enum RiderModelWord {
    kPalette = 10,
    kFrames = 11,
};

// The parts of each level of detail; the last level draws one part.
constexpr int kParts[4][3] = {{0, 1, 2}, {0, 4, 5}, {3, 4, 5}, {6, -1, -1}};

uint32_t EmptyList()
{
    auto* list = TakeFromPool<GbiCommand>();
    *list = dl::End();
    return console::ToConsole(list);
}

// The frame (32 x 16 four-bit texels in the palette the model's list chose)
// picked by the selector, shifted along s by the scroll.
uint32_t TextureList(const BikeModelRoot& model, const float texture[2])
{
    auto* list = TakeFromPool<GbiCommand>(5);
    const FrameBand band = FrameBandOf(texture[0]);
    const uint32_t scroll = static_cast<uint32_t>(static_cast<int32_t>(texture[1] / band.divisor)) & 0xFFF;
    list[0] = dl::SetTlut16(ModelWord(model, kPalette));
    list[1] = dl::SetTextureTinted(ModelWord(model, kFrames) + band.offset, 32, 16);
    list[2] = dl::SetTileSize(1, scroll, 0, 0, 0);
    // This renderer ignores tile sizes, so the same shift also goes as a
    // texture offset: the tile's quarter texels are 1/128 of the 32-texel
    // frame, in the offset's 1/127 steps (a whole 0xFFF turn wraps evenly).
    list[3] = dl::TexOffset(scroll * 127 / 128, 0);
    list[4] = dl::End();
    return console::ToConsole(list);
}

uint32_t ReflectionList(const ViewCamera* camera, const float at[3])
{
    auto* list = TakeFromPool<GbiCommand>(3);
    list[0] = dl::Texture(0x1000, 0x0800);
    list[1] = dl::SetTileSize(0, ViewDepthTile(camera, at), 0, 0, 0);
    list[2] = dl::End();
    return console::ToConsole(list);
}

void DrawParts(const BikeModelRoot& model, int32_t first, int32_t lod)
{
    for (int i = 0; i < 3 && kParts[lod][i] >= 0; ++i) {
        AppendGbi(dl::Matrix(SlotAddress(first + i), kMtxLoad));
        AppendGbi(dl::Call(ModelWord(model, kParts[lod][i])));
    }
}

}  // namespace

void DrawRiderModel(const RiderVehicleRecord* rider, const ViewCamera* camera, int32_t fade,
                    const Lights7* lights, int32_t lod, int32_t /*player*/)
{
    // mended: the matrix pool, the frame's list and its pool are checked before
    // anything is written, so a crowded view drops a rider instead of writing past them.
    if (!FrameHasRoom(kRiderDrawCommands, kRiderDrawPoolBytes)) {
        DebugPrintf("rider draw: no room left in the frame\n");
        return;
    }
    if (rider->model == nullptr)
        return;
    const BikeModelRoot& model = *rider->model;
    const int32_t n = g_MatrixCount;
    const uint32_t parity = g_FrameParity & 1;
    const auto& q = rider->points;
    PlacedBasis(&g_MatrixPool[n].parity[parity], q[4], q[5], rider->up, camera->eye);
    PlacedBasis(&g_MatrixPool[n + 1].parity[parity], q[0], q[1], rider->up, camera->eye);
    PlacedBasis(&g_MatrixPool[n + 2].parity[parity], q[2], q[3], rider->up, camera->eye);

    AppendLights(lights);
    AppendReflection(camera, q[5]);
    AppendGbi(dl::Segment(4, ReflectionList(camera, q[5])));
    const uint32_t empty = EmptyList();
    if (ModelWord(model, kPalette) != 0) {
        AppendGbi(dl::Segment(6, TextureList(model, rider->textureA)));
        AppendGbi(dl::Segment(8, TextureList(model, rider->textureB)));
    } else {
        // quirk: without textures the reflection's segment is emptied too.
        // mended: segment 6 is emptied as well, so a model that calls it does
        // not run the texture list of the model drawn before.
        AppendGbi(dl::Segment(4, empty));
        AppendGbi(dl::Segment(6, empty));
        AppendGbi(dl::Segment(8, empty));
    }
    AppendGbi(dl::Segment(7, empty));

    // mended: a level of detail outside 0..3 draws the nearest one instead of
    // reading past the part table.
    lod = lod < 0 ? 0 : (lod > 3 ? 3 : lod);
    AppendGbi(dl::PipeSync());
    if (fade > 0 && fade < 255) {
        AppendGbi(dl::RenderMode(0x1F1A3078));
        DrawParts(model, n, lod);
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::RenderMode(0x0C184DD8));
    } else {
        AppendGbi(dl::RenderMode(0xC8103078));
    }
    if (fade < 255) {
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::SetPrimColor(static_cast<uint32_t>(255 - fade) & 0xFF));
        DrawParts(model, n, lod);
    }
    g_MatrixCount += 3;
}
