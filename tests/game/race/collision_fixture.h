// Small collision meshes built as the track loader prepares them, and the
// track piece list that holds them.
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "data/arena.h"
#include "race/collision_mesh.h"
#include "race/track_geometry.h"
#include "tools/testdata/track_file.h"

namespace collision_fixture {

using Point = std::array<int16_t, 3>;

struct Tri {
    int a, b, c;
    uint8_t type = 0;
    uint8_t routes = 7;
};

// The inside test's sign for the triangle's own centroid decides the winding
// bit, as the track data would have it.
inline void SetWinding(CollisionMesh* mesh, CollisionTriangle& t)
{
    const auto* block = console::ToHostAs<VertexBlock>(mesh->vertexBlocks);
    const auto* xyz = console::ToHostAs<int16_t>(block->vertices & ~kVertexBlockCompact);
    int u = (t.type & kTriangleFirstAxisY) ? 1 : 0;
    int w = (t.type & kTriangleSecondAxisY) ? 1 : 2;
    float p[3][2], centre[2] = {0, 0};
    for (int v = 0; v < 3; ++v) {
        int i = (t.vertices >> (5 * v)) & 31;
        p[v][0] = xyz[3 * i + u];
        p[v][1] = xyz[3 * i + w];
        centre[0] += p[v][0] / 3;
        centre[1] += p[v][1] / 3;
    }
    float cross =
        (p[0][0] - centre[0]) * (p[1][1] - centre[1]) - (p[0][1] - centre[1]) * (p[1][0] - centre[0]);
    if (cross > 0)
        t.type |= kTriangleWinding;
}

// A mesh of one compact vertex block, prepared as the loader prepares one:
// the root node holds triangle 0 and both of its leaves list all the others
// (so the mark list has work to do).
inline CollisionMesh* BuildMesh(const std::vector<Point>& points, const std::vector<Tri>& tris,
                                int16_t bound = 1000)
{
    testdata::TrackDataDesc desc;
    desc.upper = {bound, bound, bound};
    desc.lower = {static_cast<int16_t>(-bound), static_cast<int16_t>(-bound), static_cast<int16_t>(-bound)};
    for (size_t i = 0; i < tris.size(); ++i) {
        testdata::MeshTriangleDesc t;
        t.a = tris[i].a;
        t.b = tris[i].b;
        t.c = tris[i].c;
        t.routes = tris[i].routes;
        t.type = tris[i].type;
        t.normal = static_cast<uint16_t>(i);
        desc.triangles.push_back(t);
    }
    uint16_t rest = static_cast<uint16_t>(tris.size() - 1);
    uint16_t leaf = static_cast<uint16_t>(0xFE00 + rest);
    desc.bspNodes = {0, leaf, leaf, 0, 0};
    for (uint16_t i = 1; i <= rest; ++i)
        desc.leafLists.push_back(i);
    if (desc.leafLists.empty())
        desc.leafLists.push_back(0);
    std::vector<uint8_t> bytes = testdata::BuildTrackDataBlock(desc);

    auto* block = static_cast<uint8_t*>(ArenaAlloc(static_cast<uint32_t>(bytes.size())));
    std::memcpy(block, bytes.data(), bytes.size());
    auto* vertices = static_cast<int16_t*>(ArenaAlloc(static_cast<uint32_t>(6 * points.size())));
    std::memcpy(vertices, points.data(), 6 * points.size());
    auto* blocks = static_cast<VertexBlock*>(ArenaAlloc(sizeof(VertexBlock)));
    *blocks = VertexBlock{console::ToConsole(vertices) | kVertexBlockCompact, {0, 0, 0}};
    auto* mesh = reinterpret_cast<CollisionMesh*>(block);
    mesh->vertexBlocks = console::ToConsole(blocks);
    uint8_t counts[1] = {static_cast<uint8_t>(points.size())};
    EXPECT_TRUE(ComputeTrackNormals(mesh, block, static_cast<uint32_t>(bytes.size()), counts, 1));
    auto* t = console::ToHostAs<CollisionTriangle>(mesh->triangles);
    for (size_t i = 0; i < tris.size(); ++i)
        SetWinding(mesh, t[i]);
    return mesh;
}

inline CollisionTriangle* Triangles(CollisionMesh* mesh)
{
    return console::ToHostAs<CollisionTriangle>(mesh->triangles);
}

// The instances, first to last.
inline void SetPieces(const std::vector<CollisionMesh*>& meshes)
{
    TrackPieceNode* previous = nullptr;
    for (CollisionMesh* mesh : meshes) {
        auto* record = static_cast<TrackPieceRecord*>(ArenaAlloc(sizeof(TrackPieceRecord)));
        *record = TrackPieceRecord{};
        record->mesh.set(mesh);
        auto* node = static_cast<TrackPieceNode*>(ArenaAlloc(sizeof(TrackPieceNode)));
        *node = TrackPieceNode{};
        node->record.set(record);
        if (previous)
            previous->next.set(node);
        else
            g_TrackPieces = node;
        previous = node;
    }
}

}  // namespace collision_fixture
