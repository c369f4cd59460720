/*
 * Paints the weapons' images and the default pickup icon, and builds the display lists their draws
 * share, all once and on first use. The public getters each call MakeWeaponArt first; a flag makes
 * its work run only once. That work paints every image, then writes the translucent set-up list, a
 * quad of half-size 20 and two ring lists, one for each texture axis. The lists point at vertices
 * and images in console-static storage by console address, so those buffers must stay where they
 * are. Callers pair these lists with the texture commands and with matrix slots taken from the
 * frame's pool.
 */
#include "weapons/weapon_art.h"
#include "present/frame/game_frame.h"
#include "race/cameras.h"

#include <cmath>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "data/resource_bank.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

namespace {

constexpr uint32_t kTexelRgba16 = 2;  // the texel format of 5-5-5-1 colour
constexpr uint32_t kTexelClamp = 1;
constexpr uint32_t kTexelWrap = 0;
constexpr float kPi = 3.14159265f;
// A four-bit image through the palette of the last G_SETTLUT16.
constexpr uint32_t kTexelColourIndex = 0;
constexpr uint32_t kTexelIndex4 = 2;

// One 32 x 32 image for each WeaponArt value below kArtCount; the streak is served from
// g_StreakArt instead, which has twice the rows.
CONSOLE_STATIC uint16_t g_Art[kArtCount][kArtTexels * kArtTexels];
CONSOLE_STATIC uint16_t g_StreakArt[kArtTexels * kArtTexels * 2];
CONSOLE_STATIC uint8_t g_DefaultIcon[kIconBytes];
CONSOLE_STATIC GbiCommand g_GlowSetup[8];
CONSOLE_STATIC Vtx g_QuadVtx[5];
CONSOLE_STATIC GbiCommand g_QuadList[4];
constexpr int kRingSegments = 12;  // the vertex buffer holds both circles' points
// Indexed by `around`: kRingSegments + 1 outer points, then as many inner points. The first point
// is repeated at a whole turn so its coordinate can reach the full-turn value instead of jumping
// back to 0.
CONSOLE_STATIC Vtx g_RingVtx[2][2 * (kRingSegments + 1)];
CONSOLE_STATIC GbiCommand g_RingList[2][kRingSegments + 2];
// Set before painting, so a call made while painting cannot start the work again.
bool g_ArtMade = false;

// One 5-5-5-1 texel of a grey level 0..1 tinted by (r, g, b).
uint16_t Texel(float level, float r = 1.0f, float g = 1.0f, float b = 1.0f)
{
    // Clamping makes any negative level give colour 0 and a clear coverage bit, so painters may
    // return values below 0.
    level = std::fmin(std::fmax(level, 0.0f), 1.0f);
    // Scales a channel to 0..31 and rounds to nearest, e.g. level 0.5 untinted gives lround(15.5)
    // = 16.
    auto c = [&](float k) { return static_cast<uint32_t>(std::lround(level * k * 31.0f)); };
    // The low bit is set for any level above 0, so only fully dark texels are marked uncovered.
    return static_cast<uint16_t>(c(r) << 11 | c(g) << 6 | c(b) << 1 | (level > 0.0f ? 1 : 0));
}

template <typename F> void Paint(uint16_t* texels, uint32_t height, F level)
{
    // Maps each texel centre to -1..1 on both axes whatever the height: x = 0 gives 0.5 / 32 * 2 -
    // 1 = -0.96875, and the streak's 64 rows map in the same way.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < kArtTexels; ++x)
            texels[y * kArtTexels + x] = level((x + 0.5f) / kArtTexels * 2.0f - 1.0f,
                                               (y + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f);
}

void PaintArt()
{
    Paint(g_Art[kArtGlow], kArtTexels, [](float x, float y) {
        const float r = std::sqrt(x * x + y * y);
        // Full at the centre and falling as 1 - r², so it reaches 0 at r = 1 and is clamped to 0
        // in the corners.
        return Texel(1.0f - r * r);
    });
    // Drawn round the ring (WeaponRingList), each axis in turn runs round it
    // and out across it: dark along every border, it fades out at the ring's
    // edges and where a turn meets its start.
    Paint(g_Art[kArtRing], kArtTexels, [](float x, float y) {
        // x and y are texel centres: the border texels are 0 and 31.
        auto band = [](float v) {
            // Turns the centre back into a texel index: x = 0 gives index 0, so sin 0 = 0, and
            // index 31 gives sin(pi) = 0, with the peak between.
            return std::sin(((v + 1.0f) * kArtTexels * 0.5f - 0.5f) * kPi / (kArtTexels - 1));
        };
        // The product is 0 along all four borders and brightest in the middle.
        return Texel(band(x) * band(y));
    });
    Paint(g_Art[kArtSpark], kArtTexels, [](float x, float y) {
        const float r = std::sqrt(x * x + y * y);
        // Each factor is held at 0 before they are multiplied: outside the
        // rays and the unit circle both are negative, and their product lit
        // the image's corners.
        const float rays = std::fmax(std::fmax(1.0f - std::fabs(x) * 8.0f, 1.0f - std::fabs(y) * 8.0f), 0.0f);
        // The second term, 0.6 - r, adds a soft core within r < 0.6 under the rays.
        return Texel(std::fmax(rays * std::fmax(1.0f - r, 0.0f), 0.6f - r));
    });
    for (int f = 0; f < 6; ++f) {
        // Reach shrinks by 0.12 per frame: 1.0, 0.88 and so on down to 0.4, so the first flash
        // image is the largest.
        const float reach = 1.0f - 0.12f * static_cast<float>(f);
        Paint(g_Art[kArtFlash0 + f], kArtTexels, [reach](float x, float y) {
            const float r = std::sqrt(x * x + y * y) / reach;
            const float angle = std::atan2(y, x);
            // Seven lobes around the centre, each between 0.5 and 1.0 of the reach.
            const float burst = 0.75f + 0.25f * std::cos(angle * 7.0f);
            // A texel is lit only where r is below the burst; it is tinted warm.
            return Texel((burst - r) * 1.5f, 1.0f, 0.9f, 0.6f);
        });
    }
    Paint(g_StreakArt, kArtTexels * 2, [](float x, float y) {
        const float across = 1.0f - x * x;
        // Along is 1 on the first row and 0 on the last, so brightness runs from 1 at the head
        // down to 0.3 of `across`.
        const float along = 1.0f - (y + 1.0f) / 2.0f;
        return Texel(across * (0.3f + 0.7f * along));
    });
    Paint(g_Art[kArtShield], kArtTexels, [](float x, float y) {
        // Hexagon-like cells: bright where two of three slanted bands meet an edge.
        auto edge = [](float v) {
            // F is the fractional part of 2v, so the pattern repeats every 0.5; edge is 1 at f =
            // 0.5 and 0 at whole steps.
            const float f = v * 2.0f - std::floor(v * 2.0f);
            return 1.0f - std::fabs(f - 0.5f) * 2.0f;
        };
        // Three band directions 60 degrees apart (0.866 is about sin 60°).
        const float a = edge(x), b = edge(0.5f * x + 0.866f * y), c = edge(0.5f * x - 0.866f * y);
        const float line = std::fmax(std::fmax(a * b, b * c), a * c);
        // A floor of 0.25 keeps the whole shield faintly lit between lines.
        return Texel(0.25f + 0.75f * line * line, 1.0f, 1.0f, 1.0f);
    });
    Paint(g_Art[kArtBubble], kArtTexels, [](float x, float y) {
        const float bands =
            0.5f + 0.5f * std::sin((y + 0.2f * std::sin(x * 3.14159265f)) * 3.14159265f * 2.0f);
        return Texel(0.35f + 0.65f * bands * bands);
    });
    // The default icon: a white disc with a dark bar, on a dark field.
    auto* palette = reinterpret_cast<uint16_t*>(g_DefaultIcon);
    // Entries 1 to 3 are the only palette indices the ink lambda below returns.
    palette[1] = Texel(0.25f, 0.4f, 0.4f, 1.0f);
    palette[2] = Texel(0.2f);
    palette[3] = Texel(1.0f, 1.0f, 0.95f, 0.6f);
    uint8_t* texels = g_DefaultIcon + kIconHeaderBytes;
    for (uint32_t y = 0; y < kIconTexels; ++y)
        for (uint32_t x = 0; x < kIconTexels; x += 2) {
            auto ink = [y](uint32_t tx) {
                const float fx = (static_cast<float>(tx) + 0.5f) / kIconTexels * 2.0f - 1.0f;
                const float fy = (static_cast<float>(y) + 0.5f) / kIconTexels * 2.0f - 1.0f;
                if (std::sqrt(fx * fx + fy * fy) > 0.9f)
                    return 1u;
                return std::fabs(fy) < 0.15f && std::fabs(fx) < 0.55f ? 2u : 3u;
            };
            // Two four-bit texels per byte: the left texel goes in the high nibble.
            texels[(y * kIconTexels + x) / 2] = static_cast<uint8_t>(ink(x) << 4 | ink(x + 1));
        }
}

uint32_t Addr(const void* p)
{
    // Every list and texture command refers to memory by this console address, not by host
    // pointer.
    return console::ToConsole(p);
}

// The ring: kRingSegments segments between an outer circle of
// kWeaponRingRadius and an inner one, the first point of each again at a
// whole turn; the image's dark border lies along both circles and where the
// turn starts.
void MakeRingList(Vtx vertices[2 * (kRingSegments + 1)], GbiCommand list[kRingSegments + 2], int around)
{
    constexpr float kInner = 0.4f;
    // The texture coordinate reached at a whole turn and at the outer circle; inner points get 0.
    constexpr int32_t kTurn = 2048, kOut = 2048;
    auto put = [around](Vtx* v, float x, float y, int32_t turn, int32_t out) {
        // Around 0 puts the turn in s and the cross-ring coordinate in t; around 1 swaps them.
        PutWeaponVtx(v, x, y, 0, around == 0 ? turn : out, around == 0 ? out : turn, 255);
    };
    constexpr int kPoints = kRingSegments + 1;
    for (int i = 0; i < kPoints; ++i) {
        const float angle = 2.0f * kPi * static_cast<float>(i) / kRingSegments;
        const float x = std::cos(angle) * kWeaponRingRadius, y = std::sin(angle) * kWeaponRingRadius;
        // Integer division, e.g. i = 1 gives 2048 / 12 = 170 and i = 12 gives exactly 2048.
        const int32_t turn = i * kTurn / kRingSegments;
        put(&vertices[i], x, y, turn, kOut);
        put(&vertices[kPoints + i], x * kInner, y * kInner, turn, 0);
    }
    // Loads all 26 points, outer first, so inner point i is vertex kPoints + i.
    list[0] = dl::Vertices(Addr(vertices), 2 * kPoints);
    for (int i = 0; i < kRingSegments; ++i)
        list[1 + i] = dl::Tri2(i, i + 1, kPoints + i + 1, i, kPoints + i + 1, kPoints + i);
    list[kRingSegments + 1] = dl::End();
}

}  // namespace

void* WeaponImageResource(uint32_t resourceId, int art)
{
    // A resource counts only if it holds at least one whole 32 x 32 image; anything smaller falls
    // back to the program's own image.
    if (GetResourceSize(resourceId) >= kArtImageBytes) {
        if (void* data = GetResource(resourceId))
            return data;
    }
    // Converts the console address back, so both paths return a host pointer.
    return console::ToHost(WeaponArtAddress(art));
}

void PutWeaponVtx(Vtx* v, float x, float y, float z, int32_t s, int32_t t, uint8_t alpha)
{
    // Coordinates are truncated toward zero into 16-bit vertex fields.
    v->x = static_cast<int16_t>(x);
    v->y = static_cast<int16_t>(y);
    v->z = static_cast<int16_t>(z);
    v->flag = 0;
    v->s = static_cast<int16_t>(s);
    v->t = static_cast<int16_t>(t);
    // White vertices leave the colour to the texture and the primitive colour.
    v->rgba[0] = v->rgba[1] = v->rgba[2] = 255;
    v->rgba[3] = alpha;
}

void MakeWeaponArt()
{
    if (g_ArtMade)
        return;
    g_ArtMade = true;
    PaintArt();
    GbiCommand* dl = g_GlowSetup;
    *dl++ = dl::PipeSync();
    *dl++ = dl::ClearGeometryMode(kGeomLighting | kGeomCullBack | kGeomCullFront);
    *dl++ = dl::SetOtherModeH(kModeTlut, kTlutNone);
    *dl++ = dl::Texture(0x8000, 0x8000);
    *dl++ = dl::RenderPreset(kPresetPremultiply, 1);
    *dl++ = dl::RenderPreset(kPresetPrimColour, 1);
    *dl++ = dl::End();
    // 20 is the half-size that WeaponQuadList's callers rely on.
    MakeWeaponQuad(g_QuadVtx, g_QuadList, 20.0f);
    MakeRingList(g_RingVtx[0], g_RingList[0], 0);
    MakeRingList(g_RingVtx[1], g_RingList[1], 1);
}

void MakeWeaponQuad(Vtx vertices[5], GbiCommand list[4], float half)
{
    const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (int i = 0; i < 4; ++i)
        PutWeaponVtx(&vertices[i], corners[i][0], corners[i][1], 0, corners[i][0] < 0 ? 64 : 1984,
                     corners[i][1] < 0 ? 64 : 1984, 255);
    PutWeaponVtx(&vertices[4], 0, 0, 0, 1024, 1024, 255);
    list[0] = dl::Vertices(Addr(vertices), 5);
    // Four triangles fan around centre vertex 4.
    list[1] = dl::Tri2(4, 0, 1, 4, 1, 2);
    list[2] = dl::Tri2(4, 2, 3, 4, 3, 0);
    list[3] = dl::End();
}

uint32_t WeaponArtAddress(int art)
{
    MakeWeaponArt();
    // `art` must be below kArtCount; the streak lives in its own array.
    return art == kArtStreak ? Addr(g_StreakArt) : Addr(g_Art[art]);
}

uint8_t* DefaultPickupIcon()
{
    MakeWeaponArt();
    return g_DefaultIcon;
}

uint32_t WeaponGlowSetupList()
{
    MakeWeaponArt();
    return Addr(g_GlowSetup);
}

uint32_t WeaponQuadList()
{
    MakeWeaponArt();
    return Addr(g_QuadList);
}

GbiCommand WeaponTexture(uint32_t texels, uint32_t width, uint32_t height)
{
    return dl::SetTexture(texels, width, height, kTexelRgba16, 0, kTexelClamp, kTexelClamp);
}

uint32_t WeaponRingList(int around)
{
    MakeWeaponArt();
    // Masking maps any `around` onto list 0 or 1.
    return Addr(g_RingList[around & 1]);
}

GbiCommand WeaponRingTexture(uint32_t texels, int around)
{
    // The axis that runs round the ring wraps, so scrolling it never runs off; the axis across the
    // ring is clamped.
    return dl::SetTexture(texels, kArtTexels, kArtTexels, kTexelRgba16, 0,
                          around == 0 ? kTexelWrap : kTexelClamp, around == 0 ? kTexelClamp : kTexelWrap);
}

GbiCommand WeaponIconTexture(uint32_t texels)
{
    return dl::SetTexture(texels, kIconTexels, kIconTexels, kTexelColourIndex, kTexelIndex4, kTexelClamp,
                          kTexelClamp);
}

uint32_t NextWeaponMatrix(const Mtx& m, const float offset[3], uint32_t parity)
{
    // Returns 0 when there is no pool or it is full, so callers must check before using the
    // address.
    if (g_MatrixPool == nullptr || g_MatrixCount >= kMatrixPoolSlots)
        return 0;
    // Each slot holds two matrices; the low bit of parity picks which one is written.
    Mtx* slot = &g_MatrixPool[g_MatrixCount].parity[parity & 1];
    OffsetMatrixCopy(&m, slot, offset[0], offset[1], offset[2]);
    // The count advances only when a slot is written.
    ++g_MatrixCount;
    return Addr(slot);
}

void FacingBasis(Mtx* out, const ViewCamera& camera, float scale)
{
    Mtx basis;
    Mtx size;
    // The direction from target to eye becomes the basis's z, with the camera's up as the second
    // reference.
    AlignBasis(&basis, camera.eye[0] - camera.target[0], camera.eye[1] - camera.target[1],
               camera.eye[2] - camera.target[2], camera.up[0], camera.up[1], camera.up[2]);
    MakeScale(&size, scale, scale, scale);
    MatMul(&size, &basis, out);
}
