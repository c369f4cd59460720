#include "tools/testdata/placed_models.h"

#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tools/testdata/packed_file.h"

namespace testdata {
namespace {

// An axis-aligned box of the model: centre, half sizes and colour (RGBA).
struct Part {
    int16_t centre[3];
    int16_t half[3];
    uint32_t rgba;
};
using List = std::vector<Part>;

constexpr uint32_t kFaceVertices = 24;
constexpr uint32_t kVtxBytes = 16;

// Two commands before the boxes (sync, the segment load the loader writes),
// four states, per box its colour, its load and six triangle pairs, then two
// states and the end.
uint32_t ListBytes(const List& list)
{
    return static_cast<uint32_t>(6 + list.size() * 8 + 3) * 8;
}

void PutFaces(std::vector<uint8_t>& out, const Part& part)
{
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            constexpr int su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int c = 0; c < 4; ++c) {
                int p[3];
                p[axis] = sign * part.half[axis];
                p[u] = su[c] * part.half[u];
                p[v] = (sign > 0 ? sv[c] : -sv[c]) * part.half[v];
                for (int k = 0; k < 3; ++k)
                    PutLe16(out, static_cast<uint16_t>(part.centre[k] + p[k]));
                for (int k = 0; k < 3; ++k)
                    PutLe16(out, 0);
                for (int k = 0; k < 3; ++k)
                    out.push_back(static_cast<uint8_t>(k == axis ? sign * 127 : 0));
                out.push_back(255);
            }
        }
}

// A resource of lists, each of lit boxes tinted by their colours: the table
// of list offsets ended by 0, the lists, then every box's faces.
std::vector<uint8_t> BuildModel(const std::vector<List>& lists)
{
    const auto tableBytes = static_cast<uint32_t>(lists.size() + 1) * 4;
    uint32_t at = (tableBytes + 7) & ~7u;
    std::vector<uint8_t> out;
    std::vector<uint32_t> listAt;
    for (const List& list : lists) {
        listAt.push_back(at);
        PutLe32(out, at);
        at += ListBytes(list);
    }
    PutLe32(out, 0);
    out.resize((tableBytes + 7) & ~7u, 0);
    uint32_t vertices = (at + 15) & ~15u;
    auto put = [&](GbiCommand command) {
        PutLe32(out, command.w0);
        PutLe32(out, command.w1);
    };
    for (const List& list : lists) {
        put(dl::PipeSync());
        put({0, 0});  // becomes the segment load
        put(dl::NoTexture(true));
        // Colour modes switch off only through the reset preset: start from
        // it, whatever the draw before left on.
        put(dl::RenderPreset(kPresetAutoReset, 1));
        put(dl::RenderPreset(kPresetPrimColour, 1));
        put(dl::RenderPreset(kPresetModulate, 1));
        for (const Part& part : list) {
            put(dl::SetPrimColor(part.rgba));
            put(dl::Vertices(0x05000000u | vertices, kFaceVertices));
            for (uint32_t f = 0; f < 6; ++f)
                put(dl::Tri2(4 * f, 4 * f + 1, 4 * f + 2, 4 * f, 4 * f + 2, 4 * f + 3));
            vertices += kFaceVertices * kVtxBytes;
        }
        put(dl::RenderPreset(kPresetAutoReset, 1));
        put(dl::NoTexture(false));
        put(dl::End());
    }
    out.resize((out.size() + 15) & ~size_t{15}, 0);
    for (const List& list : lists)
        for (const Part& part : list)
            PutFaces(out, part);
    return out;
}

// The wings of a flier, either side of its body along x, hinged at its
// middle so the draw's turn about z beats them.
List Wing(int side, int16_t span, int16_t chord, int16_t thick, int16_t lift, uint32_t rgba)
{
    const auto half = static_cast<int16_t>(span / 2);
    return {{{static_cast<int16_t>(side * half), lift, 0}, {half, thick, chord}, rgba}};
}

}  // namespace

std::vector<uint8_t> BuildSpinBoxModel()
{
    // Dark slate: the boxes turn beyond the barriers at 300 up, three of them
    // just past the start line, and the HUD adds its light to the view: a
    // white box behind the HUD's upper corners swallowed the time trial's
    // red record figures.
    return BuildModel({{{{0, 0, 0}, {60, 60, 60}, 0x384458FF}}});
}

std::vector<uint8_t> BuildPlacedModel(uint32_t entry)
{
    switch (entry) {
    case kSwingModelEntry:
        // A seesaw board on a post whose ends ride up and down two rails:
        // the board turns about its middle 464 up the post, its ends 196
        // above the pivot. The board, dark blue with navy marks, passes
        // high over the start, behind the HUD's red record time: the HUD
        // adds its light to the view, so red or yellow there would drown
        // the figures.
        return BuildModel({
            {{{0, 20, 0}, {640, 20, 110}, 0x707884FF},
             {{0, 232, -40}, {34, 232, 30}, 0x505860FF},
             {{-481, 460, -60}, {20, 460, 14}, 0x9098A8FF},
             {{481, 460, -60}, {20, 460, 14}, 0x9098A8FF},
             {{0, 905, -60}, {500, 15, 14}, 0x9098A8FF}},
            {{{0, 196, 0}, {500, 44, 16}, 0x2850A0FF},
             {{-250, 196, 18}, {90, 30, 4}, 0x182040FF},
             {{250, 196, 18}, {90, 30, 4}, 0x182040FF},
             {{0, 98, 0}, {24, 98, 12}, 0x303030FF}},
            {{{0, 0, 0}, {50, 50, 50}, 0xE04818FF}},
        });
    case kRotorModelEntry:
        // A mast standing on its plate (the draw lifts the base 480 of its
        // units over the point) with a rotor of two crossed blades on top.
        return BuildModel({
            {{{0, -470, 0}, {320, 12, 320}, 0x606060FF},
             {{0, 310, 0}, {60, 790, 60}, 0xC8C8D0FF},
             {{0, 1070, 45}, {90, 40, 90}, 0x404048FF}},
            {{{0, 0, 0}, {100, 50, 100}, 0x303038FF},
             {{0, 0, 0}, {1300, 14, 90}, 0xF0F0F0FF},
             {{0, 0, 0}, {90, 14, 1300}, 0xF0F0F0FF},
             {{1240, 0, 0}, {70, 18, 96}, 0xE02020FF},
             {{-1240, 0, 0}, {70, 18, 96}, 0xE02020FF},
             {{0, 0, 1240}, {96, 18, 70}, 0xE02020FF},
             {{0, 0, -1240}, {96, 18, 70}, 0xE02020FF}},
        });
    case kCirclingModelEntry:
        // A small craft, its nose at +z, with swept wings and a tail fin.
        return BuildModel({{{{0, 0, 0}, {70, 40, 170}, 0x20A0A0FF},
                            {{0, 0, -30}, {260, 10, 60}, 0xE0E0E0FF},
                            {{0, 70, -130}, {10, 50, 40}, 0xE08020FF},
                            {{0, 30, 120}, {40, 20, 40}, 0x102040FF}}});
    case kGliderModelEntry:
        // A long-winged bird: dark body, pale wings.
        return BuildModel(
            {{{{0, 0, 0}, {220, 180, 1000}, 0x604028FF}, {{0, 120, 900}, {140, 120, 180}, 0xF0E0C0FF}},
             Wing(-1, 2400, 380, 30, 60, 0xF4F4F0FF),
             Wing(1, 2400, 380, 30, 60, 0xF4F4F0FF)});
    case kWandererModelEntry:
        // A striped insect at a tiny scale, its wings drawn see-through.
        return BuildModel({{{{0, 0, 0}, {1800, 1400, 3000}, 0xC09008FF},
                            {{0, 0, -900}, {1850, 1450, 450}, 0x181818FF},
                            {{0, 0, 900}, {1850, 1450, 450}, 0x181818FF}},
                           Wing(-1, 7000, 2000, 120, 1000, 0x90B0D0FF),
                           Wing(1, 7000, 2000, 120, 1000, 0x90B0D0FF)});
    case kBigWandererModelEntry:
        return BuildModel({{{{0, 0, 0}, {60, 45, 110}, 0xC02030FF}, {{0, 20, 100}, {40, 30, 30}, 0x202020FF}},
                           Wing(-1, 280, 70, 4, 30, 0xE0F0FFFF),
                           Wing(1, 280, 70, 4, 30, 0xE0F0FFFF)});
    default:
        return {};
    }
}

}  // namespace testdata
