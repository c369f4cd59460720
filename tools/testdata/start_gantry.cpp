#include "tools/testdata/start_gantry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tools/testdata/packed_file.h"
#include "tools/testdata/scene_anims.h"

namespace testdata {

namespace {

constexpr int kBoxVertices = 24;

struct Box {
    std::array<float, 3> centre;
    std::array<float, 3> half;
};

// The 24 vertices of a box, four per face, each face with its normal.
void PutBox(const Box& box, std::vector<Vtx>& out)
{
    ForBoxCorners(box.centre, box.half, [&](int axis, int sign, float, float, const float p[3]) {
        Vtx vtx{};
        vtx.x = static_cast<int16_t>(p[0]);
        vtx.y = static_cast<int16_t>(p[1]);
        vtx.z = static_cast<int16_t>(p[2]);
        vtx.normal[axis] = static_cast<int8_t>(sign * 127);
        vtx.normal[3] = -1;
        out.push_back(vtx);
    });
}

// A lit model of boxes, one vertex load per box.
std::vector<uint8_t> BoxesModel(const std::vector<Box>& boxes)
{
    const size_t commands = 3 + boxes.size() * 7 + 2;
    std::vector<GbiCommand> list;
    list.push_back(dl::PipeSync());
    list.push_back(dl::PipeSync());  // the loader points the segment at the data here
    list.push_back(dl::NoTexture(true));
    std::vector<Vtx> vertices;
    for (size_t b = 0; b < boxes.size(); ++b) {
        const uint32_t at = ModelVerticesAt(kModelSegmentNumber, commands) +
                            static_cast<uint32_t>(b * kBoxVertices * sizeof(Vtx));
        list.push_back(dl::Vertices(at, kBoxVertices));
        for (uint32_t f = 0; f < 6; ++f)
            list.push_back(dl::Tri2(4 * f, 4 * f + 1, 4 * f + 2, 4 * f, 4 * f + 2, 4 * f + 3));
        PutBox(boxes[b], vertices);
    }
    list.push_back(dl::NoTexture(false));
    list.push_back(dl::End());
    return PackModel(list, vertices);
}

}  // namespace

std::vector<uint8_t> BuildGantryTower()
{
    // A post 480 high with a wider head; its lamps hang on the post's +z face.
    return BoxesModel({{{0, 240, 0}, {26, 240, 26}}, {{0, 500, 0}, {60, 30, 40}}});
}

std::vector<uint8_t> BuildGantryLamp()
{
    constexpr int16_t kHalf = 22, kFront = 30;
    const int16_t corners[4][2] = {{-kHalf, -kHalf}, {kHalf, -kHalf}, {kHalf, kHalf}, {-kHalf, kHalf}};
    std::vector<Vtx> vertices;
    for (const auto& c : corners) {
        Vtx v{};
        v.x = c[0];
        v.y = c[1];
        v.z = kFront;
        v.rgba[0] = v.rgba[1] = v.rgba[2] = v.rgba[3] = 255;
        vertices.push_back(v);
    }
    const size_t commands = 7;
    const std::vector<GbiCommand> list = {
        dl::PipeSync(),
        dl::PipeSync(),  // the loader points the segment at the data here
        dl::NoTexture(true),
        dl::Vertices(ModelVerticesAt(kModelSegmentNumber, commands), 4),
        dl::Tri2(0, 1, 2, 0, 2, 3),
        dl::NoTexture(false),
        dl::End(),
    };
    return PackModel(list, vertices);
}

std::vector<uint8_t> BuildGridMarkerTexture()
{
    std::vector<uint8_t> out;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const bool ring = r > 10.0f && r < 14.0f;
            const bool bar = std::abs(dy) < 2.0f && r < 10.0f;
            // The marker adds its light: at full white it washed out whatever
            // lay behind it, and a camera passing close to one (its own
            // rider's, 28 units in front of the close camera) saw a white
            // wall instead of a ring.
            const int level = ring ? 7 : bar ? 5 : 0;
            const int blue = std::min(31, level + 2 * (level > 0));
            PutLe16(out, static_cast<uint16_t>(level << 11 | level << 6 | blue << 1 | (level > 0)));
        }
    }
    return out;
}

}  // namespace testdata
