#include "tools/testdata/bike_model.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "data/relocatable_file.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tools/testdata/packed_file.h"
#include "tools/testdata/relocatable_block.h"
#include "tools/testdata/sprite_bank.h"

namespace testdata {

namespace {

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

struct V3 {
    float x, y, z;
};

V3 operator-(V3 a, V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

V3 Cross(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

V3 Unit(V3 a)
{
    float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0 ? V3{a.x / l, a.y / l, a.z / l} : V3{0, 1, 0};
}

// One load of the vertex buffer: its vertices (position and normal), its
// triangles and the colour they are drawn in. A textured batch also has each
// vertex's texture coordinates and the segment whose list picks its texture.
struct Batch {
    uint32_t colour;
    std::vector<std::pair<V3, V3>> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
    std::vector<std::pair<int16_t, int16_t>> texCoords = {};
    uint32_t textureSegment = 0;
    uint32_t closeSegment = 0;  // a segment whose list ends the texture after the batch, or 0
};

// Texture coordinates of the belts, at the lists' texture scale of 1/64: one
// texel per unit of length.
constexpr uint16_t kBeltTextureScale = 0x8000;
constexpr float kTexelsPerUnit = 64;
// Texture coordinates of the shield's shapes per unit of the bike's size.
constexpr float kShapeTexels = 20;
// How far the shield's shapes lie outside the bike's surface.
constexpr float kShapeSwell = 6;

// A part of the bike: batches drawn with the lights' shading times a colour.
class Part {
public:
    // A solid of eight corners (index bit 0: +x, bit 1: +y, bit 2: +z) with
    // flat faces, such as a box or a wedge.
    void Hull(const V3 (&c)[8], uint32_t colour)
    {
        static constexpr int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        Batch b{colour, {}, {}};
        V3 middle{0, 0, 0};
        for (const V3& corner : c)
            middle = {middle.x + corner.x / 8, middle.y + corner.y / 8, middle.z + corner.z / 8};
        for (const auto& face : kFaces) {
            V3 n = Unit(Cross(c[face[2]] - c[face[0]], c[face[1]] - c[face[3]]));
            if (Dot(n, c[face[0]] - middle) + Dot(n, c[face[2]] - middle) < 0)
                n = {-n.x, -n.y, -n.z};
            auto first = static_cast<uint32_t>(b.vertices.size());
            for (int k : face)
                b.vertices.push_back({c[k], n});
            b.triangles.push_back({first, first + 1, first + 2});
            b.triangles.push_back({first, first + 2, first + 3});
        }
        Add(b);
    }

    void Box(V3 centre, V3 half, uint32_t colour)
    {
        V3 c[8];
        for (int i = 0; i < 8; ++i)
            c[i] = {centre.x + (i & 1 ? half.x : -half.x), centre.y + (i & 2 ? half.y : -half.y),
                    centre.z + (i & 4 ? half.z : -half.z)};
        Hull(c, colour);
    }

    // A bar of square section `r` from a to b.
    void Bar(V3 a, V3 b, float r, uint32_t colour)
    {
        V3 c[8];
        for (int i = 0; i < 8; ++i) {
            V3 end = i & 4 ? b : a;
            c[i] = {end.x + (i & 1 ? r : -r), end.y + (i & 2 ? r : -r), end.z};
        }
        Hull(c, colour);
    }

    // A wheel turning about x: a tyre of 12 faces with rounded normals and two
    // hub caps.
    void Wheel(V3 centre, float radius, float halfWidth, uint32_t tyre, uint32_t hub)
    {
        constexpr int kSides = 12;
        Batch rim{tyre, {}, {}};
        for (int i = 0; i < kSides; ++i) {
            float a = 6.2831853f * static_cast<float>(i) / kSides;
            V3 n{0, std::cos(a), std::sin(a)};
            V3 p{0, centre.y + radius * n.y, centre.z + radius * n.z};
            rim.vertices.push_back({{centre.x - halfWidth, p.y, p.z}, n});
            rim.vertices.push_back({{centre.x + halfWidth, p.y, p.z}, n});
        }
        for (uint32_t i = 0; i < kSides; ++i) {
            uint32_t a = 2 * i, b = 2 * ((i + 1) % kSides);
            rim.triangles.push_back({a, b, b + 1});
            rim.triangles.push_back({a, b + 1, a + 1});
        }
        Add(rim);
        for (float side : {-1.0f, 1.0f}) {
            Batch cap{hub, {}, {}};
            V3 n{side, 0, 0};
            cap.vertices.push_back({{centre.x + side * halfWidth * 1.1f, centre.y, centre.z}, n});
            for (int i = 0; i < kSides; ++i) {
                float a = 6.2831853f * static_cast<float>(i) / kSides;
                float r = radius * 0.6f;
                cap.vertices.push_back(
                    {{centre.x + side * halfWidth, centre.y + r * std::cos(a), centre.z + r * std::sin(a)},
                     n});
            }
            for (uint32_t i = 0; i < kSides; ++i) {
                uint32_t a = 1 + i, b = 1 + (i + 1) % kSides;
                if (side > 0)
                    cap.triangles.push_back({0, a, b});
                else
                    cap.triangles.push_back({0, b, a});
            }
            Add(cap);
        }
    }

    // A ball of 6 × 3 faces with smooth normals (a helmet).
    void Ball(V3 centre, float radius, uint32_t colour)
    {
        constexpr int kAround = 6, kRings = 3;
        Batch b{colour, {}, {}};
        b.vertices.push_back({{centre.x, centre.y + radius, centre.z}, {0, 1, 0}});
        for (int r = 1; r <= kRings; ++r) {
            float polar = 3.14159265f * static_cast<float>(r) / (kRings + 1);
            for (int i = 0; i < kAround; ++i) {
                float a = 6.2831853f * static_cast<float>(i) / kAround;
                V3 n{std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a)};
                b.vertices.push_back(
                    {{centre.x + radius * n.x, centre.y + radius * n.y, centre.z + radius * n.z}, n});
            }
        }
        const auto bottom = static_cast<uint32_t>(b.vertices.size());
        b.vertices.push_back({{centre.x, centre.y - radius, centre.z}, {0, -1, 0}});
        auto ring = [](int r, int i) { return static_cast<uint32_t>(1 + (r - 1) * kAround + (i % kAround)); };
        for (int i = 0; i < kAround; ++i) {
            b.triangles.push_back({0, ring(1, i + 1), ring(1, i)});
            b.triangles.push_back({bottom, ring(kRings, i), ring(kRings, i + 1)});
            for (int r = 1; r < kRings; ++r) {
                b.triangles.push_back({ring(r, i), ring(r, i + 1), ring(r + 1, i + 1)});
                b.triangles.push_back({ring(r, i), ring(r + 1, i + 1), ring(r + 1, i)});
            }
        }
        Add(b);
    }

    // A flat belt `halfWidth` either side of the line from a to b at their
    // height, facing up, its texture running along the line (one frame 32
    // units long) and across it (one frame wide); `segment`'s list, set up by
    // the draw, picks and scrolls the frame.
    void Belt(V3 a, V3 b, float halfWidth, uint32_t segment, uint32_t close = 0)
    {
        Batch belt{0xFFFFFFFF, {}, {}, {}, segment, close};
        const float length = std::sqrt(Dot(b - a, b - a));
        const V3 up{0, 1, 0};
        const V3 across = Unit(Cross(b - a, up));
        for (int i = 0; i < 4; ++i) {
            const V3 end = i < 2 ? a : b;
            const float side = i == 0 || i == 3 ? -halfWidth : halfWidth;
            belt.vertices.push_back({{end.x + side * across.x, end.y, end.z + side * across.z}, up});
            belt.texCoords.push_back(
                {static_cast<int16_t>(std::lround((i < 2 ? 0 : length) * kTexelsPerUnit)),
                 static_cast<int16_t>(side < 0 ? 0 : 16 * kTexelsPerUnit - 1)});
        }
        belt.triangles = {{0, 1, 2}, {0, 2, 3}};
        Add(belt);
    }

    // Writes the vertices into the block; returns their offsets per batch.
    std::vector<uint32_t> WriteVertices(RelocatableBlockBuilder& block) const
    {
        std::vector<uint32_t> at;
        for (const Batch& b : batches_) {
            block.Align(8);
            at.push_back(block.Here());
            for (size_t k = 0; k < b.vertices.size(); ++k) {
                const auto& [p, n] = b.vertices[k];
                auto i16 = [](float v) {
                    return static_cast<uint32_t>(static_cast<uint16_t>(std::lround(v)));
                };
                auto s8 = [](float v) {
                    return static_cast<uint32_t>(static_cast<uint8_t>(std::lround(v * 127)));
                };
                block.AddWord(i16(p.x) | i16(p.y) << 16);
                block.AddWord(i16(p.z));
                const auto st = k < b.texCoords.size() ? b.texCoords[k] : std::pair<int16_t, int16_t>{};
                block.AddWord(static_cast<uint16_t>(st.first) |
                              static_cast<uint32_t>(static_cast<uint16_t>(st.second)) << 16);
                // A shape drawn unlit takes this word as its colour: the
                // shield's shapes are white, so the shield's own colour shows.
                block.AddWord(white_ ? 0xFFFFFFFFu : s8(n.x) | s8(n.y) << 8 | s8(n.z) << 16 | 0xFFu << 24);
            }
        }
        return at;
    }

    // The part's list: the file's segment, the colour state, each batch's
    // load and triangles, the state put back.
    uint32_t WriteList(RelocatableBlockBuilder& block, const std::vector<uint32_t>& vertices) const
    {
        block.Align(8);
        uint32_t list = block.AddCommand(dl::PipeSync());
        block.AddSegmentLoad();
        block.AddCommand(dl::NoTexture(true));
        // A colour mode switches off only through the reset preset: the
        // environment colour an earlier draw left on would scale the paint.
        block.AddCommand(dl::RenderPreset(kPresetAutoReset, 1));
        block.AddCommand(dl::RenderPreset(kPresetPrimColour, 1));
        block.AddCommand(dl::RenderPreset(kPresetModulate, 1));
        for (size_t i = 0; i < batches_.size(); ++i) {
            const Batch& b = batches_[i];
            block.AddCommand(dl::SetPrimColor(b.colour));
            if (b.textureSegment != 0) {
                // Sixteen-colour frames: the palette mode, then the
                // segment's list for the frame.
                block.AddCommand(dl::NoTexture(false));
                block.AddCommand(dl::Texture(kBeltTextureScale, kBeltTextureScale));
                block.AddCommand(dl::SetOtherModeH(kModeTlut, kTlutRgba16));
                block.AddCommand(dl::Call(b.textureSegment << 24));
            }
            AddGeometry(block, b, vertices[i]);
            if (b.textureSegment != 0) {
                block.AddCommand(dl::SetOtherModeH(kModeTlut, kTlutNone));
                block.AddCommand(dl::NoTexture(true));
            }
            if (b.closeSegment != 0)
                block.AddCommand(dl::Call(b.closeSegment << 24));
        }
        block.AddCommand(dl::RenderPreset(kPresetAutoReset, 1));
        block.AddCommand(dl::NoTexture(false));
        block.AddCommand(dl::End());
        return list;
    }

    // Appends the commands of the part's shape alone: each batch's load and
    // triangles, in no colour and no texture of its own, so whoever calls it
    // draws it in theirs.
    void AddShape(RelocatableBlockBuilder& block, const std::vector<uint32_t>& vertices) const
    {
        for (size_t i = 0; i < batches_.size(); ++i)
            AddGeometry(block, batches_[i], vertices[i]);
    }

    // The same part, white, swelled along its normals to lie just over its
    // surface, turned half round about its up axis (x and z reversed) when
    // `turn` is set, moved `dz` along z, its vertices given texture
    // coordinates spread along its length and height for the caller's
    // texture.
    Part Placed(bool turn, float dz, float dx = 0) const
    {
        const float k = turn ? -1.0f : 1.0f;
        Part placed;
        placed.white_ = true;
        for (Batch b : batches_) {
            b.texCoords.clear();
            b.textureSegment = 0;
            for (auto& [p, n] : b.vertices) {
                p = {k * (p.x + n.x * kShapeSwell) + dx, p.y + n.y * kShapeSwell,
                     k * (p.z + n.z * kShapeSwell) + dz};
                n = {k * n.x, n.y, k * n.z};
                b.texCoords.push_back({static_cast<int16_t>(std::lround((p.z + p.x) * kShapeTexels)),
                                       static_cast<int16_t>(std::lround(p.y * kShapeTexels))});
            }
            placed.batches_.push_back(std::move(b));
        }
        return placed;
    }

private:
    static void AddGeometry(RelocatableBlockBuilder& block, const Batch& b, uint32_t vertices)
    {
        block.AddCommand(
            dl::Vertices(kModelSegment << 24 | vertices, static_cast<uint32_t>(b.vertices.size())));
        size_t t = 0;
        for (; t + 1 < b.triangles.size(); t += 2) {
            const auto &p = b.triangles[t], &q = b.triangles[t + 1];
            block.AddCommand(dl::Tri2(p[0], p[1], p[2], q[0], q[1], q[2]));
        }
        if (t < b.triangles.size())
            block.AddCommand(dl::Tri1(b.triangles[t][0], b.triangles[t][1], b.triangles[t][2]));
    }

    // Every triangle is turned to face the way its vertices' normals point,
    // so that the back faces are the ones culled.
    void Add(Batch b)
    {
        for (auto& t : b.triangles) {
            const auto &p = b.vertices[t[0]], &q = b.vertices[t[1]], &r = b.vertices[t[2]];
            V3 n{p.second.x + q.second.x + r.second.x, p.second.y + q.second.y + r.second.y,
                 p.second.z + q.second.z + r.second.z};
            if (Dot(Cross(q.first - p.first, r.first - p.first), n) < 0)
                std::swap(t[1], t[2]);
        }
        batches_.push_back(std::move(b));
    }

    std::vector<Batch> batches_;
    bool white_ = false;
};

constexpr uint32_t kTyre = 0x303038FF, kHub = 0xB0B0B8FF, kEngine = 0x606070FF, kSeat = 0x202020FF;
constexpr uint32_t kSuit = 0x383848FF, kChrome = 0xD0D0D8FF;

// The chassis, placed at the rear wheel and facing -z towards the front
// wheel `wheelbase` away: the rear wheel, engine, tank, seat and tail.
Part Chassis(float wheelbase, uint32_t team)
{
    Part p;
    const float w = wheelbase;
    p.Wheel({0, 0, 0}, 46, 9, kTyre, kHub);
    p.Box({0, -4, -w / 2}, {13, 20, w / 4}, kEngine);
    p.Bar({14, -14, 20}, {14, -6, -w / 3}, 4, kChrome);
    const V3 tank[8] = {{-17, 16, -w * 0.2f}, {17, 16, -w * 0.2f},   {-15, 46, -w * 0.25f},
                        {15, 46, -w * 0.25f}, {-13, 10, -w * 0.95f}, {13, 10, -w * 0.95f},
                        {-11, 50, -w * 0.8f}, {11, 50, -w * 0.8f}};
    p.Hull(tank, team);
    p.Box({0, 44, -4}, {11, 5, 22}, kSeat);
    const V3 tail[8] = {{-13, 22, -20}, {13, 22, -20}, {-13, 44, -20}, {13, 44, -20},
                        {-4, 38, 44},   {4, 38, 44},   {-4, 52, 44},   {4, 52, 44}};
    p.Hull(tail, team);
    return p;
}

// The front, placed at the front wheel and facing -z ahead: the wheel, the
// fork and handlebar, and the nose fairing.
Part Front(uint32_t team)
{
    Part p;
    p.Wheel({0, 0, 0}, 46, 8, kTyre, kHub);
    p.Bar({-12, 0, 0}, {-12, 58, 14}, 3, kChrome);
    p.Bar({12, 0, 0}, {12, 58, 14}, 3, kChrome);
    p.Box({0, 62, 16}, {24, 2.5f, 2.5f}, kSeat);
    const V3 nose[8] = {{-15, 30, 8},  {15, 30, 8},  {-15, 66, 14}, {15, 66, 14},
                        {-6, 32, -22}, {6, 32, -22}, {-6, 48, -14}, {6, 48, -14}};
    p.Hull(nose, team);
    return p;
}

// The rider, placed between the wheels and facing -z backwards (so +z is
// ahead): legs, leaning body, arms to the handlebar and helmet.
Part Rider(float wheelbase, uint32_t team)
{
    Part p;
    const float bar = wheelbase / 2 - 14;  // the handlebar, ahead of the rider
    for (float side : {-1.0f, 1.0f}) {
        p.Bar({side * 12, 50, -8}, {side * 16, 36, 26}, 6, kSuit);
        p.Bar({side * 16, 36, 26}, {side * 15, 2, 8}, 5, kSuit);
        p.Bar({side * 15, 96, 14}, {side * 21, 64, bar}, 4, team);
    }
    const V3 body[8] = {{-15, 46, -20}, {15, 46, -20}, {-13, 76, -22}, {13, 76, -22},
                        {-14, 58, 8},   {14, 58, 8},   {-16, 100, 22}, {16, 100, 22}};
    p.Hull(body, kSuit);
    p.Ball({0, 112, 28}, 15, team);
    return p;
}

// The two lamps sit either side of the rider's seat, above the rear wheel.
// Every model's shadow is the first of the common bank's three shapes.
constexpr int32_t kShadowKind = -1;

constexpr float kLampPoints[2][3] = {{-12.0f, 22.0f, 30.0f}, {12.0f, 22.0f, 30.0f}};

// The rider model's body, placed at the rear axle and facing -z towards the
// front axle `length` away: a low hull with its rider seated on it.
Part VehicleBody(float length, uint32_t team)
{
    Part p;
    const float l = length;
    const V3 hull[8] = {{-16, -6, 12},      {16, -6, 12},      {-14, 16, 8},    {14, 16, 8},
                        {-10, -4, -l - 14}, {10, -4, -l - 14}, {-8, 8, -l - 8}, {8, 8, -l - 8}};
    p.Hull(hull, team);
    p.Box({0, 20, -l * 0.35f}, {10, 4, 14}, kSeat);
    for (float side : {-1.0f, 1.0f}) {
        p.Bar({side * 9, 26, -l * 0.35f}, {side * 12, 22, -l * 0.6f}, 5, kSuit);
        p.Bar({side * 12, 22, -l * 0.6f}, {side * 12, 4, -l * 0.55f}, 4, kSuit);
        p.Bar({side * 12, 54, -l * 0.45f}, {side * 16, 34, -l * 0.75f}, 3, team);
    }
    p.Box({0, 30, -l * 0.75f}, {20, 2, 2}, kChrome);
    const V3 body[8] = {{-11, 22, -l * 0.25f}, {11, 22, -l * 0.25f},  {-12, 58, -l * 0.35f},
                        {12, 58, -l * 0.35f},  {-10, 22, -l * 0.45f}, {10, 22, -l * 0.45f},
                        {-11, 56, -l * 0.5f},  {11, 56, -l * 0.5f}};
    p.Hull(body, kSuit);
    p.Ball({0, 68, -l * 0.48f}, 11, team);
    return p;
}

// One side of the rider model, placed at its rear wheel and facing -z
// towards its front wheel `length` away: the two wheels, the beam between
// them and a guard over it carrying a belt whose frame `segment`'s list
// picks (the frames blur and the belt runs as the wheels roll).
Part VehicleSide(float length, float radius, uint32_t segment)
{
    Part p;
    p.Wheel({0, 0, 0}, radius, 6, kTyre, kHub);
    p.Wheel({0, 0, -length}, radius, 6, kTyre, kHub);
    p.Bar({0, 0, 0}, {0, 0, -length}, 4, kChrome);
    p.Box({0, radius + 3, -length / 2}, {8, 2, length / 2 + radius}, kEngine);
    p.Belt({0, radius + 6, radius}, {0, radius + 6, -length - radius}, 8, segment);
    return p;
}

// The belts' palette: sixteen steps from dark rubber to the team colour,
// the last ones lightened towards white.
std::array<uint16_t, 16> BeltPalette(uint32_t team)
{
    const float to[3] = {static_cast<float>(team >> 24), static_cast<float>(team >> 16 & 0xFF),
                         static_cast<float>(team >> 8 & 0xFF)};
    std::array<uint16_t, 16> palette{};
    for (int i = 0; i < 16; ++i) {
        const float k = static_cast<float>(i) / 15;
        const float white = i > 12 ? static_cast<float>(i - 12) / 4 : 0;
        uint32_t c[3];
        for (int j = 0; j < 3; ++j) {
            const float v = 36 + (to[j] - 36) * k;
            c[j] = static_cast<uint32_t>(v + (255 - v) * white);
        }
        palette[static_cast<size_t>(i)] = Rgba5551(c[0], c[1], c[2]);
    }
    return palette;
}

// The belts' four frames of 32 x 16 four-bit texels (high nibble first):
// cleats across the belt every 8 texels between two dark rails, each frame
// more smeared along the belt than the one before, for the faster rolls.
std::vector<uint8_t> BeltFrames()
{
    constexpr int kBlur[4] = {0, 1, 3, 6};
    auto sharp = [](int s, int t) { return t == 0 || t == 15 ? 1 : (s & 7) < 3 ? 15 : 3; };
    std::vector<uint8_t> texels;
    for (int blur : kBlur) {
        for (int t = 0; t < 16; ++t) {
            for (int s = 0; s < 32; s += 2) {
                int pair[2];
                for (int k = 0; k < 2; ++k) {
                    int sum = 0;
                    for (int d = -blur; d <= blur; ++d)
                        sum += sharp((s + k + d + 32) & 31, t);
                    pair[k] = (sum + blur) / (2 * blur + 1);
                }
                texels.push_back(static_cast<uint8_t>(pair[0] << 4 | pair[1]));
            }
        }
    }
    return texels;
}

// The team whose bike carries the rolling belt: the tenth bike, which no
// rider takes unless a player chooses it (Left from the first bike while
// the last three are locked).
constexpr int kBeltedTeam = 9;

// Team colours of the bike files, one per file.
constexpr uint32_t kTeamColours[] = {0xD02020FF, 0x2050E0FF, 0xF0C020FF, 0x20A040FF, 0xF07010FF,
                                     0x9030C0FF, 0x20C0D0FF, 0xE0E0E0FF, 0xE040A0FF};

// A model's three level-of-detail shield shapes from its three parts placed
// in the bike's own axes (the rider's: between the wheels, +z ahead), with
// no colour of their own: all three parts near and at the middle distance,
// the first two far away.
std::array<uint32_t, 3> WriteShieldShapes(RelocatableBlockBuilder& block, const Part (&placed)[3])
{
    std::vector<uint32_t> vertices[3];
    for (int i = 0; i < 3; ++i)
        vertices[i] = placed[i].WriteVertices(block);
    std::array<uint32_t, 3> shapes{};
    for (int level = 0; level < 3; ++level) {
        block.Align(8);
        shapes[static_cast<size_t>(level)] = block.AddCommand(dl::PipeSync());
        block.AddSegmentLoad();
        for (int i = 0; i < (level < 2 ? 3 : 2); ++i)
            placed[i].AddShape(block, vertices[i]);
        block.AddCommand(dl::End());
    }
    return shapes;
}

}  // namespace

std::vector<uint8_t> BuildBikeModelBlock(std::array<float, 3> front, std::array<float, 3> rear, int team)
{
    const float wheelbase = std::fabs(rear[2] - front[2]);
    const uint32_t colour = kTeamColours[static_cast<size_t>(team) % std::size(kTeamColours)];
    Part parts[3] = {Chassis(wheelbase, colour), Front(colour), Rider(wheelbase, colour)};
    // One team's bike carries a belt along its tank whose frames the bike
    // draw's lists (segments 6 and 7) roll in a second pass.
    const bool belted = team == kBeltedTeam;
    if (belted)
        parts[0].Belt({0, 52, -wheelbase * 0.25f}, {0, 52, -wheelbase * 0.8f}, 8, 6, 7);
    RelocatableBlockBuilder block;
    std::vector<uint32_t> vertices[3];
    for (int i = 0; i < 3; ++i)
        vertices[i] = parts[i].WriteVertices(block);
    uint32_t lists[3], reduced[3];
    for (int i = 0; i < 3; ++i)
        lists[i] = parts[i].WriteList(block, vertices[i]);
    // The low and reduced details are lists of their own over the same
    // vertices (the bike is small enough), the single low model the chassis.
    for (int i = 0; i < 3; ++i)
        reduced[i] = parts[i].WriteList(block, vertices[i]);
    const uint32_t order[7] = {lists[0], lists[1], lists[2], reduced[0], reduced[1], reduced[2], lists[0]};
    const Part placed[3] = {parts[0].Placed(true, -wheelbase / 2), parts[1].Placed(true, wheelbase / 2),
                            parts[2].Placed(false, 0)};
    const std::array<uint32_t, 3> shapes = WriteShieldShapes(block, placed);
    // The palette and four frames of the belt.
    uint32_t palette = 0, frames = 0;
    if (belted) {
        block.Align(8);
        palette = block.Here();
        const std::array<uint16_t, 16> colours = BeltPalette(colour);
        for (size_t i = 0; i < colours.size(); i += 2)
            block.AddWord(colours[i] | static_cast<uint32_t>(colours[i + 1]) << 16);
        frames = block.Here();
        const std::vector<uint8_t> texels = BeltFrames();
        for (size_t i = 0; i < texels.size(); i += 4)
            block.AddWord(texels[i] | texels[i + 1] << 8 | texels[i + 2] << 16 |
                          static_cast<uint32_t>(texels[i + 3]) << 24);
    }
    block.Align(8);
    uint32_t root = block.Here();
    for (uint32_t list : order)
        block.AddPointer(list);
    // Word 7 the shadow kind (the first shadow shape), 8 to 10 unused, 11
    // and 12 the palette and frames of a rolling texture (0 for none).
    block.AddWord(static_cast<uint32_t>(kShadowKind));
    for (int word = 8; word <= 10; ++word)
        block.AddWord(0);
    for (uint32_t at : {palette, frames}) {
        if (at != 0)
            block.AddPointer(at);
        else
            block.AddWord(0);
    }
    for (float v : front)
        block.AddWord(FloatBits(v));
    for (float v : rear)
        block.AddWord(FloatBits(v));
    // Words 19 to 32: two spare words, the two lamp points (21 to 26, x
    // lateral, y up, z backwards), the shield's three shapes (27 to 29) and
    // the third part's pivot x at 30 and z at 32, at the origin.
    for (int word = 19; word <= 20; ++word)
        block.AddWord(0);
    for (const auto& point : kLampPoints)
        for (float v : point)
            block.AddWord(FloatBits(v));
    for (uint32_t shape : shapes)
        block.AddPointer(shape);
    for (int word = 30; word <= 32; ++word)
        block.AddWord(0);
    block.SetRoot(root);
    return block.Build();
}

std::vector<uint8_t> BuildBikeModelFile(int team)
{
    return BuildPackedRomFile(BuildBikeModelBlock({0, 0, -60}, {0, 0, 60}, team));
}

std::vector<uint8_t> BuildRiderModelBlock(int team)
{
    // The rider sits on a hull carried by two sides of two wheels each, the
    // size of the race's four-point chassis (100 long, 40 wide, wheels of 16).
    // The first side's belt takes the first animated texture (the front
    // axle's roll), the second side's the second (the rear axle's).
    constexpr float kLength = 100, kRadius = 16, kHalfWidth = 20;
    const uint32_t colour = kTeamColours[static_cast<size_t>(team) % std::size(kTeamColours)];
    const Part parts[3] = {VehicleBody(kLength, colour), VehicleSide(kLength, kRadius, 6),
                           VehicleSide(kLength, kRadius, 8)};
    RelocatableBlockBuilder block;
    std::vector<uint32_t> vertices[3];
    for (int i = 0; i < 3; ++i)
        vertices[i] = parts[i].WriteVertices(block);
    uint32_t lists[3];
    for (int i = 0; i < 3; ++i)
        lists[i] = parts[i].WriteList(block, vertices[i]);
    // Every level of detail draws the full parts; the single low model is
    // the body.
    const uint32_t order[7] = {lists[0], lists[1], lists[2], lists[0], lists[1], lists[2], lists[0]};
    // The shield's shapes: the body and its two sides (the sides half the
    // chassis's width apart), turned to face +z and centred between the
    // axles; far away the body and one side.
    const Part placed[3] = {parts[0].Placed(true, -kLength / 2),
                            parts[1].Placed(true, -kLength / 2, -kHalfWidth),
                            parts[2].Placed(true, -kLength / 2, kHalfWidth)};
    const std::array<uint32_t, 3> shapes = WriteShieldShapes(block, placed);
    // The bike record the race rides it as: the same parts, its wheel
    // reference points at the chassis's two axles, the shield's shapes at
    // words 27 to 29.
    block.Align(8);
    const uint32_t bike = block.Here();
    for (uint32_t list : order)
        block.AddPointer(list);
    block.AddWord(static_cast<uint32_t>(kShadowKind));
    for (int i = 1; i < 6; ++i)
        block.AddWord(0);
    for (float v : {0.0f, 0.0f, -kLength / 2, 0.0f, 0.0f, kLength / 2})
        block.AddWord(FloatBits(v));
    for (int word = 19; word <= 26; ++word)
        block.AddWord(0);
    for (uint32_t shape : shapes)
        block.AddPointer(shape);
    for (int word = 30; word <= 32; ++word)
        block.AddWord(0);
    // The belts' palette and frames.
    block.Align(8);
    const uint32_t palette = block.Here();
    const std::array<uint16_t, 16> colours = BeltPalette(colour);
    for (size_t i = 0; i < colours.size(); i += 2)
        block.AddWord(colours[i] | static_cast<uint32_t>(colours[i + 1]) << 16);
    const uint32_t frames = block.Here();
    const std::vector<uint8_t> texels = BeltFrames();
    for (size_t i = 0; i < texels.size(); i += 4)
        block.AddWord(texels[i] | texels[i + 1] << 8 | texels[i + 2] << 16 |
                      static_cast<uint32_t>(texels[i + 3]) << 24);
    // The root: the parts, the shadow kind (7), words 8 and 9 unused, the
    // palette (10) and frames (11) of the animated textures, then the bike record.
    const uint32_t root = block.Here();
    for (uint32_t list : order)
        block.AddPointer(list);
    block.AddWord(static_cast<uint32_t>(kShadowKind));
    for (int word = 8; word <= 9; ++word)
        block.AddWord(0);
    block.AddPointer(palette);
    block.AddPointer(frames);
    block.AddPointer(bike);
    block.SetRoot(root);
    return block.Build();
}

std::vector<uint8_t> BuildRiderModelFile(int team)
{
    return BuildPackedRomFile(BuildRiderModelBlock(team));
}

}  // namespace testdata
