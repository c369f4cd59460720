/*
 * Runs the start of a race tick by tick and draws its gantry. RunStartCountdown, with
 * g_FrameCounter as the tick, fires the steps of kCountdown and sets the ambience volumes. Until
 * kStartGoTick it also eases g_LightFade up and moves eight dynamic lights along the straight;
 * after the go it only hides the gantry once every view has passed it. DrawStartLights draws, for
 * one view, the two towers with their lamps and a marker at each grid point, working the lamp
 * brightness out from the tick alone so that drawing changes no race state. Sound handles, the
 * countdown step and the gantry's light blocks persist between calls, so ResetStartSequence has to
 * run before each new start, as SetupStartCameras does.
 */
#include "race/start_sequence.h"

#include <algorithm>
#include <cmath>

#include "common/random.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/track_tracker.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "sound/announcer.h"
#include "sound/sound_calls.h"
#include "world/effects/blasts.h"

int32_t g_StartSequenceState = 0;
float g_LightFade = 1.0f;
TrackTracker g_StartTrackers[8];
int32_t g_CountdownStep = 0;
int32_t g_StartGantryVisible = 0;

namespace {

// Six side lights; g_RunningLights and g_StartTrackers also hold the two centre lights at indices
// 6 and 7.
constexpr int32_t kRunningLights = 6;
constexpr float kLightRun = 5200.0f;

// The countdown's steps: tick, announcer line, beep pitch and volume.
struct CountdownStep {
    int32_t tick;
    int32_t line;
    float pitch;
    int32_t volume;
};
// The steps are 60 ticks apart, and the last one falls on kStartGoTick.
constexpr CountdownStep kCountdown[4] = {
    {480, 106, 0.6f, 40000},
    {540, 107, 0.6f, 40000},
    {600, 108, 0.6f, 40000},
    {660, 109, 0.8f, 30000},
};

// The ambience: the crowd (101) and the two stands (103, 104), and the
// engines' rumble (26) held through the countdown.
struct Ambience {
    uint32_t crowd, left, right, rumble;
};
Ambience g_Sounds;

DynamicLight g_RunningLights[kRunningLights + 2];

void Countdown(int32_t tick)
{
    // Fires at most one step per call, once that step's tick has been reached. A late call still
    // fires the step that is due, and nothing fires after the fourth.
    if (g_CountdownStep >= 4 || tick < kCountdown[g_CountdownStep].tick)
        return;
    const CountdownStep& step = kCountdown[g_CountdownStep];
    QueueAnnouncer(step.line, -1);
    SoundPlay(21, step.pitch, step.volume, 64, 0);
    // The first step starts the rumble and keeps its handle; the last stops it and clears the
    // handle.
    if (g_CountdownStep == 0) {
        SoundPlay(27, 1.0f, 40000, 64, 0);
        g_Sounds.rumble = SoundPlay(26, 1.0f, 30000, 64, 0);
    } else if (g_CountdownStep == 3) {
        SoundPlay(28, 1.0f, 0x10000, 64, 0);
        SoundStop(g_Sounds.rumble);
        g_Sounds.rumble = 0;
    }
    ++g_CountdownStep;
}

// Keeps a looping ambience sound at a volume: changed while it plays, else
// started while `startBefore` has not passed.
void Keep(uint32_t* id, int32_t wav, int32_t volume, int32_t pan, int32_t flags, bool mayStart)
{
    // A handle of 0 means the sound is not playing. If SoundPlay gives 0, the start is tried again
    // on the next call for as long as mayStart holds.
    if (*id != 0)
        SoundChange(*id, 1.0f, volume, pan);
    else if (mayStart)
        *id = SoundPlay(wav, 1.0f, volume, pan, flags);
}

void StopAmbience()
{
    // The rumble is left out here, since the countdown starts and stops it.
    for (uint32_t* id : {&g_Sounds.crowd, &g_Sounds.left, &g_Sounds.right}) {
        if (*id != 0)
            SoundStop(*id);
        *id = 0;
    }
}

void AmbienceAt(int32_t tick)
{
    if (tick >= kStartGoTick) {
        StopAmbience();
        return;
    }
    // The crowd ramps 0 to 40000 over ticks 0 to 30, holds, then falls linearly from tick 480 to 0
    // at 660; at tick 570 it is 90 * 40000 / 180 = 20000.
    int32_t v = tick < 30 ? tick * 40000 / 30 : tick >= 480 ? (660 - tick) * 40000 / 180 : 40000;
    Keep(&g_Sounds.crowd, 101, v, 64, 0, true);
    // The stands follow the crowd until tick 420, then fade out by 480; at tick 450 they are 30 *
    // 40000 / 60 = 20000, so each stand sound plays at 30000.
    int32_t stands = tick >= 480 ? 0 : tick >= 420 ? (480 - tick) * 40000 / 60 : v;
    // The left stand joins after tick 300 and the right after tick 60, each at half again the
    // stands' volume. Each can only be started in the 60 ticks after it joins; later calls only
    // change it.
    if (tick > 300)
        Keep(&g_Sounds.left, 103, stands * 3 / 2, 100, 48, tick < 360);
    if (tick > 60)
        Keep(&g_Sounds.right, 104, stands * 3 / 2, 8, 0, tick < 120);
}

float LightWeight(float x)
{
    // A trapezoid over x: rises from 0 at x = 0 to 1 at 0.25, stays 1 up to 0.75 and falls to 0 at
    // 1; x = 0.1 gives 0.4.
    return std::clamp(2.0f - 4.0f * std::fabs(0.5f - x), 0.0f, 1.0f);
}

void Light(int32_t index, const float at[3], float r, float g, float b, float limit)
{
    DynamicLight& light = g_RunningLights[index];
    // The clamps keep a scaled colour within a byte, so an out-of-range weight cannot wrap the
    // channel.
    light.colour[0] = static_cast<uint8_t>(std::clamp(r, 0.0f, 255.0f));
    light.colour[1] = static_cast<uint8_t>(std::clamp(g, 0.0f, 255.0f));
    light.colour[2] = static_cast<uint8_t>(std::clamp(b, 0.0f, 255.0f));
    for (int k = 0; k < 3; ++k)
        light.position[k] = at[k];
    light.limit = limit;
    float gravity[3];
    // Each light moves its own tracker in g_StartTrackers to the light's point; the eight trackers
    // match the eight lights.
    TrackTrackerUpdate(&g_StartTrackers[index], at, gravity);
    RegisterDynamicLight(&light);
}

void RunningLights(int32_t tick)
{
    // Side lights fade in over the first 240 ticks and fade out as the world light comes up,
    // reaching 0 when g_LightFade is 1.
    float k = (1.0f - g_LightFade) * std::min(static_cast<float>(tick) / 240.0f, 1.0f);
    for (int32_t j = 0; j < kRunningLights; ++j) {
        // Each light advances 2 phase steps per tick, so a run from kLightRun behind the line to
        // the line takes 128 ticks. Neighbours are 42 steps apart: at tick 0, light 1 has phase 42
        // and x ≈ 0.836.
        int32_t phase = (42 * j + 2 * tick) % 256;
        float x = 1.0f - static_cast<float>(phase) / 256.0f;
        float w = LightWeight(x) * k;
        float sideSign = (j & 1) ? 1.0f : -1.0f;
        float at[3];
        for (int c = 0; c < 3; ++c)
            at[c] = g_StartLinePos[c] - g_StartLineDir[c] * kLightRun * x +
                    g_StartLineSide[c] * 490.0f * sideSign;
        // Lights 2, 3 and 5 are dim white with the smaller limit; lights 0, 1 and 4 are red with
        // the larger one. Even and odd lights alternate sides at 490 units out.
        if (j == 2 || j == 3 || j == 5)
            Light(j, at, 192 * w, 192 * w, 192 * w, 262144.0f);
        else
            Light(j, at, 128 * w, 32 * w, 32 * w, 589824.0f);
    }
    // The two blue centre lights fade in over 120 ticks and advance 4/3 phase steps per tick, half
    // a cycle (128 steps) apart; light 7 gets the largest limit.
    float kb = (1.0f - g_LightFade) * std::min(static_cast<float>(tick) / 120.0f, 1.0f);
    for (int32_t j = 0; j < 2; ++j) {
        int32_t phase = (tick * 4 / 3 + 128 * j) % 256;
        float x = 1.0f - static_cast<float>(phase) / 256.0f;
        float w = LightWeight(x) * kb;
        float at[3];
        for (int c = 0; c < 3; ++c)
            at[c] = g_StartLinePos[c] - g_StartLineDir[c] * kLightRun * x;
        Light(kRunningLights + j, at, 0, 0, 96 * w, j == 1 ? 4194304.0f : 589824.0f);
    }
}

float Distance2(const float a[3], const float b[3])
{
    float d = 0;
    for (int k = 0; k < 3; ++k)
        d += (a[k] - b[k]) * (a[k] - b[k]);
    return d;
}

// True when the camera can no longer see the gantry.
bool LeftBehind(const ViewCamera& camera)
{
    // Past the camera's far distance plus 500, the gantry counts as left behind wherever the
    // camera looks.
    float reach = static_cast<float>(camera.farDistance) + 500.0f;
    if (Distance2(camera.eye, g_StartLinePos) > reach * reach)
        return true;
    float past = 0, looking = 0;
    for (int k = 0; k < 3; ++k) {
        past += (camera.eye[k] - g_StartLinePos[k]) * g_StartLineDir[k];
        looking += (camera.target[k] - camera.eye[k]) * g_StartLineDir[k];
    }
    // Closer in, the gantry counts as left behind only when the eye is at or past the line along
    // the start direction and the camera also looks forward along it.
    return past >= 0.0f && looking > 0.0f;
}

void HideGantryOnceLeft()
{
    // Once hidden, the gantry stays hidden; only SetupStartCameras can set the flag again.
    if (!g_StartGantryVisible)
        return;
    for (int32_t v = 0; v < g_NumViews; ++v) {
        // A single view that may still see the gantry keeps it for all of them.
        if (!LeftBehind(g_ViewCameras[v]))
            return;
    }
    g_StartGantryVisible = 0;
}

ObjectLights g_GantryLights[2];
// ResetStartSequence clears this flag, so the next start's first draw initialises both light
// blocks again.
bool g_GantryLightsReady = false;

// The lamps' heights on a tower, lamp 0 the highest; an unlit lamp glows
// this dim.
constexpr float kLampHeights[kGantryLamps] = {430.0f, 360.0f, 290.0f, 220.0f};
constexpr uint32_t kUnlitLamp = 28;
constexpr int16_t kMarkerHalf = 28;

CONSOLE_STATIC GbiCommand g_MarkerTexDL[kGlowTexListLength];
CONSOLE_STATIC Vtx g_MarkerVtx[4];
CONSOLE_STATIC GbiCommand g_MarkerQuadDL[kSpriteQuadListLength];
// The texel address the marker lists were last built for, so they are rewritten only when
// GridMarkerTexture changes.
uint32_t g_MarkerTexels = 0;

// The marker's lists for the texture at `texels`: a square facing the camera.
void BuildMarkerLists(uint32_t texels)
{
    g_MarkerTexels = texels;
    WriteGlowTexList(g_MarkerTexDL, texels);
    WriteSpriteQuad(g_MarkerVtx, g_MarkerQuadDL, kMarkerHalf);
}

// Loads `matrix` moved to `at`, relative to the eye; false when the pool is
// full.
bool LoadPlaced(const Mtx& matrix, const float at[3], const ViewCamera& camera)
{
    // The translation is taken relative to the eye. With no matrix slot left nothing is appended,
    // and callers stop drawing the rest.
    Mtx* slot = TakeMatrixSlot();
    if (slot == nullptr)
        return false;
    OffsetMatrixCopy(&matrix, slot, at[0] - camera.eye[0], at[1] - camera.eye[1], at[2] - camera.eye[2]);
    AppendGbi(dl::Matrix(console::ToConsole(slot), kMtxLoad));
    return true;
}

// One tower, lit where it stands, and its lamps: lamp `lit` at the
// brightness, the others dim.
void DrawGantryTower(const ViewCamera& camera, const Mtx& basis, const float at[3], ObjectLights* lights,
                     uint32_t parity, int32_t lit, uint32_t brightness)
{
    const uint32_t tower = GantryList(0), lamp = GantryList(1);
    // Both towers' light blocks are initialised on the first tower drawn after a reset.
    if (!g_GantryLightsReady) {
        for (ObjectLights& block : g_GantryLights)
            InitObjectLights(&block);
        g_GantryLightsReady = true;
    }
    ComputeObjectLights(lights, at[0], at[1], at[2]);
    // The current parity's light block is copied into frame-pool memory for the list to load; with
    // no pool left, neither the tower nor its lamps are drawn.
    auto* block = static_cast<Lights7*>(FramePoolTake(sizeof(Lights7)));
    if (block == nullptr)
        return;
    *block = lights->parity[parity];
    // Lighting is on for the tower and off for the lamps, whose shade comes from the primitive
    // colour instead.
    AppendGbi(dl::SetGeometryMode(kGeomLighting));
    AppendLightLoads(&g_DisplayListPtr, block);
    if (tower != 0 && LoadPlaced(basis, at, camera))
        AppendGbi(dl::Call(tower));
    if (lamp == 0)
        return;
    AppendGbi(dl::ClearGeometryMode(kGeomLighting));
    for (int32_t l = 0; l < kGantryLamps; ++l) {
        float point[3];
        for (int k = 0; k < 3; ++k)
            point[k] = at[k] + g_StartLineUp[k] * kLampHeights[l];
        if (!LoadPlaced(basis, point, camera))
            break;
        // Unlit lamps are capped at 28: with brightness 200 the others glow at 28, and with
        // brightness 10 every lamp glows at 10.
        const uint32_t b = l == lit ? brightness : std::min(brightness, kUnlitLamp);
        AppendGbi(dl::SetPrimColor(b << 24 | b << 16 | b << 8 | 255));
        AppendGbi(dl::RenderPreset(kPresetPrimModulate, 1));
        AppendGbi(dl::Call(lamp));
    }
    AppendGbi(dl::RenderPreset(kPresetAutoReset, 1));
}

// A glowing marker facing the camera at each grid point in use.
void DrawGridMarkers(const ViewCamera& camera)
{
    const uint32_t texels = GridMarkerTexture();
    if (texels == 0)
        return;
    if (texels != g_MarkerTexels)
        BuildMarkerLists(texels);
    AppendGbi(dl::Call(console::ToConsole(EffectSetupList())));
    AppendGbi(dl::Call(console::ToConsole(g_MarkerTexDL)));
    AppendGbi(dl::SetPrimColor(0xFFFFFFFF));
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
    Mtx facing;
    // The basis points along eye minus target with the camera's up, so each marker quad faces the
    // camera.
    AlignBasis(&facing, camera.eye[0] - camera.target[0], camera.eye[1] - camera.target[1],
               camera.eye[2] - camera.target[2], camera.up[0], camera.up[1], camera.up[2]);
    // The same count that PlaceRidersOnStartLine placed: one in a challenge, otherwise up to
    // eight.
    const int32_t count = g_GameMode == kGameModeChallenge ? 1 : std::min(g_NumBikes, 8);
    for (int32_t i = 0; i < count; ++i) {
        if (!LoadPlaced(facing, g_GridPoints[i], camera))
            break;
        AppendGbi(dl::Call(console::ToConsole(g_MarkerQuadDL)));
    }
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
    AppendGbi(dl::RenderPreset(kPresetAutoReset, 1));
    // Back-face culling is restored to the side that suits a mirrored or normal camera.
    AppendGbi(dl::SetGeometryMode(camera.mirrored != 0 ? kGeomCullFront : kGeomCullBack));
}

float Pulse(float u)
{
    // Rises quickly to 1 over the first sixteenth, then decays quadratically to 0 at u = 1. Both
    // pieces give 1 at u = 1/16; u = 1/32 gives 0.75, and u = 0.5 gives about 0.284.
    if (u < 1.0f / 16.0f) {
        float a = 1.0f - 16.0f * u;
        return 1.0f - a * a;
    }
    float b = (1.0f - u) * 16.0f / 15.0f;
    return b * b;
}

}  // namespace

void ResetStartSequence()
{
    // The handles are zeroed without stopping their sounds, so nothing changes or stops a sound
    // left from an earlier race.
    g_Sounds = Ambience{};
    g_GantryLightsReady = false;
}

float StartLightFade(int32_t tick)
{
    // An ease-in-out over the 180 ticks from 480 to 660: tick 525 gives 0.125 and tick 570 gives
    // 0.5; the fade is 0 up to tick 480 and 1 from the go on.
    if (tick >= kStartGoTick)
        return 1.0f;
    if (tick <= kStartIntroTicks)
        return 0.0f;
    float u = static_cast<float>(tick - kStartIntroTicks) / 180.0f;
    return u < 0.5f ? 2.0f * u * u : 1.0f - 2.0f * (1.0f - u) * (1.0f - u);
}

void RunStartCountdown()
{
    int32_t tick = g_FrameCounter;
    // A demo has no countdown sounds or ambience, but still gets the lights and the fade.
    if (g_GameMode != kGameModeDemo) {
        Countdown(tick);
        AmbienceAt(tick);
    }
    if (tick < kStartGoTick) {
        // State 1 and the fade start only from tick 481; before that g_LightFade keeps the 0 set
        // by SetupStartCameras, so the running lights are at full strength.
        if (tick > kStartIntroTicks) {
            g_StartSequenceState = 1;
            g_LightFade = StartLightFade(tick);
        }
        RunningLights(tick);
        return;
    }
    g_StartSequenceState = 0;
    g_LightFade = 1.0f;
    // After the go each call sets the state to 0 and full light again, and checks whether the
    // gantry can be hidden.
    HideGantryOnceLeft();
}

int32_t StartLampBrightness(int32_t tick)
{
    float u = 0.0f;
    // u is the fraction of the current lamp's step that has passed: 60 ticks for the first three
    // lamps and 120 for the last (ticks 660 to 779), 0 outside them.
    if (tick >= 660)
        u = tick < 780 ? static_cast<float>(tick - 660) / 120.0f : 0.0f;
    else if (tick >= 600)
        u = static_cast<float>(tick - 600) / 60.0f;
    else if (tick >= 540)
        u = static_cast<float>(tick - 540) / 60.0f;
    else if (tick >= 480)
        u = static_cast<float>(tick - 480) / 60.0f;
    // From tick 480 to 779 the lit lamp follows Pulse(u) scaled to 255; tick 481 gives u = 1/60
    // and about 117.
    float lit = (tick >= 480 && !(tick >= 780)) ? 255.0f * Pulse(u) : 0.0f;
    int32_t floor = 0;
    if (tick < 480) {
        // mended: drawing never steps the race. The floor is "Random with
        // 24", but the lamps are worked out as each view draws them, once per
        // drawn frame, and frames are drawn as the frame rate allows, not once
        // per tick: drawn from the race's sequence, the flicker would make the
        // race's later draws depend on how often it was drawn. The same 0..23
        // comes from the draw noise of the tick instead.
        floor = DrawNoise(static_cast<uint32_t>(tick), 0, 24);
        // From tick 421 the flicker floor climbs linearly to 64 at tick 480; at tick 450 it is 30
        // * 64 / 60 = 32, above any noise value.
        if (tick >= 421)
            floor = std::max(floor, (tick - 420) * 64 / 60);
    } else if (tick < 540 && u < 1.0f / 16.0f) {
        // During the first ticks of the first step (480 to 483) the lamp stays at least at 64, so
        // at tick 480, where Pulse(0) is 0, it shows 64 rather than going dark.
        floor = 64;
    }
    return std::max(static_cast<int32_t>(lit), floor);
}

int32_t StartLampIndex(int32_t tick)
{
    // Lamp 0 covers everything before 540, including the flicker before the countdown, and lamp 3
    // stays lit from 660 on.
    return tick < 540 ? 0 : tick < 600 ? 1 : tick < 660 ? 2 : 3;
}

void DrawStartLights(ViewCamera* camera)
{
    // Only views that follow a bike draw the gantry, and only while it is visible and within the
    // camera's far distance plus 500.
    if (!camera->followedBike || !g_StartGantryVisible)
        return;
    float reach = static_cast<float>(camera->farDistance) + 500.0f;
    if (Distance2(camera->eye, g_StartLinePos) > reach * reach)
        return;
    // Frame parity chooses which of each tower's two light blocks is loaded.
    const uint32_t parity = g_FrameParity & 1;
    Mtx basis;
    AlignBasis(&basis, g_StartLineDir[0], g_StartLineDir[1], g_StartLineDir[2], g_StartLineUp[0],
               g_StartLineUp[1], g_StartLineUp[2]);
    const auto brightness = static_cast<uint32_t>(StartLampBrightness(g_FrameCounter));
    const int32_t lit = StartLampIndex(g_FrameCounter);
    for (int32_t side = 0; side < 2; ++side) {
        float at[3];
        for (int k = 0; k < 3; ++k)
            at[k] = g_StartLinePos[k] + g_StartLineSide[k] * (side ? kGantrySideOffset : -kGantrySideOffset);
        DrawGantryTower(*camera, basis, at, &g_GantryLights[side], parity, lit, brightness);
    }
    DrawGridMarkers(*camera);
}
