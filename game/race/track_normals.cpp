// Preparation of a piece's collision mesh for the collision queries.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/resource_bank.h"
#include "race/collision_mesh.h"
#include "race/race_setup.h"
#include "race/track_geometry.h"
#include "race/track_section.h"

namespace {

constexpr uint16_t kLeafReference = 0xFE00;
constexpr uint16_t kSecondTreeEnd = 0x8000;
constexpr uint16_t kBlockIndexBits = 0x7FFF;

// A byte range of the data block, [begin, end).
struct BlockRange {
    uint64_t begin = 0, end = 0;
    bool Overlaps(uint64_t from, uint64_t to) const { return from < end && begin < to; }
    bool Overlaps(const BlockRange& other) const { return Overlaps(other.begin, other.end); }
};

// The most words a transform script holds (rock and bob: opcode, pivot,
// two axes and a bob direction).
constexpr uint32_t kLongestScriptBytes = 13 * 4;

struct MeshContext {
    CollisionMesh* mesh;
    uint8_t* block;
    uint32_t blockSize;
    console::Addr blockAddress;
    const uint8_t* blockVertexCounts;
    uint32_t blockCount;
    CollisionTriangle* triangles;
    uint32_t triangleCount;
    // What is written after the checks here: the mesh's own record (its
    // four matrices follow a moving piece every tick), the section array
    // (prepared in place once the pieces are loaded) and the transform
    // script (mirrored in place).
    BlockRange record, sectionArray, script;
};

bool Fail(const char* why)
{
    DebugPrintf("ComputeTrackNormals: %s\n", why);
    return false;
}

// An offset word made absolute; false when it points outside the block.
bool Relocate(MeshContext& c, uint32_t* word)
{
    if (*word == 0)
        return true;
    uint32_t offset = *word & console::kOffsetMask;
    if (offset >= c.blockSize)
        return false;
    *word = c.blockAddress + offset;
    return true;
}

uint32_t OffsetOf(const MeshContext& c, uint32_t address)
{
    return address - c.blockAddress;
}

bool RelocateTables(MeshContext& c)
{
    CollisionMesh& m = *c.mesh;
    uint32_t* words[] = {&m.colourEntries,    &m.sections,   &m.secondTree,      &m.triangles,
                         &m.bspNodes,         &m.leafLists,  &m.lightTree.nodes, &m.lightTree.lightIndices,
                         &m.lightTree.lights, &m.neighbours, &m.script};
    for (uint32_t* word : words) {
        if (!Relocate(c, word))
            return Fail("a table offset lies outside the data block");
    }
    // mended: tables are read in place, so each must be aligned for its
    // records.
    struct {
        uint32_t table, align;
    } aligned[] = {{m.sections, alignof(TrackSection)},
                   {m.triangles, alignof(CollisionTriangle)},
                   {m.bspNodes, 2},
                   {m.leafLists, 2},
                   {m.secondTree, 2},
                   {m.neighbours, 2},
                   {m.script, 4}};
    for (auto a : aligned) {
        if (a.table % a.align != 0)
            return Fail("a table is not aligned for its records");
    }
    // mended: the triangle count and the section array are limited to what
    // the block holds, so no walk or query reads past it.
    uint64_t triangleBytes = static_cast<uint64_t>(m.triangleCount) * sizeof(CollisionTriangle);
    if (m.triangleCount != 0 && (m.triangles == 0 || OffsetOf(c, m.triangles) + triangleBytes > c.blockSize))
        return Fail("the triangle table runs past the data block");
    if (m.sections == 0) {
        m.sectionCount = 0;
    } else {
        uint32_t room = (c.blockSize - OffsetOf(c, m.sections)) / sizeof(TrackSection);
        if (m.sectionCount > room)
            m.sectionCount = room;
    }
    c.triangles = m.triangles ? console::ToHostAs<CollisionTriangle>(m.triangles) : nullptr;
    c.triangleCount = m.triangleCount;
    // mended: the tables written after the load must not lie over the mesh's
    // record or the triangle table, which the checks below vouch for: a
    // section array over the record's table words once turned a checked
    // light tree's address into one outside console memory.
    const uint64_t recordAt = console::ToConsole(c.mesh) - c.blockAddress;
    c.record = {recordAt, recordAt + sizeof(CollisionMesh)};
    if (m.sections != 0)
        c.sectionArray = {OffsetOf(c, m.sections),
                          OffsetOf(c, m.sections) + uint64_t{m.sectionCount} * sizeof(TrackSection)};
    if (m.script != 0)
        c.script = {OffsetOf(c, m.script),
                    std::min<uint64_t>(OffsetOf(c, m.script) + kLongestScriptBytes, c.blockSize)};
    const BlockRange triangles = {m.triangles ? OffsetOf(c, m.triangles) : 0,
                                  m.triangles ? OffsetOf(c, m.triangles) + triangleBytes : 0};
    for (const BlockRange& written : {c.sectionArray, c.script}) {
        if (written.Overlaps(c.record) || written.Overlaps(triangles))
            return Fail("the sections or the script lie over the mesh's record or its triangles");
    }
    if (triangles.Overlaps(c.record))
        return Fail("the triangle table lies over the mesh's record");
    return true;
}

uint16_t ReadU16(const MeshContext& c, uint64_t offset)
{
    uint16_t value;
    std::memcpy(&value, c.block + offset, 2);
    return value;
}

// Marks every triangle a node of the tree names. mended: the walk is an
// explicit stack with a visit budget and every node is checked to lie in the
// block, so a tree with loops or stray references fails instead of running
// for ever or reading past the block.
bool MarkTree(MeshContext& c, uint32_t table, uint16_t endReference)
{
    if (table == 0)
        return true;
    uint64_t tableOffset = OffsetOf(c, table);
    uint64_t budget = c.blockSize / 6 + 1;
    std::vector<uint16_t> pending{0};
    while (!pending.empty()) {
        uint16_t reference = pending.back();
        pending.pop_back();
        if (reference >= endReference)
            continue;
        uint64_t node = tableOffset + 2ull * reference;
        if (node + 6 > c.blockSize)
            return Fail("a tree node lies outside the data block");
        if (budget-- == 0)
            return Fail("a tree visits more nodes than the block can hold");
        uint16_t triangle = ReadU16(c, node);
        if (triangle >= c.triangleCount)
            return Fail("a tree node names a triangle that does not exist");
        c.triangles[triangle].routes |= kTriangleInTree;
        pending.push_back(ReadU16(c, node + 4));
        pending.push_back(ReadU16(c, node + 2));
    }
    return true;
}

bool InUse(const CollisionTriangle& t)
{
    return (t.routes & g_RouteMask) != 0 || (t.routes & kTriangleInTree) != 0;
}

// The file holds each triangle's vertex block as the difference from the one
// before; a triangle in use must name an existing block.
bool AccumulateBlocks(MeshContext& c)
{
    uint16_t running = 0;
    for (uint32_t i = 0; i < c.triangleCount; ++i) {
        CollisionTriangle& t = c.triangles[i];
        running = static_cast<uint16_t>((running + (t.block & kBlockIndexBits)) & kBlockIndexBits);
        t.block = running;
        if (InUse(t) && running >= c.blockCount)
            return Fail("a triangle names a vertex block that does not exist");
    }
    return true;
}

// Renumbers the normal indices in use densely, in order of first use.
uint32_t NumberNormals(MeshContext& c)
{
    std::vector<uint16_t> renumber(0x10000, kUnusedNormal);
    uint32_t count = 0;
    for (uint32_t i = 0; i < c.triangleCount; ++i) {
        CollisionTriangle& t = c.triangles[i];
        if (!InUse(t)) {
            t.normal = kUnusedNormal;
            continue;
        }
        if (renumber[t.normal] == kUnusedNormal)
            renumber[t.normal] = static_cast<uint16_t>(count++);
        t.normal = renumber[t.normal];
    }
    return count;
}

bool VertexPosition(const MeshContext& c, uint16_t blockIndex, int vertex, double out[3])
{
    if (vertex >= c.blockVertexCounts[blockIndex])
        return false;
    const VertexBlock& block = console::ToHostAs<VertexBlock>(c.mesh->vertexBlocks)[blockIndex];
    uint32_t address = block.vertices & ~kVertexBlockCompact;
    int16_t xyz[3];
    if (block.vertices & kVertexBlockCompact)
        std::memcpy(xyz, console::ToHostAs<uint8_t>(address) + 6 * vertex, sizeof xyz);
    else
        std::memcpy(xyz, console::ToHostAs<uint8_t>(address) + sizeof(Vtx) * vertex, sizeof xyz);
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<double>(xyz[k]) + block.origin[k];
    return true;
}

// The positions of the triangle's vertices a, b, c; false when its block
// does not hold one of them.
bool TriangleVertices(const MeshContext& c, const CollisionTriangle& t, double p[3][3])
{
    for (int v = 0; v < 3; ++v) {
        if (!VertexPosition(c, t.block, (t.vertices >> (5 * v)) & 31, p[v]))
            return false;
    }
    return true;
}

// Unit normal of the triangle; a degenerate one gets (0, 0, 0), which no
// query ever counts as touched.
void TriangleNormal(const double p[3][3], float out[3])
{
    double e1[3], e2[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = p[1][k] - p[0][k];
        e2[k] = p[2][k] - p[0][k];
    }
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                   e1[0] * e2[1] - e1[1] * e2[0]};
    double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k)
        out[k] = length > 0 ? static_cast<float>(n[k] / length) : 0.0f;
}

// The 2D axes of the inside test drop the normal's dominant axis.
uint8_t AxisBits(const float n[3])
{
    float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    if (ax >= ay && ax >= az)
        return kTriangleFirstAxisY;  // y, z
    if (ay >= az)
        return 0;                 // x, z
    return kTriangleSecondAxisY;  // x, y
}

void MirrorTriangle(CollisionTriangle& t)
{
    uint16_t a = t.vertices & 31;
    uint16_t b = (t.vertices >> 5) & 31;
    t.vertices = static_cast<uint16_t>((t.vertices & ~0x3FF) | b | a << 5);
    // With x among the test's axes the flipped x undoes the swapped winding.
    if (t.type & kTriangleFirstAxisY)
        t.type ^= kTriangleWinding;
}

}  // namespace

// Whether `bytes` at the offset stay as they were checked: nothing written
// after the load lies over them.
bool Settled(const MeshContext& c, uint64_t offset, uint64_t bytes)
{
    const uint64_t end = offset + bytes;
    return !c.record.Overlaps(offset, end) && !c.sectionArray.Overlaps(offset, end) &&
           !c.script.Overlaps(offset, end);
}

// Whether the light tree's u16 words at index `word` of a table, and
// `count` - 1 more after it, lie in the block where nothing rewrites them.
bool TreeWordInBlock(const MeshContext& c, uint32_t table, uint64_t word, uint64_t count = 1)
{
    if (table == 0 || OffsetOf(c, table) + 2 * (word + count) > c.blockSize)
        return false;
    return Settled(c, OffsetOf(c, table) + 2 * word, 2 * count);
}

// Checks every node the light tree can reach: each plane a triangle in use
// (so its vertex and normal exist), each leaf's light list and lights inside
// the block, and no loop. The object lighting walks it unchecked.
bool LightTreeSound(const MeshContext& c)
{
    const CollisionMesh& m = *c.mesh;
    const uint32_t nodes = m.lightTree.nodes, list = m.lightTree.lightIndices, lights = m.lightTree.lights;
    if (list % 2 != 0 || lights % 4 != 0)
        return false;
    uint64_t budget = c.blockSize / 6 + 1;
    std::vector<uint32_t> pending{0};
    while (!pending.empty()) {
        const uint32_t node = pending.back();
        pending.pop_back();
        if (budget-- == 0 || !TreeWordInBlock(c, nodes, node, 3))
            return false;
        const uint16_t plane = ReadU16(c, OffsetOf(c, nodes) + 2ull * node);
        if (plane >= c.triangleCount || c.triangles[plane].normal == kUnusedNormal)
            return false;
        for (uint32_t at = node + 1; at <= node + 2; ++at) {
            const uint16_t child = ReadU16(c, OffsetOf(c, nodes) + 2ull * at);
            if ((child & 0x8000) == 0) {
                pending.push_back(child);
                continue;
            }
            if (!TreeWordInBlock(c, nodes, at + 2))
                return false;
            const uint32_t count = child & 0x7FFF;
            const uint16_t first = ReadU16(c, OffsetOf(c, nodes) + 2ull * (at + 2));
            if (count == 0)
                continue;
            if (!TreeWordInBlock(c, list, first, count))
                return false;
            for (uint32_t i = 0; i < count; ++i) {
                const uint16_t light = ReadU16(c, OffsetOf(c, list) + 2ull * (first + i));
                if (lights == 0 || OffsetOf(c, lights) + 20ull * (light + 1) > c.blockSize)
                    return false;
            }
        }
    }
    return true;
}

bool ComputeTrackNormals(CollisionMesh* mesh, uint8_t* block, uint32_t blockSize,
                         const uint8_t* blockVertexCounts, uint32_t blockCount)
{
    MeshContext c{
        mesh, block, blockSize, console::ToConsole(block), blockVertexCounts, blockCount, nullptr, 0,
        {},   {},    {}};
    if (!RelocateTables(c))
        return false;
    for (uint32_t i = 0; i < c.triangleCount; ++i)
        c.triangles[i].routes &= static_cast<uint8_t>(~kTriangleInTree);
    if (!MarkTree(c, mesh->bspNodes, kLeafReference) || !MarkTree(c, mesh->secondTree, kSecondTreeEnd))
        return false;
    if (!AccumulateBlocks(c))
        return false;

    uint32_t count = NumberNormals(c);
    uint64_t bytes = 12ull * count;
    if (bytes + kArenaAlign > (g_BankTop > g_ArenaPtr ? g_BankTop - g_ArenaPtr : 0))
        return Fail("no room for the normals");
    auto* normals = static_cast<float*>(ArenaAlloc(static_cast<uint32_t>(bytes)));
    mesh->normals = console::ToConsole(normals);
    mesh->normalCount = count;
    DebugPrintf("%d normals\n", static_cast<int>(count));

    std::vector<bool> computed(count, false);
    for (uint32_t i = 0; i < c.triangleCount; ++i) {
        CollisionTriangle& t = c.triangles[i];
        if (t.normal == kUnusedNormal)
            continue;
        if (g_MirrorTrack)
            MirrorTriangle(t);
        // mended: every triangle in use is checked, not only the first of
        // each normal, since the queries read all their vertices.
        double p[3][3];
        if (!TriangleVertices(c, t, p))
            return Fail("a triangle names a vertex its block does not hold");
        float* n = normals + 3 * t.normal;
        if (!computed[t.normal]) {
            TriangleNormal(p, n);
            computed[t.normal] = true;
        }
        t.type = static_cast<uint8_t>((t.type & ~(kTriangleFirstAxisY | kTriangleSecondAxisY)) | AxisBits(n));
    }
    // mended: a light tree naming planes, lists or lights the block does not
    // hold, or looping, is left out (logged): the track lights its objects
    // from its grid instead of reading past the block.
    if (mesh->lightTree.nodes != 0 && !LightTreeSound(c)) {
        DebugPrintf("ComputeTrackNormals: the light tree is damaged; left out\n");
        mesh->lightTree.nodes = 0;
    }
    return true;
}
