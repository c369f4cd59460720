// The laser cannon: raised from lying flat, one press spins it up and fires
// a burst of 30 pulses, each a shot backwards into the shot pool.
#include <algorithm>

#include <cmath>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "render/gbi_builders.h"
#include "weapons/body_kinds.h"
#include "weapons/body_layers.h"
#include "weapons/body_rig.h"
#include "weapons/shots.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_bodies.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"

namespace {

constexpr int32_t kModelSlot = 21;
constexpr uint32_t kBeamMode = 0xC81049D8;  // additive, fogged
constexpr int32_t kPulses = 30;
constexpr int32_t kCameraEventKey = 0x4C430000;  // plus the bike's index

struct LaserArea {
    // Scales of the beam mesh. x and y swap between 0.025 and 0.075 from pulse to pulse, while z
    // stays at ResetBeam's 0.05 until the collapse.
    float beamSize[3];
    int32_t pulseTimer;
    int32_t pulsesLeft;
    // 0 spins up and tilts, 1 pulses, 2 collapses, and 3 winds down.
    uint32_t fireStep;
    // Turn of the whole cannon about x: -90 lies flat and 0 is raised.
    float pitch;
    float tilt;
    float spin;
    float spinSpeed;
    int32_t scroll[4];
};

// The beam's light, one per bike: a light links itself into the frame's list,
// so it lives beside the launcher rather than in it.
struct LaserCannonLight {
    DynamicLight beamLight;
};
LaserCannonLight g_LaserCannonLights[kMaxBikes];

// The owner's place in g_Bikes masked with kMaxBikes - 1; it picks the light slot and the camera
// event key.
int32_t BikeIndex(const WeaponLauncher* launcher)
{
    return static_cast<int32_t>(launcher->owner - g_Bikes) & (kMaxBikes - 1);
}

// scroll[3] starts at -64, and Pulse raises it to 0 and holds it there, which takes 8 ticks at one
// tick per update.
void ResetBeam(LaserArea* a)
{
    Set3(a->beamSize, 0.05f, 0.05f, 0.05f);
    a->scroll[0] = 0;
    a->scroll[1] = 64;
    a->scroll[2] = 0;
    a->scroll[3] = -64;
}

void Install(WeaponLauncher* launcher)
{
    LaserArea* a = BodyArea<LaserArea>(launcher);
    Set3(a->beamSize, 0.05f, 0.05f, 0.05f);
    a->pitch = -90.0f;
    a->spinSpeed = 1.0f;
    InitBodyLight(&g_LaserCannonLights[BikeIndex(launcher)].beamLight, launcher, 0xFF00FF, 150.0f);
}

void Spin(WeaponLauncher* launcher)
{
    LaserArea* a = BodyArea<LaserArea>(launcher);
    a->spin += static_cast<float>(g_FrameTicks) * a->spinSpeed;
}

void Fire(WeaponLauncher* launcher)
{
    LaserArea* a = BodyArea<LaserArea>(launcher);
    launcher->counter = 600;
    a->pulsesLeft = kPulses;
    a->pulseTimer = 0;
    a->fireStep = 0;
    ResetBeam(a);
    BikeRecord* owner = launcher->owner;
    // The key adds the bike index so each bike's event is distinct; Firing ends it with the same
    // key.
    PostCameraEvent(owner, kCameraEventKey + BikeIndex(launcher), &owner->tracker, 7);
}

// Slows by 0.1 per tick down to a floor of 0.5; from the top speed of 10 this takes 95 ticks.
void SlowSpin(LaserArea* a)
{
    a->spinSpeed -= 0.1f * static_cast<float>(g_FrameTicks);
    if (a->spinSpeed < 0.5f)
        a->spinSpeed = 0.5f;
}

// The timer adds up ticks, and at 12 or more one shot fires and the pulse moves to collapse. Until
// then the beam wobbles: odd pulsesLeft eases x thin and y wide, and even values do the reverse.
void Pulse(WeaponLauncher* launcher, LaserArea* a)
{
    a->pulseTimer += g_FrameTicks;
    if (a->pulseTimer >= 12) {
        a->pulseTimer = 0;
        a->fireStep = 2;
        FireShot(launcher->owner, nullptr, 0, 1);
    }
    const bool odd = (a->pulsesLeft & 1) != 0;
    a->beamSize[0] = EaseToward(a->beamSize[0], odd ? 0.025f : 0.075f, kEase8);
    a->beamSize[1] = EaseToward(a->beamSize[1], odd ? 0.075f : 0.025f, kEase8);
    a->scroll[2] += 4 * g_FrameTicks;
    a->scroll[3] = std::min(0, a->scroll[3] + 8 * g_FrameTicks);
    a->scroll[1] += 2 * g_FrameTicks;
}

// All three sizes ease toward 0.01, and the pulse ends once x is 0.02 or less. Another pulse then
// starts from a reset beam until the count runs out, so 30 pulses give 30 shots; after that, step
// 3 winds down with a sound.
void Collapse(WeaponLauncher* launcher, LaserArea* a)
{
    for (float& s : a->beamSize)
        s = EaseToward(s, 0.01f, kEase4);
    if (a->beamSize[0] > 0.02f)
        return;
    a->fireStep = 1;
    --a->pulsesLeft;
    if (a->pulsesLeft > 0) {
        ResetBeam(a);
    } else {
        a->fireStep = 3;
        OwnerSound(launcher, 81);
    }
}

void Firing(WeaponLauncher* launcher, LaserArea* a)
{
    launcher->owner->weaponActiveHold = 15;
    switch (a->fireStep) {
    case 0:
        // Spin speeds up by 0.2 per tick to 10; from Install's 1 this takes 45 ticks.
        a->spinSpeed += 0.2f * static_cast<float>(g_FrameTicks);
        if (a->spinSpeed > 10.0f)
            a->spinSpeed = 10.0f;
        // The tilt aims at -120 but stops at -110, so the ease reaches its mark.
        a->tilt = EaseToward(a->tilt, -120.0f, kEase16);
        if (a->tilt < -110.0f) {
            a->tilt = -110.0f;
            a->fireStep = 1;
        }
        break;
    case 1:
        Pulse(launcher, a);
        break;
    case 2:
        Collapse(launcher, a);
        break;
    case 3:
        SlowSpin(a);
        a->tilt = EaseToward(a->tilt, 10.0f, kEase16);
        if (a->tilt >= 0.0f) {
            a->tilt = 0.0f;
            launcher->state = kBodyClosing;
            EndCameraEvent(kCameraEventKey + BikeIndex(launcher));
        }
        break;
    default:
        break;
    }
}

void UpdateLaserCannon(WeaponLauncher* launcher)
{
    LaserArea* a = BodyArea<LaserArea>(launcher);
    BikeRecord* owner = launcher->owner;
    if (launcher->state == kBodyUnfold) {
        // The cannon is raised by easing toward 10, past the 0 stop.
        a->pitch = EaseToward(a->pitch, 10.0f, kEase16);
        if (a->pitch > 0.0f) {
            a->pitch = 0.0f;
            owner->heldWeapon = LaserCannon;
            owner->fireLatch = 0;
            launcher->state = kBodyHeld;
            OwnerSound(launcher, 82);
        }
    } else if (launcher->state == kBodyActive) {
        Firing(launcher, a);
    } else if (launcher->state == kBodyClosing) {
        // Slows the spin, closes the petals and lowers the cannon to -90. Only then is the release
        // count raised by 10, once, and the body thrown off.
        SlowSpin(a);
        a->tilt = EaseToward(a->tilt, 10.0f, kEase8);
        if (a->tilt > 0.0f)
            a->tilt = 0.0f;
        a->pitch = EaseToward(a->pitch, -100.0f, kEase16);
        if (a->pitch < -90.0f) {
            a->pitch = -90.0f;
            a->tilt = 0.0f;
            a->spinSpeed = 0.5f;
            owner->weaponReleaseCount += 10;
            ThrowOffSpent(launcher);
        }
    }
}

// True only in the pulse and collapse steps of firing; it gates the light, slot 9 and the beam
// layer.
bool BeamUp(const WeaponLauncher* launcher, const LaserArea* a)
{
    return launcher->state == kBodyActive && (a->fireStep == 1 || a->fireStep == 2);
}

// Slot 0 is the spinning head, raised 50 along z, turned by pitch and set on the basis. Slots 1 to
// 8 are petals tilted at one hinge and turned 45 degrees apart, so petal 8 sits at 315.
void Rig(WeaponLauncher* launcher)
{
    if (launcher->header.viewMask == 0)
        return;
    LaserArea* a = BodyArea<LaserArea>(launcher);
    Mtx* m = launcher->partMatrices;
    Mtx basis, spin, pitch, turned, petal;
    BodyBasis(launcher, &basis);
    OffsetMatrix(MakeRotZ(&spin, a->spin), &spin, 0, 0, 50);
    MatMul(&spin, MakeRotX(&pitch, a->pitch), &turned);
    MatMul(&turned, &basis, &m[0]);
    MakeRotX(&petal, a->tilt);
    OffsetMatrix(&petal, &petal, 0, 22.436335f, 4.551693f);
    Mtx step;
    MakeRotZ(&step, 45.0f);
    for (int k = 1; k <= 8; ++k) {
        if (k > 1)
            MatMul(&petal, &step, &petal);
        MatMul(&petal, &m[0], &m[k]);
    }
    if (!BeamUp(launcher, a))
        return;
    // The light sits 10 along the head's z and shines along the launcher's up. It is registered on
    // each rig while the beam is up.
    DynamicLight& light = g_LaserCannonLights[BikeIndex(launcher)].beamLight;
    BodyPoint(launcher, &m[0], 0, 0, 10, light.position);
    Copy3(launcher->up, light.direction);
    RegisterDynamicLight(&light);
    Mtx size;
    // A size of 0.075 becomes 0.05, a radius of 40 on the 800 mesh. Slot 9 hangs from the basis
    // rather than the head, so the beam neither spins nor pitches.
    MakeScale(&size, a->beamSize[0] / 1.5f, a->beamSize[1] / 1.5f, a->beamSize[2] / 1.5f);
    OffsetMatrix(&size, &size, 0, 0, 65);
    MatMul(&size, &basis, &m[9]);
}

// The beam mesh: an eight-sided tube along the body's z from its root, drawn
// at the beam's small scale; both beam textures wrap twice round it and four
// times along it.
constexpr int kBeamSides = 8;
constexpr float kBeamRadius = 800.0f;
constexpr float kBeamLength = 4000.0f;
// Two rings of nine vertices: near ones 0 to 8 at z 0, and far ones 9 to 17 at full length.
CONSOLE_STATIC Vtx g_BeamVtx[2 * (kBeamSides + 1)];
// One vertex load, one Tri2 per side, and the end marker.
CONSOLE_STATIC GbiCommand g_BeamList[2 + kBeamSides];
// The beam's state after the shared glow state: additive, tinted by the
// primitive colour, the textures' grey unpaletted.
CONSOLE_STATIC GbiCommand g_BeamState[6];
bool g_BeamMade = false;

void MakeBeamLists()
{
    if (g_BeamMade)
        return;
    g_BeamMade = true;
    // The seam's column is doubled so the texture wraps whole.
    for (int i = 0; i <= kBeamSides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kBeamSides;
        for (int end = 0; end < 2; ++end)
            PutWeaponVtx(&g_BeamVtx[end * (kBeamSides + 1) + i], kBeamRadius * std::cos(a),
                         kBeamRadius * std::sin(a), end * kBeamLength, i * 4096 / kBeamSides, end * 8192,
                         255);
    }
    GbiCommand* dl = g_BeamList;
    *dl++ = dl::Vertices(console::ToConsole(g_BeamVtx), 2 * (kBeamSides + 1));
    for (int i = 0; i < kBeamSides; ++i) {
        // Each side is the quad from near vertices i and i+1 to their far partners, split into two
        // triangles.
        const int far = kBeamSides + 1;
        *dl++ = dl::Tri2(i, i + 1, far + i + 1, i, far + i + 1, far + i);
    }
    *dl = dl::End();
    dl = g_BeamState;
    *dl++ = dl::Texture(0x8000, 0x8000);
    *dl++ = dl::RenderPreset(kPresetPremultiply, 1);
    *dl++ = dl::RenderPreset(kPresetPrimColour, 1);
    *dl++ = dl::RenderMode(kBeamMode);
    *dl++ = dl::SetOtherModeH(kModeTlut, kTlutNone);
    *dl = dl::End();
}

// The beam, into the deferred list after the body's parts: its matrix, the
// glow and beam states, the two textures, magenta fading with the body, the
// two tiles' scrolled sizes, the mesh.
void BeamLayer(BodyLayerDraw* d)
{
    const LaserArea* a = BodyArea<LaserArea>(d->launcher);
    const uint32_t first = LayerTextureAddress(kLayerLaserBeam);
    const uint32_t second = LayerTextureAddress(kLayerLaserSheen);
    // Nothing at all is written when either texture or slot 9's matrix is missing.
    if (first == 0 || second == 0 || !LoadLayerMatrix(d, 9))
        return;
    MakeBeamLists();
    GbiCommand*& dl = d->cursor;
    *dl++ = dl::Call(WeaponGlowStateList());
    *dl++ = dl::Call(console::ToConsole(g_BeamState));
    *dl++ = dl::SetTextureTinted(first, 64, 64);
    *dl++ = dl::SetTextureTinted(second, 64, 64);
    *dl++ =
        dl::SetPrimColor(0xFF00FF00u | static_cast<uint32_t>(std::clamp(d->factor * 255.0f, 0.0f, 255.0f)));
    // Offsets wrap at 12 bits; tile 0 takes scroll 2 and 3, and tile 1 takes scroll 0 and 1.
    auto scroll = [&](int k) { return static_cast<uint32_t>(a->scroll[k]) & 0xFFF; };
    *dl++ = dl::SetTileSize(0, scroll(2), scroll(3), 0xFC, 0xFC);
    *dl++ = dl::SetTileSize(1, scroll(0), scroll(1), 0xFC, 0xFC);
    *dl++ = dl::Call(console::ToConsole(g_BeamList));
    // Premultiply off; the auto-reset turns the colour modes off for the
    // next draw, as preset 4 cannot.
    *dl++ = dl::RenderPreset(kPresetPremultiply, 0);
    *dl++ = dl::RenderPreset(kPresetAutoReset, 1);
}

// Nine entries cover the head and eight petals, with no glows.
void DrawLaserCannon(ViewCamera* camera, WeaponLauncher* launcher, uint32_t parity)
{
    static constexpr BodyPartDraw kParts[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1},
                                              {5, 1}, {6, 1}, {7, 1}, {8, 1}};
    LaserArea* a = BodyArea<LaserArea>(launcher);
    DrawBodyParts(camera, launcher, parity, kModelSlot, kParts, 9, nullptr, 0, 0.0f,
                  BeamUp(launcher, a) ? BeamLayer : nullptr);
}

}  // namespace

// Rides at the second hover height, with a back offset 50 less than that pair's.
const WeaponBodyKind kLaserCannonBody = {.hoverHeight = kHoverSecondHeight,
                                         .hoverBack = kHoverSecondBack - 50.0f,
                                         .unfolds = true,
                                         .step = UpdateLaserCannon,
                                         .fire = Fire,
                                         .announcer = 131,
                                         .install = Install,
                                         .everyTick = Spin,
                                         .rig = Rig,
                                         .draw = DrawLaserCannon};
