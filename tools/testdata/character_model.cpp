#include "tools/testdata/character_model.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tools/testdata/packed_file.h"

namespace testdata {

namespace {

// Model units per world unit on the bike: the bone scale (120 / 4096) times
// the rider's placement scale (0.2).
constexpr double kUnits = 170.0;
constexpr int kFacesPerBox = 6;
constexpr int kBoxPositions = 4 * kFacesPerBox;

struct Box {
    int bone;  // 0 the root, k child record k
    float lo[3], hi[3];
    uint32_t colour;  // 0xRRGGBBAA
};

// Bone pivots in world units on the bike (y up, the rider facing -z).
constexpr float kPivots[kTestRiderBones + 1][3] = {
    {0, 0, 0},     // root: the bike
    {0, 56, 6},    // torso, about the hips
    {0, 92, 6},    // head, about the neck
    {-12, 88, 6},  // left arm, about the shoulder
    {12, 88, 6},   // right arm
    {-9, 56, 6},   // left leg, about the hip
    {9, 56, 6},    // right leg
};
constexpr int kParents[kTestRiderBones + 1] = {0, -1, 0, 0, 0, -1, -1};

std::vector<Box> RiderBoxes(int character)
{
    // Each character its own suit colour; helmet and bike keep theirs.
    static constexpr uint32_t kSuits[13] = {0xD02020FF, 0x2040D0FF, 0x20A040FF, 0xE0A020FF, 0x9030C0FF,
                                            0x20B0B0FF, 0xE06020FF, 0x808080FF, 0xC04080FF, 0x406020FF,
                                            0x2080E0FF, 0xA0A020FF, 0x603010FF};
    const uint32_t suit = kSuits[character % 13];
    const uint32_t bike = 0x303038FF, wheel = 0x101010FF, helmet = 0xF0F0F0FF, skin = 0xE0B090FF;
    return {
        {0, {-8, 28, -50}, {8, 44, 46}, bike},   {0, {-4, 16, -58}, {4, 44, -34}, wheel},
        {0, {-4, 16, 34}, {4, 44, 58}, wheel},   {1, {-11, 56, -2}, {11, 88, 14}, suit},
        {2, {-8, 90, -6}, {8, 108, 12}, helmet}, {3, {-17, 76, -30}, {-11, 90, 8}, suit},
        {4, {11, 76, -30}, {17, 90, 8}, skin},   {5, {-14, 30, -14}, {-5, 58, 12}, suit},
        {6, {5, 30, -14}, {14, 58, 12}, suit},
    };
}

int16_t Units(float world)
{
    return static_cast<int16_t>(std::lround(world * kUnits));
}

int32_t Pivot(float world)
{
    return static_cast<int32_t>(std::lround(world * kUnits * 16));
}

void PutBytes(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes)
        out.push_back(b);
}

// Identity axes, padding and a pivot, big-endian.
void PutRestBlock(std::vector<uint8_t>& out, const float pivot[3])
{
    for (int i = 0; i < 9; ++i)
        PutBe16(out, i % 4 == 0 ? 4096 : 0);
    PutBe16(out, 0);
    for (int i = 0; i < 3; ++i)
        PutBe32(out, static_cast<uint32_t>(Pivot(pivot[i])));
}

// The channel kinds of each bone: the root moves up and down, the head turns
// about y, every other limb about x.
constexpr uint8_t kKinds[kTestRiderBones + 1] = {1, 3, 4, 3, 3, 3, 3};

std::vector<uint8_t> Skeleton()
{
    std::vector<uint8_t> out;
    PutBytes(out, {0, 0, 0, 0});
    PutBe16(out, kTestRiderBones);
    PutBe16(out, 0);
    PutBytes(out, {1, kKinds[0], 0, 0, 0, 0, 0, 0});
    PutRestBlock(out, kPivots[0]);
    PutRestBlock(out, kPivots[0]);
    for (int k = 1; k <= kTestRiderBones; ++k) {
        PutBe16(out, static_cast<uint16_t>(kParents[k]));
        PutBytes(out, {0, 1, kKinds[k], 0, 0, 0});
        PutRestBlock(out, kPivots[k]);
        PutRestBlock(out, kPivots[k]);
        out.resize(out.size() + 8, 0);
    }
    return out;
}

struct Face {
    int axis, side;  // the normal: +-1 along axis
};

// The four corners of a face, counter-clockwise seen from outside.
std::array<std::array<float, 3>, 4> Corners(const Box& b, Face f)
{
    const int u = (f.axis + 1) % 3, v = (f.axis + 2) % 3;
    std::array<std::array<float, 3>, 4> c{};
    const float w = f.side > 0 ? b.hi[f.axis] : b.lo[f.axis];
    const float us[4] = {b.lo[u], b.hi[u], b.hi[u], b.lo[u]};
    const float vs[4] = {b.lo[v], b.lo[v], b.hi[v], b.hi[v]};
    for (int i = 0; i < 4; ++i) {
        const int k = f.side > 0 ? i : 3 - i;
        c[i][f.axis] = w;
        c[i][u] = us[k];
        c[i][v] = vs[k];
    }
    return c;
}

void Align(std::vector<uint8_t>& out, size_t to)
{
    out.resize((out.size() + to - 1) / to * to, 0);
}

void PutWordAt(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> BuildCharacterModel(int character)
{
    const std::vector<Box> boxes = RiderBoxes(character);
    const int positions = static_cast<int>(boxes.size()) * kBoxPositions;
    std::vector<uint8_t> out(32, 0);

    // The list: the segment load the loader writes, then per box its colour,
    // its 24 vertices from segment 8 and its 12 triangles.
    PutWordAt(out, 0, static_cast<uint32_t>(out.size()));
    auto put = [&](GbiCommand c) {
        PutLe32(out, c.w0);
        PutLe32(out, c.w1);
    };
    put(dl::PipeSync());
    put(GbiCommand{0, 0});
    put(dl::RenderPreset(kPresetPrimModulate, 1));
    for (size_t i = 0; i < boxes.size(); ++i) {
        put(dl::SetPrimColor(boxes[i].colour));
        put(dl::Vertices((8u << 24) | static_cast<uint32_t>(i * kBoxPositions * 16), kBoxPositions));
        for (uint32_t f = 0; f < kFacesPerBox; ++f)
            put(dl::Tri2(4 * f, 4 * f + 1, 4 * f + 2, 4 * f, 4 * f + 2, 4 * f + 3));
    }
    put(dl::End());

    PutWordAt(out, 4, static_cast<uint32_t>(out.size()));
    PutLe32(out, static_cast<uint32_t>(positions));
    PutWordAt(out, 8, static_cast<uint32_t>(out.size()));
    for (int v = 0; v < positions; ++v)
        PutLe16(out, static_cast<uint16_t>(v));
    Align(out, 4);

    std::vector<uint8_t> coords, normals;
    PutWordAt(out, 12, static_cast<uint32_t>(out.size()));
    for (const Box& b : boxes) {
        for (int f = 0; f < kFacesPerBox; ++f) {
            const Face face{f / 2, f % 2 ? 1 : -1};
            for (const auto& c : Corners(b, face)) {
                for (float x : c)
                    PutLe16(out, static_cast<uint16_t>(Units(x)));
                PutLe32(coords, 0);
                float n[3] = {0, 0, 0};
                n[face.axis] = static_cast<float>(face.side);
                // Stored x, z, then y negated.
                for (float x : {n[0], n[2], -n[1]})
                    normals.push_back(static_cast<uint8_t>(static_cast<int8_t>(x * 127)));
            }
        }
    }
    Align(out, 4);
    PutWordAt(out, 16, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), coords.begin(), coords.end());
    PutWordAt(out, 20, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), normals.begin(), normals.end());
    Align(out, 4);

    PutWordAt(out, 24, static_cast<uint32_t>(out.size()));
    const std::vector<uint8_t> skeleton = Skeleton();
    out.insert(out.end(), skeleton.begin(), skeleton.end());

    // Skin groups, big-endian: one rigid group per box; the head's lower
    // face is blended half with the torso, so the neck follows both.
    PutWordAt(out, 28, static_cast<uint32_t>(out.size()));
    PutBe16(out, 0);
    PutBe16(out, 0);
    PutBe16(out, 0);
    PutBe16(out, static_cast<uint16_t>(boxes.size() + 1));
    for (size_t i = 0; i < boxes.size(); ++i) {
        PutBe16(out, kBoxPositions);
        PutBe16(out, 0);
        PutBe16(out, static_cast<uint16_t>(boxes[i].bone - 1));
        PutBe16(out, static_cast<uint16_t>(i * kBoxPositions));
    }
    const int headLower = 4 * kBoxPositions + 8;  // the head box's face below (y, side -1)
    PutBe16(out, 0);
    PutBe16(out, 4);
    PutBe16(out, 0);  // the torso
    PutBe16(out, 0);
    for (int p = 0; p < 4; ++p) {
        PutBe16(out, static_cast<uint16_t>(headLower + p));
        PutBe16(out, 32768);
    }
    return out;
}

std::vector<uint8_t> BuildCharacterModelFile(int character)
{
    return BuildPackedFile(Packing::Lzss, BuildCharacterModel(character));
}

namespace {

// One animation: per key the root's height (model units / 4) and the angles
// (degrees) of the six limbs; a negative angle leans the torso forward and
// lowers the arms (which point forward at rest), a positive one brings the
// legs forward.
struct Key {
    float bob;
    float angles[kTestRiderBones];
};

struct Motion {
    int frames;
    std::vector<uint8_t> durations;  // empty: one key per frame
    Key (*at)(float phase, int key);
};

Key Aiming(float p, int)
{
    return {0, {-10, 30 * std::sin(p), 0, -20, 0, 0}};
}
Key Riding(float p, int)
{
    return {20 * std::sin(p),
            {-15 + 5 * std::sin(p), 0, -25 + 10 * std::sin(p), -25 - 10 * std::sin(p), 10 * std::sin(p),
             -10 * std::sin(p)}};
}
Key Jump(float, int k)
{
    const float r = std::min(1.0f, k / 4.0f);
    return {40 * r, {-30 * r, 0, 70 * r, 70 * r, 60 * r, 60 * r}};
}
Key Landing(float, int k)
{
    const float r = 1.0f - k / 8.0f;
    return {-30 * r, {-40 * r, 0, -30, -30, 40 * r, 40 * r}};
}
Key Fast(float p, int)
{
    return {10 * std::sin(p), {-45, 0, -10, -10, 20, 20}};
}
Key Still(float p, int)
{
    return {0, {0, 20 * std::sin(p), -5, -5, 0, 30}};
}
Key Waiting(float p, int)
{
    return {0, {0, 20 * std::sin(p), -5, 100 + 30 * std::sin(p), 0, 0}};
}
Key Slow(float p, int)
{
    return {0, {-5, 0, -10, -10, 15 * std::sin(p), -15 * std::sin(p)}};
}

// The bike selection's riders show off: one arm waves, the head looks
// about; the results' lost pose slumps with the head hanging.
Key WavingLeft(float p, int)
{
    return {0, {-10, 25 * std::sin(p), 110 + 35 * std::sin(2 * p), -25, 0, 0}};
}
Key WavingRight(float p, int)
{
    return {0, {-10, -25 * std::sin(p), -25, 110 + 35 * std::sin(2 * p), 0, 0}};
}
Key Slumped(float p, int)
{
    return {-4 + 2 * std::sin(p), {-35, -40 + 10 * std::sin(p), -70, -70 + 8 * std::sin(p), 10, 10}};
}

const Motion kMotions[kTestRiderAnimations] = {
    {16, {}, Aiming},
    {16, {}, Riding},
    {12, {}, Jump},
    {8, {}, Landing},
    {16, {}, Fast},
    {8, {}, Still},
    {24, {6, 6, 6, 6}, Waiting},
    {16, {}, Slow},
};

// A rotation block: base, scale and a byte per key, spanning the angles.
void PutRotationBlock(std::vector<uint8_t>& out, const std::vector<float>& degrees)
{
    std::vector<int32_t> raw;
    for (float d : degrees)
        raw.push_back(static_cast<int32_t>(std::lround(d / 360.0 * 4096 * 16)));
    const int32_t lo = *std::min_element(raw.begin(), raw.end());
    const int32_t hi = *std::max_element(raw.begin(), raw.end());
    const int32_t scale = (hi - lo) * 256 / 255 + 1;
    const size_t length = (6 + raw.size() + 1) & ~size_t{1};
    PutBe16(out, static_cast<uint16_t>(length));
    PutBe16(out, static_cast<uint16_t>(lo));
    PutBe16(out, static_cast<uint16_t>(scale));
    for (int32_t r : raw)
        out.push_back(static_cast<uint8_t>(std::clamp<int32_t>((r - lo) * 256 / scale, 0, 255)));
    if (raw.size() % 2)
        out.push_back(0);
}

std::vector<uint8_t> AnimationRecord(const Motion& m)
{
    const int keys = m.durations.empty() ? m.frames : static_cast<int>(m.durations.size());
    std::vector<Key> samples;
    for (int k = 0; k < keys; ++k)
        samples.push_back(m.at(6.2831853f * static_cast<float>(k) / static_cast<float>(keys), k));
    std::vector<uint8_t> out(16, 0);
    PutBe16(out, static_cast<uint16_t>(m.frames));
    PutBe16(out, static_cast<uint16_t>(keys));
    PutBe16(out, 0);
    PutBe16(out, 0);
    out.insert(out.end(), m.durations.begin(), m.durations.end());
    // The root's height, then each limb's turn, in skeleton order.
    PutBe16(out, static_cast<uint16_t>(2 + 2 * keys));
    for (const Key& k : samples)
        PutBe16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(k.bob))));
    for (int b = 0; b < kTestRiderBones; ++b) {
        std::vector<float> angles;
        for (const Key& k : samples)
            angles.push_back(k.angles[b]);
        PutRotationBlock(out, angles);
    }
    return out;
}

}  // namespace

std::vector<uint8_t> BuildAnimationBank()
{
    std::vector<uint8_t> out(12 * kTestRiderAnimations, 0);
    for (int a = 0; a < kTestRiderAnimations; ++a) {
        Align(out, 4);
        PutWordAt(out, 12 * static_cast<size_t>(a), static_cast<uint32_t>(out.size()));
        const std::vector<uint8_t> record = AnimationRecord(kMotions[a]);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

std::vector<uint8_t> BuildRiderActionRecord()
{
    return AnimationRecord(kMotions[2]);
}

std::vector<uint8_t> BuildBikeSelectPose(int model)
{
    const Motion waving = {16 + 4 * (model % 3), {}, model % 2 ? WavingRight : WavingLeft};
    return AnimationRecord(waving);
}

std::vector<uint8_t> BuildLostPose()
{
    return AnimationRecord({20, {}, Slumped});
}

std::vector<uint8_t> BuildAnimationBankFile()
{
    return BuildPackedFile(Packing::Lzss, BuildAnimationBank());
}

}  // namespace testdata
