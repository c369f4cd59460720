/*
 * Builds the common model table as one byte block: an offset table ended by 0 and padded to 8
 * bytes, the box and sphere display lists, then the vertices of each. SphereVertices lays out the
 * sphere's rings, and SphereList loads them one band at a time. BuildCommonModelTable first sizes
 * each list with a zero address so it can place every part before writing any. It then rebuilds
 * the lists with segment-relative vertex addresses.
 */
#include "tools/testdata/common_models.h"

#include <cmath>
#include <cstring>

#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tools/testdata/packed_file.h"
#include "tools/testdata/scene_anims.h"

namespace testdata {

namespace {

constexpr int kColumns = 12;
constexpr int kBands = 6;
constexpr int kRing = kColumns + 1;  // the seam doubled for its texture coordinate

// Rings run from the pole at y = radius (ring 0) to the opposite pole (ring 6), giving 7 rings of
// 13 vertices, 91 in all.
std::vector<Vtx> SphereVertices()
{
    std::vector<Vtx> out;
    for (int ring = 0; ring <= kBands; ++ring) {
        const double polar = M_PI * ring / kBands;
        for (int column = 0; column < kRing; ++column) {
            const double around = 2.0 * M_PI * column / kColumns;
            const double n[3] = {std::sin(polar) * std::cos(around), std::cos(polar),
                                 std::sin(polar) * std::sin(around)};
            Vtx v{};
            v.x = static_cast<int16_t>(kFlashSphereRadius * n[0]);
            v.y = static_cast<int16_t>(kFlashSphereRadius * n[1]);
            v.z = static_cast<int16_t>(kFlashSphereRadius * n[2]);
            // 341 is about 4096/12; the doubled seam column is set to 4096 outright because 12 ×
            // 341 would give only 4092.
            v.s = static_cast<int16_t>(column == kColumns ? 4096 : column * 341);
            v.t = static_cast<int16_t>(ring * 341);
            // White: the flash tints it by its primitive colour.
            v.rgba[0] = v.rgba[1] = v.rgba[2] = v.rgba[3] = 255;
            out.push_back(v);
        }
    }
    return out;
}

// One vertex load per band (its two rings) and the band's triangles.
std::vector<GbiCommand> SphereList(uint32_t vertices)
{
    std::vector<GbiCommand> list;
    list.push_back(dl::PipeSync());
    list.push_back({0, 0});  // becomes the segment load
    for (int band = 0; band < kBands; ++band) {
        // Band b loads 26 vertices starting at ring b, so indices 0..12 are its top ring and
        // 13..25 its bottom ring.
        list.push_back(dl::Vertices(vertices + static_cast<uint32_t>(band * kRing * sizeof(Vtx)), 2 * kRing));
        for (uint32_t c = 0; c < kColumns; ++c) {
            const uint32_t top = c, bottom = c + kRing;
            // Each column is a quad of two triangles: column 0 gives (0, 13, 1) and (1, 13, 14).
            list.push_back(dl::Tri2(top, bottom, top + 1, top + 1, bottom, bottom + 1));
        }
    }
    list.push_back(dl::End());
    return list;
}

}  // namespace

std::vector<uint8_t> BuildCommonModelTable()
{
    constexpr uint32_t kSegment = kModelSegmentNumber << 24;
    constexpr float kSpinBox = 60.0f;
    const std::vector<Vtx> box = BoxModelVertices({kSpinBox, kSpinBox, kSpinBox});
    const std::vector<Vtx> sphere = SphereVertices();
    // The table (entries and the closing 0), the two lists, then the
    // vertices of each.
    const uint32_t tableBytes = ((kCommonModelEntries + 1) * 4 + 7) & ~7u;
    // Built with address 0 only to get their length, which does not depend on the address.
    const auto boxList = static_cast<uint32_t>(BoxModelList(0).size() * sizeof(GbiCommand));
    const auto sphereList = static_cast<uint32_t>(SphereList(0).size() * sizeof(GbiCommand));
    const uint32_t boxAt = tableBytes, sphereAt = boxAt + boxList;
    const uint32_t boxVertices = sphereAt + sphereList;
    const auto sphereVertices = static_cast<uint32_t>(boxVertices + box.size() * sizeof(Vtx));
    std::vector<uint8_t> out;
    for (uint32_t entry = 0; entry < kCommonModelEntries; ++entry)
        PutLe32(out, entry == 3 ? sphereAt : boxAt);
    PutLe32(out, 0);
    // Pads the table after its closing 0 up to tableBytes.
    out.resize(tableBytes, 0);
    for (const std::vector<GbiCommand>& list :
         {BoxModelList(kSegment | boxVertices), SphereList(kSegment | sphereVertices)})
        for (const GbiCommand& c : list) {
            PutLe32(out, c.w0);
            PutLe32(out, c.w1);
        }
    for (const std::vector<Vtx>* vertices : {&box, &sphere}) {
        const size_t at = out.size();
        out.resize(at + vertices->size() * sizeof(Vtx));
        std::memcpy(out.data() + at, vertices->data(), vertices->size() * sizeof(Vtx));
    }
    return out;
}

}  // namespace testdata
