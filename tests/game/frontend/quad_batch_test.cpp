// The 2D quad batch: eight quads a batch, one vertex load, texture commands by
// kind.
#include "frontend/quad_batch.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/os/console_address.h"
#include "present/frame/game_frame.h"

namespace {

class QuadBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        console::RamInit();
        list = static_cast<GbiCommand*>(console::RamReserve(256 * sizeof(GbiCommand), 16, "list"));
        pool = static_cast<uint8_t*>(console::RamReserve(4096, 16, "pool"));
        dl = list;
        g_FramePoolPtr = pool;
    }
    std::vector<GbiCommand> Written() const { return {list, dl}; }

    GbiCommand* list = nullptr;
    GbiCommand* dl = nullptr;
    uint8_t* pool = nullptr;
};

TEST_F(QuadBatchTest, EightQuadsFlushByThemselves)
{
    SetQuadBatchState(&dl, 0x1000, 4, 0, 16, 8, 0);
    for (int i = 0; i < 8; ++i)
        BatchQuad(&dl, static_cast<int16_t>(10 * i), 0, 8, 8, 0, 32, 8, 0xFF0000FF, 0, 0, 0);
    const std::vector<GbiCommand> out = Written();
    ASSERT_EQ(out.size(), 1u + 1 + 8 + 1);
    EXPECT_EQ(out[0].w0, 0x040081FFu) << "32 vertices";
    EXPECT_EQ(console::ToHost(out[0].w1), pool);
    EXPECT_EQ(out[1].w0, 0xAEA21008u);
    EXPECT_EQ(out[1].w1, 0x1000u);
    EXPECT_EQ(out[2].w0, 0xB1000000u | 3u << 17 | 2u << 9 | 1u << 1);
    EXPECT_EQ(out[2].w1, 1u << 17 | 0u << 9 | 3u << 1);
    EXPECT_EQ(out.back().w0, 0xE7000000u);
    const auto* v = reinterpret_cast<const Vtx*>(pool);
    EXPECT_EQ(v[1].s, 1024) << "a 32-texel extent";
    EXPECT_EQ(v[0].rgba[0], 0xFF);
    EXPECT_EQ(v[0].rgba[3], 0xFF);
    EXPECT_EQ(g_FramePoolPtr, pool + 8 * 64);

    dl = list;
    FlushQuadBatch(&dl);
    ASSERT_EQ(Written().size(), 1u) << "an empty batch gives only the pipe sync";
}

}  // namespace
