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
    // The list holds 256 commands and the pool 4096 bytes, both 16-aligned in console RAM. dl is
    // the write cursor, and Written() returns everything from list up to it.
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
    // Eight quads fill a batch, so the eighth makes it flush with no FlushQuadBatch call.
    for (int i = 0; i < 8; ++i)
        BatchQuad(&dl, static_cast<int16_t>(10 * i), 0, 8, 8, 0, 32, 8, 0xFF0000FF, 0, 0, 0);
    const std::vector<GbiCommand> out = Written();
    // The expected commands are one vertex load, one texture command, one triangle-pair command
    // per quad and a closing pipe sync.
    ASSERT_EQ(out.size(), 1u + 1 + 8 + 1);
    EXPECT_EQ(out[0].w0, 0x040081FFu) << "32 vertices";
    EXPECT_EQ(console::ToHost(out[0].w1), pool);
    EXPECT_EQ(out[1].w0, 0xAEA21008u);
    EXPECT_EQ(out[1].w1, 0x1000u);
    // The first quad's two triangles use its vertices 3, 2, 1 and 1, 0, 3.
    EXPECT_EQ(out[2].w0, 0xB1000000u | 3u << 17 | 2u << 9 | 1u << 1);
    EXPECT_EQ(out[2].w1, 1u << 17 | 0u << 9 | 3u << 1);
    EXPECT_EQ(out.back().w0, 0xE7000000u);
    const auto* v = reinterpret_cast<const Vtx*>(pool);
    // 1024 is 32 × 32, so s holds the texel extent scaled by 32.
    EXPECT_EQ(v[1].s, 1024) << "a 32-texel extent";
    EXPECT_EQ(v[0].rgba[0], 0xFF);
    EXPECT_EQ(v[0].rgba[3], 0xFF);
    // Each quad takes 64 bytes of pool, so eight quads advance it 512 bytes.
    EXPECT_EQ(g_FramePoolPtr, pool + 8 * 64);

    dl = list;
    FlushQuadBatch(&dl);
    ASSERT_EQ(Written().size(), 1u) << "an empty batch gives only the pipe sync";
}

// The texture word is kind | clamp | (p1 & 0xFF) << 8 | p2, p2 taken whole.
TEST_F(QuadBatchTest, TheTextureWordTakesTheSecondParameterWhole)
{
    // In the first case, p1 0x116 is masked to 0x16. In the third case, p2 0xFF00 is ORed whole
    // over the p1 byte, so 0x02 << 8 disappears into it.
    struct Case {
        uint32_t kind, flag, p1, p2, w0;
    } cases[] = {
        {4, 0, 0x116, 0x08, 0xAEA21608},
        {8, 1, 0x20, 0x1F0, 0xAEA421F0},
        {16, 0, 0x02, 0xFF00, 0xAEA8FF00},
    };
    for (const Case& c : cases) {
        // dl is reset for each case so that out[1] is this case's texture command.
        dl = list;
        SetQuadBatchState(&dl, 0x2000, c.kind, c.flag, c.p1, c.p2, 0);
        BatchQuad(&dl, 0, 0, 8, 8, 0, 32, 8, 0xFF0000FF, 0, 0, 0);
        FlushQuadBatch(&dl);
        const std::vector<GbiCommand> out = Written();
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out[1].w0, c.w0) << c.kind;
        EXPECT_EQ(out[1].w1, 0x2000u);
    }
}

TEST_F(QuadBatchTest, ExplicitCoordinatesAndTheOtherDiagonal)
{
    // The arguments are x 10, y 20, width 30, height 40 and z 5, then s and t from 64 and 32 up to
    // 512 and 256. The corners show that red is taken from each colour's lowest byte.
    BatchQuadUV(&dl, 10, 20, 30, 40, 5, 64, 32, 512, 256, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004,
                false);
    BatchQuadUV(&dl, 10, 20, 30, 40, 5, 64, 32, 512, 256, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004,
                true);
    const auto* v = reinterpret_cast<const Vtx*>(pool);
    struct Corner {
        int16_t x, y, s, t;
        uint8_t red;
    };
    const Corner corners[4] = {
        {10, 20, 64, 32, 1}, {40, 20, 512, 32, 2}, {40, 60, 512, 256, 3}, {10, 60, 64, 256, 4}};
    // With the flag set, corner 0 lands in slot 7 and the other corners shift one slot. The
    // unchanged index order then splits the quad along the other diagonal.
    const int rotatedSlot[4] = {7, 4, 5, 6};
    for (int c = 0; c < 4; ++c) {
        for (const Vtx& got : {v[c], v[rotatedSlot[c]]}) {
            EXPECT_EQ(got.x, corners[c].x) << c;
            EXPECT_EQ(got.y, corners[c].y) << c;
            EXPECT_EQ(got.z, 5) << c;
            EXPECT_EQ(got.s, corners[c].s) << c;
            EXPECT_EQ(got.t, corners[c].t) << c;
            EXPECT_EQ(got.rgba[0], corners[c].red) << c;
        }
    }
    FlushQuadBatch(&dl);
    const std::vector<GbiCommand> out = Written();
    ASSERT_EQ(out.size(), 4u) << "a load, two untextured triangle pairs, the sync";
    EXPECT_EQ(out[2].w0, 0xB1000000u | 7u << 17 | 6u << 9 | 5u << 1)
        << "the same index order, rotated corners";
}

TEST_F(QuadBatchTest, PoolTakenBetweenTwoQuadsStartsANewBatch)
{
    // Other vertices taken from the pool between the two quads break the run. The second quad
    // therefore gets its own load at pool + 64 + 48, its own texture command, and indices counted
    // from 0 again.
    SetQuadBatchState(&dl, 0x1000, 8, 1, 16, 8, 0);
    BatchQuad(&dl, 0, 0, 8, 8, 0, 16, 8, 0, 0, 0, 0);
    g_FramePoolPtr += 48;  // another user's vertices
    SetQuadBatchState(&dl, 0x2000, 16, 0, 4, 4, 0);
    BatchQuad(&dl, 20, 0, 8, 8, 0, 4, 4, 0, 0, 0, 0);
    FlushQuadBatch(&dl);
    const std::vector<GbiCommand> out = Written();
    ASSERT_EQ(out.size(), 8u) << "two batches of a load, a texture, a triangle pair and a sync";
    EXPECT_EQ(console::ToHost(out[0].w1), pool);
    EXPECT_EQ(out[1].w1, 0x1000u);
    EXPECT_EQ(console::ToHost(out[4].w1), pool + 64 + 48) << "the second quad's own run";
    EXPECT_EQ(out[5].w1, 0x2000u) << "its texture kept across the flush";
    // The mask drops the command byte and compares only the index fields.
    EXPECT_EQ(out[6].w0 & 0xFFFFFFu, (3u << 17 | 2u << 9 | 1u << 1)) << "indexed from its own load";
}

}  // namespace
