/*
 * Builds, on first use, the sprite that the callers draw in two steps: first SparkleRenderList
 * sets additive, modulated state and loads a 32 by 32 four-bit grey texture, then SparkleModel
 * draws the geometry. Both calls run Build first, so either may come first. The model is two
 * five-vertex fans: a broad square with an opaque centre and transparent corners, and a small
 * square ten units toward -z.
 */
#include "world/effects/sparkles.h"

#include <algorithm>
#include <cmath>

#include "console/os/console_address.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

namespace {

constexpr int kTextureSize = 32;
// Additive, depth compared, not written.
constexpr uint32_t kSparkleRenderMode = 0xC81049D8;

// At four bits per texel, two texels share a byte, giving 512 bytes.
CONSOLE_STATIC uint8_t g_SparkleTexture[kTextureSize * kTextureSize / 2];
CONSOLE_STATIC Vtx g_SparkleVtx[10];
CONSOLE_STATIC GbiCommand g_SparkleRenderDL[10];
CONSOLE_STATIC GbiCommand g_SparkleDL[6];
// Guards Build so that the texture and the lists are written once.
bool g_SparkleBuilt = false;

// The vertex is white, so the texture and primitive colour set the tint; alpha fades from the
// centre to the corners.
void PutVertex(Vtx* v, int x, int y, int z, int s, int t, uint8_t alpha)
{
    *v = Vtx{};
    v->x = static_cast<int16_t>(x);
    v->y = static_cast<int16_t>(y);
    v->z = static_cast<int16_t>(z);
    v->s = static_cast<int16_t>(s);
    v->t = static_cast<int16_t>(t);
    v->rgba[0] = v->rgba[1] = v->rgba[2] = 255;
    v->rgba[3] = alpha;
}

// A four-pointed star on a soft round glow, four-bit grey.
void PaintTexture()
{
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            const float dx = std::fabs(static_cast<float>(x) - 15.5f),
                        dy = std::fabs(static_cast<float>(y) - 15.5f);
            // At the centre pixel (dx = dy = 0.5), glow is about 0.96 and ray about 0.73, so the
            // sum times 15 clamps to 15. At a corner both are 0.
            const float glow = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 16.0f);
            const float ray = std::max(0.0f, 1.0f - std::min(dx, dy) / 2.0f) *
                              std::max(0.0f, 1.0f - std::max(dx, dy) / 16.0f);
            const int level = std::clamp(static_cast<int>((glow * glow * 0.8f + ray) * 15.0f), 0, 15);
            uint8_t& b = g_SparkleTexture[(y * kTextureSize + x) / 2];
            // Even x goes in the high nibble and odd x in the low one.
            b = x % 2 == 0 ? static_cast<uint8_t>((b & 0x0F) | level << 4)
                           : static_cast<uint8_t>((b & 0xF0) | level);
        }
    }
}

void Build()
{
    if (g_SparkleBuilt)
        return;
    g_SparkleBuilt = true;
    PaintTexture();
    // Centre then corners: 20 units out at z 0, then 5 units out at z -10.
    const int half[2] = {20, 5}, depth[2] = {0, -10};
    for (int q = 0; q < 2; ++q) {
        Vtx* v = &g_SparkleVtx[q * 5];
        const int h = half[q];
        // The centre vertex samples the middle of the texture and the corners sample near its
        // edges.
        PutVertex(&v[0], 0, 0, depth[q], 1024, 1024, 255);
        PutVertex(&v[1], -h, -h, depth[q], 64, 64, 0);
        PutVertex(&v[2], h, -h, depth[q], 1984, 64, 0);
        PutVertex(&v[3], h, h, depth[q], 1984, 1984, 0);
        PutVertex(&v[4], -h, h, depth[q], 64, 1984, 0);
    }
    // Vertices 0 to 4 are the broad square and 5 to 9 the small one; each is drawn as four
    // triangles around its centre.
    g_SparkleDL[0] = dl::Vertices(console::ToConsole(g_SparkleVtx), 10);
    g_SparkleDL[1] = dl::Tri2(0, 1, 2, 0, 2, 3);
    g_SparkleDL[2] = dl::Tri2(0, 3, 4, 0, 4, 1);
    g_SparkleDL[3] = dl::Tri2(5, 6, 7, 5, 7, 8);
    g_SparkleDL[4] = dl::Tri2(5, 8, 9, 5, 9, 6);
    g_SparkleDL[5] = dl::End();
    GbiCommand* r = g_SparkleRenderDL;
    *r++ = dl::SetOtherModeH(kModeColourDither, 0x80);
    *r++ = dl::RenderPreset(kPresetPremultiply, 1);
    *r++ = dl::RenderPreset(kPresetPrimColour, 1);
    *r++ = dl::RenderPreset(kPresetModulate, 1);
    *r++ = dl::NoTexture(false);
    *r++ = dl::RenderMode(kSparkleRenderMode);
    *r++ = dl::SetOtherModeH(kModeTlut, 0);
    *r++ = dl::Texture(0x8000, 0x8000);
    *r++ = dl::SetTexture(console::ToConsole(g_SparkleTexture), kTextureSize, kTextureSize);
    *r = dl::End();
}

}  // namespace

const GbiCommand* SparkleRenderList()
{
    Build();
    return g_SparkleRenderDL;
}

const GbiCommand* SparkleModel()
{
    Build();
    return g_SparkleDL;
}
