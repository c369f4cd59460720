/*
 * Checks the boost flames drawn for the player's own bike. With boost on, two calls of the shared
 * cone list are made, each under its own pool matrix, with a colour whose alpha follows the frame
 * counter, and the z-compare preset is put back at the end. The fixture opens a test frame whose
 * list end leaves room for the frame's closing commands. Written and Alphas read back what the
 * draw appended between the list start and g_DisplayListPtr.
 */
#include "present/frame/game_frame.h"
#include "present/models/bike_flames.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"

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

class BikeFlames : public ::testing::Test {
protected:
    void SetUp() override
    {
        task = OpenModelTestFrame();
        // The list end is pulled back by the closing commands, so a draw that fills the list still
        // leaves room to close the frame.
        g_FrameListEnd = task->list + kFrameListCommands - kFrameCloseCommands;
        g_FrameParity = 0;
        // Frame 32 gives the phases 32/127 and 96/127 that the alpha checks below are worked from.
        g_FrameCounter = 32;
        bike = std::make_unique<BikeRecord>();
        Set3(bike->position, 0, 20, 0);
        camera = ModelTestCamera();
    }

    std::vector<GbiCommand> Written() const { return {task->list, g_DisplayListPtr}; }

    // The alpha bytes of the two flames' colours, in order.
    std::vector<uint32_t> Alphas() const
    {
        std::vector<uint32_t> out;
        // Keeps the whole second word of each SetPrimColor: the fixed colour in its upper bytes,
        // the alpha in its low byte.
        for (const GbiCommand& c : Written())
            if (c.w0 == dl::SetPrimColor(0).w0)
                out.push_back(c.w1);
        return out;
    }

    FrameTask* task = nullptr;
    std::unique_ptr<BikeRecord> bike;
    std::unique_ptr<ViewCamera> camera;
};

TEST_F(BikeFlames, NoBoostNoFlamesAndNoSlots)
{
    bike->boostLevel = 0;
    DrawOwnBikeFlames(bike.get(), camera.get());
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(g_MatrixCount, 0);
}

TEST_F(BikeFlames, TwoConesHalfAPeriodApartEachRepeatingEvery128Frames)
{
    bike->boostLevel = 1;
    DrawOwnBikeFlames(bike.get(), camera.get());
    EXPECT_EQ(g_MatrixCount, 3);  // two cones and the restore
    const std::vector<uint32_t> first = Alphas();
    // For 32/127 ≈ 0.252: (0.5 − 0.248) × 85 ≈ 21.4, so 21. For 96/127 ≈ 0.756: (0.5 − 0.256) × 85
    // ≈ 20.7, so 20.
    ASSERT_EQ(first.size(), 2u);
    // p = 32/127 and 96/127: alpha = trunc((0.5 - |p - 0.5|) × 255 / 3).
    EXPECT_EQ(first[0], 0xA0C0E000u | 21);
    EXPECT_EQ(first[1], 0xA0C0E000u | 20);
    int cones = 0;
    // Counts calls of the shared cone list by its console address; both flames call the same list.
    for (const GbiCommand& c : Written())
        cones += c.w0 == dl::Call(0).w0 && c.w1 == console::ToConsole(g_FlameConeDL);
    EXPECT_EQ(cones, 2);
    const GbiCommand last = Written().back();
    // The draw ends by putting back the z-compare render preset.
    EXPECT_EQ(last.w0, dl::RenderPreset(kPresetZCompare, 0).w0);

    // Rewinding the list pointer lets each later draw be read alone from the list start.
    g_DisplayListPtr = task->list;
    g_FrameCounter = 32 + 64;
    DrawOwnBikeFlames(bike.get(), camera.get());
    // Half a period (64 frames) on, the first flame takes the alpha the second one had.
    EXPECT_EQ(Alphas()[0], first[1]);
    g_DisplayListPtr = task->list;
    g_FrameCounter = 32 + 128;
    DrawOwnBikeFlames(bike.get(), camera.get());
    // A whole period (128 frames) on, both alphas repeat exactly.
    EXPECT_EQ(Alphas(), first);
}

TEST_F(BikeFlames, NegativeBoostStillDrawsWithItsAlphaByteMasked)
{
    bike->boostLevel = -1;
    DrawOwnBikeFlames(bike.get(), camera.get());
    ASSERT_EQ(Alphas().size(), 2u);
    // A boost of −1 negates the alpha to −21, which reaches the colour only as its low byte 0xEB,
    // leaving the upper bytes untouched.
    EXPECT_EQ(Alphas()[0], 0xA0C0E000u | ((-21) & 0xFF));
}

TEST_F(BikeFlames, AFullPoolOrListLeavesTheFlamesOut)
{
    bike->boostLevel = 1;
    // Only two slots are free and the draw needs three, so it writes nothing and takes no slot.
    g_MatrixCount = kMatrixPoolSlots - 2;
    DrawOwnBikeFlames(bike.get(), camera.get());
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(g_MatrixCount, kMatrixPoolSlots - 2);

    g_MatrixCount = 0;
    // Ten commands before the list end is too little room, so the pointer stays where it was.
    g_DisplayListPtr = g_FrameListEnd - 10;
    DrawOwnBikeFlames(bike.get(), camera.get());
    EXPECT_EQ(g_DisplayListPtr, g_FrameListEnd - 10);
}

TEST(FlamePhase, RisesSmoothlyFromNothingToFull)
{
    // 0, 0.5 and 1 map to themselves, and a value just below 0.5 stays close to 0.5, so the curve
    // has no jump at its middle.
    EXPECT_FLOAT_EQ(FlamePhase(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(FlamePhase(0.5f), 0.5f);
    EXPECT_NEAR(FlamePhase(0.4999f), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(FlamePhase(1.0f), 1.0f);
}

}  // namespace
