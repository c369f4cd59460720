/*
 * Draws the race screen's texts and the pause overlay, and prepares the caption data they read.
 * KeepRaceTexts copies the race's texts out of the bank into fixed buffers that Text looks up by
 * id. SplitCaptionLines turns a caption text into g_CaptionLines, which DrawCaptions then reads
 * pair by pair from frame 780 on. The finish, score and wrong-way captions each print between
 * BeginText and EndText on the shared display list, and the wrong-way caption keeps a per-player
 * fade across frames. DrawScreenOverlay flies a disc and two cross-fading pause pages in from the
 * eye through g_ScreenPerspective, which BuildScreenPerspective fills on first use.
 */
#include "present/hud/hud_captions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "common/float_matrix.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "frontend/cut_scene.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "present/frame/screen_overlays.h"
#include "present/hud/hud_elements.h"
#include "present/hud/hud_layout.h"
#include "present/hud/hud_primitives.h"
#include "present/text/event_caption.h"
#include "present/text/text_printer.h"
#include "present/text/text_strings.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/challenge_mode.h"
#include "race/game_manager.h"
#include "race/race_thread.h"
#include "race/track_tracker.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "sound/pc_sound.h"

// Allocated from the arena by SplitCaptionLines. Each entry points into one arena copy of the
// source or at g_emptyText, and the array stays null when a split fails or finds nothing.
uint16_t** g_CaptionLines = nullptr;
// The entry count less one, which is the last valid index; DrawCaptions checks its pair and
// look-ahead reads against it.
int32_t g_CaptionLineCount = 0;
// Indexed by the bike's position in g_Bikes, only for the first g_NumPlayers bikes.
int32_t g_WrongWayFade[4];
// Filled once by BuildScreenPerspective; the badge and the pause overlay both load it as their
// projection.
CONSOLE_STATIC Mtx g_ScreenPerspective;

namespace {

enum RaceTextId : uint32_t {
    kTextPauseHeading = 200,
    kTextConfirmHeading = 201,
    kTextFinished = 203,
    kTextModeBanner = 204,
    kTextPauseQuit = 205,
    kTextConfirmNo = 186,
    kTextPauseResume = 239,
    kTextChallengeHit = 317,
    kTextChallengeWave = 318,
    kTextWrongWay = 319,
    kTextConfirmYes = 320,
};

// Captions begin 780 frames in, and each pair holds for 150 frames.
constexpr int32_t kCaptionStart = 780;
constexpr int32_t kCaptionPeriod = 150;

// Shared empty string, returned for unknown text ids and used as the empty caption entry.
CONSOLE_STATIC uint16_t g_emptyText[1] = {0};

// The texts a race shows, copied out of the front end's text bank before the
// race takes the memory the bank lives in.
constexpr uint32_t kRaceTextIds[] = {200, 201, 202, 239, 205, 209, 320, 186, 102, 203, 317, 318, 204, 319};
// Each kept text is copied with at most 96 units.
constexpr uint32_t kRaceTextUnits = 96;
CONSOLE_STATIC uint16_t g_raceTexts[std::size(kRaceTextIds)][kRaceTextUnits];

// A linear search of kRaceTextIds. An id not in that list yields the empty string, so a missing
// text draws nothing.
const uint16_t* Text(uint32_t id)
{
    for (size_t i = 0; i < std::size(kRaceTextIds); ++i)
        if (kRaceTextIds[i] == id)
            return g_raceTexts[i];
    return g_emptyText;
}

// The text printer takes the address of g_DisplayListPtr, so its writes move the shared list
// pointer on.
GbiCommand** List()
{
    return &g_DisplayListPtr;
}

// Where a caption of `text` ends: the terminator or the closing newline.
struct Caption {
    uint16_t* start;
    uint16_t* end;        // its closing newline, or the terminator
    uint16_t* lastBreak;  // its last inner newline, or null
    // The number of inner newlines.
    int32_t breaks;
};

// Stops at the first newline followed by another newline or by the end. For example, "A\nB\n\nC"
// gives a caption "A\nB" with one break at the first newline and its end at the second.
Caption NextCaption(uint16_t* p)
{
    Caption c = {p, p, nullptr, 0};
    for (; *c.end != 0; ++c.end) {
        if (*c.end != '\n')
            continue;
        if (c.end[1] == '\n' || c.end[1] == 0)
            break;
        c.lastBreak = c.end;
        ++c.breaks;
    }
    return c;
}

int32_t EntriesOf(const Caption& c)
{
    // One or no inner break gives a pair of entries. Two or more give four entries: the head and
    // the last line, with two empty entries between them.
    return c.breaks < 2 ? 2 : 4;
}

// Turns each '+' into a space in place; a null or empty text is left as it is.
void Spaces(uint16_t* text)
{
    for (; text && *text; ++text)
        if (*text == '+')
            *text = ' ';
}

}  // namespace

// Works in two passes over a private arena copy. The first pass only counts entries, so the
// pointer array can be allocated at its exact size. The second pass cuts the copy into strings by
// writing terminators over newlines. For example, "Hello\nWorld\n\nBye" gives the entries "Hello",
// "World", "Bye", "" and a stored count of 3.
void SplitCaptionLines(const uint16_t* source)
{
    // Reset first, so a null source or a failed allocation leaves no entries behind from an
    // earlier split.
    g_CaptionLines = nullptr;
    g_CaptionLineCount = 0;
    if (source == nullptr)
        return;
    const uint32_t units = TextLength16(source);
    // Room for every unit plus the terminator, at two bytes each.
    auto* text = static_cast<uint16_t*>(ArenaAlloc(units * 2 + 2));
    if (text == nullptr)
        return;
    CopyText16(text, source, units + 1);
    int32_t count = 0;
    for (uint16_t* p = text; *p != 0;) {
        const Caption c = NextCaption(p);
        count += EntriesOf(c);
        // Steps past the closing newline unless the caption ended at the terminator; the loop
        // below then skips any further blank lines between captions.
        p = *c.end ? c.end + 1 : c.end;
        while (*p == '\n')
            ++p;
    }
    if (count == 0)
        return;
    g_CaptionLines = static_cast<uint16_t**>(ArenaAlloc(static_cast<uint32_t>(count) * sizeof(uint16_t*)));
    if (g_CaptionLines == nullptr)
        return;
    int32_t n = 0;
    for (uint16_t* p = text; *p != 0;) {
        const Caption c = NextCaption(p);
        // Taken before the terminator is written, because writing it makes *c.end zero.
        uint16_t* next = *c.end ? c.end + 1 : c.end;
        *c.end = 0;
        // mended: a one-line caption has no inner break to split at; it is
        // shown as its line with an empty second line.
        uint16_t* last = g_emptyText;
        if (c.lastBreak != nullptr) {
            *c.lastBreak = 0;
            last = c.lastBreak + 1;
        }
        if (EntriesOf(c) == 2) {
            g_CaptionLines[n++] = c.start;
            g_CaptionLines[n++] = last;
        } else {
            g_CaptionLines[n++] = c.start;
            g_CaptionLines[n++] = g_emptyText;
            g_CaptionLines[n++] = g_emptyText;
            g_CaptionLines[n++] = last;
        }
        p = next;
        while (*p == '\n')
            ++p;
    }
    for (int32_t i = 0; i < n; ++i)
        if (g_CaptionLines[i] != g_emptyText)
            Spaces(g_CaptionLines[i]);
    g_CaptionLineCount = count - 1;
}

void KeepRaceTexts()
{
    for (size_t i = 0; i < std::size(kRaceTextIds); ++i) {
        const uint16_t* text = GetText(kRaceTextIds[i]);
        // A null text from the bank is kept as an empty string.
        CopyText16(g_raceTexts[i], text != nullptr ? text : g_emptyText, kRaceTextUnits);
    }
}

void SplitCaptionText()
{
    SplitCaptionLines(g_TimedCaptionText);
}

void DrawCaptions()
{
    BeginText(List());
    SetGlyphBatching(0);
    // The demo races take turns: two of every nine show the captions, the
    // others the banner.
    const uint32_t seq = g_AttractRuns % 9;
    if (seq != 1 && seq != 7) {
        // The environment colour pulses between 127 and 255, with one cycle taking about 75
        // frames.
        const auto pulse =
            static_cast<int32_t>(std::sin(static_cast<float>(g_FrameCounter) / 12.0f) * 64.0f + 191.0f);
        AppendGbi(dl::SetEnvColor(static_cast<uint32_t>(pulse) & 0xFF));
        PrintText(List(), "/mzcrs", 0, 16, 0xC0C0C0u, 0, 220, 320, 1, Text(kTextModeBanner));
        EndText(List());
        return;
    }
    // n is the pair index and p is the number of frames into that pair. For example, frame 1000
    // gives n 1 and p 70.
    int32_t n = (g_FrameCounter - kCaptionStart) / kCaptionPeriod;
    const int32_t p = (g_FrameCounter - kCaptionStart) % kCaptionPeriod;
    // The frame test is needed because division truncates toward zero: at frame 700, -80 / 150
    // gives n 0, so pair 0 would otherwise show early.
    if (g_FrameCounter < kCaptionStart || n >= g_CaptionLineCount / 2 || g_CaptionLines == nullptr) {
        EndText(List());
        return;
    }
    uint16_t* a = g_CaptionLines[2 * n];
    uint16_t* b = g_CaptionLines[2 * n + 1];
    // An empty entry marks the four-entry layout. The pair (head, empty) fades in over its period.
    // The pair (empty, last) steps n back to the previous pair and fades out. The head and the
    // last line therefore stay on screen together for two periods.
    if (*a == 0 || *b == 0) {
        int32_t level = p * 255 / kCaptionPeriod;
        if (*a == 0) {
            n -= 1;
            level = 255 - level;
        }
        // The stored count is the last valid index, so this test keeps entry 2n+3, the last line,
        // in range.
        if (n >= 0 && 2 * n + 3 <= g_CaptionLineCount) {
            // Alpha is level times 16, so it is full once level reaches 16. Fading in, p 10 gives
            // level 17 and full alpha; fading out, alpha drops only from p 141. The visible fades
            // therefore last about ten frames at each end.
            const int32_t alpha = std::min(level * 16, 255);
            PrintText(List(), "/mclzprszprs", 0, 0xC0C0C0u, alpha, 15, -1, 160, 48, 1, 1,
                      g_CaptionLines[2 * n + 3], 12, -1, 160, 96, 1, 240, g_CaptionLines[2 * n]);
        }
    } else {
        // The level ramps from 0 to 255 over the first 60 frames, holds, and falls back to 0 over
        // the last 30 (p 121..149).
        int32_t level = 255;
        if (p < 60)
            level = p * 255 / 60;
        else if (p > 120)
            level = (150 - p) * 255 / 30;
        int32_t alpha1 = level, alpha2 = level, offset1 = 0, offset2 = 0;
        // During the ramp the first line leads: q is level scaled by 4/3, and the second line
        // starts 85 later. At p 30, level 127 gives alpha1 169 with offset -9 and alpha2 84 with
        // offset 76. The two lines close in on x 160 from opposite sides, starting from offsets of
        // ±253 at p 0.
        if (p < 60) {
            const int32_t q = level * 4 / 3;
            alpha1 = std::clamp(q, 0, 255);
            offset1 = (alpha1 - 255) * (255 - alpha1) * (255 - alpha1) / 65536;
            alpha2 = std::clamp(q - 85, 0, 255);
            offset2 = (255 - alpha2) * (255 - alpha2) * (255 - alpha2) / 65536;
        }
        PrintText(List(), "/mzc", 0, 16, 0xC0C0C0u);
        // A line whose alpha is 8 or below is not printed.
        if (alpha1 > 8)
            PrintText(List(), "lrs", alpha1, 160 + offset1, 180, 1, 1, a);
        if (alpha2 > 8)
            PrintText(List(), "lrs", alpha2, 160 + offset2, 208, 1, 1, b);
    }
    EndText(List());
}

void FinishCaptionCentre(int32_t x, int32_t y, int32_t w, int32_t h, int32_t* cx, int32_t* cy)
{
    // Clips the view to the 16..304 by 12..228 band and takes the centre; for example, a view at
    // 0,0 sized 160 × 120 gives 88,66.
    const int32_t left = std::max(x, 16), right = std::min(x + w, 304);
    const int32_t top = std::max(y, 12), bottom = std::min(y + h, 228);
    *cx = (left + right) / 2;
    *cy = (top + bottom) / 2;
}

void DrawFinishCaption(const HudView* view)
{
    int32_t cx = 0, cy = 0;
    FinishCaptionCentre(view->x, view->y, view->width, view->height, &cx, &cy);
    BeginText(List());
    SetGlyphBatching(0);
    PrintText(List(), "/mzcrs", 0, 16, 0xFFFFFFu, cx, cy, 1, 1, Text(kTextFinished));
    EndText(List());
}

void DrawScoreCaption(int32_t x, int32_t y)
{
    // The two flash values. Once the second one is positive, it takes over with its own text and
    // colour.
    const int32_t first = g_ChallengeFlash[0], second = g_ChallengeFlash[1];
    if (first < 1 && second < 1)
        return;
    BeginText(List());
    SetGlyphBatching(0);
    if (second < 1)
        PrintText(List(), "/mzclrs", 0, 16, 0x40FF40u, first, x - 10, y, 20, 20, Text(kTextChallengeHit));
    else
        PrintText(List(), "/mzclrs", 0, 16, 0xFF8050u, second, x - 10, y, 20, 20, Text(kTextChallengeWave));
    EndText(List());
}

int32_t StepWrongWayFade(int32_t fade, bool wrong)
{
    // The fade rises 24 per frame and falls 16 per frame, so it goes from 0 to 255 in 11 frames
    // and back to 0 in 16.
    return wrong ? std::min(fade + 24, 255) : std::max(fade - 16, 0);
}

void DrawWrongWayWarning(BikeRecord* bike, int32_t x, int32_t y)
{
    // The bike's index in g_Bikes. Bikes beyond the first g_NumPlayers, or beyond 4, get no
    // warning.
    const int32_t player = static_cast<int32_t>(bike - g_Bikes);
    if (player < 0 || player >= 4 || player >= g_NumPlayers)
        return;
    int32_t& fade = g_WrongWayFade[player];
    // Before the captions' start frame, the fade is held at 0.
    if (g_FrameCounter < kCaptionStart)
        fade = 0;
    // The bike counts as wrong-way only when its camera is not forced, at least one tracker lane
    // is tracked, and it faces against every tracked lane's forward direction, meaning every dot
    // product is below 0.
    bool wrong = bike->forcedCamera == 0;
    const TrackTracker& t = bike->tracker;
    bool tracked = false;
    for (int lane = 0; lane < 2; ++lane) {
        if (t.node[lane] < 0)
            continue;
        tracked = true;
        if (Dot3(bike->forward, t.forward[lane]) >= 0.0f)
            wrong = false;
    }
    fade = StepWrongWayFade(fade, wrong && tracked);
    if (fade <= 8)
        return;
    const auto pulse =
        static_cast<int32_t>(std::sin(static_cast<float>(g_FrameCounter) / 8.0f) * 96.0f + 159.0f);
    // The pulse runs from 63 to 255 and is scaled by both fades; for example, pulse 255 with fade
    // 128 and HUD fade 255 gives alpha 128.
    const int32_t alpha = pulse * fade / 255 * static_cast<int32_t>(g_HudFade) / 255;
    if (alpha <= 8)
        return;
    // The glyphs lie at the depth the screen projection gives them; the
    // text printer's render mode does not compare depth, so the rider the
    // view follows cannot cut letters out of the warning.
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
    BeginText(List());
    SetGlyphBatching(0);
    PrintText(List(), "/mzclrs", 0, 20, 0x4040FFu, alpha, x, y, 1, 1, Text(kTextWrongWay));
    EndText(List());
    // Premultiply is switched back off and opaque back on after the text.
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
    AppendGbi(dl::RenderPreset(kPresetOpaque, 1));
}

uint32_t PauseOptionColour(int32_t h)
{
    // h 0 gives 0xA9A9AA and h 255 gives 0xFEFE00: red falls from 170 to 0 while green and blue
    // rise from 169 to 254.
    const auto red = static_cast<uint32_t>(170 - 2 * h / 3);
    const auto gb = static_cast<uint32_t>(169 + h / 3);
    return red | gb << 8 | gb << 16;
}

void BuildScreenPerspective()
{
    static bool built = false;
    if (built)
        return;
    built = true;
    // The eye 406 units before the design screen, which maps 1:1; depth from
    // 10 to 2000 units from the eye.
    constexpr float kEye = 406.0f, kNear = 10.0f, kFar = 2000.0f;
    constexpr float a = (kFar + kNear) / ((kFar - kNear) * kEye);
    Mtx& m = g_ScreenPerspective;
    std::fill(std::begin(m.m), std::end(m.m), 0.0f);
    // x/160 - 1 and 1 - y/120 map the 320 × 240 design screen onto -1..1, with y running down the
    // screen. Then w = 1 + z/406, so z 0 is the screen plane at 1:1, and z -203 doubles sizes
    // about the screen centre.
    m.m[0] = 1.0f / 160.0f;
    m.m[5] = -1.0f / 120.0f;
    m.m[10] = a;
    m.m[11] = 1.0f / kEye;
    m.m[12] = -1.0f;
    m.m[13] = 1.0f;
    m.m[14] = a * kEye - 2.0f * kFar * kNear / ((kFar - kNear) * kEye);
    m.m[15] = 1.0f;
}

namespace {

// weight cross-fades the page. The heading's alpha is headingAlpha × weight / 255 and each
// option's is level × weight / 255.
void PausePage(const uint32_t ids[3], int32_t weight, int32_t headingAlpha, int32_t level, float k,
               uint32_t c1, uint32_t c2)
{
    // Rows sit at 120 + offset × k, rounded; at k 1 the heading is at 96 and the options at 130
    // and 154.
    const auto at = [k](float offset) { return static_cast<int32_t>(120.0f + offset * k + 0.5f); };
    PrintText(List(), "/mzclrsclrsclrs", 0, static_cast<int32_t>(16.0f * k + 0.5f), 0xC0C0C0u,
              weight * headingAlpha / 255, 159, at(-24.0f), 2, 2, Text(ids[0]), c1, weight * level / 255, 159,
              at(10.0f), 2, 2, Text(ids[1]), c2, weight * level / 255, 159, at(34.0f), 2, 2, Text(ids[2]));
}

}  // namespace

void DrawScreenOverlay()
{
    const int32_t level = std::clamp(g_ScreenOverlayLevel, 0, 255);
    // Sound is stopped on every frame the race is paused, not only when the pause begins.
    if (g_RacePaused)
        PCSoundStopAll();
    auto* v = static_cast<Vtx*>(FramePoolTake(25 * sizeof(Vtx)));
    Mtx* slot = TakeMatrixSlot();
    // If the frame pool, the matrix slots or the list room run out, the whole overlay is skipped
    // for this frame.
    if (v == nullptr || slot == nullptr || !FrameListHasRoom(40))
        return;
    BuildScreenPerspective();
    constexpr float kTwoPi = 6.28318530718f;
    // 24 rim vertices on a radius-64 circle around the origin; v[24] is the fan's centre.
    for (int i = 0; i < 24; ++i) {
        const float a = kTwoPi * static_cast<float>(i) / 24.0f;
        v[i] = {static_cast<int16_t>(64.0f * std::cos(a)),
                static_cast<int16_t>(64.0f * std::sin(a)),
                0,
                0,
                0,
                0,
                {{0, 64, 96, 255}}};
    }
    const uint32_t r = g_RetraceCount;
    // f rises from 0 to 1 over each 512 retraces. The centre vertex spirals out to radius 56 while
    // turning one radian every 16 retraces. w, a triangle wave clamped to 1 for f 0.25..0.75,
    // brightens its colour; for example, f 0.125 gives w 0.5.
    const float f = static_cast<float>(r & 511) / 511.0f;
    const float w = std::clamp((0.5f - std::fabs(f - 0.5f)) * 4.0f, 0.0f, 1.0f);
    v[24] = {static_cast<int16_t>(56.0f * f * std::cos(static_cast<float>(r) / 16.0f)),
             static_cast<int16_t>(56.0f * f * std::sin(static_cast<float>(r) / 16.0f)),
             0,
             0,
             0,
             0,
             {{static_cast<uint8_t>(128.0f * w), static_cast<uint8_t>(96.0f * w + 64.0f),
               static_cast<uint8_t>(64.0f * w + 96.0f), 255}}};

    // mended: with the level itself as t the fully shown menu sat 18 times
    // too large and off the screen; the disc and texts now fly in from the
    // eye and come to rest on the screen plane at full level.
    const float t = static_cast<float>(255 - level) / 255.0f;
    // Squaring t eases the motion. Level 255 gives z 0, resting on the screen plane; level 0 gives
    // z 1, which is 384 units toward the eye.
    const float z = t * t;
    MatPosition(slot, -60.0f * z, 0.0f, 0.0f, 1.0f, 160.0f, 120.0f, -384.0f * z);
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetOtherModeH(kModeCycleType, 0));
    AppendGbi(dl::ClearGeometryMode(0x00033000));
    AppendGbi(dl::Matrix(console::ToConsole(&g_ScreenPerspective), kMtxProjection | kMtxLoad));
    AppendGbi(dl::Matrix(console::ToConsole(slot), kMtxLoad));
    AppendGbi(dl::RenderMode(0x005041C8));
    AppendGbi(dl::RenderPreset(kPresetAlphaAsFog, 0));
    AppendGbi(dl::RenderPreset(kPresetConstantAlpha, static_cast<uint32_t>(3 * level / 4)));
    AppendGbi(dl::NoTexture(true));
    AppendGbi(dl::SetPrimColor(HudColour(0x004060, static_cast<uint32_t>(3 * level / 4))));
    AppendGbi(dl::Vertices(console::ToConsole(v), 25));
    // Twelve Tri2 commands make 24 triangles around v[24], and the last pair wraps back to vertex
    // 0.
    for (uint32_t i = 0; i < 24; i += 2)
        AppendGbi(dl::Tri2(24, i, i + 1, 24, i + 1, (i + 2) % 24));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
    AppendGbi(dl::RenderPreset(kPresetOpaque, 1));
    AppendGbi(dl::NoTexture(false));

    // k = 406 / (406 - 384z) is the magnification at the disc's depth, so the text grows and
    // spreads with the disc: 1 at z 0 and about 18.5 at z 1.
    const float k = -406.0f / (384.0f * z - 406.0f);
    // The texts appear only from level 132, where heading is 9, and the heading reaches full alpha
    // at level 255.
    const int32_t heading = 2 * level - 255;
    if (heading < 9)
        return;
    const int32_t cursor = g_PauseSelShown;
    const int32_t page = std::clamp(g_PauseConfirmShown, 0, 255);
    // Cursor 0 lights the first option fully and leaves the second at h 0; cursor 255 does the
    // reverse.
    const uint32_t c1 = PauseOptionColour(std::clamp(255 - cursor, 0, 255));
    const uint32_t c2 = PauseOptionColour(std::clamp(255 - std::abs(cursor - 255), 0, 255));
    BeginText(List());
    SetGlyphBatching(0);
    constexpr uint32_t kFirstPage[3] = {kTextPauseHeading, kTextPauseResume, kTextPauseQuit};
    constexpr uint32_t kSecondPage[3] = {kTextConfirmHeading, kTextConfirmYes, kTextConfirmNo};
    // page blends the two pages. While it lies between 0 and 255 both pages are drawn, the first
    // weighted by 255 - page and the second by page.
    if (page < 255)
        PausePage(kFirstPage, 255 - page, heading, level, k, c1, c2);
    if (page > 0)
        PausePage(kSecondPage, page, heading, level, k, c1, c2);
    EndText(List());
}
