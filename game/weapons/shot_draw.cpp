// The shots as each view sees them: a spinning head per shot, a streak per
// sub-slot behind it, and the impact flashes.
#include <algorithm>
#include <cmath>

#include "common/random.h"
#include "common/sine_table.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "race/cameras.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "weapons/shots.h"
#include "weapons/weapon_art.h"

namespace {

// Shots are drawn group by group, so each group's primitive colour is set at most once per pass.
constexpr int kColourGroups = 6;
// Marks a shot culled for this view. It matches no group index 0 to 5, so the head and streak
// loops skip it.
constexpr uint16_t kCulled = 0xFFFF;
constexpr uint32_t kGroupColours[kColourGroups] = {0xFF00FFFF, 0x0000FFFF, 0x00FF00FF,
                                                   0xFFFF00FF, 0xFF0000FF, 0x00FFFFFF};
// Kinds 0 to 16 map to a group; for example, kind 9 maps to group 5 and kind 16 to group 2.
constexpr int16_t kGroupOfKind[17] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 5, 0, 0, 0, 0, 0, 0, 2};

int16_t GroupOf(int16_t kind)
{
    // Kinds outside 0 to 16 fall back to group 0.
    return kind >= 0 && kind < 17 ? kGroupOfKind[kind] : 0;
}

// Runs per view and must run before the three draw passes, which read drawGroup. A shot is culled
// when it is not in front of the eye (d runs eye minus shot, so d dot view is at least zero) or
// when any axis is farther than farDistance + 500. For example, with farDistance 3000 a shot 4000
// away in x is culled.
void Cull(const ViewCamera& camera)
{
    const float half = static_cast<float>(camera.farDistance) + 500.0f;
    float view[3];
    Sub3(camera.target, camera.eye, view);
    for (ShotRecord& shot : g_ShotPool.shots) {
        if (shot.state == kShotFree)
            continue;
        float d[3];
        Sub3(camera.eye, shot.position, d);
        bool outside = Dot3(d, view) >= 0.0f;
        for (float c : d)
            outside = outside || c < -half || c > half;
        shot.drawGroup = outside ? kCulled : static_cast<uint16_t>(GroupOf(shot.kind));
    }
}

// Loads m at the shot, relative to the eye (into offset), after the group's
// colour when it is the group's first shot; false once the frame's matrix
// slots have run out.
bool PlaceShot(const ShotRecord& shot, const Mtx& m, const ViewCamera& camera, uint32_t parity,
               bool* colourSet, float offset[3])
{
    // The matrix is loaded relative to the eye, and callers reuse offset for vertices.
    Sub3(shot.position, camera.eye, offset);
    // mended: the shots stop drawing when the frame's matrix slots run out
    // instead of writing past the pool.
    uint32_t slot = NextWeaponMatrix(m, offset, parity);
    // Callers return on false, so one exhausted pool ends their whole pass.
    if (slot == 0)
        return false;
    // colourSet is reset per group by the callers; it is only set once a slot was granted.
    if (!*colourSet) {
        AppendGbi(dl::SetPrimColor(kGroupColours[shot.drawGroup]));
        *colourSet = true;
    }
    AppendGbi(dl::Matrix(slot, kMtxLoad));
    return true;
}

// Kinds 3 and 4 keep their own matrix. Every other kind is multiplied into the camera-facing
// basis, so its quad turns toward the eye.
void DrawHeads(const ViewCamera& camera, uint32_t parity)
{
    Mtx facing;
    AlignBasis(&facing, camera.target[0] - camera.eye[0], camera.target[1] - camera.eye[1],
               camera.target[2] - camera.eye[2], camera.up[0], camera.up[1], camera.up[2]);
    AppendGbi(dl::Call(WeaponGlowSetupList()));
    AppendGbi(WeaponTexture(WeaponArtAddress(kArtGlow)));
    for (int group = 0; group < kColourGroups; ++group) {
        bool colourSet = false;
        for (ShotRecord& shot : g_ShotPool.shots) {
            if (shot.state != kShotFlying || shot.drawGroup != group)
                continue;
            Mtx m;
            if (shot.kind == 3 || shot.kind == 4)
                m = shot.matrix;
            else
                MatMul(&shot.matrix, &facing, &m);
            float offset[3];
            if (!PlaceShot(shot, m, camera, parity, &colourSet, offset))
                return;
            AppendGbi(dl::Call(WeaponQuadList()));
        }
    }
}

// One quad per used sub-slot, at most five, each stretched back along the flight by trailLength.
void DrawStreaks(const ViewCamera& camera, uint32_t parity)
{
    AppendGbi(WeaponTexture(WeaponArtAddress(kArtStreak), kArtTexels, kArtTexels * 2));
    for (int group = 0; group < kColourGroups; ++group) {
        // Groups 3 and 4 fan their sub-slots around the flight. 0x5555 and 0x3333 step by a third
        // and a fifth of the sine table's 65536 turn, at radii 25 and 30. Other groups stack every
        // sub-slot on the shot's centre.
        float radius = group == 3 ? 25.0f : group == 4 ? 30.0f : 0.0f;
        uint32_t step = group == 3 ? 0x5555 : group == 4 ? 0x3333 : 0;
        bool colourSet = false;
        for (ShotRecord& shot : g_ShotPool.shots) {
            if (shot.state != kShotFlying || shot.drawGroup != group || shot.subSlotCount == 0)
                continue;
            Mtx at;
            // The matrix is translation only; the streak vertices are built shot-relative from o.
            MakeTranslate(&at, 0, 0, 0);
            float offset[3];
            if (!PlaceShot(shot, at, camera, parity, &colourSet, offset))
                return;
            float w[3];
            Copy3(shot.trailVelocity, w);
            SafeNormalise3(&w[0], &w[1], &w[2]);
            for (int k = 0; k < shot.subSlotCount && k < 5; ++k) {
                if (shot.subSlots[k] == kNoSubSlot)
                    continue;
                float o[3] = {0, 0, 0};
                if (radius > 0.0f) {
                    // The life term turns the whole fan as the shot ages, while k spaces the
                    // sub-slots.
                    auto a = static_cast<uint16_t>(static_cast<uint32_t>(k) * step +
                                                   static_cast<uint32_t>(shot.life * 182));
                    for (int i = 0; i < 3; ++i)
                        o[i] = SinS(a) * shot.up[i] + CosS(a) * shot.side[i];
                    SafeNormalise3(&o[0], &o[1], &o[2]);
                    for (float& c : o)
                        c *= radius;
                }
                float toPoint[3];
                for (int i = 0; i < 3; ++i)
                    toPoint[i] = offset[i] + o[i];
                float h[3];
                // h is perpendicular to both the flight and the line from the eye to this point,
                // so the streak's width faces the eye.
                CrossProduct(shot.trailVelocity, toPoint, h);
                SafeNormalise3(&h[0], &h[1], &h[2]);
                // Four vertices per quad come from the frame pool; running out ends the pass.
                auto* v = static_cast<Vtx*>(FramePoolTake(4 * sizeof(Vtx)));
                if (v == nullptr)
                    return;
                const float hw = shot.trailWidth, len = shot.trailLength;
                // The head edge lies at o plus and minus h·hw, and the tail vertices copy it back
                // along the flight. t spans twice the range of s, matching the texture set twice
                // as tall.
                PutWeaponVtx(&v[0], o[0] + h[0] * hw, o[1] + h[1] * hw, o[2] + h[2] * hw, 0x80, 0x80, 255);
                PutWeaponVtx(&v[1], o[0] - h[0] * hw, o[1] - h[1] * hw, o[2] - h[2] * hw, 0x780, 0x80, 255);
                PutWeaponVtx(&v[2], v[0].x - w[0] * len, v[0].y - w[1] * len, v[0].z - w[2] * len, 0x80,
                             0xF80, 255);
                PutWeaponVtx(&v[3], v[1].x - w[0] * len, v[1].y - w[1] * len, v[1].z - w[2] * len, 0x780,
                             0xF80, 255);
                AppendGbi(dl::Vertices(console::ToConsole(v), 4));
                AppendGbi(dl::Tri2(0, 1, 2, 1, 2, 3));
            }
        }
    }
}

void DrawFlashes(const ViewCamera& camera, uint32_t parity)
{
    // Skips the texture and colour commands entirely when no shot is flashing.
    bool any = false;
    for (const ShotRecord& shot : g_ShotPool.shots)
        any = any || shot.state == kShotFlash;
    if (!any)
        return;
    int loaded = -1;
    // Life values from 17 down to 0, drawn together per value. The texture only reloads when
    // ShotFlashImage changes between them.
    for (int f = 17; f >= 0; --f) {
        bool shows = false;
        for (const ShotRecord& shot : g_ShotPool.shots)
            shows = shows || (shot.state == kShotFlash && shot.life == f);
        if (!shows)
            continue;
        if (ShotFlashImage(f) != loaded) {
            loaded = ShotFlashImage(f);
            AppendGbi(WeaponTexture(WeaponArtAddress(kArtFlash0 + loaded)));
        }
        // Alpha shrinks with life: f = 17 gives 144 and f = 0 gives 8.
        AppendGbi(dl::SetPrimColor(0xFF000000u | static_cast<uint32_t>(8 * (f + 1))));
        // The flash grows as it fades; the first three frames share one size.
        const float size = 1.0f + 0.25f * static_cast<float>(17 - std::max(f, 2));
        Mtx spin, basis, m;
        // mended: the spin was drawn from the race's random numbers, so each
        // view's draw changed the race; it comes from the frame drawn now.
        MakeRotZ(&spin, static_cast<float>(DrawNoise(static_cast<uint32_t>(g_RenderFrameCount),
                                                     static_cast<uint32_t>(f), 360)));
        FacingBasis(&basis, camera, size);
        MatMul(&spin, &basis, &m);
        for (const ShotRecord& shot : g_ShotPool.shots) {
            // A slot failure ends all flash drawing, not just this life value.
            if (shot.state != kShotFlash || shot.life != f || shot.drawGroup == kCulled)
                continue;
            float offset[3];
            Sub3(shot.position, camera.eye, offset);
            uint32_t slot = NextWeaponMatrix(m, offset, parity);
            if (slot == 0)
                return;
            AppendGbi(dl::Matrix(slot, kMtxLoad));
            AppendGbi(dl::Call(WeaponQuadList()));
        }
    }
}

}  // namespace

void DrawShots(ViewCamera* camera, uint32_t parity)
{
    // With no shots, even the closing presets are skipped.
    if (g_ShotPool.count == 0)
        return;
    Cull(*camera);
    DrawHeads(*camera, parity);
    DrawStreaks(*camera, parity);
    DrawFlashes(*camera, parity);
    // After all three passes, the premultiply and primitive-colour modes are turned off.
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 0));
}

// Frames 17 to 12 show the largest image; then two frames to each smaller
// one, the last four frames the smallest.
int ShotFlashImage(int frame)
{
    // Traced: 17 to 12 give 0. 11 and 10 give 1, 9 and 8 give 2, 7 and 6 give 3, and 5 and 4 give
    // 4. Finally, 3 to 0 give 5.
    if (frame >= 12)
        return 0;
    if (frame < 4)
        return 5;
    return 6 - frame / 2;
}
