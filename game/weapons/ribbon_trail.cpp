#include "weapons/ribbon_trail.h"
#include "present/frame/game_frame.h"
#include "world/effects/blasts.h"

#include <climits>

#include "common/random.h"
#include "common/sine_table.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "render/gbi_builders.h"

namespace {

// Texture s along the trail, oldest ring first, of the shells and missiles.
constexpr int16_t kFirstRingS = 12160;
constexpr int16_t kRingStepS = 768;

}  // namespace

void StartRibbonTrail(RibbonTrail* trail, const float point[3], float maxWidth, float growth, float shrink)
{
    *trail = RibbonTrail{};
    for (auto& p : trail->points)
        Copy3(point, p);
    trail->maxWidth = maxWidth;
    trail->growth = growth;
    trail->shrink = shrink;
    trail->length = kTrailPoints;
    trail->firstS = kFirstRingS;
    trail->stepS = kRingStepS;
    // |INT16_MIN| is 32768: the spin starts anywhere in the first half turn.
    trail->spin = static_cast<uint16_t>(Random(INT16_MIN));
    trail->spinRate = Random(2) != 0 ? 4096 : -4096;
    trail->drawnFrame = -1;
}

void StepRibbonTrail(RibbonTrail* trail, const float head[3], const float up[3], const float side[3])
{
    trail->index = static_cast<int16_t>((trail->index + 1) % trail->length);
    Copy3(head, trail->points[trail->index]);
    for (int k = 0; k < 3; ++k) {
        const auto a = static_cast<uint16_t>(trail->spin + k * 0x5555);
        const float s = SinS(a), c = CosS(a);
        float v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = (up[i] * s + side[i] * c) / 32768.0f;
        Normalise3InPlace(v);
        for (int i = 0; i < 3; ++i)
            trail->strands[k][trail->index][i] = static_cast<int16_t>(v[i] * 4096.0f);
    }
    trail->spin = static_cast<uint16_t>(trail->spin + trail->spinRate);
    if ((Random(2) & 1) != 0)
        trail->spinRate = static_cast<int16_t>(-trail->spinRate);
}

namespace {

constexpr int kRingVertices = 4;  // the centre, then one per strand
constexpr int kRingsPerLoad = 8;
// Texture coordinates: s along the trail, oldest ring first; t across.
constexpr int kLastRingS = 128;
constexpr int kCentreT = 1792;
constexpr int kStrandT = 256;

void PutVertex(Vtx* v, const float p[3], int s, int t, uint8_t alpha)
{
    v->x = static_cast<int16_t>(p[0]);
    v->y = static_cast<int16_t>(p[1]);
    v->z = static_cast<int16_t>(p[2]);
    v->flag = 0;
    v->s = static_cast<int16_t>(s);
    v->t = static_cast<int16_t>(t);
    v->rgba[0] = v->rgba[1] = v->rgba[2] = 255;
    v->rgba[3] = alpha;
}

Vtx* BuildVertices(const RibbonTrail* trail, const float origin[3])
{
    auto* vertices = reinterpret_cast<Vtx*>(g_FramePoolPtr);
    g_FramePoolPtr += sizeof(Vtx) * kTrailPoints * kRingVertices;
    float width = 5.0f;
    bool grown = false;
    for (int i = 0; i < kTrailPoints; ++i) {
        const int at = (trail->index + 1 + i) % trail->length;
        float centre[3];
        Sub3(trail->points[at], origin, centre);
        // Across the fin the glow image runs from near its bright middle
        // to near its rim; along it, the image three times over the trail.
        const int s = i == 0 ? trail->firstS
                             : (i == kTrailPoints - 1 ? kLastRingS : (kTrailPoints - 1 - i) * trail->stepS);
        Vtx* ring = &vertices[i * kRingVertices];
        PutVertex(&ring[0], centre, s, kCentreT, 255);
        for (int k = 0; k < 3; ++k) {
            float p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = centre[c] + trail->strands[k][at][c] * width / 4096.0f;
            PutVertex(&ring[1 + k], p, s, kStrandT, 96);
        }
        if (!grown && width + trail->growth >= trail->maxWidth) {
            width = trail->maxWidth;
            grown = true;
        } else {
            width += grown ? trail->shrink : trail->growth;
        }
        if (width < 0.0f)
            width = 0.0f;
    }
    return vertices;
}

}  // namespace

void DrawRibbonTrail(RibbonTrail* trail, GbiCommand** dl, const float origin[3], uint32_t colour)
{
    // mended: the vertices are reused only within the frame they were built
    // for; keyed by the parity alone, a trail unseen for a frame reused a
    // pointer into a pool half that had since been handed out again.
    if (trail->vertices == nullptr || trail->drawnFrame != g_RenderFrameCount) {
        trail->vertices = BuildVertices(trail, origin);
        trail->drawnFrame = g_RenderFrameCount;
    }
    AppendGbi(dl, dl::Call(console::ToConsole(EffectSetupList())));
    AppendGbi(dl, dl::Call(console::ToConsole(EffectGlowTexList())));
    // The fins in the trail's colour, shaded by their vertices.
    AppendGbi(dl, dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl, dl::RenderPreset(kPresetModulate, 1));
    AppendGbi(dl, dl::SetPrimColor(colour));
    // Loads of eight rings overlapping by one, so each pair of rings that a
    // fin joins is loaded together.
    for (int first = 0; first < kTrailPoints - 1; first += kRingsPerLoad - 1) {
        const int rings = first + kRingsPerLoad <= kTrailPoints ? kRingsPerLoad : kTrailPoints - first;
        AppendGbi(dl, dl::Vertices(console::ToConsole(&trail->vertices[first * kRingVertices]),
                                   static_cast<uint32_t>(rings * kRingVertices)));
        for (uint32_t r = 0; r + 1 < static_cast<uint32_t>(rings); ++r) {
            const uint32_t c0 = r * kRingVertices, c1 = c0 + kRingVertices;
            for (uint32_t k = 1; k <= 3; ++k)
                AppendGbi(dl, dl::Tri2(c0, c0 + k, c1 + k, c0, c1 + k, c1));
        }
    }
    // The auto-reset preset turns the primitive-colour and modulate modes off.
    AppendGbi(dl, dl::RenderPreset(kPresetAutoReset, 1));
}
