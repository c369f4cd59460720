// The texture coordinates of a trail's fins.
#include <gtest/gtest.h>

#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "render/gbi_builders.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "weapons/ribbon_trail.h"

namespace {

using RibbonTrailTest = WeaponFixture;

// Along the trail s runs from 12160 at the oldest ring down by 768 a ring to
// 128 at the newest; across it t is 1792 on the centre line and 256 at the
// strands.
TEST_F(RibbonTrailTest, TheFinsTakeTheirTextureAlongAndAcrossTheTrail)
{
    ConsoleMemorySetup(0x80000);
    auto* task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "test frame"));
    g_FramePoolPtr = task->pool;
    RibbonTrail trail{};
    const float origin[3] = {0, 0, 0};
    StartRibbonTrail(&trail, origin, 40.0f, 40.0f / 13.0f, -10.0f);
    GbiCommand* dl = task->list;
    DrawRibbonTrail(&trail, &dl, origin, 0xFFFFFFFF);
    ASSERT_NE(trail.vertices, nullptr);
    struct Ring {
        int ring;
        int s;
    };
    for (const Ring& r : {Ring{0, 12160}, Ring{7, 6144}, Ring{15, 128}}) {
        const Vtx* ring = &trail.vertices[r.ring * 4];
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(ring[v].s, r.s) << "ring " << r.ring << " vertex " << v;
            EXPECT_EQ(ring[v].t, v == 0 ? 1792 : 256) << "ring " << r.ring << " vertex " << v;
        }
    }
}

}  // namespace
