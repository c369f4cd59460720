#include "frontend/cut_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "console/os/os_services.h"
#include "data/arena.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "frontend/frontend_flags.h"
#include "frontend/frontend_thread.h"
#include "frontend/frontend_view.h"
#include "frontend/game_modes.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_page.h"
#include "frontend/menu_ring.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_state.h"
#include "frontend/panels.h"
#include "frontend/race_results.h"
#include "present/frame/game_frame.h"
#include "present/text/screen_messages.h"
#include "present/text/sprites.h"
#include "present/text/text_printer.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "render/gbi_builders.h"
#include "sound/engine_sounds.h"
#include "sound/music.h"
#include "sound/sound_calls.h"
#include "world/objects/lens_flares.h"
#include "world/scenes/animated_scenes.h"
#include "world/scenes/keyframe_player.h"

const CutSceneStep* g_CutStep;
int32_t g_CutMode;
int32_t g_CutSceneSet;
uint32_t g_CutCurrent;
float g_CutFade;
float g_CutFadeSpeed;
uint32_t g_CutTransition;
int32_t g_CutMusic;
uint32_t g_CutLoaded;
uint32_t g_AttractRuns;

namespace {

constexpr float kZoom = 1.6f;

// Every script in one table: a step without a next pointer leads to the
// record after it, so the opening runs on into the main script.
extern const CutSceneStep kSteps[9];
constexpr int kOpening = 0, kMain = 2, kSeriesLost = 6, kSeriesWon = 7, kTournamentWon = 8;
const CutSceneStep kSteps[9] = {
    {0, 6, 0.02f, kZoom, nullptr, 0},
    {96, 7, 0.02f, kZoom, nullptr, 0},
    {11, 4, 0.025f, kZoom, nullptr, 0},
    {8, 5, 0.025f, kZoom, nullptr, 0},
    {9, 4, 0.025f, kZoom, nullptr, 0},
    {217, 7, 0.02f, kZoom, nullptr, kCutDemoAtEnd},
    {91, 7, 0.02f, kZoom, &kSteps[kSeriesLost], kCutMenusAtEnd},
    {177, 7, 0.02f, kZoom, &kSteps[kSeriesWon], kCutHoldLast},
    {177, 7, 0.02f, kZoom, &kSteps[kTournamentWon], kCutLeaveAt550},
};

constexpr uint32_t kTrademarkScene = 96;
constexpr uint32_t kOpeningScene = 0;
constexpr uint32_t kLogoBankEntry = 107;
constexpr uint32_t kKeptEntry = 169;
// The opening's logo, in quarter pixels of the design screen.
constexpr int16_t kLogoX = 1024, kLogoY = 288;
constexpr int32_t kLoaderThreadId = 5;
constexpr int32_t kLoaderPriority = 6;
constexpr int32_t kCutTune = 17;
constexpr int32_t kMenuTune = 21;
constexpr float kLeaveFrame = 550.0f;
// An empty message (0x2525 starts an 8-bit text): posting it closes the
// prompts the page before left along the bottom.
CONSOLE_STATIC uint16_t g_NoMessage[2] = {0x2525, 0};

// The instances, their scene data and the screen's own entries and sounds.
uint16_t g_instanceHandle[2];
uint16_t g_dataHandle[2];
uint16_t g_logoBank, g_keptEntry;
console::Addr g_CutSavedArena;
console::Addr g_arenaAfterScenes;  // the arena pointer after the screen's last own block
BikeModelRoot* g_savedBikes[kFrontEndBikeSlots];
uint8_t g_savedRiders[kSceneBikes];
OSThreadRecord g_loaderThread;
uint32_t g_loopSound, g_trademarkSound, g_openingSounds[2];
float g_lastSource[3];
bool g_haveLastSource;
float g_lastSecond[3];
bool g_haveLastSecond;

AnimInstance* Instance(uint32_t which)
{
    const uint16_t h = g_instanceHandle[which & 1];
    return h ? static_cast<AnimInstance*>(HandleToPointer(h)) : nullptr;
}

float FrameOf(const AnimInstance* a)
{
    return a ? static_cast<float>(a->key) + a->fraction : 0.0f;
}

uint32_t Scene()
{
    return g_CutStep ? g_CutStep->scene : 0;
}

const CutSceneStep* NextStep(const CutSceneStep* step)
{
    return step->next ? step->next : step + 1;
}

// The step's scene into the instance now current; the outgoing instance
// keeps its own data until its turn comes again.
void LoadCutSceneStep()
{
    const uint32_t which = g_CutCurrent;
    AnimInstance* anim = Instance(which);
    if (!anim)
        return;
    AnimRelease(anim);
    AnimInit(anim);
    if (g_dataHandle[which])
        HandleFree(g_dataHandle[which]);
    // The flares of the scenes before (and of the menus' scene) are forgotten:
    // their nodes lie in arena memory that is given back or reused.
    LoadLensFlareTextures(0);
    g_dataHandle[which] = SceneLoadAnimation(g_CutStep->scene, anim);
    g_SceneShotKind9 = g_CutStep->scene == 9;
    g_arenaAfterScenes = g_ArenaPtr;
}

void MusicBackToMenus()
{
    if (g_CutMusic != 0) {
        SetMusicFadeRates(30, 0);
        RequestMusic(kMenuTune);
        g_CutMusic = 0;
    }
}

void StopSound(uint32_t* id)
{
    if (*id)
        SoundStop(*id);
    *id = 0;
}

bool Steady()
{
    const MenuScreenState& s = g_MenuScreen;
    return g_MenuState == kMenuIdle && (s.fade == 0.0f || !s.exitTarget) && s.level >= 1.0f &&
           g_CutTransition < 4;
}

void CutSceneCreate()
{
    g_CutsceneKeys = 1;
    PostScreenMessage(console::ToConsole(g_NoMessage), 0);
    g_FrameCounter = static_cast<int32_t>(g_FrontEndTick);
    g_CutSavedArena = g_ArenaPtr;
    std::copy(std::begin(g_FrontEndBikeModels), std::end(g_FrontEndBikeModels), g_savedBikes);
    std::copy(std::begin(g_FrontEndRiderReady), std::end(g_FrontEndRiderReady), g_savedRiders);
    InitEngineSounds(1);
    g_loopSound = g_trademarkSound = g_openingSounds[0] = g_openingSounds[1] = 0;
    g_haveLastSource = g_haveLastSecond = false;
    SceneSetup(g_CutSceneSet);
    g_logoBank = PackedEntryLoad(kLogoBankEntry);
    g_keptEntry = PackedEntryLoad(kKeptEntry);
    for (int i = 0; i < 2; ++i) {
        g_instanceHandle[i] = HandleAlloc(sizeof(AnimInstance));
        if (AnimInstance* a = Instance(static_cast<uint32_t>(i)))
            AnimInit(a);
        else
            DebugPrintf("cut-scene: no room for its players\n");
    }
    g_CutTransition = 0;
    g_CutFade = 1.0f;
    g_CutFadeSpeed = 0.0f;
    g_CutCurrent = 0;
    LoadCutSceneStep();
    g_CutLoaded = 0;
    g_arenaAfterScenes = g_ArenaPtr;
    OSCreateThread(&g_loaderThread, kLoaderThreadId, CutSceneLoaderThread, nullptr, nullptr, kLoaderPriority);
    OSStartThread(&g_loaderThread);
}

void CutSceneDestroy()
{
    g_CutsceneKeys = 0;
    StopEngineSounds();
    SceneSoundsStop();
    StopSound(&g_loopSound);
    StopSound(&g_trademarkSound);
    StopSound(&g_openingSounds[0]);
    StopSound(&g_openingSounds[1]);
    for (int i = 0; i < 2; ++i) {
        if (AnimInstance* a = Instance(static_cast<uint32_t>(i))) {
            AnimRelease(a);
            HandleFree(g_instanceHandle[i]);
        }
        if (g_dataHandle[i])
            HandleFree(g_dataHandle[i]);
        g_instanceHandle[i] = g_dataHandle[i] = 0;
    }
    for (uint16_t* h : {&g_logoBank, &g_keptEntry})
        if (*h) {
            HandleFree(*h);
            *h = 0;
        }
    SceneReleaseResources();
    g_MenuPadOwner = -1;
    std::copy(std::begin(g_savedBikes), std::end(g_savedBikes), g_FrontEndBikeModels);
    std::copy(std::begin(g_savedRiders), std::end(g_savedRiders), g_FrontEndRiderReady);
    // mended: the page that follows is built before this one is destroyed,
    // and may have placed its own blocks above the scenes' in the arena;
    // the arena is given back only when nothing lies above the screen's
    // blocks, else they stay until the front end's next arena reset.
    if (g_ArenaPtr == g_arenaAfterScenes)
        g_ArenaPtr = g_CutSavedArena;
    g_SceneShotKind9 = 0;
    g_ClearDepthBuffer = 1;
}

// The end of the step: the demo race, the menus, or the transition into the
// next step.
void EndOfStep(uint32_t focus)
{
    const CutSceneStep* step = g_CutStep;
    const bool changePending = g_MenuScreen.pending != nullptr;
    if (step->flags & kCutDemoAtEnd) {
        if (focus && !changePending && !g_MenuScreen.exitTarget)
            SetupGameMode(kGameModeDemo);
        g_CutTransition = 8;
        g_CutFadeSpeed = -0.015f;
        g_CutFade = std::max(0.0f, g_CutFade - 0.015f);
        return;
    }
    if (step->flags & kCutMenusAtEnd) {
        if (!changePending) {
            MusicBackToMenus();
            LeaveCutScene();
        }
        return;
    }
    if (g_CutFade == 1.0f)
        SoundPlay(14, 0.9f, 0x10000, 64, 0);
    const float before = g_CutFade;
    g_CutTransition = step->transition;
    g_CutFadeSpeed = -step->fadeSpeed;
    g_CutFade += g_CutFadeSpeed;
    const CutSceneStep* next = NextStep(step);
    if (before >= 0.4f && g_CutFade < 0.4f && g_CutMusic == -1 && !step->next && next->scene == 11) {
        SetMusicFadeRates(15, 0);
        RequestMusic(kCutTune);
        g_CutMusic = 1;
    }
    if (g_CutFade > 0.0f)
        return;
    g_CutFade = 0.0f;
    g_CutFadeSpeed = -g_CutFadeSpeed;
    if (step->flags & kCutFreeMenus)
        g_MenuPadOwner = -1;
    g_CutStep = next;
    g_CutCurrent ^= 1;
    LoadCutSceneStep();
}

// The prompts along the bottom fade out as the scene comes in and stay away
// while it plays; a return from a race shows them at once.
uint32_t MessageLevelDuringScene()
{
    const float p = g_BackToMenu ? 0.0f : g_MenuScreen.level;
    return static_cast<uint32_t>(255.0f * std::max(0.0f, 1.0f - 2.0f * p));
}

void CutSceneUpdate(uint32_t focus)
{
    g_MessageLevel = MessageLevelDuringScene();
    g_FrameTicks = 1;
    g_FrameCounter = static_cast<int32_t>(g_FrontEndTick);
    AnimInstance* anim = Instance(g_CutCurrent);
    if (anim)
        AnimAdvance(anim, 0.5f);
    const float frame = FrameOf(anim);
    const float length = CutSceneLength();
    if (g_MenuState != kMenuIdle && anim)
        for (AnimChannel& slot : anim->slots)
            if (slot.bound && slot.type == 70 && slot.scene.object)
                SetSceneFlareHidden(slot.scene.object);
    // A step whose scene was refused has nothing to play: it ends at once.
    // The closing scenes repeat themselves, so ending one would load the
    // same refused scene again and hold a black screen; they leave instead.
    const bool refused = length == 0.0f && NextStep(g_CutStep) == g_CutStep;
    if (refused || ((g_CutStep->flags & kCutLeaveAt550) && frame >= kLeaveFrame)) {
        if (!g_MenuScreen.pending) {
            if (refused)
                DebugPrintf("cut-scene: scene %u has nothing to play, leaving\n", g_CutStep->scene);
            MusicBackToMenus();
            LeaveCutScene();
        }
    } else if (frame < length - 0.5f / g_CutStep->fadeSpeed - 1.0f) {
        g_CutFade += g_CutFadeSpeed;
        if (g_CutFade >= 1.0f) {
            g_CutFade = 1.0f;
            g_CutFadeSpeed = 0.0f;
            g_CutTransition = 0;
        }
    } else if (!(g_CutStep->flags & kCutHoldLast)) {
        EndOfStep(focus);
    }
    g_ClearDepthBuffer = 0;
}

void CutSceneConfirm()
{
    // mended: the cut-scene keys were handed back to the menus' at every
    // confirm, also one that only jumped to the held last frame or came
    // before the loader was done; the screen stayed, and the key that had
    // confirmed (Space) meant nothing on it any more. They go back
    // only as the screen leaves.
    AnimInstance* anim = Instance(g_CutCurrent);
    const float length = CutSceneLength();
    if ((g_CutStep->flags & kCutHoldLast) && anim && FrameOf(anim) < length - 1.0f) {
        AnimSeek(anim, static_cast<uint32_t>(length) - 1, 0);
        SoundPlay(69, 1.0f, 0x10000, 64, 0);
        SoundPlay(25, 1.0f, 0x10000, 64, 0);
        return;
    }
    if (!g_CutLoaded)
        return;
    g_CutsceneKeys = 0;
    MusicBackToMenus();
    LeaveCutScene();
}

// The page turns or zooms by the transition kind while it fades; e changes
// sign as the fade turns, and the half turns of kinds 6 and 7 go against it.
void CutSceneAnimate(MenuRingMotion* m)
{
    float e = (1.0f - g_CutFade) * (1.0f - g_CutFade);
    if (g_CutFadeSpeed < 0.0f)
        e = -e;
    float a = 0.0f, b = 0.0f;
    switch (g_CutTransition) {
    case 4:
        a = -90.0f * e;
        break;
    case 5:
        b = 90.0f * e;
        break;
    case 6:
        a = -180.0f * e;
        b = 90.0f * e;
        break;
    case 7:
        a = 90.0f * e;
        b = -180.0f * e;
        break;
    case 8:
        a = 180.0f * e;
        b = 90.0f * e;
        break;
    default:
        break;
    }
    m->tiltX = a;
    m->tiltY = b;
}

void CutSceneRingSettings(MenuRingSettings* settings)
{
    const float p = g_MenuScreen.level;
    const float e = p < 0.5f ? 2.0f * p * p : 1.0f - 2.0f * (1.0f - p) * (1.0f - p);
    const float zoom = g_CutStep ? g_CutStep->zoom : kZoom;
    settings->ringOffset[1] = -24.0f * e;
    float scale = 1.0f + zoom * e;
    if (g_CutTransition > 3)
        scale = (1.0f - g_CutFade) * (1.0f + 1.6f * e) + g_CutFade * scale;
    if (scale >= 3.9f)
        scale = 0.0f;
    // The ring's scale is kept in 1/256 with the screen's own 0.975.
    settings->ringScale = scale * 0.975f * 256.0f;
    settings->hubScale = 0.0f;
    settings->translucent[0] = Steady() ? 0 : 1;
}

// The screen-clear hook lent to the scene renderer while the page turns.
void FillScreenColour(uint8_t r, uint8_t g, uint8_t b)
{
    DrawFadeOverlay(255, r, g, b);
}

// The transition's overlay drawn at the nearest depth (primitive depth 0),
// over whatever the scene has drawn.
void DrawCutFadeRect(int32_t alpha, int32_t r, int32_t g, int32_t b)
{
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetOtherModeL(kModeDepthSource, kDepthSourcePrimitive));
    AppendGbi(dl::SetPrimDepth(0, 0));
    DrawFadeOverlay(alpha, r, g, b);
    AppendGbi(dl::SetOtherModeL(kModeDepthSource, 0));
}

void EmitClearDepth(uint32_t value)
{
    AppendGbi(dl::ClearZBuffer(value));
}

// 16-bit text of an ASCII line.
void WideText(const char* text, uint16_t* out, size_t units)
{
    size_t i = 0;
    for (; text[i] && i + 1 < units; ++i)
        out[i] = static_cast<uint8_t>(text[i]);
    out[i] = 0;
}

// A line shown letter by letter: letter i at alpha min(rate (d - i), 255).
void RevealLine(const char* text, int32_t y, int32_t spacing, int32_t xShift, int32_t d, int32_t rate)
{
    GbiCommand** dl = &g_DisplayListPtr;
    uint16_t wide[64];
    WideText(text, wide, std::size(wide));
    SetTextSize(13);
    SetLetterSpacing(static_cast<int8_t>(spacing));
    int32_t x = (320 - TextWidth(wide)) / 2 + xShift;
    for (int32_t i = 0; wide[i]; ++i) {
        const int32_t alpha = std::clamp(rate * (d - i), 0, 255);
        const uint16_t one[2] = {wide[i], 0};
        if (alpha > 0)
            PrintText(dl, "mzpcglrs", 2, 13, spacing, 0x808080u, 0x404040u, alpha, x, y, 320, 240, one);
        x += TextWidth(one) + spacing;
    }
}

constexpr const char* kCompanyLine = "A QUARNEL PRODUCTION";
// The trademark shot's ring, grown round the screen, leaves a hole whose
// width at the line's height (about 262 pixels) bounds the line.
constexpr const char* kTrademarkLine = "A QUARNEL TRADEMARK";

// The logo above the company line, frame 0 of the screen's logo bank,
// fading in with the line.
void DrawOpeningLogo(int32_t alpha)
{
    void* data = g_logoBank ? HandleToPointer(g_logoBank) : nullptr;
    if (!data)
        return;
    const SpriteBank bank = {static_cast<uint8_t*>(data),
                             std::min(PackedEntrySize(kLogoBankEntry), HandleSize(g_logoBank))};
    GbiCommand** dl = &g_DisplayListPtr;
    BeginSprites(dl);
    AppendGbi(dl, dl::SetPrimColor(0xFFFFFF00u | static_cast<uint32_t>(alpha)));
    DrawSprite(dl, &bank, 0, kLogoX, kLogoY, 0x10000);
    EndSprites(dl);
}

void DrawOpeningCredit(float frame)
{
    const auto d = static_cast<int32_t>(frame) - 250;
    if (d <= 0)
        return;
    DrawOpeningLogo(std::min(8 * d, 255));
    BeginText(&g_DisplayListPtr);
    RevealLine(kCompanyLine, 148, 3, -12, d, 12);
    EndText(&g_DisplayListPtr);
}

void DrawTrademarkLines(float frame)
{
    const auto d = static_cast<int32_t>(frame) - 100;
    if (d <= 0)
        return;
    GbiCommand** dl = &g_DisplayListPtr;
    BeginText(dl);
    const uint16_t sign[3] = {'T', 'M', 0};
    PrintText(dl, "zcmlrs", 5, 0x808080u, 2, std::min(12 * d, 255), 216, 85, 320, 240, sign);
    RevealLine(kTrademarkLine, 150, 2, -13, d, 16);
    EndText(dl);
}

void RestoreFrontEndState()
{
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::Matrix(console::ToConsole(&g_FrontEndOrtho), kMtxProjection | kMtxLoad));
    AppendGbi(dl::Matrix(console::ToConsole(&g_FrontEndView), kMtxLoad));
    AppendGbi(dl::RenderPreset(kPresetAutoReset, 0));
}

void CutSceneDraw(uint32_t message)
{
    const bool steady = Steady();
    AnimInstance* anim = Instance(g_CutCurrent);
    const float frame = FrameOf(anim);
    if (message == kPageAfterRingMatrix && !steady) {
        EmitClearDepth(0);
        g_SceneClearColourHook = FillScreenColour;
    } else {
        EmitClearDepth(0x3fff);
        g_SceneClearColourHook = nullptr;
    }
    AppendGbi(dl::SetFogColor(0x000000FFu));
    if (Scene() == kTrademarkScene) {
        FillScreenColour(0, 0, 0);
        g_SceneClearColourHook = nullptr;
        DrawTrademarkLines(frame);
    }
    if (anim)
        AnimEvaluate(anim);
    RestoreFrontEndState();
    if (Scene() == kOpeningScene) {
        DrawOpeningCredit(frame);
        if (frame < 120.0f)
            EmitClearDepth(0x3fff);
    }
    DrawLensFlares(0);
    if (g_CutFade < 1.0f) {
        const auto alpha = static_cast<int32_t>(255.0f - 255.0f * g_CutFade);
        switch (g_CutTransition) {
        case 2:
        case 3: {
            const int32_t v = g_CutTransition == 3 ? 255 : 0;
            if (steady)
                DrawFadeOverlay(alpha, v, v, v);
            else
                DrawCutFadeRect(alpha, v, v, v);
            break;
        }
        case 6:
        case 7:
            DrawCutFadeRect(alpha, 0, 0, 0);
            break;
        case 8:
            DrawFadeOverlay(alpha, 0, 0, 0);
            break;
        default:
            break;
        }
    }
    if (steady)
        ++g_RenderFrameCount;
    else
        EmitClearDepth(0x3fff);
    g_SceneClearColourHook = nullptr;
    RestoreFrontEndState();
    if (anim)
        CutSceneSounds(anim, Scene());
}

float Length3(const float v[3])
{
    return std::sqrt(Dot3(v, v));
}

// The pan of a source seen from the listener: its direction against the
// listener's right.
int32_t PanOf(const float dir[3], const float right[3])
{
    const float d = Dot3(dir, right);
    return std::clamp(static_cast<int32_t>(64.0f + 64.0f * d), 0, 127);
}

// The pitch shift of a source moving along the direction to it.
float Doppler(const float dir[3], const float at[3], float last[3], bool* haveLast)
{
    float moved[3] = {0, 0, 0};
    if (*haveLast)
        Sub3(at, last, moved);
    Copy3(at, last);
    *haveLast = true;
    return std::clamp(1.0f - Dot3(dir, moved) / 128.0f, 0.5f, 1.5f);
}

// The scene's share of the mix while the menu screen stands over it.
float MenuShare()
{
    const MenuScreenState& s = g_MenuScreen;
    return (255.0f - s.fade) * s.level / 255.0f;
}

void KeepPlaying(uint32_t* id, int32_t wav, int32_t volume)
{
    if (!*id)
        *id = SoundPlay(wav, 1.0f, volume, 64, 0);
    else
        SoundChange(*id, 1.0f, volume, 64);
}

}  // namespace

void CutSceneSounds(AnimInstance* anim, uint32_t scene)
{
    const AnimChannel *camera = nullptr, *bike = nullptr, *speed = nullptr, *second = nullptr;
    for (const AnimChannel& slot : anim->slots) {
        if (!slot.bound)
            continue;
        const int32_t t = slot.type;
        if (t == 1)
            camera = &slot;
        else if ((t >= 13 && t <= 23) || t == 36 || t == 39)
            bike = &slot;
        else if (t == 42)
            speed = &slot;
        else if (t == 60)
            second = &slot;
    }
    const float frame = FrameOf(anim);
    float right[3] = {1, 0, 0}, listener[3] = {0, 0, 0};
    if (camera) {
        Copy3(camera->position, listener);
        float forward[3], up[3];
        Copy3(camera->direction, forward);
        Copy3(camera->up, up);
        CrossProduct(forward, up, right);
        const float n = Length3(right);
        if (n > 0.0f)
            for (float& r : right)
                r /= n;
    }
    auto directionTo = [&](const AnimChannel* source, float dir[3]) {
        Sub3(source->position, listener, dir);
        const float n = Length3(dir);
        for (int i = 0; i < 3; ++i)
            dir[i] = n > 0.0f ? dir[i] / n : 0.0f;
    };
    const float share = MenuShare();
    float w[4] = {0, 0, 0, 0};
    float pitch = scene == kTrademarkScene ? 0.1f : 1.0f;
    int32_t pan = 64;
    int32_t mix = 2;
    if (bike && speed) {
        const float v = speed->value;
        const float s = 10.0f * (scene == 11 ? v : v - 1.0f);
        pitch = std::min(s / 80.0f, 2.0f) + 0.15f;
        w[0] = std::max(0.0f, 1.0f - s / 256.0f) * std::min(s / 32.0f, 0.5f);
        w[1] = std::min(s / 16.0f, 0.15f);
        w[2] = std::min(s / 16.0f, 0.75f);
        w[3] = std::clamp(s / 64.0f - 0.15f, 0.0f, 2.0f);
        bool panning = false, doppler = false;
        if (scene == kOpeningScene && frame < 120.0f) {
            pitch = 0.5f;
            w[1] = w[2] = w[3] = 0.0f;
        } else if (scene == kOpeningScene) {
            mix = 1;
            w[0] *= 0.5f;
            for (int i = 1; i < 4; ++i)
                w[i] *= 0.75f;
            pitch *= 1.5f;
            panning = true;
        } else if (scene == 9) {
            w[0] *= 1.8f;
            w[1] *= 0.3f;
            w[2] *= 0.6f;
            w[3] *= 0.7f;
        } else if (scene != 11) {
            panning = doppler = true;
        }
        float dir[3];
        directionTo(bike, dir);
        if (panning)
            pan = PanOf(dir, right);
        const float shift = Doppler(dir, bike->position, g_lastSource, &g_haveLastSource);
        if (doppler)
            pitch = std::clamp(pitch * shift, 0.1f, 2.0f);
    }
    if (IsPanelOpen(&MenuScreenPanel)) {
        for (float& x : w)
            x *= share;
        SceneSoundsUpdate(share);
    }
    SetCutsceneEngineMix(mix, w[0], w[1], w[2], w[3], pitch, pan);
    if (second) {
        float dir[3];
        directionTo(second, dir);
        const float p =
            std::clamp(Doppler(dir, second->position, g_lastSecond, &g_haveLastSecond), 0.1f, 2.0f);
        if (!g_loopSound)
            g_loopSound = SoundPlay(75, p, 0x10000, PanOf(dir, right), 0);
        else
            SoundChange(g_loopSound, p, 0x10000, PanOf(dir, right));
    } else {
        StopSound(&g_loopSound);
        g_haveLastSecond = false;
    }
    const float level = g_CutFade * share;
    if (scene == kTrademarkScene) {
        const float rise = frame < 60.0f ? 0.0f : frame >= 90.0f ? 1.0f : std::floor(frame - 60.0f) / 29.0f;
        KeepPlaying(&g_trademarkSound, 102, static_cast<int32_t>(65536.0f * rise * level));
    } else {
        StopSound(&g_trademarkSound);
    }
    if (scene == kOpeningScene) {
        KeepPlaying(&g_openingSounds[0], 99, static_cast<int32_t>(50000.0f * level));
        KeepPlaying(&g_openingSounds[1], 105, static_cast<int32_t>(50000.0f * level));
    } else {
        StopSound(&g_openingSounds[0]);
        StopSound(&g_openingSounds[1]);
    }
}

AnimInstance* CutSceneInstance()
{
    return Instance(g_CutCurrent);
}

float CutSceneLength()
{
    const AnimInstance* a = CutSceneInstance();
    return a && a->data ? static_cast<float>(a->keyCount) : 0.0f;
}

void CutSceneLoaderThread(TaskRecord*)
{
    SceneRebindResources();
    g_CutLoaded = 1;
    OSDestroyThread(&g_loaderThread);
}

uint32_t CutSceneHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t)
{
    switch (message) {
    case kPageCreate:
        CutSceneCreate();
        return 0;
    case kPageDestroy:
        CutSceneDestroy();
        return 0;
    case kPageUpdate:
        CutSceneUpdate(static_cast<uint32_t>(arg));
        return 0;
    case kPageConfirm:
        CutSceneConfirm();
        return 0;
    case kPageLayout:
        if (arg)
            reinterpret_cast<MenuRingLayout*>(arg)->segmentsWanted = 40;
        return 0;
    case kPageAnimate:
        if (arg)
            CutSceneAnimate(reinterpret_cast<MenuRingMotion*>(arg));
        return 1;
    case kPageBackdrop:
        if (arg)
            *reinterpret_cast<int32_t*>(arg) = 0;
        return 0;
    case kPageRingSettings:
        if (arg)
            CutSceneRingSettings(reinterpret_cast<MenuRingSettings*>(arg));
        return 0;
    case kPageIdle:
        return static_cast<uint32_t>(-1);
    case kPageNoGlint:
        return 1;
    case kPageNoScene:
        return Steady() ? 1 : 0;
    case kPageDraw:
        // A page whose ring has no picture never reaches the ring's hooks:
        // the scene is drawn here instead.
        if (!page->ring.list)
            CutSceneDraw(kPageNoRing);
        return 0;
    case kPageAfterRingMatrix:
    case kPageNoRing:
        CutSceneDraw(message);
        return 1;
    default:
        return 0;
    }
}

void StartCutScene(int32_t mode)
{
    DebugPrintf("cut-scene %d\n", mode);
    g_CutMode = mode;
    g_CutLoaded = 0;
    uint32_t back = 0;
    switch (mode) {
    case 0:
    case 1:
        g_CutSceneSet = kSceneFirstCut;
        g_CutStep = &kSteps[kOpening];
        break;
    case 5:
        g_CutSceneSet = kSceneLastCut;
        g_CutStep = &kSteps[kSeriesLost];
        break;
    case 6:
    case 7:
        g_CutSceneSet = kSceneFirstCut + 1;
        g_CutStep = &kSteps[mode == 6 ? kSeriesWon : kTournamentWon];
        // The winner's controller drives the menus until the screen closes.
        if (g_ResultsCharacterPort >= 0 && g_ResultsCharacterPort < kMenuPads)
            g_MenuPadOwner = g_ResultsCharacterPort;
        break;
    default:
        // Modes 2 and 3 have no caller; they play as 4.
        g_CutSceneSet = kSceneFirstCut;
        g_CutStep = &kSteps[kMain];
        SetMusicFadeRates(15, 0);
        RequestMusic(kCutTune);
        back = 1;
        break;
    }
    g_CutMusic = mode == 0 || mode == 1 ? -1 : 1;
    g_AttractRuns = mode == 1 ? g_AttractRuns + 1 : 0;
    OpenMenuPage(&CutScenePage, back);
}

void LeaveCutScene()
{
    OpenMenuPage(&MainMenuPage, 0);
}
