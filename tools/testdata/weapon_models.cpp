#include "tools/testdata/weapon_models.h"

#include <cmath>

#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tools/testdata/packed_file.h"

namespace testdata {

namespace {

constexpr uint32_t kBoxVertices = 8;
constexpr uint32_t kVtxBytes = 16;
constexpr uint32_t kCommandsPerList = 15;  // sync, segment, three states, load, six pairs, two states, end

void PutBox(std::vector<uint8_t>& out, int16_t hx, int16_t hy, int16_t hz, uint32_t rgb, int16_t ox = 0,
            int16_t oy = 0, int16_t oz = 0)
{
    for (uint32_t i = 0; i < kBoxVertices; ++i) {
        const auto x = static_cast<int16_t>(ox + ((i & 1) ? hx : -hx));
        const auto y = static_cast<int16_t>(oy + ((i & 2) ? hy : -hy));
        const auto z = static_cast<int16_t>(oz + ((i & 4) ? hz : -hz));
        for (int16_t c : {x, y, z, int16_t{0}, int16_t{0}, int16_t{0}})
            PutLe16(out, static_cast<uint16_t>(c));
        // Lit from above: the top corners brighter.
        const uint32_t shade = (i & 2) ? 255 : 170;
        out.push_back(static_cast<uint8_t>((rgb >> 16 & 0xFF) * shade / 255));
        out.push_back(static_cast<uint8_t>((rgb >> 8 & 0xFF) * shade / 255));
        out.push_back(static_cast<uint8_t>((rgb & 0xFF) * shade / 255));
        out.push_back(255);
    }
}

// A four-sided tube from `origin` along `dir` for `length`, its cross-section
// spanning axes a and b (half sizes), widened from `nearScale` to `farScale`;
// the texture wraps once round it (s) and `repeats` times along it (t), at
// 64 units a texel. Vertex i: bit 0 the side of a, bit 1 of b, bit 2 the far end.
struct Tube {
    float origin[3];
    float dir[3];
    float length;
    float a[3];
    float b[3];
    float nearScale;
    float farScale;
    int32_t texels;     // the texture's side
    int32_t repeats;    // along the tube
    uint8_t farShade;   // the far end's grey and alpha
    bool caps = false;  // both ends closed
};

void PutTube(std::vector<uint8_t>& out, const Tube& tube)
{
    for (uint32_t i = 0; i < kBoxVertices; ++i) {
        const bool far = (i & 4) != 0;
        const float sa = (i & 1) ? 1.0f : -1.0f, sb = (i & 2) ? 1.0f : -1.0f;
        const float k = far ? tube.farScale : tube.nearScale;
        for (int c = 0; c < 3; ++c) {
            const float v = tube.origin[c] + (far ? tube.dir[c] * tube.length : 0.0f) +
                            k * (sa * tube.a[c] + sb * tube.b[c]);
            PutLe16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
        }
        PutLe16(out, 0);
        const auto s = static_cast<int16_t>((((i & 1) ^ ((i & 2) >> 1)) != 0 ? tube.texels : 0) * 64);
        const auto t = static_cast<int16_t>(far ? tube.texels * tube.repeats * 64 : 0);
        PutLe16(out, static_cast<uint16_t>(s));
        PutLe16(out, static_cast<uint16_t>(t));
        const uint8_t shade = far ? tube.farShade : 255;
        for (int c = 0; c < 4; ++c)
            out.push_back(shade);
    }
}

// The parts a textured layer is drawn with: a tube, texturing left on.
bool LayerTube(uint32_t slot, uint32_t part, Tube* tube)
{
    constexpr float kSin60 = 0.8660254f;
    if (slot == kForceFieldModelSlot && part == 3) {
        // The field: a square sheet round the generator, 80 high.
        *tube = {{0, -10, 0}, {0, 1, 0}, 80, {60, 0, 0}, {0, 0, 75}, 1, 1, 64, 1, 255};
        return true;
    }
    if (slot == kIonCannonModelSlot && (part == 5 || part == 6)) {
        // The beams leave the unfolded fore-arms level and straight out to the side.
        const float side = part == 5 ? 1.0f : -1.0f;
        *tube = {{0, 0, 0}, {0.5f * side, kSin60, 0},
                 330,       {-kSin60 * 5, 0.5f * side * 5, 0},
                 {0, 0, 5}, 1,
                 1.6f,      64,
                 3,         96};
        return true;
    }
    if (slot == kHeadlightModelSlot && part == 2) {
        // The beam: a widening cone ahead of the lens.
        *tube = {{0, 10, -27}, {0, 0, -1}, 420, {6, 0, 0}, {0, 6, 0}, 1, 11, 32, 4, 0};
        return true;
    }
    if (slot == kStaticPulseModelSlot && part == 5) {
        // The pulse: a thin sheet across the lane, 40 high, the texture
        // repeating twice up it and fading to the top.
        *tube = {{0, 0, 0}, {0, 1, 0}, 40, {70, 0, 0}, {0, 0, 1}, 1, 1, 32, 2, 0};
        return true;
    }
    if (slot == kShockwaveModelSlot && part == 3) {
        // The core glow: a closed cube round the core, a little larger than it.
        *tube = {{0, 0, -8}, {0, 0, 1}, 16, {8, 0, 0}, {0, 8, 0}, 1, 1, 32, 1, 255, true};
        return true;
    }
    return false;
}

}  // namespace

std::vector<uint8_t> BuildLayerTexture(int which)
{
    static constexpr uint32_t kSizes[kLayerTextures + kLaserBeamTextures][2] = {
        {64, 32}, {64, 64}, {32, 32}, {32, 32}, {64, 64}, {32, 32}, {64, 64}, {64, 64}};
    const uint32_t w = kSizes[which][0], h = kSizes[which][1];
    std::vector<uint8_t> out(w * h / 2, 0);
    constexpr float kPi = 3.14159265f;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const float u = (x + 0.5f) / static_cast<float>(w), v = (y + 0.5f) / static_cast<float>(h);
            const float cx = u * 2 - 1, cy = v * 2 - 1, r = std::sqrt(cx * cx + cy * cy);
            float level = 0;
            switch (which) {
            case 0:  // the field: bright lattice lines over a faint fill
                level = std::fmax(0.2f, 1 - 3 * std::fmin(std::fabs(std::sin(u * kPi * 8)),
                                                          std::fabs(std::sin(v * kPi * 4))));
                break;
            case 1:  // the ion beam: a bright core across t, ripples along s
                level = std::fmax(0.0f, 1 - std::fabs(cy) * 1.6f) * (0.6f + 0.4f * std::sin(u * kPi * 6));
                break;
            case 2:  // the lens: a soft round spot
                level = std::fmax(0.0f, 1 - r * r);
                break;
            case 3:  // the lamp beam: bright across its middle, motes along it
                level = (0.55f + 0.45f * std::cos(cx * kPi)) * (0.7f + 0.3f * std::sin(v * kPi * 4));
                break;
            case 4:  // the flash: a white core with eight rays
                level = std::fmax(1 - r * 1.4f, (0.5f + 0.5f * std::cos(std::atan2(cy, cx) * 8)) * (1 - r));
                break;
            case 6:  // the laser beam: bands round it, streaks along it
                level = (0.5f + 0.5f * std::cos(cx * kPi * 2)) * (0.5f + 0.5f * std::sin(v * kPi * 6));
                break;
            case 7:  // its sheen: bright along the tube's middle, pulses along it
                level =
                    (0.35f + 0.65f * std::fabs(std::cos(cx * kPi))) * (0.6f + 0.4f * std::sin(v * kPi * 4));
                break;
            default:  // the core glow: wavy filaments that repeat both ways
                level =
                    0.2f +
                    0.8f * std::pow(0.5f + 0.5f * std::sin(u * kPi * 6 + 2 * std::sin(v * kPi * 4)), 3.0f);
                break;
            }
            const auto nibble =
                static_cast<uint8_t>(std::lround(std::fmin(std::fmax(level, 0.0f), 1.0f) * 15));
            out[(y * w + x) / 2] |= (x % 2 == 0) ? static_cast<uint8_t>(nibble << 4) : nibble;
        }
    }
    return out;
}

std::vector<uint8_t> BuildWeaponModel(uint32_t slot, uint32_t parts)
{
    // Table of list offsets ended by 0, the lists, then one box of vertices
    // per part.
    const uint32_t tableBytes = (parts + 1) * 4;
    const uint32_t listsAt = (tableBytes + 7) & ~7u;
    const uint32_t listBytes = kCommandsPerList * 8;
    const uint32_t vertsAt = (listsAt + parts * listBytes + 15) & ~15u;
    std::vector<uint8_t> out;
    for (uint32_t p = 0; p < parts; ++p)
        PutLe32(out, listsAt + p * listBytes);
    PutLe32(out, 0);
    out.resize(listsAt, 0);
    auto put = [&](GbiCommand command) {
        PutLe32(out, command.w0);
        PutLe32(out, command.w1);
    };
    static constexpr uint32_t kFaces[6][6] = {{0, 1, 3, 0, 3, 2}, {4, 6, 7, 4, 7, 5}, {0, 4, 5, 0, 5, 1},
                                              {2, 3, 7, 2, 7, 6}, {0, 2, 6, 0, 6, 4}, {1, 5, 7, 1, 7, 3}};
    for (uint32_t p = 0; p < parts; ++p) {
        Tube tube;
        if (LayerTube(slot, p, &tube)) {
            // The sides only, textured by the pass that draws it.
            put(dl::PipeSync());
            put({0, 0});
            for (int k = 0; k < 3; ++k)
                put(dl::Noop());
            put(dl::Vertices(0x05000000u | (vertsAt + p * kBoxVertices * kVtxBytes), kBoxVertices));
            // Wound to face outward whichever way the tube's axes turn.
            const float* a = tube.a;
            const float* b = tube.b;
            const float* d = tube.dir;
            const bool flip = a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0]) +
                                  a[2] * (b[0] * d[1] - b[1] * d[0]) <
                              0.0f;
            for (const auto& f : kFaces) {
                if (&f < &kFaces[2] && !tube.caps)
                    put(dl::Noop());
                else if (flip)
                    put(dl::Tri2(f[0], f[2], f[1], f[3], f[5], f[4]));
                else
                    put(dl::Tri2(f[0], f[1], f[2], f[3], f[4], f[5]));
            }
            put(dl::Noop());
            put(dl::Noop());
            put(dl::End());
            continue;
        }
        put(dl::PipeSync());
        put({0, 0});  // becomes the segment load
        put(dl::ClearGeometryMode(kGeomLighting));
        put(dl::RenderPreset(kPresetAutoReset, 1));  // shaded by the vertex colours
        put(dl::NoTexture(true));
        put(dl::Vertices(0x05000000u | (vertsAt + p * kBoxVertices * kVtxBytes), kBoxVertices));
        for (const auto& f : kFaces)
            put(dl::Tri2(f[0], f[1], f[2], f[3], f[4], f[5]));
        put(dl::NoTexture(false));
        put(dl::SetGeometryMode(kGeomLighting));
        put(dl::End());
    }
    out.resize(vertsAt, 0);
    // Each slot in its own hue; the base larger and darker.
    const uint32_t hue = 0x40A0E0u ^ (slot * 0x1F3B57u & 0x7F7F7Fu);
    for (uint32_t p = 0; p < parts; ++p) {
        Tube tube;
        if (LayerTube(slot, p, &tube)) {
            PutTube(out, tube);
        } else if (slot == kMagneticMineModelSlot && p >= 1) {
            // Two squat halves, then two thin pale panels reaching 90
            // units out to either side: the field at full size.
            if (p <= 2)
                PutBox(out, 12, 7, 12, p == 1 ? 0x3060E0u : 0xE03030u);
            else
                PutBox(out, 45, 12, 1, 0x60D0FFu, static_cast<int16_t>(p == 3 ? 45 : -45));
        } else if (slot == kShockwaveModelSlot) {
            // The lids hang 30 down from their hinges, each in its hinge's
            // frame; the core's halves sit either side of its centre.
            if (p == 0)
                PutBox(out, 16, 3, 13, hue & 0x9F9F9Fu, 0, -17);
            else if (p <= 2)
                PutBox(out, 2, 15, 12, 0x8090A0u, 0, -15);
            else
                PutBox(out, 4, 5, 5, 0xD0E8FFu, static_cast<int16_t>(p == 4 ? -4 : 4));
        } else if (slot == kMissileModelSlot || slot == kTrackMissileModelSlot) {
            const bool track = slot == kTrackMissileModelSlot;
            if (p == 0)
                PutBox(out, track ? 6 : 4, track ? 6 : 4, track ? 26 : 16, track ? 0xD0D0D8u : 0xB0B8C0u);
            else
                PutBox(out, track ? 14 : 10, 1, 5, 0xE04020u, 0, 0, static_cast<int16_t>(track ? 20 : 12));
        } else if (p == 0) {
            PutBox(out, 22, 8, 30, hue & 0x9F9F9Fu);
        } else {
            PutBox(out, 6, 5, 12, hue ^ (p * 0x305020u));
        }
    }
    return out;
}

std::vector<uint8_t> BuildCommonModelTable()
{
    constexpr uint32_t kParts = 4;
    constexpr uint32_t kSpherePart = 3;
    constexpr int kColumns = 12;
    constexpr int kBands = 6;
    constexpr int kRing = kColumns + 1;  // the seam doubled for its texture coordinate
    // Table, three empty lists, the sphere's list (a vertex load of two rings
    // and a band's quads per band), then its vertices.
    constexpr uint32_t kEmptyListCommands = 3;
    constexpr uint32_t kSphereCommands = 2 + kBands * (1 + kColumns) + 1;
    const uint32_t listsAt = ((kParts + 1) * 4 + 7) & ~7u;
    const uint32_t sphereAt = listsAt + kSpherePart * kEmptyListCommands * 8;
    const uint32_t vertsAt = (sphereAt + kSphereCommands * 8 + 15) & ~15u;
    std::vector<uint8_t> out;
    for (uint32_t p = 0; p < kSpherePart; ++p)
        PutLe32(out, listsAt + p * kEmptyListCommands * 8);
    PutLe32(out, sphereAt);
    PutLe32(out, 0);
    out.resize(listsAt, 0);
    auto put = [&](GbiCommand command) {
        PutLe32(out, command.w0);
        PutLe32(out, command.w1);
    };
    for (uint32_t p = 0; p < kSpherePart; ++p) {
        put(dl::PipeSync());
        put({0, 0});  // becomes the segment load
        put(dl::End());
    }
    put(dl::PipeSync());
    put({0, 0});
    for (int band = 0; band < kBands; ++band) {
        put(dl::Vertices(0x05000000u | (vertsAt + static_cast<uint32_t>(band * kRing) * kVtxBytes),
                         2 * kRing));
        for (uint32_t c = 0; c < kColumns; ++c) {
            const uint32_t top = c, bottom = c + kRing;
            put(dl::Tri2(top, bottom, top + 1, top + 1, bottom, bottom + 1));
        }
    }
    put(dl::End());
    out.resize(vertsAt, 0);
    constexpr double kPi = 3.14159265358979;
    for (int ring = 0; ring <= kBands; ++ring) {
        const double polar = kPi * ring / kBands;
        for (int column = 0; column < kRing; ++column) {
            const double around = 2.0 * kPi * column / kColumns;
            const double n[3] = {std::sin(polar) * std::cos(around), std::cos(polar),
                                 std::sin(polar) * std::sin(around)};
            for (double c : n)
                PutLe16(out,
                        static_cast<uint16_t>(static_cast<int16_t>(std::lround(kFlashSphereRadius * c))));
            PutLe16(out, 0);
            PutLe16(out, static_cast<uint16_t>(column == kColumns ? 4096 : column * 341));
            PutLe16(out, static_cast<uint16_t>(ring * 341));
            for (int c = 0; c < 4; ++c)
                out.push_back(255);
        }
    }
    return out;
}

std::vector<uint8_t> BuildShadowShape(int shape)
{
    constexpr uint32_t kRim = 12;
    constexpr float kPi = 3.14159265f;
    static constexpr float kHalf[kShadowShapes][2] = {{34, 80}, {46, 80}, {34, 104}};
    const float* half = kHalf[shape % kShadowShapes];
    // The table (one list and its end), the list, then the rim and the centre.
    constexpr uint32_t listsAt = 8;
    constexpr uint32_t commands = 3 + kRim / 2 + 1;  // sync, segment, load, pairs, end
    constexpr uint32_t vertsAt = (listsAt + commands * 8 + 15) & ~15u;
    std::vector<uint8_t> out;
    PutLe32(out, listsAt);
    PutLe32(out, 0);
    auto put = [&](GbiCommand command) {
        PutLe32(out, command.w0);
        PutLe32(out, command.w1);
    };
    put(dl::PipeSync());
    put({0, 0});  // becomes the segment load
    put(dl::Vertices(0x05000000u | vertsAt, kRim + 1));
    for (uint32_t i = 0; i < kRim; i += 2)
        put(dl::Tri2(kRim, i, i + 1, kRim, i + 1, (i + 2) % kRim));
    put(dl::End());
    out.resize(vertsAt, 0);
    // Coordinates cut toward zero.
    auto vertex = [&](float x, float z, float s, float t) {
        for (float c : {x, 0.0f, z, 0.0f, s, t})
            PutLe16(out, static_cast<uint16_t>(static_cast<int16_t>(c)));
        for (int c = 0; c < 4; ++c)
            out.push_back(255);
    };
    for (uint32_t i = 0; i < kRim; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / kRim;
        vertex(half[0] * std::cos(a), half[1] * std::sin(a), 1024 + 960 * std::cos(a),
               1024 + 960 * std::sin(a));
    }
    vertex(0, 0, 1024, 1024);
    return out;
}

}  // namespace testdata
