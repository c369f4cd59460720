#include "tools/testdata/course_scenery.h"

#include <cmath>

#include "tools/testdata/object_stream.h"
#include "tools/testdata/track_file.h"

namespace testdata {
namespace {

constexpr uint8_t kFlameType = 1;
constexpr uint8_t kGlowType = 9;
constexpr uint8_t kBillboardType = 16;
constexpr uint8_t kTrackLightType = 21;
constexpr int32_t kOne = 65536;  // 16.16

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

}  // namespace

std::vector<uint8_t> BuildCourseSceneryStream(int track)
{
    // Around every eighth section from the third: a flame on the verge
    // (left or right in turn), a glow over the other road edge, a billboard
    // overhead and a light over the road,
    // their palettes, colours and motions taken in turn.
    static constexpr uint8_t kColours[4][3] = {{255, 96, 32}, {64, 160, 255}, {96, 255, 96}, {255, 64, 200}};
    std::vector<TrackSectionDesc> sections = CourseSections(track);
    std::vector<Frame> spots;
    // Three just past the start line, where the riders see them at once.
    for (double along : {0.1, 0.16, 0.22})
        spots.push_back(FrameAt(sections, 1, along));
    for (size_t i = 3; i + 1 < sections.size(); i += 8)
        spots.push_back(FrameAt(sections, i));
    ObjectStreamBuilder stream;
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
        ++n;
    }
    return stream.Build();
}

std::vector<uint8_t> BuildSpinnerTexture()
{
    constexpr int kSide = 64;
    std::vector<uint8_t> texels(kSide * kSide / 2, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double dx = x - 31.5, dy = y - 31.5;
            const double r = std::sqrt(dx * dx + dy * dy) / 32.0;
            const double spoke = std::pow(std::fabs(std::cos(2.0 * std::atan2(dy, dx))), 8.0);
            double level = (1.0 - r) * (0.35 + 0.65 * spoke);
            level = level < 0.0 ? 0.0 : level;
            const auto nibble = static_cast<uint8_t>(std::lround(level * 15.0));
            uint8_t& byte = texels[(y * kSide + x) / 2];
            byte = static_cast<uint8_t>(x % 2 == 0 ? (byte & 0x0F) | nibble << 4 : (byte & 0xF0) | nibble);
        }
    return texels;
}

}  // namespace testdata
