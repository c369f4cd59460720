/*
 * Runs swept-sphere, ray and point-vector queries against the collision mesh of each track piece,
 * and rewrites the query's end point b wherever a surface stops or pushes it. For each piece the
 * ends are moved into the piece's space and its BSP tree is walked. Every triangle held in a node
 * or a leaf is tested for the current shape, and a sphere contact also spreads into neighbouring
 * triangles. All helpers share the one global g_Query, so Begin must set the shape and hit first,
 * and LoadInstance must load the mesh tables before each walk. Tested triangles are flagged in
 * their block field and unflagged by ClearMarks after each instance.
 */
#include "race/collision.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "race/bike_record.h"
#include "race/collision_mesh.h"
#include "race/race_setup.h"
#include "race/track_geometry.h"

namespace {

// A node reference below this value is the position of a child node. From this value up, it is a
// leaf list of (reference - 0xFE00) triangles.
constexpr uint16_t kEmptyLeaf = 0xFE00;
// The low 15 bits of a triangle's block field index its vertex block. The top bit flags it as
// tested in the current walk.
constexpr uint16_t kBlockBits = 0x7FFF;
constexpr uint16_t kMarkBit = 0x8000;
constexpr int kCachedDepth = 5;

// mended: the walks are bounded, so a tree or piece list that loops (or is
// deeper than any real one) ends the walk instead of hanging the race.
constexpr int kMaxTreeDepth = 64;
// Visits are counted per instance, since LoadInstance resets them.
constexpr int kTreeVisitBudget = 8192;
constexpr int kMaxInstances = 256;

enum class Shape { kSphere, kRay, kPointVector, kPointVectorGround };

// a is the start of the move and b its end, which the tests push in place. push14 and pushOther
// sum the sphere pushes of one instance in instance space, split by surface type. crossed records
// whether any point-vector crossing was found.
struct QueryContext {
    Shape shape;
    const float* a;
    float* b;
    float r;
    CollisionHit* hit;
    float* out;
    CollisionMesh* mesh;
    CollisionTriangle* triangles;
    uint32_t triangleCount;
    const VertexBlock* blocks;
    const float* normals;
    uint32_t normalCount;
    const uint16_t* nodes;
    const uint16_t* leaves;
    const int16_t* neighbourTable;
    const Mtx* vectorMatrix;
    CollisionTriangle* marks[kCollisionMarkListSize];
    int markCount;
    float push14[3];
    float pushOther[3];
    int depth;
    int visits;
    bool crossed;
};

QueryContext g_Query;

template <typename T> T* Table(uint32_t address)
{
    return address ? console::ToHostAs<T>(address) : nullptr;
}

// A missing triangle or normal table gives a count of 0, so LoadFace rejects every index of that
// instance.
void LoadInstance(CollisionMesh* mesh)
{
    QueryContext& q = g_Query;
    q.mesh = mesh;
    q.triangles = Table<CollisionTriangle>(mesh->triangles);
    q.triangleCount = q.triangles ? mesh->triangleCount : 0;
    q.blocks = Table<const VertexBlock>(mesh->vertexBlocks);
    q.normals = Table<const float>(mesh->normals);
    q.normalCount = q.normals ? mesh->normalCount : 0;
    q.nodes = Table<const uint16_t>(mesh->bspNodes);
    q.leaves = Table<const uint16_t>(mesh->leafLists);
    q.neighbourTable = Table<const int16_t>(mesh->neighbours);
    q.vectorMatrix = &mesh->vectorToWorld;
    q.markCount = 0;
    q.visits = 0;
    for (int k = 0; k < 3; ++k)
        q.push14[k] = q.pushOther[k] = 0;
}

// Only triangles on the list carry the flag, because MarkForWalk does not flag any triangle once
// the list is full. Clearing the list therefore leaves no flag behind.
void ClearMarks()
{
    for (int i = 0; i < g_Query.markCount; ++i)
        g_Query.marks[i]->block &= kBlockBits;
    g_Query.markCount = 0;
}

// The triangle's plane and vertices in instance space.
struct Face {
    CollisionTriangle* t;
    const VertexBlock* block;
    float n[3];
    float v[3][3];
    int type;
};

// mended: a triangle the loader did not prepare (its normal unused) or whose
// tables are missing is never tested, so stray data is not read.
bool LoadFace(uint32_t index, Face* f)
{
    const QueryContext& q = g_Query;
    if (index >= q.triangleCount || !q.blocks)
        return false;
    CollisionTriangle* t = &q.triangles[index];
    if (t->normal >= q.normalCount)
        return false;
    f->t = t;
    f->block = &q.blocks[t->block & kBlockBits];
    f->type = t->type & 31;
    std::memcpy(f->n, q.normals + 3 * t->normal, sizeof f->n);
    uint32_t address = f->block->vertices & ~kVertexBlockCompact;
    const uint8_t* data = Table<const uint8_t>(address);
    if (!data)
        return false;
    uint32_t stride = (f->block->vertices & kVertexBlockCompact) ? 6 : sizeof(Vtx);
    for (int v = 0; v < 3; ++v) {
        int16_t xyz[3];
        std::memcpy(xyz, data + stride * ((t->vertices >> (5 * v)) & 31), sizeof xyz);
        // mended: the sum is taken in 64 bits; a damaged track's origin near
        // the 32-bit limit overflowed it while the course loaded.
        for (int k = 0; k < 3; ++k)
            f->v[v][k] = static_cast<float>(int64_t{xyz[k]} + f->block->origin[k]);
    }
    return true;
}

// Signed plane value of p: positive on the side the normal faces.
float Distance(const Face& f, const float p[3])
{
    float d[3] = {p[0] - f.v[0][0], p[1] - f.v[0][1], p[2] - f.v[0][2]};
    return Dot3(d, f.n);
}

// The three edge cross products (a-b, b-c, c-a) of the vertices taken
// relative to p, on the two axes the triangle's type byte names.
void EdgeCrosses(const Face& f, const float p[3], float cross[3])
{
    int u = (f.t->type & kTriangleFirstAxisY) ? 1 : 0;
    int w = (f.t->type & kTriangleSecondAxisY) ? 1 : 2;
    float du[3], dw[3];
    for (int v = 0; v < 3; ++v) {
        du[v] = f.v[v][u] - p[u];
        dw[v] = f.v[v][w] - p[w];
    }
    for (int e = 0; e < 3; ++e) {
        int next = (e + 1) % 3;
        cross[e] = du[e] * dw[next] - dw[e] * du[next];
    }
}

// The winding bit flips which sign counts as outside. A cross of exactly 0, a point on the edge
// line, counts as inside.
bool OutsideEdge(const Face& f, float cross)
{
    return (f.t->type & kTriangleWinding) ? cross < 0 : cross > 0;
}

bool Inside(const Face& f, const float p[3])
{
    float cross[3];
    EdgeCrosses(f, p, cross);
    return !OutsideEdge(f, cross[0]) && !OutsideEdge(f, cross[1]) && !OutsideEdge(f, cross[2]);
}

// The point where the move meets the plane, or the foot of b when b stops
// short of it.
void ContactPoint(const Face& f, const float a[3], const float b[3], float dA, float dB, float p[3])
{
    for (int k = 0; k < 3; ++k)
        p[k] = dB < 0 ? b[k] - (b[k] - a[k]) * dB / (dB - dA) : b[k] - f.n[k] * dB;
}

// typeMask gets one bit per surface type touched, and topType keeps the highest type touched.
void Touch(const Face& f)
{
    CollisionHit* hit = g_Query.hit;
    hit->typeMask |= 1u << f.type;
    if (f.type > hit->topType)
        hit->topType = f.type;
}

// The route test and the mark of the BSP walks; false when the triangle is
// skipped.
bool MarkForWalk(CollisionTriangle* t, bool leafTriangle)
{
    if (leafTriangle && (t->block & kMarkBit))
        return false;
    if ((t->routes & g_RouteMask) == 0)
        return false;
    QueryContext& q = g_Query;
    if (q.markCount < kCollisionMarkListSize) {
        t->block |= kMarkBit;
        q.marks[q.markCount++] = t;
    }
    return true;
}

// The neighbour of triangle `index` across edge e (0..2), or -1.
int32_t Neighbour(uint32_t index, int e)
{
    const QueryContext& q = g_Query;
    const uint8_t* links = q.triangles[index].neighbour;
    int32_t offset;
    if (links[3] == 0) {
        offset = static_cast<int8_t>(links[e]);
    } else if (e == 0) {
        int16_t first;
        std::memcpy(&first, links, 2);
        offset = first;
    } else {
        if (!q.neighbourTable)
            return -1;
        uint32_t entry = links[2] + (links[3] - 1u) * 256u;
        offset = q.neighbourTable[2 * entry + (e - 1)];
    }
    if (offset == 0)
        return -1;
    int64_t target = static_cast<int64_t>(index) + offset;
    // mended: a link past either end of the triangle table is no neighbour.
    if (target < 0 || target >= q.triangleCount)
        return -1;
    return static_cast<int32_t>(target);
}

void AddScaled(float to[3], const float v[3], float s)
{
    for (int k = 0; k < 3; ++k)
        to[k] += v[k] * s;
}

// The swept-sphere test of one triangle; true when a solid surface pushed.
bool SphereFace(uint32_t index, const Face& f)
{
    QueryContext& q = g_Query;
    float r = q.r;
    float dB = Distance(f, q.b);
    float dA = Distance(f, q.a);
    if (!(dB < r && dA > 0))
        return false;
    float p[3];
    ContactPoint(f, q.a, q.b, dA, dB, p);
    if (!Inside(f, p))
        return false;

    bool solid = f.type != kSurfaceMarkA && f.type != kSurfaceMarkB && f.type != kSurfaceGhost &&
                 f.type != kSurfaceRayStop;
    if (solid) {
        float s[3] = {q.push14[0] + q.pushOther[0], q.push14[1] + q.pushOther[1],
                      q.push14[2] + q.pushOther[2]};
        bool slid = false;
        // When the face opposes the push this instance has already given, b slides along m, the
        // normal with its part along that push removed. Moving by (r - dB)/mn lifts b to r from
        // the plane without undoing the earlier push. Example: with n·u = -0.6, mn = 0.64, and dB
        // = 2 with r = 10 moves b 12.5 along m.
        if (Dot3(s, f.n) < 0) {
            float u[3] = {s[0], s[1], s[2]};
            SafeNormalise3(&u[0], &u[1], &u[2]);
            float m[3];
            float nu = Dot3(f.n, u);
            for (int k = 0; k < 3; ++k)
                m[k] = f.n[k] - nu * u[k];
            float mn = Dot3(m, f.n);
            // mended: a surface facing straight against the earlier push has
            // no crease to slide along (m is zero); it pushes plainly.
            if (mn > 1e-6f) {
                AddScaled(q.b, m, (r - dB) / mn);
                slid = true;
            }
        }
        if (!slid)
            AddScaled(q.b, f.n, r - dB);
        q.hit->triangle = static_cast<int32_t>(index);
        q.hit->mesh = q.mesh;
    }
    // Marker surfaces only record their triangle and block. The own-push type goes to push14 and
    // every other solid type to pushOther. Ray-stop surfaces are only touched.
    if (f.type == kSurfaceMarkA) {
        q.hit->type2Triangle = f.t;
        q.hit->type2Block = const_cast<VertexBlock*>(f.block);
    } else if (f.type == kSurfaceMarkB) {
        q.hit->type3Triangle = f.t;
        q.hit->type3Block = const_cast<VertexBlock*>(f.block);
    } else if (f.type == kSurfaceOwnPush) {
        AddScaled(q.push14, f.n, r - dB);
    } else if (solid) {
        AddScaled(q.pushOther, f.n, r - dB);
    }
    Touch(f);
    return solid;
}

// Neither the route mask nor the flags are checked here, so a triangle can be tested again. When
// the foot of b, as it stands after any push, lies outside an edge, only the first such neighbour
// is followed. Otherwise all three are.
bool NeighbourWalk(uint32_t index, int depth)
{
    Face f;
    if (!LoadFace(index, &f))
        return false;
    bool contact = SphereFace(index, f);
    if (depth <= 0)
        return contact;
    float dB = Distance(f, g_Query.b);
    float foot[3];
    for (int k = 0; k < 3; ++k)
        foot[k] = g_Query.b[k] - f.n[k] * dB;
    float cross[3];
    EdgeCrosses(f, foot, cross);
    for (int e = 0; e < 3; ++e) {
        if (OutsideEdge(f, cross[e])) {
            int32_t next = Neighbour(index, e);
            return (next >= 0 && NeighbourWalk(static_cast<uint32_t>(next), depth - 1)) || contact;
        }
    }
    for (int e = 0; e < 3; ++e) {
        int32_t next = Neighbour(index, e);
        if (next >= 0 && NeighbourWalk(static_cast<uint32_t>(next), depth - 1))
            contact = true;
    }
    return contact;
}

// The ray test of one triangle; true when a solid surface stopped it.
bool RayFace(uint32_t index, const Face& f)
{
    QueryContext& q = g_Query;
    float standoff = q.r;
    float dEnd = Distance(f, q.b);
    float dStart = Distance(f, q.a);
    if (!(dEnd < standoff && dStart > 0))
        return false;
    float p[3];
    ContactPoint(f, q.a, q.b, dStart, dEnd, p);
    if (!Inside(f, p))
        return false;
    bool solid = f.type != kSurfaceMarkA && f.type != kSurfaceMarkB && f.type != kSurfaceGhost;
    if (solid) {
        float local[3], world[3];
        for (int k = 0; k < 3; ++k)
            local[k] = (standoff - dEnd) * f.n[k];
        TransformPoint(q.vectorMatrix, local, world);
        AddScaled(q.hit->push, world, 1.0f);
        if (dStart <= standoff) {
            std::memcpy(q.b, q.a, 3 * sizeof(float));
        } else {
            // Example: with dStart 30, dEnd -10 and standoff 10, t = 0.5, so b is pulled back
            // halfway to where the ray is 10 from the plane.
            float t = (dStart - standoff) / (dStart - dEnd);  // dStart > standoff > dEnd
            for (int k = 0; k < 3; ++k)
                q.b[k] = q.a[k] + (q.b[k] - q.a[k]) * t;
        }
        q.hit->triangle = static_cast<int32_t>(index);
        q.hit->mesh = q.mesh;
    }
    Touch(f);
    return solid;
}

// Only a crossing from in front to on or behind the plane counts. The ground variant accepts only
// road, rough and own-push surfaces. b moves to the crossing, so later faces see only the
// shortened segment, and out sums each crossed world normal.
bool PointVectorFace(const Face& f)
{
    QueryContext& q = g_Query;
    if (q.shape == Shape::kPointVectorGround && f.type != kSurfaceRoad && f.type != kSurfaceRough &&
        f.type != kSurfaceOwnPush)
        return false;
    float dB = Distance(f, q.b);
    float dA = Distance(f, q.a);
    if (!(dB <= 0 && dA > 0))
        return false;
    float p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = q.b[k] - (q.b[k] - q.a[k]) * dB / (dB - dA);  // dB - dA < 0
    if (!Inside(f, p))
        return false;
    float world[3];
    TransformPoint(q.vectorMatrix, f.n, world);
    AddScaled(q.out, world, 1.0f);
    std::memcpy(q.b, p, sizeof p);
    q.crossed = true;
    return true;
}

// A solid sphere contact spreads into the three neighbours to g_Query.depth steps.
bool TestFace(uint32_t index, bool leafTriangle)
{
    Face f;
    if (!LoadFace(index, &f) || !MarkForWalk(f.t, leafTriangle))
        return false;
    switch (g_Query.shape) {
    case Shape::kSphere: {
        bool contact = SphereFace(index, f);
        if (contact) {
            for (int e = 0; e < 3; ++e) {
                int32_t next = Neighbour(index, e);
                if (next >= 0)
                    NeighbourWalk(static_cast<uint32_t>(next), g_Query.depth);
            }
        }
        return contact;
    }
    case Shape::kRay:
        return RayFace(index, f);
    default:
        return PointVectorFace(f);
    }
}

bool WalkNode(uint32_t position, int level);

// A child reference held in the node table at `at`.
bool WalkReference(uint32_t at, int level)
{
    const QueryContext& q = g_Query;
    uint16_t reference = q.nodes[at];
    if (reference < kEmptyLeaf)
        return WalkNode(reference, level + 1);
    uint32_t count = reference - kEmptyLeaf;
    if (count == 0 || !q.leaves)
        return false;
    uint32_t start = q.nodes[at + 2];
    bool contact = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (TestFace(q.leaves[start + i], true))
            contact = true;
    }
    return contact;
}

// The node's own triangle is tested first, and then its plane chooses the child: the one at +1 for
// the front and the one at +2 for the back.
bool WalkNode(uint32_t position, int level)
{
    QueryContext& q = g_Query;
    if (level > kMaxTreeDepth || ++q.visits > kTreeVisitBudget)
        return false;
    uint32_t index = q.nodes[position];
    bool contact = TestFace(index, false);
    Face f;
    if (!LoadFace(index, &f)) {
        // mended: a node without a usable plane cannot choose a side, so both
        // are walked.
        contact |= WalkReference(position + 1, level);
        contact |= WalkReference(position + 2, level);
        return contact;
    }
    // Point-vector shapes split on the plane itself. The sphere and the ray widen it by their
    // radius or standoff.
    float r = q.shape == Shape::kSphere || q.shape == Shape::kRay ? q.r : 0.0f;
    float dA = Distance(f, q.a);
    float dB = Distance(f, q.b);
    if (dA >= r) {
        contact |= WalkReference(position + 1, level);
        // A contact may have moved b, so its distance is read again before deciding whether b
        // still stays on the side already walked. Example: with r = 10, dA = 25 and dB = 12, only
        // the front child is walked.
        if (contact)
            dB = Distance(f, q.b);
        if (dB >= r)
            return contact;
        contact |= WalkReference(position + 2, level);
    } else {
        contact |= WalkReference(position + 2, level);
        if (contact)
            dB = Distance(f, q.b);
        if (dB <= -r)
            return contact;
        contact |= WalkReference(position + 1, level);
    }
    return contact;
}

// quirk: one coordinate of either end inside its widened slab is enough;
// the instance is not culled by the whole box.
bool NearBox(const CollisionMesh* mesh, const float a[3], const float b[3], float r)
{
    for (const float* p : {a, b}) {
        for (int k = 0; k < 3; ++k) {
            if (mesh->lower[k] - r <= p[k] && p[k] <= mesh->upper[k] + r)
                return true;
        }
    }
    return false;
}

// One instance test with a and b already in its space.
void TestInstance(CollisionMesh* mesh, const float a[3], float b[3])
{
    QueryContext& q = g_Query;
    bool boxed = q.shape == Shape::kSphere || q.shape == Shape::kRay;
    if (boxed && !NearBox(mesh, a, b, q.r))
        return;
    LoadInstance(mesh);
    q.a = a;
    q.b = b;
    if (q.nodes)
        WalkNode(0, 0);
    ClearMarks();
}

// The neighbour walk is 3 steps deep in placed-start mode or with one player, 2 with two players,
// and 1 otherwise.
int WalkDepth()
{
    if (g_PlacedStartMode || g_NumPlayers == 1)
        return 3;
    return g_NumPlayers == 2 ? 2 : 1;
}

// Own-push sums go into hit->push and all other solid pushes into hit->wallPush, both turned to
// world space by the instance's matrix.
void AddAccumulatorsToHit()
{
    QueryContext& q = g_Query;
    float world[3];
    TransformPoint(q.vectorMatrix, q.push14, world);
    AddScaled(q.hit->push, world, 1.0f);
    TransformPoint(q.vectorMatrix, q.pushOther, world);
    AddScaled(q.hit->wallPush, world, 1.0f);
}

CollisionMesh* InstanceMesh(const TrackPieceNode* node)
{
    const TrackPieceRecord* record = node->record ? node->record.get() : nullptr;
    return record && record->mesh ? record->mesh.get() : nullptr;
}

// Runs the set-up query over every instance.
void RunInstances(const float a[3], float b[3])
{
    QueryContext& q = g_Query;
    int instances = 0;
    bool first = true;
    for (TrackPieceNode* node = g_TrackPieces; node && instances < kMaxInstances;
         node = node->next ? node->next.get() : nullptr, ++instances) {
        CollisionMesh* mesh = InstanceMesh(node);
        if (!mesh)
            continue;
        // The matrix and the sums are set before the box test, so a culled instance adds zero
        // through AddAccumulatorsToHit.
        q.vectorMatrix = &mesh->vectorToWorld;
        for (int k = 0; k < 3; ++k)
            q.push14[k] = q.pushOther[k] = 0;
        // The first piece with a mesh takes a and b as given, untransformed. Later pieces move a
        // through worldToInstancePrev and b through worldToInstance.
        if (first) {
            first = false;
            TestInstance(mesh, a, b);
        } else {
            float localA[3], localB[3], before[3];
            TransformPoint(&mesh->worldToInstancePrev, a, localA);
            TransformPoint(&mesh->worldToInstance, b, localB);
            Copy3(localB, before);
            TestInstance(mesh, localA, localB);
            // mended: "move the rewritten B back" goes only for an end the
            // piece moved; the round trip through a turning piece's two
            // matrices shifted every query's end by rounding, far from the
            // piece too, and the riders drifted.
            if (localB[0] != before[0] || localB[1] != before[1] || localB[2] != before[2])
                TransformPoint(&mesh->instanceToWorld, localB, b);
        }
        if (q.shape == Shape::kSphere)
            AddAccumulatorsToHit();
    }
}

// keepMesh keeps the mesh for the cached query, while everything else is cleared for the next
// walk.
void ClearSphereHit(CollisionHit* hit, bool keepMesh)
{
    CollisionMesh* mesh = hit->mesh;
    for (int k = 0; k < 3; ++k)
        hit->push[k] = hit->wallPush[k] = 0;
    hit->topType = -1;
    hit->typeMask = 0;
    hit->triangle = -1;
    hit->type2Triangle = nullptr;
    hit->type3Triangle = nullptr;
    hit->mesh = keepMesh ? mesh : nullptr;
}

void Begin(Shape shape, float r, CollisionHit* hit, float* out)
{
    g_Query.shape = shape;
    g_Query.r = r;
    g_Query.hit = hit;
    g_Query.out = out;
    g_Query.depth = WalkDepth();
    g_Query.crossed = false;
}

// The touches go to a scratch hit that is then dropped. The result is 1 when any crossing was
// found.
int32_t PointVectorQuery(Shape shape, const float a[3], float b[3], float out[3])
{
    CollisionHit scratch{};
    out[0] = out[1] = out[2] = 0;
    Begin(shape, 0, &scratch, out);
    RunInstances(a, b);
    return g_Query.crossed ? 1 : 0;
}

}  // namespace

void CollideSweptSphere(const float a[3], float b[3], int32_t radius, CollisionHit* hit)
{
    ClearSphereHit(hit, false);
    Begin(Shape::kSphere, static_cast<float>(radius), hit, nullptr);
    RunInstances(a, b);
    // hit->push ends as the total push, while wallPush keeps the push of the non-own-push surfaces
    // alone.
    AddScaled(hit->push, hit->wallPush, 1.0f);
}

// Returns 0 when the neighbour walk from the cached triangle found a solid contact, and 1 when the
// full query ran. The cached walk skips the box and route tests. A successful walk stores its
// triangle for the next call.
uint32_t CollideSweptSphereCached(const float a[3], float b[3], int32_t radius, CollisionHit* hit)
{
    int32_t cached = hit->triangle;
    CollisionMesh* mesh = hit->mesh;
    // mended: a cache without its mesh, or naming a triangle the mesh does
    // not have, runs the full query instead of reading past the table.
    if (cached < 0 || !mesh || static_cast<uint32_t>(cached) >= mesh->triangleCount) {
        CollideSweptSphere(a, b, radius, hit);
        return 1;
    }
    ClearSphereHit(hit, true);
    Begin(Shape::kSphere, static_cast<float>(radius), hit, nullptr);
    LoadInstance(mesh);
    float localA[3], localB[3];
    TransformPoint(&mesh->worldToInstancePrev, a, localA);
    TransformPoint(&mesh->worldToInstance, b, localB);
    g_Query.a = localA;
    g_Query.b = localB;
    // b is rewritten through instanceToWorld even without contact, so a full query that follows
    // starts from that rewritten b.
    bool contact = NeighbourWalk(static_cast<uint32_t>(cached), kCachedDepth);
    AddAccumulatorsToHit();
    TransformPoint(&mesh->instanceToWorld, localB, b);
    if (contact) {
        AddScaled(hit->push, hit->wallPush, 1.0f);
        return 0;
    }
    CollideSweptSphere(a, b, radius, hit);
    return 1;
}

// A zero-length ray leaves the hit cleared. Ray pushes go straight into hit->push in world space.
void CollideRay(const float p0[3], float p1[3], int32_t standoff, CollisionHit* hit)
{
    hit->push[0] = hit->push[1] = hit->push[2] = 0;
    hit->topType = -1;
    hit->typeMask = 0;
    hit->triangle = -1;
    hit->mesh = nullptr;
    if (p0[0] == p1[0] && p0[1] == p1[1] && p0[2] == p1[2])
        return;
    Begin(Shape::kRay, static_cast<float>(standoff), hit, nullptr);
    RunInstances(p0, p1);
}

int32_t CollidePointVector(const float a[3], float b[3], float out[3])
{
    return PointVectorQuery(Shape::kPointVector, a, b, out);
}

int32_t CollidePointVectorGround(const float a[3], float b[3], float out[3])
{
    return PointVectorQuery(Shape::kPointVectorGround, a, b, out);
}
