#include "race/collision.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "common/vector_math.h"
#include "data/arena.h"
#include "race/bike_record.h"
#include "race/collision_mesh.h"
#include "race/race_setup.h"
#include "race/track_geometry.h"
#include "tools/testdata/track_file.h"

#include "tests/game/race/collision_fixture.h"
#include "tests/game/race/race_globals.h"

namespace {

using namespace collision_fixture;

// A 200 x 200 floor at height y (normal up), as two triangles sharing the
// diagonal v0-v2: triangle 0 across its edge 3, triangle 1 across its edge 1.
std::vector<Point> FloorPoints(int16_t y)
{
    return {Point{-100, y, -100}, Point{-100, y, 100}, Point{100, y, 100}, Point{100, y, -100}};
}

std::vector<Tri> FloorTris(uint8_t type = 0)
{
    return {Tri{0, 1, 2, type}, Tri{0, 2, 3, type}};
}

class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitArenas();
        ResetRaceGlobals();
        g_RouteMask = 7;  // every triangle prepared
        g_NumPlayers = 1;
    }
    void TearDown() override { g_TrackPieces = nullptr; }

    static void ExpectMarksClear(CollisionMesh* mesh)
    {
        for (uint32_t i = 0; i < mesh->triangleCount; ++i)
            EXPECT_EQ(Triangles(mesh)[i].block & 0x8000, 0) << "triangle " << i;
    }
};

TEST_F(CollisionTest, RayStopsInFrontOfTheFloorAndMissesBeyondItsEdges)
{
    std::vector<Tri> tris = FloorTris();
    tris.push_back(Tri{0, 1, 1});  // degenerate: never counts
    CollisionMesh* floor = BuildMesh(FloorPoints(0), tris);
    SetPieces({floor});
    g_RouteMask = 1;
    struct Case {
        float x, z, fromY, toY;
        bool hits;
    } cases[] = {
        {10, -50, 100, -100, true},                              // inside triangle 1
        {30, 30, 100, -100, true},                               // on the shared diagonal
        {100, 0, 100, -100, true},                               // on the outer edge
        {-100, 100, 100, -100, true},                            // on a corner
        {100.5f, 0, 100, -100, false}, {0, 0, -10, 100, false},  // from behind
        {0, 0, 0, -100, false},                                  // starts on the plane
        {0, 0, 100, 8, false},                                   // ends farther than the standoff
    };
    for (const Case& c : cases) {
        float p0[3] = {c.x, c.fromY, c.z}, p1[3] = {c.x, c.toY, c.z};
        CollisionHit hit;
        CollideRay(p0, p1, 8, &hit);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << " " << c.fromY << "->" << c.toY);
        if (c.hits) {
            EXPECT_FLOAT_EQ(p1[1], 8);
            EXPECT_FLOAT_EQ(hit.push[1], 8 - c.toY);
            EXPECT_GE(hit.triangle, 0);
            EXPECT_EQ(hit.mesh, floor);
            EXPECT_EQ(hit.typeMask, 1u);
            EXPECT_EQ(hit.topType, 0);
        } else {
            EXPECT_FLOAT_EQ(p1[1], c.toY);
            EXPECT_EQ(hit.triangle, -1);
            EXPECT_EQ(hit.mesh, nullptr);
            EXPECT_EQ(hit.typeMask, 0u);
        }
        ExpectMarksClear(floor);
    }
}

TEST_F(CollisionTest, RayStartingWithinTheStandoffStopsAtItsStart)
{
    SetPieces({BuildMesh(FloorPoints(0), FloorTris())});
    float p0[3] = {0, 5, 0}, p1[3] = {0, -50, 0};
    CollisionHit hit;
    CollideRay(p0, p1, 8, &hit);
    EXPECT_FLOAT_EQ(p1[1], 5);
}

TEST_F(CollisionTest, RayWithEqualEndsLeavesTheRestOfTheRecord)
{
    SetPieces({BuildMesh(FloorPoints(0), FloorTris())});
    CollisionHit hit{};
    auto* sentinel = reinterpret_cast<CollisionTriangle*>(0x10);
    hit.type2Triangle = sentinel;
    hit.wallPush[0] = 3;
    float p0[3] = {0, 5, 0}, p1[3] = {0, 5, 0};
    CollideRay(p0, p1, 8, &hit);
    EXPECT_EQ(hit.type2Triangle, sentinel);
    EXPECT_EQ(hit.wallPush[0], 3);
    EXPECT_EQ(hit.triangle, -1);
    EXPECT_EQ(hit.topType, -1);
}

TEST_F(CollisionTest, RayEndsAtTheNearestOfTwoFloorsWhicheverIsTestedFirst)
{
    // The lower floor is the root's triangle and is tested first.
    std::vector<Point> points = FloorPoints(-50);
    for (Point p : FloorPoints(0))
        points.push_back(p);
    SetPieces({BuildMesh(points, {Tri{0, 1, 2}, Tri{0, 2, 3}, Tri{4, 5, 6}, Tri{4, 6, 7}})});
    float p0[3] = {-20, 100, 40}, p1[3] = {-20, -100, 40};
    CollisionHit hit;
    CollideRay(p0, p1, 4, &hit);
    EXPECT_FLOAT_EQ(p1[1], 4);
    EXPECT_EQ(hit.triangle, 2);
}

TEST_F(CollisionTest, SurfaceTypesDecideWhatStopsRaysAndPushesSpheres)
{
    struct Case {
        uint8_t type;
        bool stopsRay, pushesSphere, ownPush;
    } cases[] = {
        {0, true, true, false}, {1, true, true, false},    {2, false, false, false}, {3, false, false, false},
        {5, true, true, false}, {13, false, false, false}, {14, true, true, true},   {15, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        InitArenas();
        CollisionMesh* mesh = BuildMesh(FloorPoints(0), FloorTris(c.type));
        SetPieces({mesh});

        float r0[3] = {10, 100, -50}, r1[3] = {10, -100, -50};
        CollisionHit ray;
        CollideRay(r0, r1, 8, &ray);
        EXPECT_FLOAT_EQ(r1[1], c.stopsRay ? 8 : -100);
        EXPECT_EQ(ray.typeMask, 1u << c.type);
        EXPECT_EQ(ray.topType, c.type);

        // Resting on the floor: 3 above it with a radius of 10.
        float a[3] = {10, 50, -50}, b[3] = {10, 3, -50};
        CollisionHit hit;
        CollideSweptSphere(a, b, 10, &hit);
        EXPECT_EQ(hit.typeMask, 1u << c.type);
        EXPECT_EQ(hit.topType, c.type);
        if (c.pushesSphere) {
            EXPECT_FLOAT_EQ(b[1], 10);
            EXPECT_FLOAT_EQ(hit.push[1], 7);
            EXPECT_FLOAT_EQ(hit.wallPush[1], c.ownPush ? 0 : 7);
            EXPECT_EQ(hit.triangle, 1);
            EXPECT_EQ(hit.mesh, mesh);
        } else {
            EXPECT_FLOAT_EQ(b[1], 3);
            EXPECT_FLOAT_EQ(hit.push[1], 0);
            EXPECT_EQ(hit.triangle, -1);
            EXPECT_EQ(hit.mesh, nullptr);
        }
        EXPECT_EQ(hit.type2Triangle, c.type == 2 ? &Triangles(mesh)[1] : nullptr);
        EXPECT_EQ(hit.type3Triangle, c.type == 3 ? &Triangles(mesh)[1] : nullptr);
        if (c.type == 2) {
            EXPECT_EQ(hit.type2Block, console::ToHostAs<VertexBlock>(mesh->vertexBlocks));
        }
        ExpectMarksClear(mesh);
    }
}

TEST_F(CollisionTest, SphereThatCrossedThePlaneIsPushedBackOutOfIt)
{
    SetPieces({BuildMesh(FloorPoints(0), FloorTris())});
    float a[3] = {0, 20, 50}, b[3] = {0, -30, 50};
    CollisionHit hit;
    CollideSweptSphere(a, b, 10, &hit);
    EXPECT_FLOAT_EQ(b[1], 10);
    EXPECT_FLOAT_EQ(hit.push[1], 40);
}

TEST_F(CollisionTest, SpherePressedIntoAWedgeSlidesAlongTheCrease)
{
    // Wall 0 is the plane x = 50 facing -x; wall 1 is 3x - 4z = -50, facing
    // (0.6, 0, -0.8). The filler floor far below is the root.
    std::vector<Point> points = {
        Point{-500, -900, -500}, Point{-500, -900, 500}, Point{500, -900, 500},  // root floor
        Point{50, -100, -100},   Point{50, 200, -100},   Point{50, -100, 200},   // wall 0
        Point{50, -100, 50},     Point{50, 200, 50},     Point{-50, -100, -25},  // wall 1
    };
    CollisionMesh* mesh = BuildMesh(points, {Tri{0, 1, 2}, Tri{3, 5, 4}, Tri{6, 8, 7}});
    const float* normals = console::ToHostAs<float>(mesh->normals);
    ASSERT_NEAR(normals[3], -1, 1e-6);
    ASSERT_NEAR(normals[6], 0.6, 1e-6);
    ASSERT_NEAR(normals[8], -0.8, 1e-6);
    SetPieces({mesh});

    float a[3] = {0, 50, 0}, b[3] = {45, 50, 40};
    CollisionHit hit;
    CollideSweptSphere(a, b, 10, &hit);
    // Out of wall 0 to x = 40, leaving wall 1 only 2 away; the second push
    // keeps x and moves along z until wall 1 is 10 away too.
    EXPECT_NEAR(b[0], 40, 1e-4);
    EXPECT_NEAR(b[1], 50, 1e-4);
    EXPECT_NEAR(b[2], 30, 1e-4);
    EXPECT_NEAR(hit.wallPush[0], -5 + 8 * 0.6, 1e-4);
    EXPECT_NEAR(hit.wallPush[2], 8 * -0.8, 1e-4);
    EXPECT_EQ(hit.triangle, 2);
}

TEST_F(CollisionTest, TrianglesOffTheRouteAreInvisible)
{
    // Triangle 1 is on route 2 only; the root (triangle 0) covers z > x.
    SetPieces({BuildMesh(FloorPoints(0), {Tri{0, 1, 2, 0, 7}, Tri{0, 2, 3, 0, 2}})});
    for (uint32_t route : {1u, 2u}) {
        g_RouteMask = route;
        float p0[3] = {50, 100, -50}, p1[3] = {50, -100, -50};
        CollisionHit hit;
        CollideRay(p0, p1, 8, &hit);
        EXPECT_EQ(hit.triangle, route == 2 ? 1 : -1) << route;

        float a[3] = {50, 50, -50}, b[3] = {50, 3, -50};
        CollideSweptSphere(a, b, 10, &hit);
        EXPECT_FLOAT_EQ(b[1], route == 2 ? 10 : 3) << route;
    }
}

TEST_F(CollisionTest, PointVectorCountsSegmentsEndingOnThePlaneNotStartingOnIt)
{
    SetPieces({BuildMesh(FloorPoints(0), FloorTris())});
    struct Case {
        float fromY, toY;
        int32_t crossed;
        float endY;
    } cases[] = {{50, 0, 1, 0}, {50, -20, 1, 0}, {0, -20, 0, -20}, {50, 1, 0, 1}, {-5, 20, 0, 20}};
    for (const Case& c : cases) {
        float a[3] = {20, c.fromY, -60}, b[3] = {20, c.toY, -60}, out[3] = {9, 9, 9};
        EXPECT_EQ(CollidePointVector(a, b, out), c.crossed) << c.fromY << "->" << c.toY;
        EXPECT_FLOAT_EQ(b[1], c.endY);
        EXPECT_FLOAT_EQ(out[1], c.crossed ? 1 : 0);
        EXPECT_FLOAT_EQ(out[0], 0);
    }
}

TEST_F(CollisionTest, PointVectorGroundCountsOnlyGroundSurfaces)
{
    for (uint8_t type : {0, 1, 2, 5, 14, 15}) {
        InitArenas();
        SetPieces({BuildMesh(FloorPoints(0), FloorTris(type))});
        bool ground = type == 0 || type == 1 || type == 14;
        float a[3] = {20, 50, -60}, b[3] = {20, -50, -60}, out[3];
        EXPECT_EQ(CollidePointVectorGround(a, b, out), ground ? 1 : 0) << int(type);
        float a2[3] = {20, 50, -60}, b2[3] = {20, -50, -60};
        EXPECT_EQ(CollidePointVector(a2, b2, out), 1) << int(type);
    }
}

// Rays and spheres test an instance when any one coordinate of either end
// lies in the box's slab on that axis (widened by the radius): the box as a
// whole is not what culls.
TEST_F(CollisionTest, QuirkAnInstanceIsCulledByItsSlabsNotByItsBox)
{
    CollisionMesh* floor = BuildMesh(FloorPoints(0), FloorTris(), 100);
    SetPieces({floor});
    struct Case {
        float from[3], to[3];
        bool hits;
    } cases[] = {
        // Both ends outside the box, their x and z inside the slabs: tested.
        {{10, 300, -50}, {10, -300, -50}, true},
        // Through the floor's middle, no coordinate of either end in its
        // slab: culled, so the floor is missed.
        {{-200, 300, -200}, {200, -300, 200}, false},
    };
    for (const Case& c : cases) {
        float p0[3] = {c.from[0], c.from[1], c.from[2]}, p1[3] = {c.to[0], c.to[1], c.to[2]};
        CollisionHit hit;
        CollideRay(p0, p1, 8, &hit);
        EXPECT_EQ(hit.mesh == floor, c.hits) << c.from[0];
    }
}

TEST_F(CollisionTest, MovedInstanceIsTestedInItsOwnSpace)
{
    CollisionMesh* ground = BuildMesh(FloorPoints(0), FloorTris());
    CollisionMesh* lift = BuildMesh(FloorPoints(0), FloorTris());
    MakeTranslate(&lift->worldToInstance, 0, -100, 0);
    MakeTranslate(&lift->worldToInstancePrev, 0, -100, 0);
    MakeTranslate(&lift->instanceToWorld, 0, 100, 0);
    MakeRotZ(&lift->vectorToWorld, 90);  // its pushes reach the world turned
    SetPieces({ground, lift});

    float p0[3] = {10, 300, -50}, p1[3] = {10, -300, -50};
    CollisionHit hit;
    CollideRay(p0, p1, 8, &hit);
    EXPECT_NEAR(p1[1], 108, 1e-3);
    EXPECT_EQ(hit.mesh, lift);
    // The ground's push (0, 308, 0), then the lift's (0, 100, 0) turned to -x.
    EXPECT_NEAR(hit.push[1], 308, 1e-3);
    EXPECT_NEAR(hit.push[0], -100, 1e-3);

    float out[3];
    float a[3] = {10, 150, -50}, b[3] = {10, 50, -50};
    EXPECT_EQ(CollidePointVector(a, b, out), 1);
    EXPECT_NEAR(b[1], 100, 1e-3);
    EXPECT_NEAR(out[0], -1, 1e-5);
}

TEST_F(CollisionTest, ATurningInstanceLeavesAnEndItDidNotTouchExactlyWhereItWas)
{
    // A second instance turned about z, its slab reaching the queries: each end
    // has a coordinate inside it, though both pass far from its floor.
    CollisionMesh* ground = BuildMesh(FloorPoints(0), FloorTris());
    CollisionMesh* turning = BuildMesh(FloorPoints(0), FloorTris());
    MakeRotZ(&turning->worldToInstance, 37);
    MakeRotZ(&turning->worldToInstancePrev, 37);
    MakeRotZ(&turning->instanceToWorld, -37);
    MakeRotZ(&turning->vectorToWorld, -37);
    SetPieces({ground, turning});
    const float ends[][3] = {{10.3f, 700.7f, 4321.9f}, {-77.1f, 333.3f, -2500.6f}, {91.9f, 512.25f, 1234.5f}};
    for (const auto& end : ends) {
        float a[3] = {end[0], end[1], end[2] - 20.0f}, b[3] = {end[0], end[1], end[2]};
        CollisionHit hit;
        CollideSweptSphere(a, b, 16, &hit);
        EXPECT_EQ(hit.triangle, -1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(b[i], end[i]) << "axis " << i << " of the end at z " << end[2];
    }
}

TEST_F(CollisionTest, CachedSphereWalksToTheNeighbourAcrossTheEdge)
{
    struct Case {
        const char* name;
        std::array<uint8_t, 4> links0;  // triangle 0's neighbour bytes
        int16_t tableEntry[2];          // neighbour-table entry 0
        uint32_t expected;              // 0: the walk found the contact
    } cases[] = {
        {"short links", {0, 0, 1, 0}, {0, 0}, 0},
        {"table links", {0, 0, 0, 1}, {0, 1}, 0},
        {"no link", {0, 0, 0, 0}, {0, 0}, 1},
        {"link past the table", {0, 0, 100, 0}, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitArenas();
        CollisionMesh* mesh = BuildMesh(FloorPoints(0), FloorTris());
        std::memcpy(Triangles(mesh)[0].neighbour, c.links0.data(), 4);
        auto* table = static_cast<int16_t*>(ArenaAlloc(16));
        std::memcpy(table, c.tableEntry, 4);
        mesh->neighbours = console::ToConsole(table);
        SetPieces({mesh});

        // Settle on triangle 0 (z > x), then move over triangle 1.
        CollisionHit hit{};
        float a[3] = {-50, 50, 50}, b[3] = {-50, 5, 50};
        EXPECT_EQ(CollideSweptSphereCached(a, b, 10, &hit), 1u);
        EXPECT_EQ(hit.triangle, 0);
        float a2[3] = {50, 10, -50}, b2[3] = {50, 4, -50};
        EXPECT_EQ(CollideSweptSphereCached(a2, b2, 10, &hit), c.expected);
        EXPECT_FLOAT_EQ(b2[1], 10);
        EXPECT_FLOAT_EQ(hit.push[1], 6);
        EXPECT_EQ(hit.triangle, 1);
        EXPECT_EQ(hit.mesh, mesh);
    }
}

TEST_F(CollisionTest, TreeThatLoopsEndsTheWalk)
{
    CollisionMesh* mesh = BuildMesh(FloorPoints(0), FloorTris());
    auto* nodes = console::ToHostAs<uint16_t>(mesh->bspNodes);
    nodes[1] = 0;  // the front child is the root again
    nodes[2] = 0;
    SetPieces({mesh});
    float p0[3] = {-50, 100, 50}, p1[3] = {-50, -100, 50};
    CollisionHit hit;
    CollideRay(p0, p1, 8, &hit);
    EXPECT_FLOAT_EQ(p1[1], 8);
    ExpectMarksClear(mesh);
}

}  // namespace
