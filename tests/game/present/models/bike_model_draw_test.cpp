/*
 * Checks what DrawBikeModel appends for a bike. It writes the lighting mode, seven lights with
 * their count and the ambient, the reflection look-at, and three segment commands. Then, for each
 * of the model's three parts, it loads a pool matrix and calls the part's list, with the render
 * mode and presets around them. The fixture fills a model root in console memory with seven marker
 * list addresses, so the list each part calls shows which detail level was chosen. It places the
 * bike on the z axis in front of the test camera, and each draw is read back from the start of the
 * frame list.
 */
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "present/models/bike_model_draw.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/vector_math.h"
#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tests/game/present/models/model_frame.h"

namespace {

class BikeModelDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        task = OpenModelTestFrame();
        g_LookAtCount = 0;
        g_FrameParity = 1;
        // The root is zeroed first, so any list or word a test does not set reads as 0.
        root = static_cast<BikeModelRoot*>(console::RamReserve(sizeof(BikeModelRoot), 16, "root"));
        *root = {};
        // List i holds 0x100 × (i + 1): 0x100 to 0x300 are the full-detail parts, and 0x400 to
        // 0x700 are the lists the lower details pick from.
        for (uint32_t i = 0; i < 7; ++i)
            root->displayLists[i] = 0x100 * (i + 1);
        bike = std::make_unique<BikeRecord>();
        bike->model = root;
        Set3(bike->frontPoint, 0, 0, -60);
        Set3(bike->backPoint, 0, 0, 60);
        Set3(bike->position, 0, 20, 0);
        Set3(bike->up, 0, 1, 0);
        camera = ModelTestCamera();
    }

    std::vector<GbiCommand> Written() const { return {task->list, g_DisplayListPtr}; }

    FrameTask* task = nullptr;
    BikeModelRoot* root = nullptr;
    std::unique_ptr<BikeRecord> bike;
    std::unique_ptr<ViewCamera> camera;
    Lights7 lights{};
};

uint32_t Slot(int32_t n)
{
    // Console address of slot n's matrix for parity 1, the parity SetUp selects, as the matrix
    // commands carry it.
    return console::ToConsole(&g_MatrixPool[n].parity[1]);
}

TEST_F(BikeModelDraw, OpaqueBikeLoadsLightsThenDrawsItsThreePartsPerDetail)
{
    // Starting the count at 10 shows that the three parts take slots 10, 11 and 12 in order.
    g_MatrixCount = 10;
    DrawBikeModel(bike.get(), camera.get(), 0, &lights, 0, 0, 0, 0);
    const std::vector<GbiCommand> dl = Written();
    // Twenty-five commands: the lighting mode, the count, seven lights and the ambient, two
    // look-at moves, three segments, and the ten-command tail checked below.
    ASSERT_EQ(dl.size(), 25u);
    EXPECT_EQ(dl[0].w0, dl::SetGeometryMode(kGeomLighting).w0);
    EXPECT_EQ(dl[1].w1, dl::NumLights(7).w1);
    EXPECT_EQ(dl[2].w0, 0x03860010u);  // the first light
    EXPECT_EQ(dl[8].w0, 0x03920010u);  // the seventh
    EXPECT_EQ(dl[9].w0, 0x03940010u);  // the ambient light, after the count
    EXPECT_EQ(dl[10].w0, dl::MoveMem(kMoveMemLookAtX, 0).w0);
    EXPECT_EQ(dl[11].w0, dl::MoveMem(kMoveMemLookAtY, 0).w0);
    EXPECT_EQ(dl[12].w0, dl::Segment(4, 0).w0);
    EXPECT_EQ(dl[13].w0, dl::Segment(6, 0).w0);
    EXPECT_EQ(dl[14].w0, dl::Segment(7, 0).w0);
    // The tail is a sync, a fixed render mode, each part's matrix load and call, then the opaque
    // preset and a closing sync.
    const GbiCommand tail[] = {dl::PipeSync(),
                               dl::RenderMode(0xC8103078),
                               dl::Matrix(Slot(10), kMtxLoad),
                               dl::Call(0x100),
                               dl::Matrix(Slot(11), kMtxLoad),
                               dl::Call(0x200),
                               dl::Matrix(Slot(12), kMtxLoad),
                               dl::Call(0x300),
                               dl::RenderPreset(kPresetOpaque, 1),
                               dl::PipeSync()};
    for (size_t i = 0; i < std::size(tail); ++i) {
        EXPECT_EQ(dl[15 + i].w0, tail[i].w0) << i;
        EXPECT_EQ(dl[15 + i].w1, tail[i].w1) << i;
    }
    EXPECT_EQ(g_MatrixCount, 13);
    EXPECT_EQ(g_LookAtCount, 1);
    // The second part's matrix is placed at the front point, relative to the eye.
    EXPECT_FLOAT_EQ(g_MatrixPool[11].parity[1].m[14], -460);
}

TEST_F(BikeModelDraw, DetailFallsBackToThePartsTheModelHas)
{
    struct Case {
        int32_t lod;
        uint32_t lowFirst, reducedSecond;
        uint32_t parts[3];
    } cases[] = {
        {3, 0x400, 0x500, {0x400, 0x500, 0x600}},
        {2, 0, 0x500, {0x100, 0x500, 0x600}},
        {2, 0, 0, {0x100, 0x200, 0x300}},
        {1, 0x400, 0x500, {0x100, 0x500, 0x600}},
    };
    // Level 3 takes lists 3 to 5 when list 3 is set, and level 1 takes list 0 with lists 4 and 5.
    // With list 3 empty, level 2 falls back to level 1's choice, and with list 4 empty as well it
    // falls back to the full parts.
    for (const Case& c : cases) {
        root->displayLists[3] = c.lowFirst;
        root->displayLists[4] = c.reducedSecond;
        g_DisplayListPtr = task->list;
        DrawBikeModel(bike.get(), camera.get(), 0, &lights, 0, 0, c.lod, 0);
        const std::vector<GbiCommand> dl = Written();
        // Part i's call sits at 18 + 2i, after the fifteen head commands, the sync, the render
        // mode and part i's matrix load.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dl[18 + 2 * i].w1, c.parts[i]) << c.lod << " part " << i;
    }
}

TEST_F(BikeModelDraw, FullyFadedBikeStillTakesItsSlots)
{
    DrawBikeModel(bike.get(), camera.get(), 255, &lights, 0, 0, 0, 0);
    const std::vector<GbiCommand> dl = Written();
    EXPECT_EQ(dl.size(), 18u);  // lights, reflection, segments, mode, sync; no parts
    // The slots are taken even though no part is drawn: the count goes from 0 to 3.
    EXPECT_EQ(g_MatrixCount, 3);
    EXPECT_EQ(g_LookAtCount, 1);
}

TEST_F(BikeModelDraw, NothingIsWrittenWithoutRoomInThePoolOrTheList)
{
    // Only two slots are free, one fewer than the three parts need, so nothing is written and no
    // slot is taken.
    g_MatrixCount = kMatrixPoolSlots - 2;
    DrawBikeModel(bike.get(), camera.get(), 0, &lights, 0, 0, 0, 0);
    EXPECT_EQ(g_DisplayListPtr, task->list);
    EXPECT_EQ(g_MatrixCount, kMatrixPoolSlots - 2);

    g_MatrixCount = 0;
    // One command less room than kBikeDrawCommands: the whole bike is refused, with nothing partly
    // written and no slot taken.
    g_DisplayListPtr = task->list + kFrameListCommands - kBikeDrawCommands + 1;
    GbiCommand* before = g_DisplayListPtr;
    DrawBikeModel(bike.get(), camera.get(), 0, &lights, 0, 0, 0, 0);
    EXPECT_EQ(g_DisplayListPtr, before);
    EXPECT_EQ(g_MatrixCount, 0);

    g_DisplayListPtr = task->list;
    // With only 16 bytes left in the frame pool, the draw writes nothing either.
    g_FramePoolPtr = task->pool + kFramePoolBytes - 16;
    DrawBikeModel(bike.get(), camera.get(), 0, &lights, 0, 0, 0, 0);
    EXPECT_EQ(g_DisplayListPtr, task->list);
}

TEST_F(BikeModelDraw, AnimatedTextureFrameFollowsTheSelectorStrictly)
{
    root->words7[4] = 0x1000;  // palette
    root->words7[5] = 0x2000;  // frames
    const struct {
        float selector;
        uint32_t texels;
    } cases[] = {{16, 0x2000}, {16.5f, 0x2100}, {31, 0x2100}, {40, 0x2200}, {47, 0x2200}, {48, 0x2300}};
    // The texels are 0x2000 + 0x100 × n. A selector of 16 gives the first frame, anything above it
    // up to 31 the second, 40 and 47 the third, and 48 the fourth; the step at 16 is strict.
    for (const auto& c : cases) {
        g_DisplayListPtr = task->list;
        // The pool pointer is rewound too, so repeated draws never run the pool short.
        g_FramePoolPtr = task->pool;
        DrawBikeModel(bike.get(), camera.get(), 0, &lights, 0, c.selector, 0, 0);
        // Segment 6's command, index 13, points at the texture list, whose fourth command carries
        // the texel address.
        const auto* list = console::ToHostAs<GbiCommand>(task->list[13].w1);
        EXPECT_EQ(list[3].w0, 0xAE002010u);  // 32 x 16 texels in the palette's format
        EXPECT_EQ(list[3].w1, c.texels) << c.selector;
    }
}

}  // namespace
