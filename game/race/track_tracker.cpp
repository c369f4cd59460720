/*
 * Follows a position along the loaded track's sections in two lanes, the current section and a
 * parallel one where the course forks. TrackTrackerUpdate walks each held lane with WalkLane,
 * forward or back through TrackNodeNext and TrackNodePrev, until the position lies between two
 * section planes. TrackSegmentLocate then fills that lane's centre, axes, fraction, lateral
 * offset, gravity and group. TrackTrackerChooseLane picks the lane whose gravity and extents are
 * returned. The tracker's progress keeps a lap count in its high 16 bits and the lap position in
 * its low 16; with no track loaded, NoTrack sets fixed downward gravity and empties both lanes.
 */
#include "race/track_tracker.h"

#include <cmath>

#include "common/vector_math.h"
#include "race/collision_mesh.h"
#include "race/track_section.h"

// Nonzero keeps RadialGravity from replacing a lane's interpolated gravity.
int32_t g_SuppressRadialGravity;

namespace {

// Section flag bits: bit 0 makes the section the tracker's marker and bit 1 clears the marker to
// -1, both as WalkLane passes the section. Bit 7 is what TrackTrackerFlagged reports, and bits 5-6
// hold the radial gravity mode.
constexpr uint16_t kFlagSetMarker = 1 << 0;
constexpr uint16_t kFlagClearMarker = 1 << 1;
constexpr uint16_t kFlagShaded = 1 << 7;
constexpr int kGravityModeShift = 5;
// Section gravity is stored in 4096ths, so a stored -1229 becomes about -0.3.
constexpr float kGravityScale = 1.0f / 4096.0f;

bool Valid(int32_t index)
{
    // The count is read afresh on each call, so -1 and every index at or past the loaded array's
    // count are invalid.
    return index >= 0 && static_cast<uint32_t>(index) < TrackSectionCount();
}

// mended: a link read from the track file that leads outside the array ends
// the walk instead of reading past it.
int32_t Checked(int32_t index)
{
    return Valid(index) ? index : -1;
}

// The section a link names: a continuation's target or a parallel section.
// mended: an off-route neighbour's continuation link is followed like any
// continuation rather than used with its flag bit as an index.
int32_t LinkTarget(uint16_t link)
{
    // Drops bit 15, so a jump link 0x8005 names section 5 and a plain link 12 stays 12.
    return link & 0x7FFF;
}

void Gravity(const TrackSection* s, float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = s->gravity[i] * kGravityScale;
}

// With carried set, a section riding on a carrier mesh is moved by that mesh's instanceToWorld, so
// the segment follows the piece it rides on.
void Point(const TrackSection* s, bool carried, float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<float>(s->position[i]);
    if (carried && s->carrier) {
        float moved[3];
        TransformPoint(&s->carrier->instanceToWorld, out, moved);
        for (int i = 0; i < 3; ++i)
            out[i] = moved[i];
    }
}

// The section frame at a: side, forward and up from a's gravity and the
// direction towards the next point.
struct Frame {
    float side[3], forward[3], up[3];
};

// Side is gravity crossed with the direction of travel, forward is side crossed with gravity, and
// up is side crossed with forward. Forward therefore lies square to gravity in the plane of
// travel.
Frame SectionFrame(const TrackSection* s, const float from[3], const float to[3])
{
    Frame f;
    float g[3], along[3];
    Gravity(s, g);
    Sub3(to, from, along);
    CrossNormalise(g, along, f.side);
    CrossNormalise(f.side, g, f.forward);
    CrossNormalise(f.side, f.forward, f.up);
    return f;
}

struct Segment {
    float a[3], b[3], d[3];
    Frame atA, atB;
};

// Takes three consecutive sections; the frame at b needs the direction towards d.
Segment MakeSegment(const TrackSection* a, const TrackSection* b, const TrackSection* d, bool carried)
{
    Segment s;
    Point(a, carried, s.a);
    Point(b, carried, s.b);
    Point(d, carried, s.d);
    s.atA = SectionFrame(a, s.a, s.b);
    s.atB = SectionFrame(b, s.b, s.d);
    return s;
}

// Extents interpolate the sections' byte values and scale them by 16; with a->extent2 = 10,
// b->extent2 = 20 and t = 0.5 this gives 15 * 16 = 240.
void SetAxesAndExtents(TrackTracker* tracker, const Segment& seg, const TrackSection* a,
                       const TrackSection* b, int32_t lane, float t, float* extent2, float* extent1)
{
    *extent2 = (a->extent2 + (b->extent2 - a->extent2) * t) * 16.0f;
    *extent1 = (a->extent1 + (b->extent1 - a->extent1) * t) * 16.0f;
    Lerp3(seg.atA.side, seg.atB.side, t, tracker->side[lane]);
    Normalise3InPlace(tracker->side[lane]);
    Lerp3(seg.atA.forward, seg.atB.forward, t, tracker->forward[lane]);
    Normalise3InPlace(tracker->forward[lane]);
}

void RadialGravity(TrackTracker* tracker, const float position[3], const TrackSection* a, int32_t lane)
{
    // Mode 1 points gravity from the lane centre towards the position and mode 2 points it back at
    // the centre, each keeping the interpolated gravity's strength. Modes 0 and 3 leave gravity as
    // it is.
    int mode = (a->flags >> kGravityModeShift) & 3;
    if (g_SuppressRadialGravity || (mode != 1 && mode != 2))
        return;
    float* g = tracker->gravity[lane];
    float strength = std::sqrt(Dot3(g, g));
    float out[3];
    Sub3(position, tracker->centre[lane], out);
    float length = std::sqrt(Dot3(out, out));
    // Without this check the scale below would divide by a zero distance, or give a zero vector
    // from zero strength.
    if (strength == 0.0f || length == 0.0f)
        return;
    float scale = (mode == 1 ? strength : -strength) / length;
    for (int i = 0; i < 3; ++i)
        out[i] *= scale;
    if (out[0] == 0.0f && out[1] == 0.0f && out[2] == 0.0f)
        return;
    for (int i = 0; i < 3; ++i)
        g[i] = out[i];
}

// One lane's walk from `start` until the position lies inside a segment.
// Start-line crossings move the lap count; the returned crossing is the
// last one met (-1 backward, 1 forward).
struct Walk {
    int32_t node;
    int32_t crossing;
};

// Only the current lane's walk passes true. While it walks, the first section whose link names an
// on-route section of another list seeds the other lane if that lane is empty. A negative side
// steps back, taking a lap off when it leaves a start-line section; a positive side steps on,
// adding a lap when it enters one.
Walk WalkLane(const TrackSection* sections, TrackTracker* tracker, const float position[3], int32_t start,
              bool startsOtherLane)
{
    Walk w{Checked(start), 0};
    // mended: the walk is bounded by the number of sections, so no section
    // chain (however its links run) can hold the race thread.
    for (uint32_t steps = TrackSectionCount() + 1; w.node != -1; --steps) {
        if (steps == 0) {
            w.node = -1;
            break;
        }
        int32_t s = w.node;
        const TrackSection& here = sections[s];
        int32_t other = tracker->lane ^ 1;
        if (startsOtherLane && here.link != s && !(here.link & kSectionJump) && tracker->node[other] == -1 &&
            Valid(here.link) && SectionOnRoute(sections[here.link]))
            tracker->node[other] = static_cast<int16_t>(here.link);

        int32_t s1 = TrackNodeNext(sections, s);
        int32_t s2 = s1 == -1 ? -1 : TrackNodeNext(sections, s1);
        // A segment needs two sections ahead of s; without them the lane is lost.
        if (s1 == -1 || s2 == -1) {
            w.node = -1;
            break;
        }
        int32_t side = TrackSegmentSide(position, &here, &sections[s1], &sections[s2]);
        if (here.flags & kFlagSetMarker)
            tracker->marker = static_cast<int16_t>(s);
        if (here.flags & kFlagClearMarker)
            tracker->marker = -1;
        if (side == 0)
            break;
        if (side < 0) {
            if (here.lapPosition == 0) {
                tracker->progress -= 0x10000;
                w.crossing = -1;
            }
            w.node = TrackNodePrev(sections, s);
        } else {
            w.node = s1;
            if (sections[s1].lapPosition == 0) {
                tracker->progress += 0x10000;
                w.crossing = 1;
            }
        }
    }
    // A walk that stops on a jump record holds no real section, so the lane is dropped.
    if (w.node != -1 && (sections[w.node].link & kSectionJump))
        w.node = -1;
    return w;
}

void NoTrack(TrackTracker* tracker, float gravityOut[3])
{
    // Only lane 0's axes are reset; lane 1 is marked empty and its other fields are left as they
    // were.
    const float down[3] = {0.0f, -0.3f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        gravityOut[i] = down[i];
        tracker->gravity[0][i] = down[i];
    }
    tracker->node[0] = tracker->node[1] = -1;
    tracker->forward[0][0] = tracker->forward[0][1] = 0.0f;
    tracker->forward[0][2] = -1.0f;
    tracker->side[0][0] = 1.0f;
    tracker->side[0][1] = tracker->side[0][2] = 0.0f;
    tracker->lateral[0] = 0.0f;
    tracker->fraction[0] = 0.0f;
    tracker->lane = 0;
    tracker->progress = 0;
}

}  // namespace

// Looks at the record after index. An off-route record whose link is not itself, or a jump record,
// sends the walk to the section its link names. For example, a record at 6 with link 0x8002 makes
// 2 follow 5. At an end-of-list record the walk goes on after the section that index links to, but
// only if that section is off the route.
int32_t TrackNodeNext(const TrackSection* sections, int32_t index)
{
    if (!Valid(index) || !Valid(index + 1))
        return -1;
    const TrackSection& next = sections[index + 1];
    if (next.link != kSectionEndOfList) {
        if (!SectionOnRoute(next) && next.link != index + 1)
            return Checked(LinkTarget(next.link));
        if (next.link & kSectionJump)
            return Checked(LinkTarget(next.link));
        return index + 1;
    }
    uint16_t link = sections[index].link;
    if (link != index && Valid(link) && !SectionOnRoute(sections[link]))
        return Checked(link + 1);
    return -1;
}

// Mirrors TrackNodeNext: it looks at the record before index, and at a list start it goes on at
// the section before index's linked section.
int32_t TrackNodePrev(const TrackSection* sections, int32_t index)
{
    if (!Valid(index) || !Valid(index - 1))
        return -1;
    const TrackSection& prev = sections[index - 1];
    if (prev.link != kSectionEndOfList) {
        if (!SectionOnRoute(prev) && prev.link != index - 1)
            return Checked(LinkTarget(prev.link));
        if (prev.link & kSectionJump)
            return Checked(LinkTarget(prev.link));
        return index - 1;
    }
    uint16_t link = sections[index].link;
    if (link != index && Valid(link) && !SectionOnRoute(sections[link]))
        return Checked(link - 1);
    return -1;
}

void CrossNormalise(const float a[3], const float b[3], float out[3])
{
    CrossProduct(a, b, out);
    Normalise3InPlace(out);
}

int32_t TrackSegmentSide(const float position[3], const TrackSection* a, const TrackSection* b,
                         const TrackSection* d)
{
    // Only signs matter, so the plane normals stay unnormalised.
    auto behind = [&](const TrackSection* s, const TrackSection* next) {
        float p[3], q[3], g[3], along[3], across[3], normal[3], offset[3];
        Point(s, false, p);
        Point(next, false, q);
        Gravity(s, g);
        Sub3(q, p, along);
        CrossProduct(g, along, across);
        CrossProduct(across, g, normal);
        Sub3(position, p, offset);
        return Dot3(offset, normal);
    };
    // -1 means before a, 1 means past b's plane, and 0 means inside the segment.
    if (behind(a, b) < 0.0f)
        return -1;
    return behind(b, d) > 0.0f ? 1 : 0;
}

// dA and dB are the position's signed distances past a's plane and past b's plane. t = dA / (dA -
// dB), so dA = 30 and dB = -10 give t = 0.75. The lateral offset is measured along travel crossed
// with the interpolated up.
void TrackSegmentLocate(TrackTracker* tracker, const float position[3], const TrackSection* a,
                        const TrackSection* b, const TrackSection* d, int32_t lane, int32_t setProgress)
{
    Segment seg = MakeSegment(a, b, d, true);
    float offsetA[3], offsetB[3], along[3];
    Sub3(position, seg.a, offsetA);
    Sub3(position, seg.b, offsetB);
    Sub3(seg.b, seg.a, along);
    float dA = Dot3(offsetA, seg.atA.forward);
    float dB = Dot3(offsetB, seg.atB.forward);
    // mended: two coincident section planes no longer divide by zero.
    float t = dB != dA ? -dA / (dB - dA) : 0.0f;
    tracker->fraction[lane] = t;

    Lerp3(seg.a, seg.b, t, tracker->centre[lane]);

    float up[3], side[3];
    Lerp3(seg.atA.up, seg.atB.up, t, up);
    CrossNormalise(along, up, side);
    tracker->lateral[lane] = Dot3(offsetA, side);

    float gA[3], gB[3];
    Gravity(a, gA);
    Gravity(b, gB);
    float* g = tracker->gravity[lane];
    Lerp3(gA, gB, t, g);
    // mended: at most a hundred steps back, so two zero gravity vectors
    // cannot loop for ever.
    for (int i = 0; i < 100 && g[0] == 0.0f && g[1] == 0.0f && g[2] == 0.0f; ++i) {
        // Each step moves t back by 0.01 until the interpolated gravity is nonzero.
        t -= 0.01f;
        Lerp3(gA, gB, t, g);
    }

    SetAxesAndExtents(tracker, seg, a, b, lane, t, &tracker->extent2, &tracker->extent1);

    if (setProgress) {
        // The segment ending at the start line runs towards the end of the
        // lap, not back to its beginning.
        float end = b->lapPosition == 0 ? 65535.0f : static_cast<float>(b->lapPosition);
        // The new lap position replaces only the low 16 bits of progress. With a at 60000, b at
        // the start line and t = 0.5, it is 60000 + 5535 * 0.5 = 62767.
        auto lap = static_cast<int32_t>(a->lapPosition + (end - a->lapPosition) * t);
        tracker->progress = static_cast<int32_t>((static_cast<uint32_t>(tracker->progress) & 0xFFFF0000u) |
                                                 (static_cast<uint32_t>(lap) & 0xFFFFu));
    }
    tracker->group[lane] = static_cast<uint16_t>(SectionGroup(*a));
    RadialGravity(tracker, position, a, lane);
}

void TrackTrackerChooseLane(const TrackSection* sections, TrackTracker* tracker, const float position[3])
{
    // Two lanes on one node collapse into one lane, and a missing lane makes the other lane
    // current. Otherwise the lane whose centre is nearer the position becomes current.
    if (tracker->node[0] == tracker->node[1])
        tracker->node[1] = -1;
    if (tracker->node[0] == -1) {
        tracker->lane = 1;
        return;
    }
    if (tracker->node[1] == -1) {
        tracker->lane = 0;
        return;
    }
    auto distance2 = [&](int lane) {
        float offset[3];
        Sub3(position, tracker->centre[lane], offset);
        return Dot3(offset, offset);
    };
    if (distance2(tracker->lane ^ 1) < distance2(tracker->lane))
        tracker->lane ^= 1;
    int32_t current = tracker->node[tracker->lane];
    // A current section whose link names itself has no parallel section, so the other lane is
    // dropped.
    if ((sections[current].link & 0x7FFF) == current)
        tracker->node[tracker->lane ^ 1] = -1;
}

int32_t TrackTrackerUpdate(TrackTracker* tracker, const float position[3], float gravityOut[3])
{
    const TrackSection* sections = TrackSections();
    if (!sections) {
        NoTrack(tracker, gravityOut);
        return 0;
    }
    // locate writes the tracker's shared extents, so each lane's pair is copied out. A lane not
    // located this tick keeps the values from the last update.
    float extent2[2] = {tracker->extent2, tracker->extent2};
    float extent1[2] = {tracker->extent1, tracker->extent1};
    auto locate = [&](int32_t lane, int32_t node, int32_t setProgress) {
        int32_t b = TrackNodeNext(sections, node);
        // WalkLane only returns a node that has two sections after it, so b and d are valid here.
        int32_t d = TrackNodeNext(sections, b);
        TrackSegmentLocate(tracker, position, &sections[node], &sections[b], &sections[d], lane, setProgress);
        extent2[lane] = tracker->extent2;
        extent1[lane] = tracker->extent1;
    };

    int32_t lane = tracker->lane & 1;
    int32_t other = lane ^ 1;
    Walk current = WalkLane(sections, tracker, position, tracker->node[lane], true);
    if (current.node != -1)
        locate(lane, current.node, 1);
    tracker->node[lane] = static_cast<int16_t>(current.node);

    int32_t crossing = 0;
    if (tracker->node[other] != -1) {
        int32_t laps = tracker->progress;
        Walk second = WalkLane(sections, tracker, position, tracker->node[other], false);
        crossing = second.crossing;
        // mended: when both lanes cross a start line inside a fork in the
        // same tick the lap is counted once, not twice.
        if (current.crossing != 0 && second.crossing == current.crossing)
            tracker->progress = laps;
        if (second.node != -1)
            locate(other, second.node, current.node == -1);
        tracker->node[other] = static_cast<int16_t>(second.node);
    }

    TrackTrackerChooseLane(sections, tracker, position);
    int32_t now = tracker->lane & 1;
    tracker->extent2 = extent2[now];
    tracker->extent1 = extent1[now];
    for (int i = 0; i < 3; ++i)
        gravityOut[i] = tracker->gravity[now][i];
    return crossing;
}

int32_t TrackTrackerUpdateHeading(TrackTracker* tracker, const float position[3], float gravityOut[3],
                                  const float heading[3])
{
    int32_t crossing = TrackTrackerUpdate(tracker, position, gravityOut);
    int32_t lane = tracker->lane & 1;
    if (tracker->node[0] != -1 && tracker->node[1] != -1 && Dot3(heading, tracker->forward[lane]) < 0.0f &&
        Dot3(heading, tracker->forward[lane ^ 1]) > 0.0f)
        tracker->lane = static_cast<uint16_t>(lane ^ 1);
    return crossing;
}

void TrackNodePairOffset(TrackTracker* tracker, const TrackSection* a, const TrackSection* b,
                         const TrackSection* d, int32_t lane)
{
    // Rebuilds the lane's centre and axes from the sections' fixed positions at the lane's stored
    // fraction. The shared extents only narrow, to the smaller of their value and this pair's.
    Segment seg = MakeSegment(a, b, d, false);
    float t = tracker->fraction[lane];
    Lerp3(seg.a, seg.b, t, tracker->centre[lane]);
    float extent2, extent1;
    SetAxesAndExtents(tracker, seg, a, b, lane, t, &extent2, &extent1);
    if (extent2 < tracker->extent2)
        tracker->extent2 = extent2;
    if (extent1 < tracker->extent1)
        tracker->extent1 = extent1;
}

// Returns 0 with no track or no current node; otherwise it returns 1 when the current lane's
// section has flag bit 7.
int32_t TrackTrackerFlagged(const TrackTracker* tracker)
{
    const TrackSection* sections = TrackSections();
    int32_t node = tracker->node[tracker->lane & 1];
    if (!sections || !Valid(node))
        return 0;
    return (sections[node].flags & kFlagShaded) ? 1 : 0;
}
