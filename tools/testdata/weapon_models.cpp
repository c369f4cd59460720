#include "tools/testdata/weapon_models.h"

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

}  // namespace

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
        if (slot == kMagneticMineModelSlot && p >= 1) {
            // Two squat halves, then two thin pale panels reaching 90
            // units out to either side: the field at full size.
            if (p <= 2)
                PutBox(out, 12, 7, 12, p == 1 ? 0x3060E0u : 0xE03030u);
            else
                PutBox(out, 45, 12, 1, 0x60D0FFu, static_cast<int16_t>(p == 3 ? 45 : -45));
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

}  // namespace testdata
