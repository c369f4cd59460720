#include "world/effects/bike_trail.h"

#include <cmath>

#include "common/random.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "weapons/bike_hits.h"
#include "weapons/ribbon_trail.h"
#include "world/effects/blasts.h"
#include "world/effects/effect_helpers.h"
#include "world/effects/weapon_effects.h"
#include "world/objects/bike_lights.h"

namespace {

constexpr float kMaxRadius = 50.0f;
constexpr float kRadiusStep = 50.0f / 13.0f;
constexpr float kRadiusShrink = -12.5f;
constexpr float kDrift = 70.0f;
constexpr float kLampBack = 25.0f;
constexpr int32_t kStillTicks = 16;  // the ribbon stops stretching in its last ticks
constexpr float kHitStrength = 0.8333333f;
// The bike record keeps no speed percentage: every bike counts as at full
// speed, so a hit keeps 99% of its velocity.
constexpr float kHitKeep = 100.0f * 0.99f / 100.0f;
constexpr float kGlowScale = 0.5f;  // of the shared 100-unit glow quad
constexpr uint32_t kFlameColour = 0xFFA040FFu;
// Texture s of the ribbon's oldest ring and its step per ring.
constexpr int16_t kFirstRingS = 8064;
constexpr int16_t kRingStepS = 512;

void Axes(const BikeRecord& b, float side[3], float up[3], float forward[3], float across[3])
{
    Copy3(b.side, side);
    Copy3(b.up, up);
    Copy3(b.forward, forward);
    CrossProduct(side, forward, across);
}

}  // namespace

void CreateBikeTrailEffect(BikeRecord* owner)
{
    if (owner == nullptr)
        return;
    SpecialObject* object = AllocSpecialObject(kBikeTrailKind);
    if (object == nullptr)
        return;
    object->flags |= kObjectDeferredList | kObjectNoFacingTest;
    object->update = UpdateBikeTrailEffect;
    object->draw = DrawBikeTrailEffect;
    object->radius = kMaxRadius;
    Copy3(owner->backPoint, object->position);
    auto* t = SpecialObjectPayload<BikeTrailEffect>(object);
    *t = BikeTrailEffect{};
    t->owner = owner;
    float points[2][3];
    BikeLampPoints(owner, points);
    for (int k = 0; k < 2; ++k) {
        Copy3(points[k], t->lamps[k]);
        t->lamps[k][2] += kLampBack;
    }
    static constexpr float kAtObject[3] = {0, 0, 0};
    StartRibbonTrail(&t->ribbon, kAtObject, kMaxRadius, kRadiusStep, kRadiusShrink);
    t->ribbon.firstS = kFirstRingS;
    t->ribbon.stepS = kRingStepS;
    for (auto& strand : t->ribbon.strands)
        for (auto& d : strand)
            d[0] = d[1] = d[2] = 0;
    t->life = kBikeTrailLife;
}

void UpdateBikeTrailEffect(SpecialObject* object, SpecialObject*)
{
    auto* t = SpecialObjectPayload<BikeTrailEffect>(object);
    BikeRecord* owner = t->owner;
    float side[3], up[3], forward[3], across[3];
    Axes(*owner, side, up, forward, across);
    Copy3(owner->backPoint, object->position);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            t->emission[k][i] = owner->backPointPrev[i] + t->lamps[k][0] * side[i] +
                                t->lamps[k][1] * across[i] - t->lamps[k][2] * forward[i];
    if (owner->lampDrive < 0.1f)
        owner->lampDrive = 0.1f;
    if (t->life >= 1) {
        t->life -= g_FrameTicks;
        // mended: the lamps are lit by the trail while it lives and go out
        // with it; kept at its level, the tail lamp's beam flooded the
        // rider's view red for the rest of the session.
        if (t->life <= 0) {
            g_SpecialObjectKill = 1;
            owner->lampDrive = 0.0f;
        }
    }

    static constexpr float kAtObject[3] = {0, 0, 0};
    for (int32_t tick = 0; tick < g_FrameTicks; ++tick) {
        t->tickToggle ^= 1;
        if (t->tickToggle != 1)
            continue;
        StepRibbonTrail(&t->ribbon, kAtObject, up, side);
        if (t->life < kStillTicks)
            continue;
        for (int p = 0; p < kTrailPoints; ++p)
            if (p != t->ribbon.index)
                for (int i = 0; i < 3; ++i)
                    t->ribbon.points[p][i] -= forward[i] * kDrift;
    }
    for (int p = 0; p < kTrailPoints; ++p) {
        const float* o = t->ribbon.points[p];
        t->reach[p] = std::sqrt(Dot3(o, o));
    }

    for (int32_t b = 0; b < g_NumBikes; ++b) {
        BikeRecord* bike = &g_Bikes[b];
        if (bike == owner || bike->model == nullptr)
            continue;
        float away[3];
        Sub3(bike->position, object->position, away);
        const float distance = std::sqrt(Dot3(away, away));
        int nearest = -1;
        float best = 99999.0f;
        for (int p = 0; p < kTrailPoints; ++p)
            if (t->reach[p] > distance && t->reach[p] < best) {
                best = t->reach[p];
                nearest = p;
            }
        if (nearest < 0)
            continue;
        float push[3];
        for (int i = 0; i < 3; ++i)
            push[i] = bike->position[i] - (object->position[i] + t->ribbon.points[nearest][i]);
        if (Dot3(push, push) >= kBikeTrailReach * kBikeTrailReach)
            continue;
        ApplyBikeHitImpulse(bike, push, kHitStrength);
        for (int i = 0; i < 3; ++i) {
            bike->velocity[i] *= kHitKeep;
            bike->frontVelocity[i] *= kHitKeep;
            bike->backVelocity[i] *= kHitKeep;
        }
        bike->hitTimer = 10;
    }
    ComputeSpecialObjectViewMask(object);
}

void DrawBikeTrailEffect(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    using fx::Addr;
    auto* t = SpecialObjectPayload<BikeTrailEffect>(object);
    auto* dl = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    object->deferredList = Addr(dl);
    // Room for the list before the ribbon's vertices.
    g_FramePoolPtr += 96 * sizeof(GbiCommand);
    if (g_MatrixPool == nullptr || g_MatrixCount + 3 > kMatrixPoolSlots) {
        *dl = dl::End();
        return;
    }
    Mtx basis;
    AlignBasis(&basis, camera->eye[0] - camera->target[0], camera->eye[1] - camera->target[1],
               camera->eye[2] - camera->target[2], camera->up[0], camera->up[1], camera->up[2]);
    // The glows lean a little with the trail's sideways place in the view.
    float away[3], right[3];
    Sub3(object->position, camera->eye, away);
    CrossProduct(camera->forward, camera->up, right);
    const float lean = Dot3(away, right) / 10.0f;
    Mtx turn, size, turned;
    MakeRotZ(&turn, std::fmod(lean, 360.0f));
    MakeScale(&size, kGlowScale, kGlowScale, kGlowScale);
    MatMul(&size, &turn, &turned);
    Mtx glow;
    MatMul(&turned, &basis, &glow);
    fx::Put(&dl, dl::Call(Addr(EffectSetupList())));
    fx::Put(&dl, dl::Call(Addr(EffectGlowTexList())));
    // The trail set-up: the glows in their flickering colour, faded to their
    // corners.
    fx::Put(&dl, dl::RenderPreset(kPresetPrimColour, 1));
    fx::Put(&dl, dl::RenderPreset(kPresetModulate, 1));
    for (int k = 0; k < 2; ++k) {
        Mtx* slot = &g_MatrixPool[g_MatrixCount++].parity[parity & 1];
        OffsetMatrixCopy(&glow, slot, t->emission[k][0] - camera->eye[0], t->emission[k][1] - camera->eye[1],
                         t->emission[k][2] - camera->eye[2]);
        // mended: drawing never steps the race. The glow is "192 + Random(64)"
        // per channel, but this runs once per view of each drawn frame, and
        // frames are drawn as the frame rate allows, not once per tick: drawn
        // from the race's sequence, the flicker would make the race depend on
        // how often it was drawn. It comes from the frame drawn instead.
        const auto frame = static_cast<uint32_t>(g_RenderFrameCount);
        const auto salt = 3u * static_cast<uint32_t>(k);
        const auto r = static_cast<uint32_t>(192 + DrawNoise(frame, salt, 64));
        const auto g = static_cast<uint32_t>(192 + DrawNoise(frame, salt + 1, 64));
        const auto b = static_cast<uint32_t>(192 + DrawNoise(frame, salt + 2, 64));
        fx::Put(&dl, dl::Matrix(Addr(slot), kMtxLoad));
        fx::Put(&dl, dl::SetPrimColor(r << 24 | g << 16 | b << 8 | 255u));
        fx::Put(&dl, dl::Call(Addr(EffectGlowQuadList())));
    }
    Mtx* slot = &g_MatrixPool[g_MatrixCount++].parity[parity & 1];
    MakeTranslate(slot, away[0], away[1], away[2]);
    fx::Put(&dl, dl::Matrix(Addr(slot), kMtxLoad));
    static constexpr float kAtObject[3] = {0, 0, 0};
    DrawRibbonTrail(&t->ribbon, &dl, kAtObject, kFlameColour);
    fx::Put(&dl, dl::End());
}
