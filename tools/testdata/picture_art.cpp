/*
 * Draws sample art in two forms: a streamed picture and a display-list bank. DuskBlocks builds the
 * backdrop's vertex blocks, and PictureTokens turns blocks into a big-endian token stream that
 * BuildSamplePicture packs with LZHUF. BuildSampleListBank turns block letters and a band into
 * quads, then into vertex loads and triangle-pair commands, followed by the vertices themselves.
 */
#include "tools/testdata/picture_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "common/gbi_types.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tools/testdata/lzhuf_encoder.h"

namespace testdata {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    // Big-endian; only the low 16 bits of v are kept.
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

PictureVertex V(int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    return {static_cast<int16_t>(x), static_cast<int16_t>(y), 0, r, g, b};
}

// The backdrop: a dusk sky over a dark plain, a low sun on the horizon and a
// road running to it.
std::vector<PictureBlock> DuskBlocks()
{
    PictureBlock sky{
        {V(0, 0, 8, 8, 40), V(320, 0, 8, 8, 40), V(320, 150, 200, 80, 60), V(0, 150, 200, 80, 60)},
        {{0, 1, 2}, {0, 2, 3}}};
    PictureBlock sun;
    sun.vertices.push_back(V(160, 150, 255, 230, 140));
    // Thirteen rim points sweep angles from pi to 2 pi, where sin is negative, so y never exceeds
    // 150. With y running down the screen, the fan is the half disc of radius 48 above the
    // horizon.
    for (int i = 0; i <= 12; ++i) {
        const double a = 3.14159265358979 * (1.0 + i / 12.0);
        sun.vertices.push_back(V(160 + static_cast<int>(std::lround(48 * std::cos(a))),
                                 150 + static_cast<int>(std::lround(48 * std::sin(a))), 255, 150, 50));
    }
    for (uint8_t i = 1; i <= 12; ++i)
        sun.triangles.push_back({0, i, static_cast<uint8_t>(i + 1)});
    // Vertices 0 to 3 are the plain. Vertices 4 to 7 are the road, 12 pixels wide at the horizon
    // and 260 at the bottom edge. Vertices 8 to 11 are a stripe down its middle.
    PictureBlock ground{{V(0, 150, 40, 20, 50), V(320, 150, 40, 20, 50), V(320, 240, 10, 5, 20),
                         V(0, 240, 10, 5, 20), V(154, 150, 120, 110, 130), V(166, 150, 120, 110, 130),
                         V(290, 240, 60, 55, 80), V(30, 240, 60, 55, 80), V(159, 150, 255, 220, 90),
                         V(161, 150, 255, 220, 90), V(166, 240, 255, 220, 90), V(154, 240, 255, 220, 90)},
                        {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {8, 9, 10}, {8, 10, 11}}};
    // Later layers lie nearer, so the depth test keeps them in front; the
    // triangles are wound for the screen's y running down.
    std::vector<PictureBlock> blocks = {sky, sun, ground};
    int16_t z = 0;
    for (PictureBlock& b : blocks) {
        for (PictureVertex& v : b.vertices)
            v.z = z;
        // The sky gets z 0, the sun 20 and the ground 40.
        z = static_cast<int16_t>(z + 20);
        for (auto& t : b.triangles)
            std::swap(t[1], t[2]);
    }
    return blocks;
}

}  // namespace

std::vector<uint8_t> PictureTokens(const std::vector<PictureBlock>& blocks)
{
    uint32_t commands = 1, vertices = 0;
    for (const PictureBlock& b : blocks) {
        // Counts one command per block, one per pair of triangles rounded up, and one for the end;
        // for the dusk blocks that is 1 + 2 + 7 + 4 = 14 commands and 29 vertices.
        commands += 1 + static_cast<uint32_t>(b.triangles.size() + 1) / 2;
        vertices += static_cast<uint32_t>(b.vertices.size());
    }
    std::vector<uint8_t> out;
    Put16(out, commands);
    Put16(out, vertices);
    for (const PictureBlock& b : blocks) {
        // The tag is 0x80 plus the vertex count less one, so blocks of 1 to 64 vertices stay below
        // the 0xC0 end byte.
        out.push_back(static_cast<uint8_t>(0x80 | (b.vertices.size() - 1)));
        for (const PictureVertex& v : b.vertices) {
            // Each vertex takes nine bytes: x, y and z big-endian, then r, g, b.
            Put16(out, static_cast<uint16_t>(v.x));
            Put16(out, static_cast<uint16_t>(v.y));
            Put16(out, static_cast<uint16_t>(v.z));
            out.insert(out.end(), {v.r, v.g, v.b});
        }
        for (const auto& t : b.triangles)
            Put16(out, static_cast<uint32_t>(t[0]) << 10 | static_cast<uint32_t>(t[1]) << 5 | t[2]);
    }
    out.push_back(0xC0);
    return out;
}

std::vector<uint8_t> BuildSamplePicture()
{
    return LzhufEncode(PictureTokens(DuskBlocks()));
}

std::vector<uint8_t> BuildSampleListBank()
{
    // The name in block letters, five cells by seven, and a band under it.
    static const char* const kLetters[7][7] = {
        {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"},  // Q
        {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "},  // U
        {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},  // A
        {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"},  // R
        {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"},  // N
        {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"},  // E
        {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"},  // L
    };
    // Cells are 6 pixels and letters advance 36, so the seven letters span x 37 to 283 and their
    // seven rows span y 46 to 88.
    constexpr int kCell = 6, kLeft = 37, kTop = 46, kAdvance = 6 * kCell;
    struct Quad {
        int x0, y0, x1, y1;
        uint8_t top[3], bottom[3];
    };
    std::vector<Quad> quads;
    for (int l = 0; l < 7; ++l)
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (kLetters[l][row][col] != '#')
                    continue;
                const int x = kLeft + l * kAdvance + col * kCell, y = kTop + row * kCell;
                // Pale gold at the top of the letters, deepening to orange.
                const auto shade = [](int r) {
                    // Row 0's top edge is (255, 240, 200) and the bottom edge of row 6, shade(7),
                    // is (255, 128, 18), so no channel underflows.
                    return std::array<uint8_t, 3>{255, static_cast<uint8_t>(240 - r * 16),
                                                  static_cast<uint8_t>(200 - r * 26)};
                };
                const auto a = shade(row), b = shade(row + 1);
                quads.push_back({x, y, x + kCell, y + kCell, {a[0], a[1], a[2]}, {b[0], b[1], b[2]}});
            }
    // The band runs from x 40 to 280 and is three pixels tall, with one colour at top and bottom.
    quads.push_back({40, 94, 280, 97, {90, 220, 255}, {90, 220, 255}});

    // Eight quads (32 vertices) to a load: a load and four triangle pairs.
    constexpr uint32_t kListOffset = 16;
    const uint32_t loads = static_cast<uint32_t>(quads.size() + 7) / 8;
    // Two syncs, one load per eight quads, one Tri2 per quad and the end: with 20 quads that is 2
    // + 3 + 20 + 1 = 26 commands.
    const uint32_t commands = 2 + loads + static_cast<uint32_t>(quads.size()) + 1;
    // Each command is reckoned at 8 bytes, so the vertices start right after the list: 16 + 26 * 8
    // = 224 in that example.
    const uint32_t vertexOffset = kListOffset + commands * 8;
    std::vector<GbiCommand> list = {dl::PipeSync(), dl::PipeSync()};  // the loader points segment 6 here
    std::vector<Vtx> vertices;
    for (size_t q = 0; q < quads.size(); ++q) {
        const uint32_t slot = q % 8;
        if (slot == 0) {
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(8, quads.size() - q)) * 4;
            // The address puts segment 6 in the top byte. Each quad's four vertices take 64 bytes,
            // so quad q's start at vertexOffset + 64 * q, and n is 32 except in a shorter last
            // load.
            list.push_back(dl::Vertices(6u << 24 | (vertexOffset + static_cast<uint32_t>(q) * 64), n));
        }
        const Quad& c = quads[q];
        // Corners run top-left, top-right, bottom-right, bottom-left, so the first two take the
        // top colour.
        const int xs[4] = {c.x0, c.x1, c.x1, c.x0}, ys[4] = {c.y0, c.y0, c.y1, c.y1};
        for (int i = 0; i < 4; ++i) {
            Vtx v{};
            v.x = static_cast<int16_t>(xs[i]);
            v.y = static_cast<int16_t>(ys[i]);
            v.z = 60;  // in front of every layer of the backdrop
            const uint8_t* rgb = i < 2 ? c.top : c.bottom;
            v.rgba[0] = rgb[0];
            v.rgba[1] = rgb[1];
            v.rgba[2] = rgb[2];
            v.rgba[3] = 255;
            vertices.push_back(v);
        }
        // k indexes the quad's first vertex within the current load, 0 to 28.
        const uint32_t k = slot * 4;
        list.push_back(dl::Tri2(k, k + 2, k + 1, k, k + 3, k + 2));  // wound for the screen's y running down
    }
    list.push_back(dl::End());

    std::vector<uint8_t> bank(vertexOffset + vertices.size() * sizeof(Vtx), 0);
    // The bank starts with two native-order words, the list's offset and 0; bytes 8 to 15 stay
    // zero.
    const uint32_t table[2] = {kListOffset, 0};
    std::memcpy(bank.data(), table, sizeof(table));
    std::memcpy(bank.data() + kListOffset, list.data(), list.size() * sizeof(GbiCommand));
    std::memcpy(bank.data() + vertexOffset, vertices.data(), vertices.size() * sizeof(Vtx));
    return bank;
}

}  // namespace testdata
