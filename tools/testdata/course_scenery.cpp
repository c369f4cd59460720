#include "tools/testdata/course_scenery.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "tools/testdata/object_stream.h"
#include "tools/testdata/packed_file.h"
#include "tools/testdata/sprite_bank.h"
#include "tools/testdata/track_file.h"

namespace testdata {
namespace {

constexpr uint8_t kFlameType = 1;
constexpr uint8_t kGlowType = 9;
constexpr uint8_t kBillboardType = 16;
constexpr uint8_t kTrackLightType = 21;
constexpr uint8_t kFlashBurstType = 8;
constexpr uint8_t kSpinType = 23;
constexpr uint8_t kEmitterType = 3;
constexpr uint8_t kSwarmType = 10;
constexpr uint8_t kLensFlareType = 6;
constexpr uint8_t kSunFlareType = 7;
constexpr double kSunAside = 60.0 * 3.14159265358979 / 180.0;
constexpr uint8_t kPlacedSceneryType = 25;
constexpr uint8_t kSoundZoneType = 26;
constexpr uint8_t kSwingType = 24;
constexpr int32_t kOne = 65536;  // 16.16
// The chase camera keeps out of nothing: it sweeps its eye against the
// course only from 900 away from the bike, farther than a chase ever puts
// it, and never against objects. The eye follows the bike from barrier to
// barrier (on either lane of the fork), up to some 600 behind it and 260
// above the road with the farthest setting. Solid scenery stands clear of
// that corridor, across the course from its spot by more than the road, the
// barrier and the camera's reach beyond them: the turning boxes' centres,
// and the near side of the insects' boxes, whose wings beat some 120 beyond
// them.
constexpr double kClearOfTheCamera = 3000.0;
constexpr double kInsectsOut = 2200.0;

struct Frame {
    int32_t at[3];
    double side[2];  // unit, across the course in x and z
};

// The point `along` of the way from section i to the next, and the unit
// vector across the course there.
Frame FrameAt(const std::vector<TrackSectionDesc>& sections, size_t i, double along = 0.0)
{
    const auto& s = sections[i].position;
    const auto& n = sections[i + 1].position;
    const double dx = n[0] - s[0], dz = n[2] - s[2];
    const double len = std::max(1.0, std::sqrt(dx * dx + dz * dz));
    Frame f{};
    for (int k = 0; k < 3; ++k)
        f.at[k] = s[k] + static_cast<int32_t>((n[k] - s[k]) * along);
    f.side[0] = -dz / len;
    f.side[1] = dx / len;
    return f;
}

void Beside(const Frame& f, double out, int32_t up, int32_t xyz[3])
{
    xyz[0] = f.at[0] + static_cast<int32_t>(f.side[0] * out);
    xyz[1] = f.at[1] + up;
    xyz[2] = f.at[2] + static_cast<int32_t>(f.side[1] * out);
}

constexpr uint8_t kColours[4][3] = {{255, 96, 32}, {64, 160, 255}, {96, 255, 96}, {255, 64, 200}};

// Where scenery stands: three just past the start line, where the riders see
// them at once, then every eighth section from the third.
std::vector<Frame> SceneSpots(const std::vector<TrackSectionDesc>& sections)
{
    std::vector<Frame> spots;
    for (double along : {0.1, 0.16, 0.22})
        spots.push_back(FrameAt(sections, 1, along));
    for (size_t i = 3; i + 1 < sections.size(); i += 8)
        spots.push_back(FrameAt(sections, i));
    return spots;
}

// A positional flare at p in the colour.
void AddLamp(ObjectStreamBuilder& stream, const int32_t p[3], uint8_t r, uint8_t g, uint8_t b)
{
    stream.Add(kLensFlareType, 0xFF).S32(8, p[0]).S32(12, p[1]).S32(16, p[2]).U8(24, r).U8(25, g).U8(26, b);
}

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        out[at + b] = static_cast<uint8_t>(v >> (8 * b));
}

// A point `along` the course from the frame's point (negative: behind it),
// `out` across it and `up` above it.
void Offset(const Frame& f, double along, double out, int32_t up, int32_t xyz[3])
{
    Beside(f, out, up, xyz);
    xyz[0] += static_cast<int32_t>(f.side[1] * along);
    xyz[2] -= static_cast<int32_t>(f.side[0] * along);
}

// A placed-scenery or sound-zone record: a box from `corner` along the
// course, across it and up, of the three extents.
ObjectRecord& AddBox(ObjectStreamBuilder& stream, uint8_t type, const Frame& f, const int32_t corner[3],
                     int16_t along, int16_t across, int16_t high, int32_t selector)
{
    return stream.Add(type, 0xFF)
        .S16(2, along)
        .S16(4, across)
        .S16(6, high)
        .S32(8, corner[0])
        .S32(12, corner[1])
        .S32(16, corner[2])
        .S32(20, static_cast<int32_t>(f.side[1] * 4096.0))
        .S32(28, static_cast<int32_t>(-f.side[0] * 4096.0))
        .S32(32, static_cast<int32_t>(f.side[0] * 4096.0))
        .S32(40, static_cast<int32_t>(f.side[1] * 4096.0))
        .S32(48, 4096)
        .S32(56, selector);
}

// A swinging piece (rotor false) or a rotor standing `out` across the
// course, facing the riders coming down it, at `scale` (16.16).
void AddSwing(ObjectStreamBuilder& stream, const Frame& f, double out, int32_t scale, bool rotor,
              bool frameless)
{
    int32_t p[3];
    Beside(f, out, 0, p);
    stream.Add(kSwingType, 0xFF)
        .S16(2, static_cast<int16_t>(f.side[1] * 4096.0))
        .S16(6, static_cast<int16_t>(-f.side[0] * 4096.0))
        .S32(8, p[0])
        .S32(12, p[1])
        .S32(16, p[2])
        .S32(20, scale)
        .S16(26, 4096)
        .S16(30, frameless ? 1 : 0)
        .S32(32, rotor ? 1 : 0);
}

// The lit scenery along every course's start straight:
// swinging pieces and a rotor on the verges, a craft circling and a bird
// gliding over the road, insects wandering low beyond either barrier, a
// craft making passes down the straight, a sound zone around the grid and
// one heard over the middle of the lap.
void AddPlacedScenery(ObjectStreamBuilder& stream, const std::vector<TrackSectionDesc>& sections)
{
    AddSwing(stream, FrameAt(sections, 6), 1900.0, kOne * 3 / 2, false, false);
    AddSwing(stream, FrameAt(sections, 9), -1900.0, kOne * 3 / 2, false, true);
    AddSwing(stream, FrameAt(sections, 7), -2200.0, kOne * 5 / 2, true, false);
    int32_t p[3];
    const Frame start = FrameAt(sections, 1);
    Offset(FrameAt(sections, 4), 0.0, -1500.0, 600, p);
    AddBox(stream, kPlacedSceneryType, start, p, 2400, 3000, 600, 0);
    Offset(FrameAt(sections, 6), 0.0, -2500.0, 1200, p);
    AddBox(stream, kPlacedSceneryType, start, p, 4000, 5000, 800, 1);
    // Low over the road the camera rode into the insects; they keep clear
    // of the turning box at the third section.
    Offset(FrameAt(sections, 3), 400.0, kInsectsOut, 150, p);
    AddBox(stream, kPlacedSceneryType, start, p, 2500, 600, 300, 2);
    Offset(FrameAt(sections, 3), 400.0, -kInsectsOut - 600.0, 150, p);
    AddBox(stream, kPlacedSceneryType, start, p, 2500, 600, 300, 3);
    Offset(FrameAt(sections, 2), 0.0, -2500.0, 400, p);
    AddBox(stream, kPlacedSceneryType, start, p, 9000, 5000, 1500, 8);
    // Seagulls (selector 2) all round the grid, louder towards its middle
    // and placed by the view; the lap-window form's hum.
    Offset(start, -4000.0, -1500.0, -200, p);
    AddBox(stream, kSoundZoneType, start, p, 8000, 3000, 2500, 2).U8(60, 255).U8(61, 64).U8(62, 1);
    AddBox(stream, kSoundZoneType, start, p, 8000, 3000, 2500, 100).U8(60, 200);
}

}  // namespace

std::vector<uint8_t> BuildCourseLightData(int track)
{
    constexpr int32_t kCell = 4000;
    constexpr int16_t kOuter = 3600, kInner = 1400;
    const std::vector<TrackSectionDesc> sections = CourseSections(track);
    struct Light {
        int32_t p[3];
        const uint8_t* colour;
    };
    std::vector<Light> lights;
    int n = 0;
    for (const Frame& f : SceneSpots(sections)) {
        Light light{{}, kColours[n % 4]};
        Beside(f, n % 2 ? 500.0 : -500.0, 700, light.p);
        lights.push_back(light);
        ++n;
    }
    int32_t lo[2] = {INT32_MAX, INT32_MAX}, hi[2] = {INT32_MIN, INT32_MIN};
    for (size_t i = 1; i < sections.size(); ++i)
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], sections[i].position[k * 2] - kCell);
            hi[k] = std::max(hi[k], sections[i].position[k * 2] + kCell);
        }
    const int32_t across = (hi[0] - lo[0]) / kCell + 1, along = (hi[1] - lo[1]) / kCell + 1;
    // Each cell lists every light that can reach into it, on every layer.
    std::vector<uint32_t> cells;
    std::vector<uint8_t> entries;
    std::vector<uint16_t> refs;
    uint32_t entryCount = 0;
    for (int32_t cz = 0; cz < along; ++cz)
        for (int32_t cx = 0; cx < across; ++cx) {
            const int32_t x0 = lo[0] + cx * kCell, z0 = lo[1] + cz * kCell;
            std::vector<uint16_t> near;
            for (size_t i = 0; i < lights.size(); ++i) {
                const int32_t dx = std::max({x0 - lights[i].p[0], 0, lights[i].p[0] - x0 - kCell});
                const int32_t dz = std::max({z0 - lights[i].p[2], 0, lights[i].p[2] - z0 - kCell});
                if (std::hypot(dx, dz) < kOuter)
                    near.push_back(static_cast<uint16_t>(i));
            }
            if (near.empty()) {
                cells.push_back(0xFFFFFFFF);
                continue;
            }
            cells.push_back(entryCount);
            const auto first = static_cast<uint32_t>(refs.size());
            refs.insert(refs.end(), near.begin(), near.end());
            const uint8_t entry[16] = {static_cast<uint8_t>(first),
                                       static_cast<uint8_t>(first >> 8),
                                       0,
                                       0,
                                       static_cast<uint8_t>(near.size()),
                                       0x80,
                                       255,
                                       0};
            entries.insert(entries.end(), entry, entry + 16);
            entryCount += 2;
        }
    std::vector<uint8_t> out(56, 0);
    auto align4 = [&] { out.resize((out.size() + 3) & ~size_t{3}, 0); };
    const int32_t head[7] = {0, kCell, across, along, lo[0], -2000, lo[1]};
    for (int i = 0; i < 7; ++i)
        PutU32(out, i * 4, static_cast<uint32_t>(head[i]));
    auto table = [&](int word, uint32_t count) {
        align4();
        PutU32(out, word * 4, static_cast<uint32_t>(out.size()));
        if (word > 7)
            PutU32(out, word * 4 + 4, count);
    };
    table(7, 0);
    for (uint32_t c : cells) {
        out.resize(out.size() + 4);
        PutU32(out, out.size() - 4, c);
    }
    table(8, entryCount);
    out.insert(out.end(), entries.begin(), entries.end());
    table(10, static_cast<uint32_t>(refs.size()));
    for (uint16_t r : refs) {
        out.push_back(static_cast<uint8_t>(r));
        out.push_back(static_cast<uint8_t>(r >> 8));
    }
    table(12, static_cast<uint32_t>(lights.size()));
    for (const Light& light : lights) {
        const size_t at = out.size();
        out.resize(at + 20, 0);
        for (int k = 0; k < 3; ++k)
            PutU32(out, at + 4 * k, static_cast<uint32_t>(light.p[k]));
        out[at + 12] = static_cast<uint8_t>(kOuter), out[at + 13] = static_cast<uint8_t>(kOuter >> 8);
        out[at + 14] = static_cast<uint8_t>(kInner), out[at + 15] = static_cast<uint8_t>(kInner >> 8);
        for (int k = 0; k < 3; ++k)
            out[at + 16 + k] = light.colour[k];
    }
    return out;
}

std::vector<uint8_t> BuildCourseSceneryStream(int track)
{
    // Around every eighth section from the third: a flame on the verge
    // (left or right in turn), a glow over the other road edge, a billboard
    // overhead and a light over the road,
    // their palettes, colours and motions taken in turn.
    std::vector<Frame> spots = SceneSpots(CourseSections(track));
    ObjectStreamBuilder stream;
    // A low warm sun in the group that tints the view, 60 degrees to the
    // side of the start straight: seen from the straight it stands outside
    // the view, so the start is not washed out; a bend brings it round.
    if (!spots.empty()) {
        const Frame& f = spots.front();
        const double c = std::cos(kSunAside), s = std::sin(kSunAside);
        const double x = f.side[1] * c + f.side[0] * s, z = -f.side[0] * c + f.side[1] * s;
        stream.Add(kSunFlareType, 0xFF)
            .S16(2, static_cast<int16_t>(std::lround(x * 3000.0)))
            .S16(4, 900)
            .S16(6, static_cast<int16_t>(std::lround(z * 3000.0)))
            .U8(24, 255)
            .U8(25, 220)
            .U8(26, 160);
    }
    if (IsShowcaseTrack(track) && spots.size() > 3) {
        // Jumpers (sub-type 4) and a flock (5) in boxes beside the straight
        // past the start: 3000 along the course, 1500 across, 800 high.
        int sub = 4;
        for (double out : {-2500.0, 1000.0}) {
            const Frame& f = spots[3];
            int32_t p[3];
            Beside(f, out, 0, p);
            const double along[2] = {f.side[1], -f.side[0]};
            stream.Add(kPlacedSceneryType, 0xFF)
                .S16(2, 3000)
                .S16(4, 1500)
                .S16(6, 800)
                .S32(8, p[0])
                .S32(12, p[1])
                .S32(16, p[2])
                .S32(20, static_cast<int32_t>(along[0] * 4096.0))
                .S32(28, static_cast<int32_t>(along[1] * 4096.0))
                .S32(32, static_cast<int32_t>(f.side[0] * 4096.0))
                .S32(40, static_cast<int32_t>(f.side[1] * 4096.0))
                .S32(48, 4096)
                .S32(56, sub);
            sub = 5;
        }
    }
    if (IsShowcaseTrack(track)) {
        // A flame bound to the sign over the start straight: a jet under the
        // left of its lower edge (a bound glow spreads down from its point), a
        // little in front of the board, rocking and bobbing with it.
        const std::array<int32_t, 3> sign = StartSignCentre(CourseSections(track));
        stream.Add(kGlowType, 0xFF)
            .S32(4, sign[0] - 300)
            .S32(8, StartSignBottom())
            .S32(12, sign[2] - 20)
            .S32(16, 3 * kOne)
            .U8(20, 255)
            .U8(21, 150)
            .U8(22, 40)
            .U8(31, 1);
    }
    AddPlacedScenery(stream, CourseSections(track));
    int n = 0;
    for (const Frame& f : spots) {
        const uint8_t* colour = kColours[n % 4];
        int32_t p[3];
        Beside(f, n % 2 ? 700.0 : -700.0, 0, p);
        stream.Add(kFlameType, 0xFF)
            .Placed(0, p[0], p[1], p[2])
            .S32(20, 2 * kOne)
            .S32(24, 3 * kOne)
            .U8(28, static_cast<uint8_t>(5 + n % 6))
            .U8(29, 255)
            .U8(30, 255)
            .U8(31, 255);
        Beside(f, n % 2 ? -560.0 : 560.0, 380, p);
        stream.Add(kGlowType, 0xFF)
            .S32(4, p[0])
            .S32(8, p[1])
            .S32(12, p[2])
            .S32(16, 3 * kOne)
            .U8(20, colour[0])
            .U8(21, colour[1])
            .U8(22, colour[2])
            .S16(24, static_cast<int16_t>(n % 2 ? 15 : 0))
            .S16(26, 40)
            .S16(28, 20)
            .U8(30, static_cast<uint8_t>(n % 2));
        Beside(f, 0.0, 900, p);
        stream.Add(kBillboardType, 0xFF)
            .S16(2, static_cast<int16_t>(-f.side[1] * 4096.0))
            .S16(6, static_cast<int16_t>(f.side[0] * 4096.0))
            .S32(8, p[0])
            .S32(12, p[1])
            .S32(16, p[2])
            .S32(20, 4 * kOne)
            .S32(24, (n % 2 ? -3 : 4) * kOne)
            .U8(28, colour[2])
            .U8(29, colour[0])
            .U8(30, colour[1])
            .U8(31, 255)
            .U8(32, 255)
            .U8(33, 255);
        Beside(f, 0.0, 500, p);
        stream.Add(kTrackLightType, 0xFF)
            .S32(4, p[0])
            .S32(8, p[1])
            .S32(12, p[2])
            .U8(24, colour[0])
            .U8(25, colour[1])
            .U8(26, colour[2])
            .S16(28, 20)
            .S16(30, 10)
            .S16(32, 2500)
            .U8(40, colour[1])
            .U8(41, colour[2])
            .U8(42, colour[0])
            .U8(43, static_cast<uint8_t>(n % 3 == 2 ? 4 | 1 : 4))
            .S16(44, 45)
            .S16(46, 45);
        // A flash high over the road, pointing down so its quad stands up.
        Beside(f, 0.0, 1400, p);
        stream.Add(kFlashBurstType, 0xFF).S16(4, -4096).S32(8, p[0]).S32(12, p[1]).S32(16, p[2]);
        // A box turning about the course's direction (even) or upright (odd)
        // beyond the barrier opposite the flame, each other one stretched
        // along z. On the verge, where the camera passes, its near face
        // filled the view; a spot on the fork's second lane put it over the
        // first lane's road.
        Beside(f, n % 2 ? -kClearOfTheCamera : kClearOfTheCamera, 300, p);
        stream.Add(kSpinType, 0xFF)
            .S16(2, static_cast<int16_t>(n % 2 ? 0 : f.side[1] * 4096.0))
            .S16(4, static_cast<int16_t>(n % 2 ? 4096 : 0))
            .S16(6, static_cast<int16_t>(n % 2 ? 0 : -f.side[0] * 4096.0))
            .S32(8, p[0])
            .S32(12, p[1])
            .S32(16, p[2])
            .S32(20, 2 * kOne)
            .S32(24, (n % 2 ? 2 : 1) * kOne)
            .S32(28, (n % 3 + 1) * kOne)
            .S32(32, 0);
        // A column of puffs beyond the flame, twice the size and rising
        // twice as fast, drifting with half the wind, from a quarter of the
        // spot's colour to a dark grey. The puffs add their light and pile
        // up high in the view, behind the HUD's upper readouts: at full
        // colour and a pale grey they drowned the lap time and the radar's
        // top in white.
        Beside(f, n % 2 ? 1400.0 : -1400.0, 0, p);
        stream.Add(kEmitterType, 0xFF)
            .S16(4, 1072)
            .S32(8, p[0])
            .S32(12, p[1])
            .S32(16, p[2])
            .S32(20, 2 * kOne)
            .U8(24, 128)
            .U8(25, colour[0] / 4)
            .U8(26, colour[1] / 4)
            .U8(27, colour[2] / 4)
            .U8(28, 50)
            .U8(29, 50)
            .U8(30, 60);
        // A swarm over the road, the variants taken in turn, flying along
        // the course.
        Beside(f, 0.0, 700, p);
        stream.Add(kSwarmType, 0xFF)
            .S16(2, static_cast<int16_t>(f.side[1] * 4096.0))
            .S16(6, static_cast<int16_t>(-f.side[0] * 4096.0))
            .S32(8, p[0])
            .S32(12, p[1])
            .S32(16, p[2])
            .S32(20, n % kSwarmVariants);
        // A lamp over the road throwing a flare, white-blue.
        Beside(f, n % 2 ? 400.0 : -400.0, 1100, p);
        AddLamp(stream, p, 200, 220, 255);
        if (n == 4) {
            // A red lamp low behind the barrier, which no rider on the
            // road can see: its flare stays hidden behind the barrier.
            Beside(f, -1200.0, 100, p);
            AddLamp(stream, p, 255, 40, 40);
        }
        ++n;
    }
    return stream.Build();
}

namespace {

// A 64 × 64 4-bit grey texture whose level (0..1) at a point is `level` of
// its distance from the centre (1 at the edge) and its angle.
template <class Level> std::vector<uint8_t> RadialTexture(Level level)
{
    constexpr int kSide = 64;
    std::vector<uint8_t> texels(kSide * kSide / 2, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double dx = x - 31.5, dy = y - 31.5;
            const double at =
                std::clamp(level(std::sqrt(dx * dx + dy * dy) / 32.0, std::atan2(dy, dx)), 0.0, 1.0);
            const auto nibble = static_cast<uint8_t>(std::lround(at * 15.0));
            uint8_t& byte = texels[(y * kSide + x) / 2];
            byte = static_cast<uint8_t>(x % 2 == 0 ? (byte & 0x0F) | nibble << 4 : (byte & 0xF0) | nibble);
        }
    return texels;
}

}  // namespace

std::vector<uint8_t> BuildSpinnerTexture()
{
    return RadialTexture([](double r, double angle) {
        return (1.0 - r) * (0.35 + 0.65 * std::pow(std::fabs(std::cos(2.0 * angle)), 8.0));
    });
}

std::vector<uint8_t> BuildFlashTexture()
{
    return RadialTexture([](double r, double angle) {
        const double rays = std::pow(std::fabs(std::cos(4.0 * angle)), 16.0);
        return std::max(0.0, 1.0 - 2.5 * r) + std::max(0.0, 1.0 - r) * 0.6 * rays;
    });
}

std::vector<uint8_t> BuildSwarmTexture(int variant)
{
    constexpr int kWidth = 192, kHeight = 20, kFrame = 24;
    constexpr uint32_t kSwarmColours[kSwarmVariants][3] = {
        {255, 150, 40}, {120, 255, 80}, {80, 220, 255}, {255, 90, 220}};
    const uint32_t* c = kSwarmColours[((variant % kSwarmVariants) + kSwarmVariants) % kSwarmVariants];
    std::vector<uint8_t> out(kWidth * kHeight / 2, 0);
    auto put = [&](int x, int y, uint8_t nibble) {
        if (y < 0 || y >= kHeight)
            return;
        uint8_t& byte = out[static_cast<size_t>(y * kWidth + x) / 2];
        byte = static_cast<uint8_t>(x % 2 == 0 ? (byte & 0x0F) | nibble << 4 : (byte & 0xF0) | nibble);
    };
    for (int k = 0; k < 8; ++k) {
        // The wings beat once over the eight frames.
        const double lift = std::sin(k * 3.14159265358979 / 4.0) * 6.0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kFrame; ++x) {
                const double dx = x - 11.5, dy = y - 9.5;
                const double wing = dy + lift * std::fabs(dx) / 11.5;
                uint8_t nibble = 0;
                if (dx * dx / 9.0 + dy * dy / 4.0 <= 1.0)
                    nibble = 3;  // the glowing body
                else if (std::fabs(dx) <= 11.0 && std::fabs(wing) <= 1.5 - std::fabs(dx) / 11.5)
                    nibble = 1;  // the wing
                else if (dx * dx + dy * dy <= 36.0)
                    nibble = 2;  // a faint halo
                put(k * kFrame + x, y, nibble);
            }
    }
    const uint16_t palette[4] = {0, Rgba5551(c[0], c[1], c[2]), Rgba5551(c[0] / 3, c[1] / 3, c[2] / 3),
                                 Rgba5551(255, 255, 255)};
    for (int i = 0; i < 16; ++i)
        PutLe16(out, i < 4 ? palette[i] : 0);
    return out;
}

namespace {

// A 4-bit image whose level (0..1) at a point is `level` of its distance from
// the centre (1 at the nearer edge).
template <class Level> void PutRadialImage(std::vector<uint8_t>& out, uint32_t at, int w, int h, Level level)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - (w - 1) / 2.0) / (w / 2.0), dy = (y - (h - 1) / 2.0) / (h / 2.0);
            const double v = std::clamp(level(std::sqrt(dx * dx + dy * dy)), 0.0, 1.0);
            const auto nibble = static_cast<uint8_t>(std::lround(v * 15.0));
            uint8_t& byte = out[at + static_cast<uint32_t>((y * w + x) / 2)];
            byte = static_cast<uint8_t>(x % 2 == 0 ? (byte & 0x0F) | nibble << 4 : (byte & 0xF0) | nibble);
        }
}

}  // namespace

std::vector<uint8_t> BuildFlareTexture()
{
    std::vector<uint8_t> out(920, 0);
    auto ring = [](double r) { return std::max(0.0, 1.0 - std::fabs(r - 0.75) * 5.0); };
    auto disc = [](double r) { return r < 1.0 ? 0.6 * (1.0 - r * r) : 0.0; };
    PutRadialImage(out, 0, 16, 8, disc);
    PutRadialImage(out, 64, 32, 20, ring);
    PutRadialImage(out, 384, 16, 17, disc);
    PutRadialImage(out, 520, 32, 25, ring);
    // A cool ramp: the chain tints towards blue and green as it brightens.
    for (uint32_t i = 0; i < 16; ++i)
        PutLe16(out, i == 0 ? 0 : Rgba5551(i * 12, 60 + i * 12, 90 + i * 11));
    return out;
}

// The glows add their light to the view, the HUD's upper readouts over
// them among the rest: held to half strength, the sun's star high in the
// view leaves the lap time and the radar's top readable.
std::vector<uint8_t> BuildFlareGlowTexture()
{
    constexpr double kStrength = 0.5;
    std::vector<uint8_t> star = RadialTexture([](double r, double angle) {
        const double rays = std::pow(std::fabs(std::cos(3.0 * angle)), 24.0);
        return kStrength * (std::max(0.0, 1.0 - 1.6 * r) + std::max(0.0, 1.0 - r) * 0.8 * rays);
    });
    std::vector<uint8_t> disc =
        RadialTexture([](double r, double) { return kStrength * std::max(0.0, 1.0 - r) * 0.8; });
    star.insert(star.end(), disc.begin(), disc.end());
    return star;
}

}  // namespace testdata
