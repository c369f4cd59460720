// The headlight: a lamp on an arm. Fired, the arm swings the lamp over and it
// lights the track ahead for 600 ticks with a scrolling beam, then swings
// back and is thrown off. In time trial on the night track it is never used
// up: it switches itself on and off at fixed stretches of the lap.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/vector_math.h"
#include "data/resource_bank.h"
#include "frontend/game_data.h"
#include "present/lighting/dynamic_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "sound/announcer.h"
#include "sound/positional_sounds.h"
#include "weapons/body_kinds.h"
#include "weapons/body_layers.h"
#include "weapons/body_rig.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"
#include "weapons/weapon_types.h"

namespace {

constexpr int32_t kModelSlot = 25;
// Ticks the lamp stays lit once fired, outside automatic mode.
constexpr int32_t kLitTicks = 600;
// Together with time trial, this track number turns on the automatic mode tested by Automatic.
constexpr int32_t kNightTrack = 11;
constexpr int32_t kBeamPart = 2;
constexpr uint32_t kAdditiveMode = 0xC81049D8;
// The lamp's position in the m[0] frame. Rig uses it for the light position and, stepped one unit
// along z, for its direction.
constexpr float kLampOffset[3] = {-0.006436f, 10.058655f, -26.608643f};

// InUse runs these phases in order while the body is active.
enum LampPhase : uint32_t { kSwingOver = 0, kLit = 1, kSwingBack = 2 };

// lampPitch and lampArmAngle drive the two rig matrices. beamScroll grows with speed while lit.
// announced makes the held announcement play once.
struct LampArea {
    float lampPitch;
    float lampArmAngle;
    float beamScroll;
    uint32_t lampPhase;
    uint32_t announced;
};

// Both ends count. The {-1, -1} rows never match, because the progress tested is masked to
// 0..65535.
struct Stretch {
    int32_t from;
    int32_t to;  // inclusive
};

// By course variant: where a held lamp switches on, and where a lit one goes off.
constexpr Stretch kOn[3][3] = {
    {{33281, 38232}, {-1, -1}, {-1, -1}},
    {{52481, 60514}, {-1, -1}, {-1, -1}},
    {{32257, 35853}, {41217, 47586}, {53761, 61846}},
};
// Where the lamp goes off: the gaps between kOn's stretches. For variant 0, lit from 33281 to
// 38232 and off from 38234. Progress 38233 is in neither table, so the lamp keeps its current
// state there.
constexpr Stretch kOff[3][3] = {
    {{38234, 65535}, {-1, -1}, {-1, -1}},
    {{60516, 65535}, {-1, -1}, {-1, -1}},
    {{35855, 41215}, {47588, 53759}, {61848, 65535}},
};

// One light per bike slot, indexed by BikeIndex and shared by Install and Rig.
DynamicLight g_Lamps[kMaxBikes];

int32_t BikeIndex(const WeaponLauncher* launcher)
{
    // The owner's position in g_Bikes, masked with kMaxBikes - 1.
    return static_cast<int32_t>(launcher->owner - g_Bikes) & (kMaxBikes - 1);
}

bool Automatic()
{
    return g_GameMode == kGameModeTimeTrial && g_TrackNumber == kNightTrack;
}

bool InStretch(const Stretch (&rows)[3][3], const WeaponLauncher* launcher)
{
    const int32_t p = launcher->owner->tracker.progress & 0xFFFF;
    // Wraps the variant into 0..2 even when it is negative: -1 gives ((-1 % 3) + 3) % 3 = 2.
    const int32_t v = ((g_TrackVariant % 3) + 3) % 3;
    return std::any_of(std::begin(rows[v]), std::end(rows[v]),
                       [p](const Stretch& s) { return p >= s.from && p <= s.to; });
}

// Sound 85 marks the swings, except in time trial.
void SwingSound(const WeaponLauncher* launcher, float pitch)
{
    if (g_GameMode != kGameModeTimeTrial)
        OwnerSound(launcher, 85, pitch);
}

void Install(WeaponLauncher* launcher)
{
    LampArea* a = BodyArea<LampArea>(launcher);
    // 90 is the lamp's resting pitch before it is first fired.
    a->lampPitch = 90.0f;
    DynamicLight& light = g_Lamps[BikeIndex(launcher)];
    // A white light of 1000 for this bike, set up as a widening spot.
    InitBodyLight(&light, launcher, 0xFFFFFF, 1000.0f);
    light.kind = kLightWideningSpot;
}

void Held(WeaponLauncher* launcher)
{
    BikeRecord* owner = launcher->owner;
    // In automatic mode the latch is set each update from kOn, so being in a stretch counts as a
    // press. Clearing dropHeld keeps the lamp from being dropped.
    if (Automatic()) {
        launcher->dropHeld = 0;
        owner->fireLatch = InStretch(kOn, launcher) ? 1 : 0;
    }
    if (DropIfAsked(launcher))
        return;
    if (owner->fireLatch == 0)
        return;
    owner->fireLatch = 0;
    // Firing arms the 600-tick counter and starts the swing over.
    launcher->state = kBodyActive;
    launcher->counter = kLitTicks;
    BodyArea<LampArea>(launcher)->lampPhase = kSwingOver;
    SwingSound(launcher, 0.75f);
}

void InUse(WeaponLauncher* launcher, LampArea* a)
{
    BikeRecord* owner = launcher->owner;
    owner->weaponActiveHold = 15;
    switch (a->lampPhase) {
    case kSwingOver:
        // The targets are set past the 180 and 0 stops so easing crosses them. The values are then
        // snapped.
        a->lampPitch = EaseToward(a->lampPitch, -10.0f, kEase8);
        a->lampArmAngle = EaseToward(a->lampArmAngle, 190.0f, kEase8);
        if (a->lampArmAngle >= 180.0f) {
            a->lampArmAngle = 180.0f;
            a->lampPitch = 0.0f;
            a->beamScroll = 0.0f;
            a->lampPhase = kLit;
            // mended: the automatic lamp stays held between its stretches
            // instead of showing no weapon while the body is still mounted.
            if (!Automatic() && owner->heldWeapon == Headlight)
                ClearHeldWeapon(owner);
            owner->fireLatch = 0;
            PlayBikeSound(owner, 60);
        }
        break;
    case kLit: {
        // Beam scroll per tick follows speed up to a cap of 1: speed 4 adds 0.5 a tick, speed 8 or
        // more adds 1.
        const float speed = std::sqrt(Dot3(owner->velocity, owner->velocity));
        a->beamScroll += static_cast<float>(g_FrameTicks) * std::min(speed / 8.0f, 1.0f);
        // In automatic mode the counter is reset every update: 0 inside an off stretch, so the
        // swing back starts that update; otherwise 1000, so it never runs out.
        if (Automatic())
            launcher->counter = InStretch(kOff, launcher) ? 0 : 1000;
        launcher->counter -= g_FrameTicks;
        if (launcher->counter < 1) {
            a->lampPhase = kSwingBack;
            PlayBikeSound(owner, 60);
            SwingSound(launcher, 1.0f);
        }
        break;
    }
    default:
        // Only the arm swings back here. The body is then rethrown or, in automatic mode, kept
        // held for the next on stretch.
        a->lampArmAngle = EaseToward(a->lampArmAngle, -10.0f, kEase16);
        if (a->lampArmAngle <= 0.0f) {
            a->lampArmAngle = 0.0f;
            owner->fireLatch = 0;
            // Going back to kBodyHeld lets Held relight the lamp at the next kOn stretch without a
            // new body.
            if (Automatic()) {
                launcher->state = kBodyHeld;
                // mended: a lap's request for the lamp that is already
                // mounted is met, not left waiting for an idle launcher.
                if (owner->weaponRequest == Headlight)
                    owner->weaponRequest = -1;
            } else {
                launcher->state = kBodyClosing;
            }
        }
        break;
    }
}

void UpdateHeadlight(WeaponLauncher* launcher)
{
    // A closing headlight is thrown off on its next update.
    if (launcher->state == kBodyActive)
        InUse(launcher, BodyArea<LampArea>(launcher));
    else if (launcher->state == kBodyClosing)
        ThrowOffSpent(launcher);
}

bool Lit(const WeaponLauncher* launcher, const LampArea* a)
{
    return launcher->state == kBodyActive && a->lampPhase == kLit;
}

void Rig(WeaponLauncher* launcher)
{
    LampArea* a = BodyArea<LampArea>(launcher);
    // The announcer plays once, the first time Rig sees the body held, and never in time trial.
    if (launcher->state == kBodyHeld && a->announced == 0) {
        a->announced = 1;
        if (g_GameMode != kGameModeTimeTrial)
            QueueAnnouncer(130, launcher->owner->playerIndex);
    }
    const bool lit = Lit(launcher, a);
    // A lit lamp is rigged even when no camera sees it, so its light is still placed and
    // registered.
    if (launcher->header.viewMask == 0 && !lit)
        return;
    Mtx* m = launcher->partMatrices;
    Mtx basis;
    BodyBasis(launcher, &basis);
    // m[0] is the lamp pitched at the body origin. m[1] is the arm, turned about its pivot within
    // m[0].
    RotXPart(&m[0], a->lampPitch, 0.0f, 0.0f, 0.0f, &basis);
    RotXPart(&m[1], a->lampArmAngle, -0.006436f, 17.548546f, -17.372072f, &m[0]);
    if (!lit)
        return;
    DynamicLight& light = g_Lamps[BikeIndex(launcher)];
    BodyPoint(launcher, &m[0], kLampOffset[0], kLampOffset[1], kLampOffset[2], light.position);
    float ahead[3];
    // A second point one unit further along z gives the light's direction as ahead minus position.
    BodyPoint(launcher, &m[0], kLampOffset[0], kLampOffset[1], kLampOffset[2] - 1.0f, ahead);
    Sub3(ahead, light.position, light.direction);
    RegisterDynamicLight(&light);
}

// The lens glow, then the beam scrolling with the distance ridden, both on
// the beam's part in front of the lamp.
void BeamLayer(BodyLayerDraw* d)
{
    const LampArea* a = BodyArea<LampArea>(d->launcher);
    const uint32_t part = WeaponModelPart(kModelSlot, kBeamPart);
    const uint32_t lens = LayerTextureAddress(kLayerLampLens);
    const uint32_t beam = LayerTextureAddress(kLayerLampBeam);
    // Nothing is written unless the part, both textures and the layer matrix are all available.
    if (part == 0 || lens == 0 || beam == 0 || !LoadLayerMatrix(d, 0))
        return;
    GbiCommand*& dl = d->cursor;
    *dl++ = dl::Call(WeaponGlowStateList());
    *dl++ = dl::SetOtherModeH(kModeColourDither, kColourDitherNoise);
    *dl++ = dl::RenderMode(kAdditiveMode);
    *dl++ = dl::SetOtherModeH(kModeTlut, kTlutNone);
    *dl++ = dl::Texture(0x8000, 0x8000);
    *dl++ = dl::SetEnvColor(0xFFFFFFFF);
    // Alpha comes from the layer factor: factor 1 gives 128, so the lens pass uses 32 and the beam
    // pass 64.
    const auto alpha = static_cast<uint32_t>(d->factor * 128.0f);
    *dl++ = LayerTexture(kLayerLampLens, lens);
    *dl++ = dl::SetPrimColor(0xFFFFFF00u | (alpha / 4 & 0xFF));
    *dl++ = dl::RenderPreset(kPresetPrimColour, 1);
    *dl++ = dl::RenderPreset(kPresetPremultiply, 1);
    *dl++ = dl::Call(part);
    *dl++ = LayerTexture(kLayerLampBeam, beam);
    *dl++ = dl::TexOffset(0, static_cast<uint32_t>(static_cast<int32_t>(-a->beamScroll)) & 0xFFF);
    *dl++ = dl::SetPrimColor(0xFFFFFF00u | (alpha / 2 & 0xFF));
    *dl++ = dl::Call(part);
    *dl++ = dl::RenderPreset(kPresetPremultiply, 0);
    *dl++ = dl::RenderPreset(kPresetAutoReset, 1);
}

void DrawHeadlight(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    static constexpr BodyPartDraw kParts[] = {{0, 0}, {1, 1}};
    const LampArea* a = BodyArea<LampArea>(launcher);
    DrawBodyParts(camera, launcher, parity, kModelSlot, kParts, 2, nullptr, 0, 1.0f,
                  Lit(launcher, a) ? BeamLayer : nullptr);
}

}  // namespace

// The headlight has no fire callback. Held starts it, and the step callback runs the swing, burn
// and swing back.
const WeaponBodyKind kHeadlightBody = {.hoverHeight = kHoverFirstHeight,
                                       .hoverBack = kHoverFirstBack,
                                       .step = UpdateHeadlight,
                                       .install = Install,
                                       .held = Held,
                                       .rig = Rig,
                                       .draw = DrawHeadlight};
