// The collision mesh: the head of a track piece's data block.
//
// A track geometry file carries, for every piece, one packed data block that
// begins with this record. In the file its table words are 24-bit offsets
// from the block's start; the loader makes each non-zero one absolute (a
// console address in the main arena) and fills the words marked "set at
// load". The tables themselves stay where they are in the block:
//   - triangles: CollisionTriangle records, `triangleCount` of them;
//   - BSP node table: u16 words; a node is {triangle, front, back, front
//     leaf start, back leaf start}; a reference below 0xFE00 is the word
//     position of a node, 0xFE00 + n a leaf of n triangles listed in the
//     leaf-list table from the start index held two words after the
//     reference; the root is at position 0;
//   - second tree (optional): the same node form, references of 0x8000 and
//     above ending a branch;
//   - sections (TrackSection, data/track_section.h), `sectionCount` records.
// Vertex positions live in the vertex buffers the geometry's token stream
// fills; the vertex-block table (set at load) tells where each block is.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"

// One block of up to 32 vertices: 16-byte display-list vertices, or 6-byte
// compact ones (three s16) when bit 31 of the address word is set.
struct VertexBlock {
    uint32_t vertices;  // +0 console address, bit 31 = compact
    int32_t origin[3];  // +4 added to every vertex of the block
};
static_assert(sizeof(VertexBlock) == 16);

inline constexpr uint32_t kVertexBlockCompact = 0x80000000;
inline constexpr int kVertexBlockMaxVertices = 32;

struct CollisionTriangle {
    uint16_t vertices;     // +0 a bits 0-4, b bits 5-9, c bits 10-14 (indices in the block)
    uint8_t routes;        // +2 route bits 0-2; bit 4 set at load: named by a tree node
    uint8_t type;          // +3 bits 0-4 surface type, bit 5 winding, bit 6 second axis y, bit 7 first axis y
    uint16_t block;        // +4 bits 0-14 vertex block (a running difference in the file), bit 15 query mark
    uint16_t normal;       // +6 normal index (renumbered at load, 0xFFFF = unused)
    uint8_t neighbour[4];  // +8
};
static_assert(sizeof(CollisionTriangle) == 12);

inline constexpr uint8_t kTriangleInTree = 0x10;
inline constexpr uint8_t kTriangleWinding = 0x20;
inline constexpr uint8_t kTriangleSecondAxisY = 0x40;
inline constexpr uint8_t kTriangleFirstAxisY = 0x80;
inline constexpr uint16_t kUnusedNormal = 0xFFFF;

// Marks a piece that the time-trial and record modes take out of the track.
inline constexpr uint32_t kRemovablePieceMarker = 99;

// The light tree of a piece's mesh (instead of the light grid when nodes is
// non-zero): three u16 per internal node (plane, front child, back child; a
// child with bit 15 set is a leaf of that many lights, whose first index
// follows); the leaves' light indices; the PlacedLight records. Offsets in
// the file, addresses once loaded.
struct LightTree {
    uint32_t nodes;         // +0  0 = none
    uint32_t lightIndices;  // +4  u16 each
    uint32_t lights;        // +8  PlacedLight records
};
static_assert(sizeof(LightTree) == 12);

struct CollisionMesh {
    uint32_t word0;           // +0
    int32_t upper[3];         // +4 bounding box
    int32_t lower[3];         // +16
    uint32_t words7[5];       // +28
    uint32_t colourEntries;   // +48 offset: vertex colour entries of the sections
    uint32_t word13;          // +52
    uint32_t sections;        // +56 offset: TrackSection array, 0 = none
    uint32_t secondTree;      // +60 offset: 0 = none
    uint32_t sectionCount;    // +64 records in the section array (limited at load)
    uint32_t vertexBlocks;    // +68 set at load: VertexBlock table
    uint32_t triangleCount;   // +72
    uint32_t normals;         // +76 set at load: one unit normal (3 f32) per used normal index
    uint32_t triangles;       // +80 offset: CollisionTriangle table
    uint32_t normalCount;     // +84 set at load
    uint32_t marker;          // +88 kRemovablePieceMarker marks a removable piece
    uint32_t script;          // +92 offset: the piece's transform script, 0 = none
    Mtx worldToInstance;      // +96
    Mtx instanceToWorld;      // +160
    Mtx vectorToWorld;        // +224
    Mtx worldToInstancePrev;  // +288
    uint32_t bspNodes;        // +352 offset
    uint32_t leafLists;       // +356 offset
    LightTree lightTree;      // +360
    uint32_t neighbours;      // +372 offset
};
static_assert(sizeof(CollisionMesh) == 376);
static_assert(__builtin_offsetof(CollisionMesh, sections) == 56);
static_assert(__builtin_offsetof(CollisionMesh, vertexBlocks) == 68);
static_assert(__builtin_offsetof(CollisionMesh, normals) == 76);
static_assert(__builtin_offsetof(CollisionMesh, triangles) == 80);
static_assert(__builtin_offsetof(CollisionMesh, worldToInstance) == 96);
static_assert(__builtin_offsetof(CollisionMesh, bspNodes) == 352);
static_assert(__builtin_offsetof(CollisionMesh, neighbours) == 372);
