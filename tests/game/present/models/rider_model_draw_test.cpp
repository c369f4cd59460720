/*
 * Checks DrawRiderModel for a rider. It writes the lights, the reflection look-at, and four
 * segment commands: the reflection, two animated textures and an empty one. Then come the render
 * mode, a black primitive colour, and three parts, each under its own pool matrix. The fixture's
 * model holds marker lists 0x100 to 0x700 and a palette and frame table, and each of the rider's
 * two texture fields picks a frame band and a scroll for one texture. Parts reads the list called
 * after each matrix load, so the detail and fade cases compare just the parts drawn.
 */
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "present/models/rider_model_draw.h"
#include "race/cameras.h"
#include "race/race_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tests/game/present/models/model_frame.h"

namespace {

class RiderModelDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        task = OpenModelTestFrame();
        g_LookAtCount = 0;
        g_FrameParity = 0;
        model = static_cast<BikeModelRoot*>(console::RamReserve(sizeof(BikeModelRoot), 16, "rider model"));
        *model = {};
        for (uint32_t i = 0; i < 7; ++i)
            model->displayLists[i] = 0x100 * (i + 1);
        model->words7[3] = 0x9000;  // word 10: the palette
        model->words7[4] = 0xA000;  // word 11: the frames
        rider.model = model;
        // Six points rise 10 apart on y and alternate between +20 and −20 on z.
        for (int i = 0; i < 6; ++i)
            Set3(rider.points[i], 0, 10.0f * i, 20.0f * (i % 2 ? -1 : 1));
        Set3(rider.up, 0, 1, 0);
        rider.textureA[0] = 20;  // the second frame band
        rider.textureA[1] = 64;
        rider.textureB[0] = 50;  // the fourth, scroll divided by 4
        rider.textureB[1] = 64;
        camera = ModelTestCamera();
    }

    std::vector<GbiCommand> Written() const { return {task->list, g_DisplayListPtr}; }

    // The parts drawn, in order: the list called after each matrix load.
    std::vector<uint32_t> Parts() const
    {
        std::vector<uint32_t> parts;
        const std::vector<GbiCommand> dl = Written();
        // Pairs each matrix load with the command after it, the part's call; the bound i + 1 <
        // size keeps the pair inside the list.
        for (size_t i = 0; i + 1 < dl.size(); ++i)
            if (dl[i].w0 == dl::Matrix(0, kMtxLoad).w0)
                parts.push_back(dl[i + 1].w1);
        return parts;
    }

    FrameTask* task = nullptr;
    BikeModelRoot* model = nullptr;
    RiderVehicleRecord rider{};
    std::unique_ptr<ViewCamera> camera;
    Lights7 lights{};
};

TEST_F(RiderModelDraw, OpaqueRiderLoadsLightsTexturesThenItsThreeParts)
{
    // Starting the count at 4 puts the first part's matrix in slot 4, as checked below.
    g_MatrixCount = 4;
    DrawRiderModel(&rider, camera.get(), 0, &lights, 0, 0);
    const std::vector<GbiCommand> dl = Written();
    ASSERT_EQ(dl.size(), 26u);
    EXPECT_EQ(dl[2].w0, 0x03860010u);
    EXPECT_EQ(dl[9].w0, 0x03940010u);
    EXPECT_EQ(dl[12].w0, 0xBC001006u);  // segment 4: the reflection
    EXPECT_EQ(dl[13].w0, 0xBC001806u);  // segment 6: the first texture
    EXPECT_EQ(dl[14].w0, 0xBC002006u);  // segment 8: the second
    EXPECT_EQ(dl[15].w0, 0xBC001C06u);  // segment 7: empty
    const auto* first = console::ToHostAs<GbiCommand>(dl[13].w1);
    EXPECT_EQ(first[0].w1, 0x9000u);
    EXPECT_EQ(first[1].w0, 0xA7002010u);  // 32 x 16 texels in the palette's format
    // The first texture's band selects frame 1, which lies 0x100 past the frame table.
    EXPECT_EQ(first[1].w1, 0xA000u + 0x100);
    // The scroll of 64 sits in bits 12 to 23 of this command's first word.
    EXPECT_EQ(first[2].w0 & 0xFFF000, 64u << 12);
    // The scroll again as a texture offset, in 1/127 of the frame.
    EXPECT_EQ(first[3].w0, dl::TexOffset(0, 0).w0);
    // A scroll of 64 gives an offset of 63 here, and the second texture's quartered scroll of 16
    // gives 15.
    EXPECT_EQ(first[3].w1, 63u);
    const auto* second = console::ToHostAs<GbiCommand>(dl[14].w1);
    EXPECT_EQ(second[1].w1, 0xA000u + 0x300);
    EXPECT_EQ(second[2].w0 & 0xFFF000, 16u << 12);
    EXPECT_EQ(second[2].w1, 0x01000000u);
    EXPECT_EQ(second[3].w1, 15u);
    // The second texture list closes with an end command after its offset.
    EXPECT_EQ(second[4].w0, dl::End().w0);
    EXPECT_EQ(dl[17].w1, 0xC8103078u);
    EXPECT_EQ(dl[19].w1, 0xFFu);  // black, alpha 255
    EXPECT_EQ(Parts(), (std::vector<uint32_t>{0x100, 0x200, 0x300}));
    // The first part's matrix is slot 4 at parity 0, the parity SetUp selects.
    EXPECT_EQ(dl[20].w1, console::ToConsole(&g_MatrixPool[4].parity[0]));
    EXPECT_EQ(g_MatrixCount, 7);
    EXPECT_EQ(g_LookAtCount, 1);
}

TEST_F(RiderModelDraw, DetailFadeAndTexturesChooseWhatIsDrawn)
{
    struct Case {
        int32_t fade, lod;
        std::vector<uint32_t> parts;
    } cases[] = {
        {0, 1, {0x100, 0x500, 0x600}},
        {0, 2, {0x400, 0x500, 0x600}},
        {0, 3, {0x700}},
        {128, 0, {0x100, 0x200, 0x300, 0x100, 0x200, 0x300}},  // the two passes
        {255, 0, {}},
    };
    // Detail 1 swaps in lists 4 and 5 for the last two parts, detail 2 takes lists 3 to 5, and
    // detail 3 draws list 6 alone. Fade 128 draws the three full parts twice, and fade 255 draws
    // none.
    for (const Case& c : cases) {
        g_DisplayListPtr = task->list;
        g_MatrixCount = 0;
        g_LookAtCount = 0;
        DrawRiderModel(&rider, camera.get(), c.fade, &lights, c.lod, 0);
        EXPECT_EQ(Parts(), c.parts) << c.fade << " " << c.lod;
        // Whatever is drawn, three matrices and one look-at are taken; the two passes of fade 128
        // share the same three matrices.
        EXPECT_EQ(g_MatrixCount, 3);
        EXPECT_EQ(g_LookAtCount, 1);
    }

    // Without textures segments 4, 6 and 8 share one empty list.
    model->words7[3] = 0;
    g_DisplayListPtr = task->list;
    DrawRiderModel(&rider, camera.get(), 0, &lights, 0, 0);
    const std::vector<GbiCommand> dl = Written();
    EXPECT_EQ(dl[13].w0, 0xBC001006u);
    EXPECT_EQ(dl[14].w0, 0xBC001806u);
    EXPECT_EQ(dl[15].w0, 0xBC002006u);
    EXPECT_EQ(dl[13].w1, dl[14].w1);
    EXPECT_EQ(dl[15].w1, dl[14].w1);
    EXPECT_EQ(console::ToHostAs<GbiCommand>(dl[13].w1)->w0, dl::End().w0);

    // No room in the matrix pool: nothing at all.
    g_DisplayListPtr = task->list;
    // Only two slots are free for the three parts, so not even the lights are written.
    g_MatrixCount = kMatrixPoolSlots - 2;
    DrawRiderModel(&rider, camera.get(), 0, &lights, 0, 0);
    EXPECT_TRUE(Written().empty());
}

}  // namespace
