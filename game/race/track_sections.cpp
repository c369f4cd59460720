// The section walks: the nearest-section search and the load-time pass.
//
// Both walk the track group by group. A walk of the group of section s runs
// from s forward (i + 1, or on through a jump record) until the next record
// ends the list or the walk comes back to s; before a section whose link
// names another group it first walks that group, so every group reachable
// from the start is walked once (32 visited flags, so at most 32 deep).
#include <cmath>
#include <vector>

#include "common/vector_math.h"
#include "console/debug_print.h"
#include "frontend/game_data.h"
#include "race/collision.h"
#include "race/collision_mesh.h"
#include "race/race_setup.h"
#include "race/track_geometry.h"
#include "race/track_section.h"
#include "world/scenes/track_anims.h"

namespace {

constexpr float kFarAway = 4.0e12f;
constexpr int32_t kClearanceStandOff = 20;
constexpr float kClearanceReach = 500.0f;
constexpr float kClearanceStep = 4.0f;
constexpr float kCarrierReach = 50.0f;
constexpr int32_t kClearanceMargin = 18;
// mended: the climb out of a ceiling is bounded; a section buried in solid
// geometry would otherwise step upwards for ever.
constexpr int kMaxClearanceSteps = 256;
constexpr uint16_t kRouteBits = 0x1C;

struct Sections {
    TrackSection* s = nullptr;
    uint32_t count = 0;

    bool Valid(uint32_t i) const { return i < count; }
    uint16_t Link(uint32_t i) const { return s[i].link; }
    int Group(uint32_t i) const { return SectionGroup(s[i]); }
    // A link that names a section of another group (not a jump or an end).
    bool Branches(uint32_t i) const
    {
        uint16_t link = Link(i);
        return link != i && !(link & kSectionJump) && Valid(link);
    }
};

// The next section of the walk from `start` after i, or -1 when the walk
// ends. mended: a link outside the array ends the walk.
int32_t WalkNext(const Sections& sec, uint32_t start, uint32_t i)
{
    uint32_t next = i + 1;
    if (!sec.Valid(next))
        return -1;
    uint16_t link = sec.Link(next);
    if (link == kSectionEndOfList)
        return -1;
    if (link & kSectionJump) {
        next = link & 0x7FFF;
        if (!sec.Valid(next))
            return -1;
    }
    return next == start ? -1 : static_cast<int32_t>(next);
}

// Calls visit(i) for each section of the walk from start. mended: the walk
// stops after as many steps as there are records, so links that loop without
// passing the start again cannot hold it for ever.
template <typename Visit> void WalkGroup(const Sections& sec, uint32_t start, Visit visit)
{
    int32_t i = static_cast<int32_t>(start);
    for (uint32_t steps = 0; i >= 0 && steps < sec.count; ++steps) {
        visit(static_cast<uint32_t>(i));
        i = WalkNext(sec, start, static_cast<uint32_t>(i));
    }
}

Sections LoadedSections()
{
    Sections sec;
    sec.s = TrackSections();
    sec.count = sec.s ? TrackSectionCount() : 0;
    return sec;
}

Sections BlockSections(CollisionMesh* block)
{
    Sections sec;
    if (block && block->sections != 0 && block->sectionCount != 0) {
        sec.s = console::ToHostAs<TrackSection>(block->sections);
        sec.count = block->sectionCount;
    }
    return sec;
}

struct Search {
    const Sections& sec;
    uint32_t visited = 0;
    float x, y, z;
    float best = kFarAway;
    int32_t bestIndex = -1;
};

void SearchGroup(Search& search, uint32_t start)
{
    const Sections& sec = search.sec;
    search.visited |= 1u << sec.Group(start);
    WalkGroup(sec, start, [&](uint32_t i) {
        if (sec.Branches(i) && !(search.visited & (1u << sec.Group(sec.Link(i)))))
            SearchGroup(search, sec.Link(i));
        if (!SectionOnRoute(sec.s[i]))
            return;
        const int32_t* p = sec.s[i].position;
        float dx = search.x - static_cast<float>(p[0]);
        float dy = search.y - static_cast<float>(p[1]);
        float dz = search.z - static_cast<float>(p[2]);
        float d = dx * dx + dy * dy + dz * dz;
        if (d < search.best) {
            search.best = d;
            search.bestIndex = static_cast<int32_t>(i);
        }
    });
}

// The first section from 1 on whose link jumps or ends, or whose lap
// position is 0; 0 when that section's link has bit 15 set.
uint32_t StartSection(const Sections& sec)
{
    for (uint32_t i = 1; i < sec.count; ++i) {
        if (sec.Link(i) & kSectionJump)
            return 0;
        if (sec.s[i].lapPosition == 0)
            return i;
    }
    return sec.count > 1 ? 1 : 0;
}

struct Preparation {
    const Sections& sec;
    CollisionMesh* firstMesh;
    uint32_t visited = 0;
    std::vector<bool> prepared;
    bool markedPieceRemoved = false;
};

void Float3(const int32_t in[3], float out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>(in[k]);
}

// Up at section i: square to the way on, against the section's gravity.
void SectionUp(const Sections& sec, uint32_t i, float up[3])
{
    float here[3], d[3] = {0, 0, 1};
    Float3(sec.s[i].position, here);
    int32_t next = WalkNext(sec, static_cast<uint32_t>(-1), i);
    if (next >= 0) {
        float there[3];
        Float3(sec.s[next].position, there);
        for (int k = 0; k < 3; ++k)
            d[k] = there[k] - here[k];
    }
    float g[3] = {static_cast<float>(sec.s[i].gravity[0]), static_cast<float>(sec.s[i].gravity[1]),
                  static_cast<float>(sec.s[i].gravity[2])};
    float dg[3];
    CrossProduct(d, g, dg);
    CrossProduct(d, dg, up);
    SafeNormalise3(&up[0], &up[1], &up[2]);
}

float Along(const float up[3], const float from[3], const float to[3])
{
    return up[0] * (to[0] - from[0]) + up[1] * (to[1] - from[1]) + up[2] * (to[2] - from[2]);
}

// Clearance above the section and the mesh under it.
void MeasureSection(Preparation& prep, uint32_t i)
{
    TrackSection& section = prep.sec.s[i];
    float up[3], p[3], end[3];
    SectionUp(prep.sec, i, up);
    Float3(section.position, p);
    CollisionHit hit;
    float c = 0;
    for (int step = 0; step < kMaxClearanceSteps; ++step) {
        for (int k = 0; k < 3; ++k)
            end[k] = p[k] + kClearanceReach * up[k];
        CollideRay(p, end, kClearanceStandOff, &hit);
        c = Along(up, p, end);
        if (c > 0)
            break;
        for (int k = 0; k < 3; ++k)
            p[k] += kClearanceStep * up[k];
    }
    // mended: positions from a damaged file can put c far outside any int,
    // where the conversion is undefined; it is held to the field's range.
    if (!(c > -65536.0f))
        c = -65536.0f;
    if (c > 65536.0f)
        c = 65536.0f;
    int32_t clearance = static_cast<int32_t>(c) + kClearanceMargin;
    section.clearance = static_cast<uint16_t>(clearance < 0 ? 0 : clearance > 0xFFFF ? 0xFFFF : clearance);

    float down[3];
    for (int k = 0; k < 3; ++k)
        down[k] = p[k] - kCarrierReach * up[k];
    CollideRay(end, down, kClearanceStandOff, &hit);
    section.carrier.set(hit.mesh != prep.firstMesh ? hit.mesh : nullptr);
}

// Every section of i's list loses its route, clearance and carrier.
void ClearSectionList(const Sections& sec, uint32_t i)
{
    uint32_t first = i;
    while (first > 0 && sec.Link(first - 1) != kSectionEndOfList)
        --first;
    for (uint32_t j = first; sec.Valid(j) && sec.Link(j) != kSectionEndOfList; ++j) {
        sec.s[j].clearance = kNoClearance;
        sec.s[j].carrier.addr = 0;
        sec.s[j].flags &= static_cast<uint16_t>(~kRouteBits);
    }
}

void PrepareSection(Preparation& prep, uint32_t i)
{
    TrackSection& section = prep.sec.s[i];
    section.lapPosition = section.variantLapPosition[((g_TrackVariant % 3) + 3) % 3];
    if (g_MirrorTrack) {
        section.position[0] = static_cast<int32_t>(0u - static_cast<uint32_t>(section.position[0]));
        section.gravity[0] = static_cast<int16_t>(-section.gravity[0]);
    }
    // quirk: with animated track objects present the file's clearance and
    // carrier stand as they are.
    if (g_TrackAnimList)
        return;
    if (!SectionOnRoute(section)) {
        section.clearance = kNoClearance;
        section.carrier.addr = 0;
        return;
    }
    MeasureSection(prep, i);
    CollisionMesh* carrier = section.carrier.get();
    bool recordMode = g_GameMode == 1 || g_GameMode == 2;
    if (recordMode && carrier && carrier->marker == kRemovablePieceMarker && !prep.markedPieceRemoved) {
        prep.markedPieceRemoved = true;
        ClearSectionList(prep.sec, i);
        RemoveMarkedPiece(carrier);
    }
}

void PrepareSectionGroup(Preparation& prep, uint32_t start)
{
    const Sections& sec = prep.sec;
    prep.visited |= 1u << sec.Group(start);
    WalkGroup(sec, start, [&](uint32_t i) {
        if (sec.Branches(i)) {
            uint16_t link = sec.Link(i);
            bool startsList = link > 0 && sec.Link(link - 1u) == kSectionEndOfList;
            if (startsList && !(prep.visited & (1u << sec.Group(link))))
                PrepareSectionGroup(prep, link);
        }
        // A section reached twice (links that cross lists) is prepared once,
        // so mirroring cannot undo itself.
        if (prep.prepared[i])
            return;
        prep.prepared[i] = true;
        PrepareSection(prep, i);
    });
}

}  // namespace

bool SectionOnRoute(const TrackSection& section)
{
    return (section.flags & (g_RouteMask << 2)) != 0;
}

TrackSection* TrackSections()
{
    if (!g_Track || !g_Track->mesh)
        return nullptr;
    return BlockSections(g_Track->mesh.get()).s;
}

uint32_t TrackSectionCount()
{
    if (!g_Track || !g_Track->mesh)
        return 0;
    return BlockSections(g_Track->mesh.get()).count;
}

int32_t FindNearestSection(float x, float y, float z)
{
    Sections sec = LoadedSections();
    if (sec.count == 0)
        return -1;
    Search search{sec, 0, x, y, z};
    uint32_t start = StartSection(sec);
    search.bestIndex = static_cast<int32_t>(start);
    SearchGroup(search, start);
    return search.bestIndex;
}

int32_t FindTrackSection(float x, float y, float z)
{
    return FindNearestSection(x, y, z);
}

void PrepareTrackSections(CollisionMesh* block)
{
    Sections sec = BlockSections(block);
    if (sec.count < 2)
        return;
    Preparation prep{sec, block, 0, std::vector<bool>(sec.count, false), false};
    PrepareSectionGroup(prep, 1);
}
