/*
 * Mixes the bikes' engine voices once per race tick. InitEngineSounds must run first: it sets how
 * many bikes are heard, picks each heard bike's four layer samples, and gives the computer bikes
 * after them a few shared voices. Each tick every heard bike's layer weights and pitches are
 * worked out from its speed, throttle, boost, camera and deafness, faded for the finish, and
 * placed either in 3D or by the view's pan. The computer voices then follow the bikes nearest any
 * view, handing over between bikes through a fade to silence.
 */
#include "sound/engine_sounds.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "frontend/game_data.h"
#include "race/bike_handling.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "sound/engine_sounds_internal.h"
#include "sound/listeners.h"
#include "sound/positional_sounds.h"
#include "sound/sound_calls.h"
#include "sound/view_pan.h"

EngineSoundSlot g_EngineSlots[kMaxHeardBikes];
int32_t g_HeardBikeCount;
CpuEngineSoundSlot g_CpuEngines;
const int8_t EngineWavByBikeType[13] = {2, 0, 0, 2, 2, 1, 1, 0, 1, 2, 3, 3, 3};

namespace {

constexpr int32_t kBikeChoices = 13;
constexpr int32_t kCpuEngineWav = 7;
constexpr int32_t kUfoWav = 75;
// The race cheat that turns every human's engine into the hovering craft's hum.
constexpr uint32_t kUfoCheat = 0x400;
constexpr int32_t kFull = 0x10000;

// The cheat bit is ignored in placed-start mode, so the normal engine layers play there.
bool UfoCheat()
{
    return (g_RaceCheatFlags & kUfoCheat) && !g_PlacedStartMode;
}

void SetRaceLayers(EngineSoundSlot& slot, int32_t player)
{
    const ProfileRecord* profile = player < kRacerSlots ? g_RacerProfiles[player] : nullptr;
    // mended: a missing profile was read through; its bike is heard as no engine.
    if (!profile || profile->bikeChoice < 0 || profile->bikeChoice >= kBikeChoices)
        return;
    // Under the cheat only layers 1 and 3 get a sample; layers 0 and 2 keep -1, so MixHeardBike
    // skips them.
    if (UfoCheat()) {
        slot.wav[1] = 1;
        slot.wav[3] = kUfoWav;
        return;
    }
    for (int l = 0; l < 3; ++l)
        slot.wav[l] = l;
    // For example, bike choice 10 reads 3 from the table and plays wav 6.
    slot.wav[3] = 3 + EngineWavByBikeType[profile->bikeChoice];
}

// The engine's fade for the finish: silent once out, fading while the finish counts down.
int32_t FinishFade(const BikeRecord& bike)
{
    // For example, a knocked-out bike with knockOutCounter 64 gets 0x10000 - 16384 = 49152, three
    // quarters of full.
    if (bike.raceState == kRaceStateOut)
        return 0;
    if (bike.raceState == kRaceStateKnockedOut)
        return kFull - bike.knockOutCounter * 256;
    return kFull;
}

struct Layers {
    float w[kEngineLayers];
};

Layers LayerWeights(const BikeRecord& bike, int32_t cameraMode, float blend)
{
    float s = bike.speed;
    bool accelerating = bike.throttle != 0;
    int32_t contact = bike.collisionResult;
    Layers L{};
    // The idle layer sounds only for contact results 0, 1 and 14; otherwise it stays 0. At speed
    // 128 with the throttle on, w0 = 0.75 * 0.6 = 0.45 and w3 = 1.85 * 1.2 = 2.22.
    if (contact == 0 || contact == 1 || contact == 14)
        L.w[0] = std::max(1.0f - s / 512.0f, 0.0f) * std::min(s / 32.0f, 0.6f);
    L.w[1] = 0.25f;
    L.w[2] = accelerating ? 0.6f : 0.25f;
    L.w[3] = std::clamp(s / 64.0f - 0.15f, 0.0f, 2.0f) * (accelerating ? 1.2f : 0.9f);
    if (UfoCheat())
        L.w[3] *= 0.75f;
    // A blend of 2 divides layers 0, 1 and 3 by 1.2 and doubles layer 2.
    if (blend > 0.0f) {
        float quieter = blend / 10.0f + 1.0f;
        L.w[0] /= quieter;
        L.w[1] /= quieter;
        L.w[3] /= quieter;
        L.w[2] *= blend / 2.0f + 1.0f;
    }
    L.w[2] += bike.boostLevel / 3.0f;
    if (g_PlacedStartMode) {
        L.w[1] *= 0.25f;
    } else if (g_HeardBikeCount > 1) {
        for (int l = 0; l < 3; ++l)
            L.w[l] *= 0.9f;
    }
    if (cameraMode == 1) {
        const float close[kEngineLayers] = {1.5f, 0.3f, 0.8f, 0.9f};
        for (int l = 0; l < kEngineLayers; ++l)
            L.w[l] *= close[l];
    }
    // Full deafness (1) silences layers 2 and 3 and raises layer 0 by half and layer 1 by a
    // quarter.
    float d = BikeDeafness(&bike);
    if (d != 0.0f) {
        L.w[0] *= d / 2.0f + 1.0f;
        L.w[1] *= d / 4.0f + 1.0f;
        L.w[2] *= 1.0f - d;
        L.w[3] *= 1.0f - d;
    }
    // Only the idle layer is capped at 1; the others may go above it.
    L.w[0] = std::min(L.w[0], 1.0f);
    return L;
}

Layers LayerPitches(float s, float f)
{
    Layers p{};
    if (!g_PlacedStartMode) {
        // Each pitch is capped at 2 before f scales it. At speed 128 in a race the pitches are
        // 0.9, 1.48, 1.4 and 1.75.
        p.w[0] = std::min(s / 256.0f + 0.4f, 2.0f);
        p.w[1] = std::min(s / 100.0f + 0.2f, 2.0f);
        p.w[2] = std::min(s / 256.0f + 0.9f, 2.0f);
        p.w[3] = std::min(s / 80.0f + 0.15f, 2.0f);
        if (UfoCheat())
            p.w[3] *= 0.75f;
    } else {
        p.w[0] = std::min(s / 256.0f + 0.4f, 2.0f);
        p.w[1] = std::min(s / 200.0f + 0.5f, 2.0f);
        p.w[2] = std::min(s / 256.0f + 1.2f, 2.0f);
        p.w[3] = std::min(s / 180.0f + 0.7f, 2.0f);
    }
    for (float& pitch : p.w)
        pitch *= f;
    return p;
}

// Starts the sample when it is not playing (never started, dropped or taken), else changes it.
void KeepEngine(uint32_t* id, int32_t wav, float pitch, int32_t volume, int32_t pan, int32_t extra)
{
    if (*id == 0 || !SoundIsPlaying(*id))
        *id = SoundPlay(wav, pitch, volume, pan, extra);
    else
        SoundChange(*id, pitch, volume, pan, extra);
}

void MixHeardBike(int32_t k)
{
    EngineSoundSlot& slot = g_EngineSlots[k];
    BikeRecord& bike = g_Bikes[k];
    const ViewCamera* view = bike.camera;
    // Without a camera the bike counts as mode 2 with no blend, so it is placed in 3D.
    int32_t mode = view ? static_cast<int32_t>(view->mode) : 2;
    float blend = view ? static_cast<float>(view->blend) / 256.0f : 0.0f;
    Layers weights = LayerWeights(bike, mode, blend);
    for (int l = 0; l < kEngineLayers; ++l)
        slot.volume[l] = static_cast<int32_t>(weights.w[l] * 65536.0f);

    float f = 1.0f;
    int32_t fade = FinishFade(bike);
    int32_t pan = 64, extra = 0;
    // ComputeSound3D takes f, fade, pan and extra by pointer, and its results drive the pitch and
    // layer volumes.
    if (BikeIsComputerDriven(&bike) || mode == 2 || mode == 4) {
        ComputeSound3D(bike.position[0], bike.position[1], bike.position[2], bike.motion[0], bike.motion[1],
                       bike.motion[2], &f, &fade, &pan, &extra, nullptr);
    } else {
        pan = std::clamp(64 + ViewPanOffsetOf(k), 0, 127);
        extra = static_cast<int32_t>(blend / 4.0f);
    }
    Layers pitch = LayerPitches(bike.speed, f);
    for (int l = 0; l < kEngineLayers; ++l) {
        if (slot.wav[l] == -1)
            continue;
        // For example, weight 0.45 gives volume 29491; at full fade that is 65536 * 29491 / 55000
        // = 35140.
        auto v =
            static_cast<int32_t>(static_cast<float>(fade) * static_cast<float>(slot.volume[l]) / 55000.0f);
        KeepEngine(&slot.id[l], slot.wav[l], pitch.w[l], v, pan, extra);
    }
}

float SquaredDistanceToNearestView(const BikeRecord& bike)
{
    // With no views every bike gets this same key, so the sort leaves them in bike order.
    float best = 281474976710656.0f;  // 2^48
    for (int32_t v = 0; v < g_NumViews && v < kMaxViewCameras; ++v) {
        float d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = bike.position[i] - g_ViewCameras[v].target[i];
        best = std::min(best, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    return best;
}

void ChooseNearestCpuBikes()
{
    CpuEngineSoundSlot& c = g_CpuEngines;
    int32_t order[kMaxBikes];
    float key[kMaxBikes];
    int32_t n = 0;
    int32_t last = std::min(g_NumBikes, kMaxBikes);
    // Only the bikes after the heard ones are candidates.
    for (int32_t b = g_HeardBikeCount; b < last; ++b) {
        // reading: a candidate's "control word" is the first word of its
        // model record, 0 for a rider character (the word the rider update
        // tests before choosing the rider's animation): a rider character
        // has no engine to hear.
        if (ModelWord(&g_Bikes[b]) == 0)
            continue;
        order[n] = b;
        key[n++] = SquaredDistanceToNearestView(g_Bikes[b]);
    }
    // Only a strictly nearer bike moves up, so equal distances keep bike order.
    for (int32_t pass = 0; pass < n; ++pass) {
        for (int32_t i = 0; i + 1 < n; ++i) {
            if (key[i + 1] < key[i]) {
                std::swap(key[i], key[i + 1]);
                std::swap(order[i], order[i + 1]);
            }
        }
    }
    // Each tick the marks are rebuilt: the first count bikes in sorted order are chosen and the
    // rest are not.
    std::fill(std::begin(c.chosen), std::end(c.chosen), 0);
    for (int32_t i = 0; i < n; ++i)
        c.chosen[order[i]] = i < c.count;
}

bool HeldBySlot(int32_t bike)
{
    for (int32_t s = 0; s < g_CpuEngines.count; ++s) {
        if (g_CpuEngines.bike[s] == bike)
            return true;
    }
    return false;
}

void MixCpuSlot(int32_t s)
{
    CpuEngineSoundSlot& c = g_CpuEngines;
    // A slot changes bike only once its bike is no longer chosen and its fade has reached 0. It
    // then takes the highest-numbered chosen bike that no slot holds; with none, it keeps its
    // bike, silent.
    if (!c.chosen[c.bike[s]] && c.fade[s] <= 0) {
        int32_t taker = -1;
        for (int32_t b = 0; b < kMaxBikes; ++b) {
            if (c.chosen[b] && !HeldBySlot(b))
                taker = b;
        }
        if (taker >= 0)
            c.bike[s] = taker;
    }
    const BikeRecord& bike = g_Bikes[c.bike[s]];
    // For example, speed 112 gives pitch 1.15.
    float pitch = std::min(bike.speed / 112.0f, 2.0f) + 0.15f;
    // mended: a NaN speed (a bike moved by damaged data) reached the
    // conversion, whose result is then undefined; such a bike is silent.
    const float loudness = bike.speed * 4096.0f;
    // The volume reaches full at speed 16.
    auto volume = std::isnan(loudness) ? 0 : static_cast<int32_t>(std::clamp(loudness, 0.0f, 65536.0f));
    if (bike.raceState == kRaceStateOut)
        volume = 0;
    else if (bike.raceState == kRaceStateKnockedOut)
        volume = volume * (256 - bike.knockOutCounter) / 256;
    // The fade moves 32 per tick, so 0 to 256 takes 8 ticks. It is worked out after any hand-over,
    // so a new bike fades in from 0.
    c.fade[s] = std::clamp(c.fade[s] + (c.chosen[c.bike[s]] ? 32 : -32), 0, 256);
    int32_t pan = 64, extra = 0;
    ComputeSound3D(bike.position[0], bike.position[1], bike.position[2], bike.motion[0], bike.motion[1],
                   bike.motion[2], &pitch, &volume, &pan, &extra, nullptr);
    volume = volume * c.fade[s] / 256;
    KeepEngine(&c.id[s], kCpuEngineWav, pitch, volume, pan, extra);
}

}  // namespace

void InitEngineSounds(int32_t cutscene)
{
    // A cut-scene hears one bike, and a demo always hears four.
    if (cutscene)
        g_HeardBikeCount = 1;
    else
        g_HeardBikeCount = g_GameMode == kGameModeDemo ? 4 : g_NumPlayers;
    // mended: a player count beyond the four slots wrote past them.
    g_HeardBikeCount = std::clamp(g_HeardBikeCount, 0, kMaxHeardBikes);
    for (int32_t k = 0; k < g_HeardBikeCount; ++k) {
        EngineSoundSlot& slot = g_EngineSlots[k];
        slot = {};
        // Every layer starts off, so any layer SetRaceLayers leaves alone stays silent.
        std::fill(std::begin(slot.wav), std::end(slot.wav), -1);
        if (cutscene) {
            // The layers start silent; the cut-scene's mix changes them by id alone.
            const int32_t wavs[kEngineLayers] = {0, 1, 2, 5};
            for (int l = 0; l < kEngineLayers; ++l)
                slot.id[l] = SoundPlay(wavs[l], 0.1f, 0, 64, 0);
        } else {
            SetRaceLayers(slot, k);
        }
    }
    if (cutscene)
        return;
    CpuEngineSoundSlot& c = g_CpuEngines;
    c = {};
    if (g_GameMode != kGameModeChallenge && g_GameMode != kGameModeDemo)
        c.count =
            std::clamp(std::min(std::min(g_NumBikes, kMaxBikes) - g_HeardBikeCount, 4 - g_HeardBikeCount), 0,
                       kMaxCpuEngines);
    // Each slot starts on one of the bikes just after the heard ones.
    for (int32_t s = 0; s < c.count; ++s)
        c.bike[s] = g_HeardBikeCount + s;
}

void UpdateEngineSounds()
{
    for (int32_t k = 0; k < g_HeardBikeCount; ++k)
        MixHeardBike(k);
    if (g_CpuEngines.count <= 0)
        return;
    // The nearest bikes are chosen before any slot is mixed, because MixCpuSlot reads the new
    // marks.
    ChooseNearestCpuBikes();
    for (int32_t s = 0; s < g_CpuEngines.count; ++s)
        MixCpuSlot(s);
}

void StopEngineSounds()
{
    for (int32_t k = 0; k < g_HeardBikeCount; ++k) {
        for (uint32_t id : g_EngineSlots[k].id)
            SoundStop(id);
    }
}

void SetCutsceneEngineMix(int32_t, float w0, float w1, float w2, float w3, float pitch, int32_t pan)
{
    float w[kEngineLayers] = {w0, w1, w2, w3};
    // When the weights add up to more than 2 they are scaled so they sum to 2. For example, 1, 1,
    // 1, 1 becomes 0.5 each, a volume of 38400.
    float half = (w0 + w1 + w2 + w3) / 2.0f;
    EngineSoundSlot& slot = g_EngineSlots[0];
    for (int l = 0; l < kEngineLayers; ++l) {
        if (half > 1.0f)
            w[l] /= half;
        slot.volume[l] = static_cast<int32_t>(w[l] * 76800.0f);
        SoundChange(slot.id[l], pitch, slot.volume[l], pan, 0);
    }
}
