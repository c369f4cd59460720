/*
 * Builds, once, a solid digit model for each podium place out of box-shaped bars, and holds the
 * set-up list, two lights and two look-at blocks that the badge drawing uses. InitBadgeArt fills
 * each place's vertex boxes and command list from kDigits, then writes the lights' console
 * addresses into the set-up list. After that, the getters return console addresses into these
 * static arrays, or a look-at block chosen by frame parity. InitBadgeArt has to run before the
 * set-up list or a model is called, since until then the light commands carry address 0 and the
 * model lists are unbuilt.
 */
#include "present/hud/hud_badge_art.h"

#include <algorithm>
#include <cmath>

#include "console/os/console_address.h"
#include "present/hud/hud_images.h"
#include "present/lighting/object_lights.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

namespace {

// A digit is drawn as thick bars on a 40 × 64 cell, 12 deep, front face +z.
struct Bar {
    // Opposite corners of the bar's front rectangle in cell units, with x0 < x1 and y0 < y1 in
    // every bar here; every bar's depth is 2 × kHalfDepth.
    int16_t x0, y0, x1, y1;
};
constexpr int16_t kStroke = 11;
constexpr int16_t kHalfDepth = 6;

constexpr Bar kTop = {-20, 32 - kStroke, 20, 32};
// These are integer halves of the odd stroke: -11 / 2 is -5 and 11 / 2 + 1 is 6, so the middle bar
// spans -5..6 and is eleven units high like the others.
constexpr Bar kMiddle = {-20, -kStroke / 2, 20, kStroke / 2 + 1};
constexpr Bar kBottom = {-20, -32, 20, -32 + kStroke};
constexpr Bar kUpperRight = {20 - kStroke, 0, 20, 32};
constexpr Bar kLowerRight = {20 - kStroke, -32, 20, 0};
constexpr Bar kLowerLeft = {-20, -32, -20 + kStroke, 0};

constexpr int kMaxBars = 5;
// One digit's bars. Only the first `bars` entries are built, so a three-bar digit leaves two
// zeroed entries unused.
struct Digit {
    int bars;
    Bar bar[kMaxBars];
};
// Entry i is the model of place i + 1. The first is a full-height stem with a flag at its upper
// left and a base. The other two are five-bar shapes that differ only in whether their lower
// vertical bar sits on the left or the right.
constexpr Digit kDigits[3] = {
    {3,
     {{-kStroke / 2, -32, kStroke / 2 + 1, 32},
      {-kStroke / 2 - 9, 32 - kStroke, -kStroke / 2, 32},
      {-15, -32, 16, -32 + kStroke}}},
    {5, {kTop, kUpperRight, kMiddle, kLowerLeft, kBottom}},
    {5, {kTop, kUpperRight, kMiddle, kLowerRight, kBottom}},
};

constexpr int kFaceVertices = 4;
constexpr int kBoxFaces = 6;
constexpr int kBoxVertices = kFaceVertices * kBoxFaces;
// One vertex load and six triangle pairs a bar, and the end.
constexpr int kModelCommands = kMaxBars * 7 + 1;

// One 24-vertex box per bar, indexed by place 0..2 and then by bar; the vertex loads in
// g_badgeModels carry the console addresses of these boxes.
CONSOLE_STATIC Vtx g_badgeVertices[3][kMaxBars][kBoxVertices];
CONSOLE_STATIC GbiCommand g_badgeModels[3][kModelCommands];
CONSOLE_STATIC LookAt g_badgeLookAt[2];

// The white key light and the dim ambient; the light comes from above left,
// in front of the badge.
CONSOLE_STATIC ConsoleLight g_badgeLights[2] = {
    {{255, 255, 255}, 0, {255, 255, 255}, 0, {-50, 70, 80}, {}},
    {{40, 40, 40}, 0, {40, 40, 40}, 0, {0, 0, 0}, {}},
};

CONSOLE_STATIC GbiCommand g_badgeSetup[] = {
    dl::PipeSync(),
    dl::SetOtherModeH(kModeCycleType, 0x00100000),
    dl::SetOtherModeH(kModePipeline, 0x00800000),
    dl::SetOtherModeH(kModeTextureLod, 0),
    dl::SetOtherModeH(kModeTextureDetail, 0),
    dl::SetOtherModeH(kModeTexturePersp, 0x00080000),
    dl::SetTileSize(0, 0, 0, 0, 0),
    dl::SetTileSize(1, 0, 0, 0, 0),
    dl::SetTile(0),
    dl::SetTile(1),
    dl::SetOtherModeH(kModeTextureFilter, 0x2000),
    dl::SetOtherModeH(kModeTextureConvert, 0x0C00),
    dl::SetOtherModeH(kModeColourKey, 0),
    dl::SetOtherModeL(kModeAlphaCompare, 0),
    dl::SetOtherModeL(kModeDepthSource, 0),
    dl::Noop(),
    dl::SetOtherModeH(kModeAlphaDither, 0x20),
    dl::Texture(0xFFFF, 0xFFFF),
    dl::ClearGeometryMode(0xFFFFFFFF),
    dl::SetGeometryMode(kGeomZBuffer | kGeomShade | kGeomSmooth | kGeomCullBack | kGeomLighting |
                        kGeomTextureGen),
    dl::NumLights(1),
    dl::MoveMem(MoveMemLight(0), 0),
    dl::MoveMem(MoveMemLight(1), 0),
    dl::SetOtherModeH(kModeColourDither, 0x40),
    dl::SetBlendColor(0),
    dl::SetOtherModeH(kModeTlut, 0),
    dl::End(),
};
// Index of the light-0 MoveMem in g_badgeSetup, counting its PipeSync as 0. InitBadgeArt
// overwrites this entry and the one after it, so adding or removing a command before them means
// changing this number.
constexpr int kSetupLightCommand = 21;

// Texture coordinates stay zero because the set-up list turns texture generation on.
void SetVertex(Vtx* v, int x, int y, int z, int nx, int ny, int nz)
{
    v->x = static_cast<int16_t>(x);
    v->y = static_cast<int16_t>(y);
    v->z = static_cast<int16_t>(z);
    v->flag = 0;
    v->s = v->t = 0;
    v->normal[0] = static_cast<int8_t>(nx);
    v->normal[1] = static_cast<int8_t>(ny);
    v->normal[2] = static_cast<int8_t>(nz);
    v->normal[3] = -1;  // alpha 255
}

// The six faces of a bar, each four corners wound counter-clockwise seen
// from outside.
void BuildBar(const Bar& b, Vtx* v)
{
    // The box is 12 deep, from z -6 to 6. For kTop, the front face's corners run (-20,21,6),
    // (20,21,6), (20,32,6), (-20,32,6).
    const int x0 = b.x0, x1 = b.x1, y0 = b.y0, y1 = b.y1, z0 = -kHalfDepth, z1 = kHalfDepth;
    const int faces[kBoxFaces][4][3] = {
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},  // front
        {{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}},  // back
        {{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}},  // right
        {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}},  // left
        {{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}},  // top
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},  // bottom
    };
    // 127 is the largest int8 value, so each normal is an axis of near unit length in the
    // signed-byte normal.
    const int normals[kBoxFaces][3] = {{0, 0, 127},  {0, 0, -127}, {127, 0, 0},
                                       {-127, 0, 0}, {0, 127, 0},  {0, -127, 0}};
    for (int f = 0; f < kBoxFaces; ++f) {
        for (int c = 0; c < 4; ++c) {
            SetVertex(&v[f * 4 + c], faces[f][c][0], faces[f][c][1], faces[f][c][2], normals[f][0],
                      normals[f][1], normals[f][2]);
        }
    }
}

// Here place is 0-based (0..2), unlike BadgeModel's 1..3. Each bar emits one load of its 24
// vertices and six Tri2 commands, so triangle indices restart at 0 for every bar. A three-bar
// digit uses 22 of the 36 command slots before End.
void BuildModel(int place)
{
    const Digit& d = kDigits[place];
    GbiCommand* out = g_badgeModels[place];
    for (int i = 0; i < d.bars; ++i) {
        Vtx* v = g_badgeVertices[place][i];
        BuildBar(d.bar[i], v);
        *out++ = dl::Vertices(console::ToConsole(v), kBoxVertices);
        for (int f = 0; f < kBoxFaces; ++f) {
            // Face f owns vertices 4f..4f+3 and is split along its 4f to 4f+2 diagonal. For
            // example, f 2 (right) gives triangles 8,9,10 and 8,10,11, which keeps BuildBar's
            // winding.
            const uint32_t a = 4 * f;
            *out++ = dl::Tri2(a, a + 1, a + 2, a, a + 2, a + 3);
        }
    }
    *out = dl::End();
}

}  // namespace

void InitBadgeArt()
{
    // The flag is set before building, so later calls, including the one in every badge draw,
    // rebuild nothing.
    static bool built = false;
    if (built)
        return;
    built = true;
    for (int place = 0; place < 3; ++place)
        BuildModel(place);
    // These two writes replace the set-up list's placeholder address 0 with the two lights'
    // console addresses.
    g_badgeSetup[kSetupLightCommand] = dl::MoveMem(MoveMemLight(0), console::ToConsole(&g_badgeLights[0]));
    g_badgeSetup[kSetupLightCommand + 1] =
        dl::MoveMem(MoveMemLight(1), console::ToConsole(&g_badgeLights[1]));
}

uint32_t BadgeModel(int32_t place)
{
    // The place is clamped to 1..3 before it becomes an index, so 0 draws place 1's model and 7
    // draws place 3's.
    return console::ToConsole(g_badgeModels[std::clamp(place, 1, 3) - 1]);
}

uint32_t BadgeSetupList()
{
    return console::ToConsole(g_badgeSetup);
}

uint32_t BadgeEnvironment()
{
    return HudImage(kHudImageBadgeMirror);
}

LookAt* BadgeLookAt(int32_t parity)
{
    // parity & 1 maps any parity, even or odd, to the first or second block.
    return &g_badgeLookAt[parity & 1];
}
