/*
 * Builds the stored, big-endian record of a built-in time-trial ghost that rides one lap of a
 * track's main-lane centre line at a fixed speed. CentreLine closes the course's section positions
 * into a loop, LapLength and the speed give the lap time in ticks, and At finds the point and
 * heading any distance round that loop. BuildBuiltInGhost writes a header, the start pose and two
 * start trackers, then one sample per 8 ticks holding a packed motion and two packed directions,
 * and pads the result to the record size.
 */
#include "tools/testdata/ghost_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "tools/testdata/packed_file.h"
#include "tools/testdata/track_file.h"

namespace testdata {

namespace {

// At this cap, the 64-byte header and pose, two 136-byte trackers and 675 samples of 8 bytes come
// to 5,736 bytes, within kRecordBytes.
constexpr int kMaxSamples = 675;
constexpr int kStep = 8;            // ticks a sample covers
constexpr double kSpeed = 45.0;     // units per tick
constexpr double kRideHeight = 24;  // the bike's middle above the floor
constexpr int kCourseSections = 70;
constexpr size_t kRecordBytes = 5800;
constexpr size_t kTrackerBytes = 136;

using Point = std::array<double, 3>;

// The main lane's centre line from the start section round to it again.
std::vector<Point> CentreLine(int track)
{
    const std::vector<TrackSectionDesc> sections = CourseSections(track);
    std::vector<Point> line;
    // Points for sections 1 to 70, then section 1 again so the last segment closes the loop: 71
    // points and 70 segments, with section 0 never read.
    for (int i = 1; i <= kCourseSections + 1; ++i) {
        const auto& p = sections[static_cast<size_t>(i > kCourseSections ? 1 : i)].position;
        line.push_back(
            {static_cast<double>(p[0]), static_cast<double>(p[1]) + kRideHeight, static_cast<double>(p[2])});
    }
    return line;
}

double Distance(const Point& a, const Point& b)
{
    return std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
}

double LapLength(const std::vector<Point>& line)
{
    double length = 0;
    for (size_t i = 1; i < line.size(); ++i)
        length += Distance(line[i - 1], line[i]);
    return length;
}

// The point `along` units round the line, and the direction there.
Point At(const std::vector<Point>& line, double along, Point* direction)
{
    for (size_t i = 1; i < line.size(); ++i) {
        const double d = Distance(line[i - 1], line[i]);
        // The last segment takes any leftover distance with f held at 1, so distances past the
        // lap's end give the closing point, which is the start section.
        if (along <= d || i + 1 == line.size()) {
            const double f = d > 0 ? std::min(along / d, 1.0) : 0;
            Point p;
            for (int k = 0; k < 3; ++k) {
                p[k] = line[i - 1][k] + (line[i][k] - line[i - 1][k]) * f;
                (*direction)[k] = d > 0 ? (line[i][k] - line[i - 1][k]) / d : 0;
            }
            return p;
        }
        along -= d;
    }
    return line.back();
}

uint32_t Bits(int32_t v, int width)
{
    return static_cast<uint32_t>(v) & ((1u << width) - 1u);
}

uint16_t Direction(const Point& d)
{
    uint16_t out = 0;
    for (int k = 0; k < 3; ++k) {
        // Each component is scaled to -15..15, truncated toward zero and put in a 5-bit field at
        // bits 11, 6 and 1; straight up (0, 1, 0) gives 15 << 6.
        const auto v = static_cast<int32_t>(std::clamp(d[k] * 15.0, -15.0, 15.0));
        out = static_cast<uint16_t>(out | Bits(v, 5) << (11 - 5 * k));
    }
    return out;
}

void PutFloat(std::vector<uint8_t>& out, double v)
{
    const auto f = static_cast<float>(v);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutBe32(out, bits);
}

// The tracker at the start section: lane 0, no progress yet.
void PutStartTracker(std::vector<uint8_t>& out, const Point& at, const Point& forward)
{
    const size_t start = out.size();
    PutBe16(out, 0xFFFF);  // no marker passed
    PutBe16(out, 0);       // lane
    PutBe16(out, 1);       // each lane's section: the start
    PutBe16(out, 1);
    for (int lane = 0; lane < 2; ++lane)
        for (int k = 0; k < 3; ++k)
            PutFloat(out, k == 1 ? at[k] - kRideHeight : at[k]);
    for (int lane = 0; lane < 2; ++lane)
        for (int k = 0; k < 3; ++k)
            PutFloat(out, k == 1 ? -0.7 : 0.0);
    for (int lane = 0; lane < 2; ++lane)
        for (int k = 0; k < 3; ++k)
            PutFloat(out, forward[k]);
    for (int lane = 0; lane < 2; ++lane) {
        // The fourth vector is forward turned a quarter round the vertical axis: (-z, 0, x).
        PutFloat(out, -forward[2]);
        PutFloat(out, 0.0);
        PutFloat(out, forward[0]);
    }
    for (int i = 0; i < 4; ++i)
        PutFloat(out, 0.0);  // lateral offsets and fractions
    PutFloat(out, 640.0);
    PutFloat(out, 640.0);
    PutBe32(out, 0);  // progress
    PutBe16(out, 0);  // groups
    PutBe16(out, 0);
    // The writes above come to exactly 136 bytes, so this resize keeps that size.
    out.resize(start + kTrackerBytes);
}

}  // namespace

uint32_t BuiltInGhostEntry(int track, int course)
{
    static constexpr uint32_t kBase[12] = {181, 184, 199, 202, 205, 208, 187, 190, 193, 196, 211, 214};
    // Tracks outside 0..11 are clamped, and the course is taken modulo 3 into 0..2 even when
    // negative: track 6 with course -1 gives 187 + 2 = 189.
    return kBase[std::clamp(track, 0, 11)] + static_cast<uint32_t>(((course % 3) + 3) % 3);
}

int32_t BuiltInGhostLapTime(int track)
{
    // Rounds up: a 9,000-unit lap at 45 units per tick takes 200 ticks, and a 9,001-unit lap takes
    // 201.
    return static_cast<int32_t>(std::ceil(LapLength(CentreLine(track)) / kSpeed));
}

std::vector<uint8_t> BuildBuiltInGhost(int track, int course)
{
    const std::vector<Point> line = CentreLine(track);
    const int32_t lapTime = BuiltInGhostLapTime(track);
    // One sample per 8 ticks, rounded up: 200 ticks give 25 samples, never more than 675.
    const int samples = std::min(kMaxSamples, (lapTime + kStep - 1) / kStep);
    Point forward;
    const Point start = At(line, 0, &forward);

    std::vector<uint8_t> out;
    out.push_back(static_cast<uint8_t>(track));
    out.push_back(static_cast<uint8_t>(course));
    PutBe16(out, 0);
    PutBe32(out, 0);  // not active
    PutBe32(out, static_cast<uint32_t>(samples));
    PutBe32(out, static_cast<uint32_t>(lapTime));
    for (int copy = 0; copy < 2; ++copy)  // the start position and the position
        for (double c : start)
            PutFloat(out, c);
    for (double c : forward)
        PutFloat(out, c);
    for (double c : {0.0, 1.0, 0.0})
        PutFloat(out, c);
    PutStartTracker(out, start, forward);
    PutStartTracker(out, start, forward);

    // Each sample moves by whole units per tick; the replay adds them up, so
    // each is aimed at the true point from where the sums have got to.
    Point reached = start;
    for (int i = 0; i < samples; ++i) {
        Point dir;
        At(line, (i * kStep) * kSpeed, &dir);
        const Point goal = At(line, ((i + 1) * kStep) * kSpeed, &forward);
        uint32_t motion = 0;
        for (int k = 0; k < 3; ++k) {
            // Rounding is corrected by the next sample: a goal 100 units ahead in x gives 100 / 8,
            // rounded to 13, so reached moves 104 and the next step starts from that 4-unit
            // overshoot. Each speed is clamped to ±511 and packed as a 10-bit field at bits 22, 12
            // and 2.
            const auto v =
                static_cast<int32_t>(std::clamp(std::lround((goal[k] - reached[k]) / kStep), -511L, 511L));
            reached[k] += v * kStep;
            motion |= Bits(v, 10) << (22 - 10 * k);
        }
        PutBe32(out, motion);
        PutBe16(out, Direction(dir));
        PutBe16(out, Direction({0.0, 1.0, 0.0}));
    }
    // Pads with zeros up to the 5,800-byte record.
    out.resize(kRecordBytes, 0);
    return out;
}

}  // namespace testdata
