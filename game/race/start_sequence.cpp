#include "race/start_sequence.h"

#include <algorithm>
#include <cmath>

#include "console/os/console_address.h"
#include "frontend/frontend.h"
#include "present/present.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "sound/sound.h"

int32_t g_StartSequenceState = 0;
float g_LightFade = 1.0f;
TrackTracker g_StartTrackers[8];
int32_t g_CountdownStep = 0;
int32_t g_StartGantryVisible = 0;

namespace {

constexpr int32_t kCaptionMode = 14;
constexpr int32_t kRunningLights = 6;
constexpr float kLightRun = 5200.0f;

// The countdown's steps: tick, announcer line, beep pitch and volume.
struct CountdownStep {
    int32_t tick;
    int32_t line;
    float pitch;
    int32_t volume;
};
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
    if (g_CountdownStep >= 4 || tick < kCountdown[g_CountdownStep].tick)
        return;
    const CountdownStep& step = kCountdown[g_CountdownStep];
    QueueAnnouncer(step.line, -1);
    SoundPlay(21, step.pitch, step.volume, 64, 0);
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
    if (*id != 0)
        SoundChange(*id, 1.0f, volume, pan);
    else if (mayStart)
        *id = SoundPlay(wav, 1.0f, volume, pan, flags);
}

void StopAmbience()
{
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
    int32_t v = tick < 30 ? tick * 40000 / 30 : tick >= 480 ? (660 - tick) * 40000 / 180 : 40000;
    Keep(&g_Sounds.crowd, 101, v, 64, 0, true);
    int32_t stands = tick >= 480 ? 0 : tick >= 420 ? (480 - tick) * 40000 / 60 : v;
    if (tick > 300)
        Keep(&g_Sounds.left, 103, stands * 3 / 2, 100, 48, tick < 360);
    if (tick > 60)
        Keep(&g_Sounds.right, 104, stands * 3 / 2, 8, 0, tick < 120);
}

float LightWeight(float x)
{
    return std::clamp(2.0f - 4.0f * std::fabs(0.5f - x), 0.0f, 1.0f);
}

void Light(int32_t index, const float at[3], float r, float g, float b, float limit)
{
    DynamicLight& light = g_RunningLights[index];
    light.colour[0] = static_cast<uint8_t>(std::clamp(r, 0.0f, 255.0f));
    light.colour[1] = static_cast<uint8_t>(std::clamp(g, 0.0f, 255.0f));
    light.colour[2] = static_cast<uint8_t>(std::clamp(b, 0.0f, 255.0f));
    for (int k = 0; k < 3; ++k)
        light.position[k] = at[k];
    light.limit = limit;
    float gravity[3];
    TrackTrackerUpdate(&g_StartTrackers[index], at, gravity);
    RegisterDynamicLight(&light);
}

void RunningLights(int32_t tick)
{
    float k = (1.0f - g_LightFade) * std::min(static_cast<float>(tick) / 240.0f, 1.0f);
    for (int32_t j = 0; j < kRunningLights; ++j) {
        int32_t phase = (42 * j + 2 * tick) % 256;
        float x = 1.0f - static_cast<float>(phase) / 256.0f;
        float w = LightWeight(x) * k;
        float sideSign = (j & 1) ? 1.0f : -1.0f;
        float at[3];
        for (int c = 0; c < 3; ++c)
            at[c] = g_StartLinePos[c] - g_StartLineDir[c] * kLightRun * x +
                    g_StartLineSide[c] * 490.0f * sideSign;
        if (j == 2 || j == 3 || j == 5)
            Light(j, at, 192 * w, 192 * w, 192 * w, 262144.0f);
        else
            Light(j, at, 128 * w, 32 * w, 32 * w, 589824.0f);
    }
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
    float reach = static_cast<float>(camera.farDistance) + 500.0f;
    if (Distance2(camera.eye, g_StartLinePos) > reach * reach)
        return true;
    float past = 0, looking = 0;
    for (int k = 0; k < 3; ++k) {
        past += (camera.eye[k] - g_StartLinePos[k]) * g_StartLineDir[k];
        looking += (camera.target[k] - camera.eye[k]) * g_StartLineDir[k];
    }
    return past >= 0.0f && looking > 0.0f;
}

void HideGantryOnceLeft()
{
    if (!g_StartGantryVisible)
        return;
    for (int32_t v = 0; v < g_NumViews; ++v) {
        if (!LeftBehind(g_ViewCameras[v]))
            return;
    }
    g_StartGantryVisible = 0;
}

float Pulse(float u)
{
    if (u < 1.0f / 16.0f) {
        float a = 1.0f - 16.0f * u;
        return 1.0f - a * a;
    }
    float b = (1.0f - u) * 16.0f / 15.0f;
    return b * b;
}

}  // namespace

float StartLightFade(int32_t tick)
{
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
    if (g_GameMode != kCaptionMode) {
        Countdown(tick);
        AmbienceAt(tick);
    }
    if (tick < kStartGoTick) {
        if (tick > kStartIntroTicks) {
            g_StartSequenceState = 1;
            g_LightFade = StartLightFade(tick);
        }
        RunningLights(tick);
        return;
    }
    g_StartSequenceState = 0;
    g_LightFade = 1.0f;
    HideGantryOnceLeft();
}

int32_t StartLampBrightness(int32_t tick)
{
    float u = 0.0f;
    if (tick >= 660)
        u = tick < 780 ? static_cast<float>(tick - 660) / 120.0f : 0.0f;
    else if (tick >= 600)
        u = static_cast<float>(tick - 600) / 60.0f;
    else if (tick >= 540)
        u = static_cast<float>(tick - 540) / 60.0f;
    else if (tick >= 480)
        u = static_cast<float>(tick - 480) / 60.0f;
    float lit = (tick >= 480 && !(tick >= 780)) ? 255.0f * Pulse(u) : 0.0f;
    int32_t floor = 0;
    if (tick < 480) {
        // mended: the idle flicker no longer draws on the race's random
        // numbers (each view draws the lamps, so the number of views changed
        // the race); it comes from the tick itself.
        floor =
            static_cast<int32_t>((static_cast<uint32_t>(tick) * 1103515245u + 12345u) >> 16 & 0xFFFF) % 24;
        if (tick >= 421)
            floor = std::max(floor, (tick - 420) * 64 / 60);
    } else if (tick < 540 && u < 1.0f / 16.0f) {
        floor = 64;
    }
    return std::max(static_cast<int32_t>(lit), floor);
}

void DrawStartLights(ViewCamera* camera)
{
    if (!camera->followedBike || !g_StartGantryVisible)
        return;
    float reach = static_cast<float>(camera->farDistance) + 500.0f;
    if (Distance2(camera->eye, g_StartLinePos) > reach * reach)
        return;
    auto b = static_cast<uint32_t>(StartLampBrightness(g_FrameCounter));
    *g_DisplayListPtr++ = {static_cast<uint32_t>(G_SETPRIMCOLOR) << 24, b << 24 | b << 16 | b << 8 | 255};
    for (int32_t which = 0; which < 2; ++which) {
        void* list = GantryList(which);
        if (list)
            *g_DisplayListPtr++ = {static_cast<uint32_t>(G_DL) << 24, console::ToConsole(list)};
    }
}
