// Matrices, the vertex load with its clip bits and reject mask, texture
// coordinates, lighting and fog.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/render/gbi_rig.h"

namespace {

using gbi::Diagonal;
using gbi::Identity;
using gbi::InRam;
using gbi::List;
using gbi::PerspectiveW;
using gbi::Rig;
using gbi::V;

Mtx Translation(float x, float y, float z)
{
    Mtx m = Identity();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// Vertex 0 is still transformed by the combined matrix built before the projection load, so it
// does not come out at 80 × 1/80; only the modelview load rebuilds the combined matrix, and vertex
// 1 then gives 80 × 1/80 = 1.
TEST(VertexProcessing, ProjectionWaitsForTheNextModelviewCommand)
{
    Rig rig(640, 480, false);
    List list;
    list.Scene()
        .Matrix(Diagonal(1.0f / 80, 1, 1, 1), kMtxProjection | kMtxLoad)
        .Vertices({V(80, 0, 0)}, 0)
        .Matrix(Identity(), kMtxLoad)
        .Vertices({V(80, 0, 0)}, 1)
        .End();
    rig.Run(list);
    EXPECT_FLOAT_EQ(g_Geometry.vertices[0].clipX, 0.5f);
    EXPECT_FLOAT_EQ(g_Geometry.vertices[1].clipX, 1.0f);
}

TEST(VertexProcessing, PushMultipliesOntoTheLevelBelowAndPopStopsAtZero)
{
    Rig rig(640, 480, false);
    const Mtx scale = Diagonal(2, 2, 2, 1);
    List list;
    list.Matrix(Identity(), kMtxProjection | kMtxLoad)
        .Matrix(Translation(10, 0, 0), kMtxLoad)
        .Matrix(scale, kMtxPush)
        .Vertices({V(1, 0, 0)})
        .End();
    rig.Run(list);
    EXPECT_EQ(g_Geometry.depth, 1);
    EXPECT_FLOAT_EQ(g_Geometry.vertices[0].clipX, 12.0f);  // (1 x 2) + 10

    // After the pop, only the translation is left on the stack, so the combined matrix gives 1 +
    // 10 = 11.
    List pops;
    pops.Pop().Vertices({V(1, 0, 0)}).End();
    g_Geometry.depth = 1;
    ExecuteDisplayList(pops.get());
    EXPECT_EQ(g_Geometry.depth, 0);
    EXPECT_FLOAT_EQ(g_Geometry.vertices[0].clipX, 11.0f);

    // At depth 0 a pop changes nothing, not even the combined matrix.
    g_Geometry.combined.m[0] = 42.0f;
    // This is called directly rather than from a list, so the combined matrix that was just set by
    // hand stays 42 unless the pop rebuilds it.
    ExecPopMtx();
    EXPECT_EQ(g_Geometry.depth, 0);
    EXPECT_FLOAT_EQ(g_Geometry.combined.m[0], 42.0f);
}

TEST(VertexProcessing, ClipBitsAndTheNearLimit)
{
    struct Case {
        Vtx v;
        float wScale;  // of the modelview z; the projection makes w = z
        uint32_t state;
    };
    // This is the largest float below kNearW, so w falls under the limit by the smallest step that
    // a float can take.
    const float justBelow = std::nextafter(kNearW, 0.0f);
    const Case cases[] = {
        {V(0, 0, 100), 1.0f, 0},
        {V(101, 0, 100), 1.0f, kClipXHigh},
        {V(-101, 0, 100), 1.0f, kClipXLow},
        {V(0, 101, 100), 1.0f, kClipYHigh},
        {V(0, -101, 100), 1.0f, kClipYLow},
        {V(0, 0, 1), kNearW, 0},                 // exactly at the limit: in front
        {V(500, 0, 1), justBelow, kClipBehind},  // just below: behind, alone
        {V(0, 0, -5), 1.0f, kClipBehind},
    };
    for (const Case& c : cases) {
        Rig rig(640, 480, false);
        Mtx projection = PerspectiveW();
        // This halves z so that z' stays below w, and the far bit stays out of every case above.
        projection.m[10] = 0.5f;  // z' = z / 2 stays inside
        List list;
        list.Matrix(projection, kMtxProjection | kMtxLoad)
            .Matrix(Diagonal(1, 1, c.wScale, 1), kMtxLoad)
            .Vertices({c.v})
            .End();
        rig.Run(list);
        EXPECT_EQ(g_Geometry.vertices[0].state, c.state) << c.v.x << " " << c.v.y << " " << c.v.z;
    }

    // Beyond the far plane: z' > w'.
    Rig rig(640, 480, false);
    List far;
    // The projection set by Scene() puts z = 300 past the far plane, while x and y stay in view.
    far.Scene().Vertices({V(0, 0, 300)}).End();
    rig.Run(far);
    EXPECT_EQ(g_Geometry.vertices[0].state, kClipFar);
}

TEST(VertexProcessing, RejectMaskFollowsAFullLoadUntilAnInViewLoad)
{
    Rig rig;
    // All 32 vertices lie right of the view, so each one carries kClipXHigh; the mask keeps that
    // shared bit, and the triangle is rejected without a draw.
    std::vector<Vtx> right(32, V(200, 0, 0));
    std::vector<Vtx> inside = {V(-10, -10, 0), V(10, -10, 0), V(0, 10, 0)};
    List list;
    list.Scene().Vertices(right).Tri1(0, 1, 2).End();
    rig.Run(list);
    EXPECT_EQ(g_Geometry.rejectMask, kClipXHigh);
    EXPECT_TRUE(rig.Draws().empty());

    List next;
    // Three vertices in view clear the mask, even though the list loads fewer vertices than
    // before.
    next.Vertices(inside).Tri1(0, 1, 2).End();
    rig.Run(next);
    EXPECT_EQ(g_Geometry.rejectMask, 0u);
    EXPECT_EQ(rig.Draws().size(), 1u);
}

TEST(VertexProcessing, TextureCoordinatesScaleGenerateAndModify)
{
    Rig rig(640, 480, false);
    // The direction byte is 127 at offset 8 for the X look-at and at offset 9 for the Y look-at.
    alignas(16) const uint8_t lookAtX[16] = {0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 0};
    alignas(16) const uint8_t lookAtY[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0};
    Vtx normal = V(0, 0, 0, 0x40000000);  // normal (64, 0, 0)
    List list;
    list.Scene()
        .Cmd(dl::Texture(0x8000, 0x8000))  // 1/64 each way
        .Vertices({V(0, 0, 0, 0xFFFFFFFF, 64, -128)}, 0)
        .Cmd(dl::MoveMem(kMoveMemLookAtX, InRam(lookAtX, 16)))
        .Cmd(dl::MoveMem(kMoveMemLookAtY, InRam(lookAtY, 16)))
        .SetGeometry(kGeomTextureGen)
        .Vertices({normal}, 1)
        .Cmd(dl::ModifyTexCoords(2, 64, -32))  // s = 64 / 32, t = -32 / 32
        .End();
    rig.Run(list);
    EXPECT_FLOAT_EQ(g_Geometry.vertices[0].s, 1.0f);
    EXPECT_FLOAT_EQ(g_Geometry.vertices[0].t, -2.0f);
    // The normal x of 64 times the X look-at 127 is doubled and scaled by 1/64, which gives 254;
    // the Y look-at is perpendicular to the normal, so t is 0.
    EXPECT_FLOAT_EQ(g_Geometry.vertices[1].s, 2.0f * 127 * 64 / 64);
    EXPECT_FLOAT_EQ(g_Geometry.vertices[1].t, 0.0f);
    // ModifyTexCoords replaces vertex 2's coordinates outright, which gives 64 / 32 = 2 and -32 /
    // 32 = -1.
    EXPECT_FLOAT_EQ(g_Geometry.vertices[2].s, 2.0f);
    EXPECT_FLOAT_EQ(g_Geometry.vertices[2].t, -1.0f);
}

TEST(VertexProcessing, LightingAddsLitDirectionsToTheAmbientColour)
{
    struct Case {
        uint8_t light0[3];
        uint8_t rgb[3];
    };
    // As a worked case, red is 10 + 100 × 127 / 128 = 109.2, which truncates to 109; in the last
    // case 10 + 253 goes past 255 and is held there.
    const Case cases[] = {
        {{0, 0, 0}, {10, 20, 30}},           // no lit light: the ambient colour exactly
        {{100, 100, 100}, {109, 119, 129}},  // f = 127 / 128
        {{255, 255, 255}, {255, 255, 255}},  // limited to 255
    };
    for (const Case& c : cases) {
        Rig rig;
        alignas(16)
            const uint8_t light0[16] = {c.light0[0], c.light0[1], c.light0[2], 0, 0, 0, 0, 0, 0, 0, 127, 0};
        alignas(16) const uint8_t ambient[16] = {10, 20, 30, 0};
        List list;
        list.Scene()
            .SetGeometry(kGeomLighting)
            .LightCount(1)
            .Cmd(dl::MoveMem(MoveMemLight(0), InRam(light0, 16)))
            .Cmd(dl::MoveMem(MoveMemLight(1), InRam(ambient, 16)))
            .Vertices({V(-10, -10, 0, 0x00007F80), V(10, -10, 0, 0x00007F80), V(0, 10, 0, 0x00007F80)})
            .Tri1(0, 1, 2)
            .End();
        rig.Run(list);
        auto draws = rig.Draws();
        ASSERT_EQ(draws.size(), 1u);
        D3DCOLOR want = 0x80u << 24 | c.rgb[0] << 16 | c.rgb[1] << 8 | c.rgb[2];
        EXPECT_EQ(draws[0]->vertices[0].color, want) << int(c.light0[0]);
    }
}

TEST(VertexProcessing, FogRampAndFogIndex)
{
    Rig rig(640, 480, false);
    // The ramp stays at 255 (no fog) through at least index 16, and it falls to 7 at index 254.
    EXPECT_EQ(g_FogRamp[0], 255);
    EXPECT_EQ(g_FogRamp[16], 255);
    EXPECT_EQ(g_FogRamp[128], 239);
    EXPECT_EQ(g_FogRamp[254], 7);

    struct Case {
        uint32_t menu;
        float w;
        uint8_t fog;
    };
    const Case cases[] = {
        {0, 1200.0f, 0},   // index 276, limited to 255: full fog
        {0, 10.0f, 255},   // index 2
        {0, 1108.0f, 7},   // index 254.84 -> 254
        {1, 64.0f, 255},   // index 1
        {1, 16320.0f, 0},  // index 255
        {1, 16300.0f, 7},  // index 254
        {0, kNearW, 255},
    };
    for (const Case& c : cases) {
        // The menu flag chooses how w is scaled to a ramp index, so it is set before each FogFor
        // call.
        g_MenuSceneFlag = c.menu;
        EXPECT_EQ(FogFor(c.w), c.fog) << "menu " << c.menu << " w " << c.w;
    }
}

}  // namespace
