/*
 * Appends the display-list commands that draw one bike, or a rider character on it, for a view.
 * DrawBikeModel fills three matrix slots from g_MatrixCount for the current frame parity, adds
 * lights and reflection, points segments 4, 6 and 7 at short lists taken from the frame's pool,
 * then settles detail and fade before loading each slot and calling its part. A drawn bike
 * advances g_MatrixCount by three; one dropped for lack of room or model advances nothing.
 */
#include "present/models/bike_model_draw.h"

#include <cstring>

#include "common/float_matrix.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "present/models/character_rider_draw.h"
#include "present/models/model_draw_internal.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_world.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

namespace {

// Words of the bike model root the draw reads.
enum BikeModelWord {
    kPartFirst = 0,
    kPartSecond = 1,
    kPartThird = 2,
    kPartFirstLow = 3,
    kPartSecondReduced = 4,
    kPartThirdReduced = 5,
    kPalette = 11,
    kFrames = 12,
};

constexpr uint32_t kOpaqueMode = 0xC8103078;

uint32_t BuildReflectionList(const BikeRecord* bike, const ViewCamera* camera)
{
    // Five commands at most; the segment 8 command is added only for model index 13 and above.
    auto* list = TakeFromPool<GbiCommand>(5);
    GbiCommand* at = list;
    *at++ = dl::PipeSync();
    if (bike->modelIndex >= 13)
        *at++ = dl::Segment(8, console::kRamWindow << console::kWindowShift);
    *at++ = dl::Texture(0x1000, 0x0800);
    const uint32_t s = ViewDepthTile(camera, bike->position);
    *at++ = dl::SetTileSize(0, s, 0, 0, 0);
    *at++ = dl::End();
    return console::ToConsole(list);
}

uint32_t BuildTextureList(const BikeModelRoot& root, float scroll, float frameSelector)
{
    auto* list = TakeFromPool<GbiCommand>(8);
    GbiCommand* at = list;
    *at++ = dl::PipeSync();
    // With a palette word of 0 the list is only a sync and an end, so segment 6 still names a
    // valid list that does nothing.
    const uint32_t palette = ModelWord(root, kPalette);
    if (palette != 0) {
        // The band gives the frame's offset into the frames data and the scroll's divisor; the
        // offset written is -scroll / divisor truncated and kept to 12 bits, so scroll 100 with
        // divisor 4 gives -25, written 0xFE7.
        const FrameBand band = FrameBandOf(frameSelector);
        *at++ = dl::RenderPreset(kPresetTwoPass, 2);
        *at++ = dl::SetTlut16(palette);
        // 32 x 16 four-bit texels, read through the palette.
        *at++ = dl::SetTexture(ModelWord(root, kFrames) + band.offset, 32, 16);
        *at++ = dl::TexOffset(static_cast<uint32_t>(static_cast<int32_t>(-scroll / band.divisor)) & 0xFFF, 0);
        *at++ = dl::RenderPreset(kPresetTwoPass, 1);
    }
    *at++ = dl::End();
    return console::ToConsole(list);
}

uint32_t BuildTextureEndList()
{
    auto* list = TakeFromPool<GbiCommand>(3);
    list[0] = dl::PipeSync();
    list[1] = dl::RenderPreset(kPresetTwoPass, 0);
    list[2] = dl::End();
    return console::ToConsole(list);
}

}  // namespace

void AppendBikeTextureSegments(const BikeModelRoot& root, float scroll, float frameSelector)
{
    AppendGbi(dl::Segment(6, BuildTextureList(root, scroll, frameSelector)));
    AppendGbi(dl::Segment(7, BuildTextureEndList()));
}

void DrawBikeModel(BikeRecord* bike, const ViewCamera* camera, int32_t fade, const Lights7* lights,
                   float scroll, float frameSelector, int32_t lod, int32_t player)
{
    // mended: the matrix pool, the frame's list and its pool are checked before
    // anything is written, so a crowded view drops a bike instead of writing past them.
    if (!FrameHasRoom(kBikeDrawCommands, kBikeDrawPoolBytes)) {
        DebugPrintf("bike draw: no room left in the frame\n");
        return;
    }
    if (!bike->model)
        return;
    const BikeModelRoot& root = *bike->model;
    const int32_t n = g_MatrixCount;
    // Only this parity's half of each pool slot is written.
    const uint32_t parity = g_FrameParity & 1;

    const float* p0 = bike->frontPoint;
    const float* p1 = bike->position;
    const float* p2 = bike->backPoint;
    PlacedBasis(&g_MatrixPool[n].parity[parity], p0, p2, bike->up, camera->eye);
    // The third part turns about its pivot, given in the first part's axes.
    Mtx first;
    AlignBasis(&first, p0[0] - p2[0], p0[1] - p2[1], p0[2] - p2[2], bike->up[0], bike->up[1], bike->up[2]);
    // The pivot, turned by the first part's axes and moved to the back point, is where slot n+2
    // aims the third part from, towards the position.
    const float pivot[3] = {root.pivotX, 0.0f, root.pivotZ};
    float q[3];
    TransformPoint(&first, pivot, q);
    const float towards[3] = {q[0] + p2[0], q[1] + p2[1], q[2] + p2[2]};
    PlacedBasis(&g_MatrixPool[n + 2].parity[parity], towards, p1, bike->up, camera->eye);
    PlacedBasis(&g_MatrixPool[n + 1].parity[parity], p0, p1, bike->up, camera->eye);
    OffsetMatrix(&g_MatrixPool[n + 1].parity[parity], &g_MatrixPool[n + 1].parity[parity], p0[0] - p1[0],
                 p0[1] - p1[1], p0[2] - p1[2]);

    AppendLights(lights);
    AppendReflection(camera, p1);
    // A model without bike parts is a rider character's.
    if (ModelWord(root, kPartFirst) == 0) {
        DrawCharacterOnBike(*bike, fade, n, player);
        AppendGbi(dl::PipeSync());
        g_MatrixCount += 3;
        return;
    }
    AppendGbi(dl::Segment(4, BuildReflectionList(bike, camera)));
    AppendBikeTextureSegments(root, scroll, frameSelector);

    // Clamped to 0..2, then stepped down where a part word is 0: lod 5 becomes 2, then 1 without a
    // low first part, then 0 without a reduced second part.
    lod = lod < 0 ? 0 : (lod > 2 ? 2 : lod);
    if (lod == 2 && ModelWord(root, kPartFirstLow) == 0)
        lod = 1;
    if ((lod == 1 || lod == 2) && ModelWord(root, kPartSecondReduced) == 0)
        lod = 0;
    // Fade at or below 0 and at or above 255 use the opaque mode; between them the constant alpha
    // is 255 − fade, so fade 64 gives 191.
    if (fade <= 0 || fade >= 255) {
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::RenderMode(kOpaqueMode));
    } else {
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::RenderPreset(kPresetConstantAlpha, static_cast<uint32_t>(255 - fade)));
    }
    // A fade of 255 or more calls no parts, but the three slots are still counted below.
    if (fade < 255) {
        static constexpr int kParts[3][3] = {{kPartFirst, kPartSecond, kPartThird},
                                             {kPartFirst, kPartSecondReduced, kPartThirdReduced},
                                             {kPartFirstLow, kPartSecondReduced, kPartThirdReduced}};
        for (int i = 0; i < 3; ++i) {
            AppendGbi(dl::Matrix(SlotAddress(n + i), kMtxLoad));
            AppendGbi(dl::Call(ModelWord(root, kParts[lod][i])));
        }
        AppendGbi(dl::RenderPreset(kPresetOpaque, 1));
    }
    AppendGbi(dl::PipeSync());
    g_MatrixCount += 3;
}
