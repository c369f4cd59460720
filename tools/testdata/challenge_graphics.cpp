/*
 * Builds the two challenge models as flat-shaded triangle lists. Each builder expands its faces
 * into one vertex per corner, and each vertex carries its face's normal. TriangleList emits the
 * display list that loads those vertices and draws them six at a time. PackModel then joins the
 * list and the vertices.
 */
#include "tools/testdata/challenge_graphics.h"

#include <cmath>

#include "render/gbi_builders.h"
#include "tools/testdata/scene_anims.h"

namespace testdata {

namespace {

using Corner = std::array<float, 3>;

Vtx Vertex(const Corner& p, const Corner& normal)
{
    // Coordinates are truncated to whole units. Unit normals are scaled to the signed-byte range,
    // so a component of 1 becomes 127.
    Vtx v{};
    v.x = static_cast<int16_t>(p[0]);
    v.y = static_cast<int16_t>(p[1]);
    v.z = static_cast<int16_t>(p[2]);
    for (int k = 0; k < 3; ++k)
        v.normal[k] = static_cast<int8_t>(normal[k] * 127.0f);
    v.normal[3] = -1;
    return v;
}

// The list of a model of `vertices` flat triangles taken three vertices
// at a time (an even number of triangles).
std::vector<GbiCommand> TriangleList(uint32_t vertices)
{
    const uint32_t pairs = vertices / 6;
    // This count must match the commands pushed below: four, then one per pair, then two. It is
    // passed to ModelVerticesAt, so pushing a command without updating it shifts the vertex
    // address. Vertices beyond a multiple of six are loaded but never drawn.
    const size_t commands = 2 + 2 + pairs + 2;
    std::vector<GbiCommand> list;
    list.push_back(dl::PipeSync());
    list.push_back(dl::PipeSync());  // the loader points the segment at the data here
    list.push_back(dl::NoTexture(true));
    list.push_back(dl::Vertices(ModelVerticesAt(kModelSegmentNumber, commands), vertices));
    for (uint32_t p = 0; p < pairs; ++p)
        list.push_back(dl::Tri2(6 * p, 6 * p + 1, 6 * p + 2, 6 * p + 3, 6 * p + 4, 6 * p + 5));
    list.push_back(dl::NoTexture(false));
    list.push_back(dl::End());
    return list;
}

}  // namespace

std::vector<uint8_t> BuildChallengeTargetModel()
{
    const Corner nose{0, 0, 70}, tail{0, 0, -50}, left{-48, 0, -24}, right{48, 0, -24}, top{0, 26, -12},
        bottom{0, -16, -12};
    const Corner faces[8][3] = {
        {nose, top, left}, {nose, right, top}, {nose, left, bottom}, {nose, bottom, right},
        {tail, left, top}, {tail, top, right}, {tail, bottom, left}, {tail, right, bottom},
    };
    std::vector<Vtx> vertices;
    for (const auto& f : faces) {
        Corner a, b, n;
        for (int k = 0; k < 3; ++k) {
            a[k] = f[1][k] - f[0][k];
            b[k] = f[2][k] - f[0][k];
        }
        // This is the cross product of the two edges from the first corner. For the face nose,
        // top, left it is (-2444, 3936, 1248), which points up and left, away from the dart.
        n = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& c : n)
            c /= len;
        for (const Corner& p : f)
            vertices.push_back(Vertex(p, n));
    }
    return PackModel(TriangleList(static_cast<uint32_t>(vertices.size())), vertices);
}

std::vector<uint8_t> BuildChallengeMarkerModel()
{
    constexpr float kOuter = 16.0f, kInner = 12.0f;
    const Corner facing{0, 0, 1};
    const Corner outer[4] = {{0, kOuter, 0}, {kOuter, 0, 0}, {0, -kOuter, 0}, {-kOuter, 0, 0}};
    const Corner inner[4] = {{0, kInner, 0}, {kInner, 0, 0}, {0, -kInner, 0}, {-kInner, 0, 0}};
    std::vector<Vtx> vertices;
    for (int s = 0; s < 4; ++s) {
        // Each side is the quad between the outer and inner diamonds at corners s and n, split
        // into two triangles. n wraps from 3 back to 0, giving 24 vertices in all.
        const int n = (s + 1) % 4;
        for (const Corner& p : {outer[s], outer[n], inner[n], outer[s], inner[n], inner[s]})
            vertices.push_back(Vertex(p, facing));
    }
    return PackModel(TriangleList(static_cast<uint32_t>(vertices.size())), vertices);
}

}  // namespace testdata
