/*
 * Builds and draws the event caption shown as a race starts: track name and subtitle, a picture,
 * series round icons, a per-mode panel and ruled decorations. PrepareEventCaptionTexts must run
 * first: it sets up a private arena above the main arena's end, allocates the quad batch and the
 * slot array from it, and fills the slots with copied texts and unpacked sprite banks.
 * DrawEventCaption then runs once per tick, reading those slots. It fades everything in and out,
 * slides the title in from the left, and appends everything to the frame's current display list.
 */
#include "present/text/event_caption.h"

#include <cmath>

#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/packed_directory.h"
#include "frontend/game_data.h"
#include "frontend/quad_batch.h"
#include "frontend/series_tables.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "present/text/overlay_matrices.h"
#include "present/text/sprites.h"
#include "present/text/text_printer.h"
#include "present/text/text_strings.h"
#include "race/game_manager.h"
#include "render/gbi_builders.h"

// Slot array of console addresses, one per caption text or bank; 0 marks an empty slot.
uint32_t* g_CaptionTexts = nullptr;
// Set only in mode 14: the three timed texts joined into one arena copy; null otherwise.
uint16_t* g_TimedCaptionText = nullptr;

namespace {

// Text id of each track's name. For the first kTextsWithSubtitles tracks, the three ids after it
// are the subtitle variants.
constexpr uint32_t kTrackNameIds[kCaptionTracks] = {241, 245, 269, 273, 277, 281, 253, 257, 261, 265,
                                                    285, 289, 249, 2,   3,   4,   5,   6,   7};
// Packed-directory entry of each track's picture.
constexpr uint32_t kPictureEntries[kCaptionTracks] = {150, 151, 163, 164, 165, 166, 159, 160, 161, 162,
                                                      167, 168, 158, 152, 153, 154, 155, 156, 157};
// Icon frame per track. The frame after it is drawn for rounds not yet reached.
constexpr uint32_t kRoundIconFrames[13] = {2, 0, 14, 18, 10, 12, 4, 6, 8, 16, 20, 22, 24};
// The twelve tracks mode 10 runs, in order.
constexpr int8_t kFixedRounds[12] = {0, 8, 2, 9, 3, 6, 11, 4, 1, 5, 7, 10};
constexpr uint32_t kRoundIconEntry = 171;
constexpr uint32_t kTimedCaptionIds[3] = {88, 89, 91};
constexpr int kTextsWithSubtitles = 13;
// The picture's scales: a 98-texel frame stretched over 320 x 240.
constexpr uint32_t kPictureScaleX = 213995;
constexpr uint32_t kPictureScaleY = 160496;
// Format texts and names are cut to these before formatting, so that the
// formatted text always fits its buffer.
constexpr uint32_t kFormatUnits = 128;
constexpr uint32_t kArgumentUnits = 32;
// 128 + 64 * 32 = 2176 units: the cut format, with each two of its units counted as a whole
// argument.
constexpr uint32_t kFormattedUnits = kFormatUnits + kFormatUnits / 2 * kArgumentUnits;

// The captions' own arena above the main arena's end: next free byte and
// bytes left; set up again by every PrepareEventCaptionTexts.
struct CaptionArena {
    uint8_t* next = nullptr;
    uint32_t left = 0;
};
CaptionArena g_CaptionArena;
// A bank with null data is skipped when drawing; both banks are emptied at every prepare.
SpriteBank g_Picture{};
SpriteBank g_RoundIcons{};

// Called at the head of every caption draw, so the caption's modes do not depend on what the race
// frame left set. It ends with End, returning to the calling list.
CONSOLE_STATIC GbiCommand g_CaptionSetupDL[29] = {
    dl::PipeSync(),
    dl::SetScissor(0, 0, 1280, 960),
    dl::SetOtherModeH(kModeCycleType, kCycleOne),
    dl::SetOtherModeH(kModePipeline, 0x00800000),
    dl::SetOtherModeH(kModeTextureLod, 0),
    dl::SetOtherModeH(kModeTlut, 0x8000),
    dl::SetOtherModeH(kModeTextureDetail, 0),
    dl::SetOtherModeH(kModeTexturePersp, 0x80000),
    dl::SetTileSize(0, 0, 0, 0, 0),
    dl::SetTileSize(1, 0, 0, 0, 0),
    dl::SetTile(0),
    dl::SetTile(1),
    dl::SetOtherModeH(kModeTextureFilter, 0x2000),
    dl::SetOtherModeH(kModeTextureConvert, 0xC00),
    dl::SetOtherModeH(kModeColourKey, 0),
    dl::SetOtherModeL(kModeAlphaCompare, 0),
    dl::SetOtherModeL(kModeDepthSource, 0),
    dl::RenderMode(0x0F0A4000),
    dl::Noop(),
    dl::SetOtherModeH(kModeColourDither, 0),
    dl::SetOtherModeH(kModeAlphaDither, 0x20),
    dl::Texture(0xFFFF, 0xFFFF),
    dl::ClearGeometryMode(0xFFFFFFFF),
    dl::SetGeometryMode(0x00802207),
    dl::ClipRatio(kClipNegX, 1),
    dl::ClipRatio(kClipNegY, 1),
    dl::ClipRatio(kClipPosX, 0xFFFF),
    dl::ClipRatio(kClipPosY, 0xFFFF),
    dl::End(),
};

// All caption drawing appends to the frame's current list pointer.
GbiCommand** Dl()
{
    return &g_DisplayListPtr;
}

// Every slot reads as null before the array exists; the slot index is not range-checked.
const uint16_t* Slot(int slot)
{
    return g_CaptionTexts ? console::ToHostAs<const uint16_t>(g_CaptionTexts[slot]) : nullptr;
}

// A null pointer is stored as 0. Callers must have the slot array allocated.
void SetSlot(int slot, const void* data)
{
    g_CaptionTexts[slot] = data ? console::ToConsole(data) : 0;
}

// Line feeds and carriage returns become spaces, so a name prints on one line; null text is left
// alone.
void Flatten(uint16_t* text)
{
    for (uint32_t i = 0; text && text[i] != 0; ++i)
        if (text[i] == 10 || text[i] == 13)
            text[i] = ' ';
}

// Swaps from both ends inward: "abc" swaps its first and last unit and stops. Texts of zero or one
// unit stay as they are.
void Reverse(uint16_t* text)
{
    for (uint32_t i = 0, j = TextLength16(text); j > i + 1; ++i, --j) {
        const uint16_t t = text[i];
        text[i] = text[j - 1];
        text[j - 1] = t;
    }
}

// A zero size, a full arena or a failed unpack gives an empty bank. The arena bytes taken before a
// failed unpack are not returned.
SpriteBank UnpackBank(uint32_t entry)
{
    const uint32_t size = PackedEntrySize(entry);
    auto* data = size ? static_cast<uint8_t*>(CaptionArenaAlloc(size)) : nullptr;
    if (!data || !PackedEntryUnpack(entry, data))
        return {};
    return {data, size};
}

// A lone terminator, used where a slot must hold some text; null when the arena is full.
uint16_t* EmptyCaptionText()
{
    auto* text = static_cast<uint16_t*>(CaptionArenaAlloc(2));
    if (text)
        text[0] = 0;
    return text;
}

// Each byte is sign-extended, so byte 0xE9 becomes unit 0xFFE9. At most capacity - 1 units are
// copied before the terminator, and a null name gives empty text.
void Widen(uint16_t* out, const char* name, uint32_t capacity)
{
    uint32_t n = 0;
    for (; name && n + 1 < capacity && name[n] != 0; ++n)
        out[n] = static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(name[n])));
    out[n] = 0;
}

// FormatText2 with the format and arguments cut to sizes whose result fits
// `out` (kFormattedUnits).
const uint16_t* FormatBounded(uint16_t* out, const uint16_t* format, const uint16_t* a1, const uint16_t* a2)
{
    // Copies cut to kFormatUnits and kArgumentUnits units, so that the formatted result stays
    // within kFormattedUnits.
    uint16_t f[kFormatUnits], x[kArgumentUnits], y[kArgumentUnits];
    CopyText16(f, format, kFormatUnits);
    CopyText16(x, a1, kArgumentUnits);
    CopyText16(y, a2, kArgumentUnits);
    return FormatText2(out, f, x, y);
}

// An out-of-range racer or an empty profile slot gives the empty name.
const char* ProfileName(int32_t racer)
{
    const ProfileRecord* p = racer >= 0 && racer < kRacerSlots ? g_RacerProfiles[racer] : nullptr;
    return p ? p->name : "";
}

// The racer index is not checked; it is called only with racers 0 and 1.
int32_t ProfileBike(int32_t racer)
{
    const ProfileRecord* p = g_RacerProfiles[racer];
    return p ? p->bikeChoice % kBikeModels : 0;
}

void Preset(uint32_t preset, bool on)
{
    AppendGbi(Dl(), dl::RenderPreset(preset, on ? 1 : 0));
}

void DrawPicture(int32_t f)
{
    if (!g_Picture.data)
        return;
    GbiCommand** dl = Dl();
    BeginSprites(dl);
    AppendGbi(dl, dl::RenderMode(0x0F0A4000));
    // The picture is dimmed to a third of the fade: at fade 255 it is drawn at grey 85, at full
    // alpha.
    const auto grey = static_cast<uint32_t>(f / 3);
    AppendGbi(dl, dl::SetPrimColor(grey << 24 | grey << 16 | grey << 8 | 255));
    Preset(5, false);
    Preset(4, true);
    Preset(2, false);
    Preset(6, false);
    Preset(1, true);
    DrawSpriteEx(dl, &g_Picture, 0, 0, 0, kPictureScaleX, kPictureScaleY);
    EndSprites(dl);
}

// The rounds of the series (or the fixed list of mode 10); their count.
int32_t SeriesRounds(int8_t* rounds)
{
    // Mode 10 copies its fixed list and ignores the series tables.
    if (g_GameMode == 10) {
        for (int32_t i = 0; i < 12; ++i)
            rounds[i] = kFixedRounds[i];
        return 12;
    }
    // mended: a mode without a table was read through a null pointer.
    const SeriesRound* table = GetSeriesTable(g_GameMode);
    int32_t n = 0;
    // A table ends at its first negative track or after twelve entries; a mode without a table has
    // no rounds.
    for (; table && n < 12 && table[n].track >= 0; ++n)
        rounds[n] = table[n].track;
    return n;
}

// Twelve rounds sit in two rows of six, so round 7 lands at x 86, y 192. Eight and four rounds sit
// in one row at y 180, and any other count puts every icon at 0, 0.
void RoundPosition(int32_t i, int32_t n, int32_t* x, int32_t* y)
{
    *x = *y = 0;
    if (n == 12) {
        *x = (i % 6) * 38 + 48;
        *y = (i / 6) * 36 + 156;
    } else if (n == 8) {
        *x = 32 * i + 32;
        *y = 180;
    } else if (n == 4) {
        *x = 40 * i + 84;
        *y = 180;
    }
}

void DrawRoundIcons(int32_t f)
{
    int8_t rounds[12];
    const int32_t n = SeriesRounds(rounds);
    if (n == 0 || !g_RoundIcons.data)
        return;
    GbiCommand** dl = Dl();
    BeginSprites(dl);
    AppendGbi(dl, dl::RenderMode(0x005041C8));
    const auto fa = static_cast<uint32_t>(f);
    for (int32_t i = 0; i < n; ++i) {
        // kRoundIconFrames has 13 entries, so a track outside 0..12 gets no icon.
        if (rounds[i] < 0 || rounds[i] > 12)
            continue;
        uint32_t frame = kRoundIconFrames[rounds[i]];
        // Past rounds are tinted at the fade's alpha. The current round pulses between 95 and 255
        // scaled by the fade: a pulse of 175 at fade 255 gives alpha 175. Later rounds take half
        // alpha and the next frame.
        if (i < g_SeriesRound) {
            AppendGbi(dl, dl::SetPrimColor(0xC0C0C000 | fa));
        } else if (i == g_SeriesRound) {
            const double pulse = std::sin(g_RetraceCount / 7.0) * 80.0 + 175.0;
            AppendGbi(dl, dl::SetPrimColor(0xFFFFFF00 | (static_cast<uint32_t>(f * pulse / 255.0) & 0xFF)));
        } else {
            AppendGbi(dl, dl::SetPrimColor(0xFFFFFF00 | fa / 2));
            ++frame;
        }
        int32_t x, y;
        RoundPosition(i, n, &x, &y);
        // Positions are passed at four times their screen value.
        DrawSprite(dl, &g_RoundIcons, frame, static_cast<int16_t>(4 * x), static_cast<int16_t>(4 * y),
                   0x8000);
        // The sync separates each icon from the next icon's colour change.
        AppendGbi(dl, dl::PipeSync());
    }
    EndSprites(dl);
}

// A time t of 4000 prints 1, 6 and 66, the last being 40 sixtieths as hundredths; a score prints t
// as it is. The name is copied into a zeroed array one longer, so a name that fills the record is
// still terminated.
void DrawRecordPanel(const RecordEntry& record, bool time)
{
    GbiCommand** dl = Dl();
    const uint32_t t = record.time;
    if (time)
        PrintText(dl, "rsbdbibi", 160, 104, 1, 1, Slot(kCaptionRecordLabel), ' ', t / 3600, ':', t / 60 % 60,
                  '.', t % 60 * 100 / 60);
    else
        PrintText(dl, "rsbd", 160, 104, 1, 1, Slot(kCaptionRecordLabel), ' ', t);
    char name[sizeof record.name + 1] = {};
    for (size_t i = 0; i < sizeof record.name; ++i)
        name[i] = record.name[i];
    uint16_t wide[kArgumentUnits], out[kFormattedUnits];
    Widen(wide, name, kArgumentUnits);
    PrintText(dl, "rs", 160, 160, 1, 1, FormatBounded(out, Slot(kCaptionHolderLabel), wide, nullptr));
}

int32_t HumanCount()
{
    // Clamped to 1..kRacerSlots, so no mode loops over zero or too many profiles.
    return g_HumanCount < 1 ? 1 : g_HumanCount > kRacerSlots ? kRacerSlots : g_HumanCount;
}

// For two players this gives x 110 and 210; for three, x 85, 160 and 235.
int32_t PlayerX(int32_t i, int32_t n)
{
    // The modes with names side by side are entered with two players or
    // more; a single one is centred instead of dividing by zero.
    if (n < 2)
        return 160;
    return static_cast<int32_t>(n * (static_cast<double>(i) / (n - 1) - 0.5) * 50 + 160);
}

// d is the qualifying points minus the score. d 9 or more gives 0, 7 or 8 gives 1, 1 to 6 gives 8
// - d (d 3 gives 5), and 0 or less gives 8. The result picks a text at kCaptionStandings + s.
int32_t Standing(int32_t d)
{
    if (d >= 9)
        return 0;
    if (d >= 7)
        return 1;
    return d <= 0 ? 8 : 8 - d;
}

void DrawStandings()
{
    const SeriesRound* table = GetSeriesTable(g_GameMode);
    int8_t rounds[12];
    const int32_t n = SeriesRounds(rounds);
    // Needs a table and a current round inside the series' count.
    if (!table || g_SeriesRound < 0 || g_SeriesRound >= n)
        return;
    GbiCommand** dl = Dl();
    const int32_t players = HumanCount();
    uint16_t out[kFormattedUnits], name[kArgumentUnits];
    for (int32_t i = 0; i < players; ++i) {
        const ProfileRecord* p = g_RacerProfiles[i];
        const int32_t score = p ? static_cast<int32_t>(p->word0) : 0;
        const int32_t s = Standing(table[g_SeriesRound].qualifyingPoints - score);
        Widen(name, ProfileName(i), kArgumentUnits);
        // Unless there are exactly two players, only player 0's standing is printed, once, at y
        // 110.
        if (players != 2) {
            if (i == 0)
                PrintText(
                    dl, "rs", 160, 110, 1, 1,
                    FormatBounded(out, Slot(kCaptionStandingOne), Slot(kCaptionStandings + s), nullptr));
            continue;
        }
        PrintText(dl, "r", 160, 96 + 32 * i, 1, 1);
        // With two players, each takes a row 32 units lower. Standing 0 uses the standings text
        // itself as the format, with just the name.
        if (s >= 1)
            PrintText(dl, "s",
                      FormatBounded(out, Slot(kCaptionStandingTwo), name, Slot(kCaptionStandings + s)));
        else
            PrintText(dl, "s", FormatBounded(out, Slot(kCaptionStandings), name, nullptr));
    }
}

void DrawModePanel()
{
    GbiCommand** dl = Dl();
    // Modes 1 and 2 show a record, 3 to 5 the players' names side by side, 6 to 9 the standings,
    // and 10 and 11 the two racers against each other; other modes show no panel.
    switch (g_GameMode) {
    case 1:
        DrawRecordPanel(g_RecordToBeat, true);
        break;
    case 2:
        // The record is read only when the selected track and variant index the record table.
        if (g_SelectedTrack >= 0 && g_SelectedTrack < kRecordTracks && g_TrackVariant >= 0 &&
            g_TrackVariant < kCoursesPerTrack)
            DrawRecordPanel(g_GameData.trackRecords[g_SelectedTrack].scoreRecords[g_TrackVariant], false);
        break;
    case 3:
    case 4:
    case 5:
        for (int32_t i = 0, n = HumanCount(); i < n; ++i)
            PrintText(dl, "zpra", 14, -1, PlayerX(i, n), 180, 1, 240, ProfileName(i));
        break;
    case 6:
    case 7:
    case 8:
    case 9:
        DrawStandings();
        break;
    case 10:
        PrintText(dl, "rhaasasasa", 160, 74, 1, 240, 26, ProfileName(0), " (", Slot(kCaptionRacer0Bike),
                  ")\nvs.\n", Slot(kCaptionRacer1Rider), " (", Slot(kCaptionRacer1Bike), ")");
        break;
    case 11:
        PrintText(dl, "raaa", 160, 120, 1, 1, ProfileName(0), "  vs.  ", ProfileName(1));
        break;
    default:
        break;
    }
}

// A quad batched with a colour for each corner; it reaches the list only at FlushQuadBatch.
void Rule(int16_t x, int16_t y, int16_t w, int16_t h, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3)
{
    BatchQuad(Dl(), x, y, w, h, 0, 0, 0, c0, c1, c2, c3);
}

// A pair of rules fading out from the centre line x 160.
void RulePair(int16_t left, int16_t y, int16_t w, int16_t h, uint32_t a)
{
    // Callers pass left = 160 - w (64 + 96, 104 + 56), so the two halves meet at the centre.
    Rule(left, y, w, h, 0, a, a, 0);
    Rule(160, y, w, h, a, 0, 0, a);
}

void DrawScoreBars(uint32_t a, int32_t f)
{
    const int32_t n = HumanCount();
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i)
        total += g_RacerProfiles[i] ? static_cast<int32_t>(g_RacerProfiles[i]->word0) : 0;
    const auto fa = static_cast<uint32_t>(f) << 24;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t score = g_RacerProfiles[i] ? static_cast<int32_t>(g_RacerProfiles[i]->word0) : 0;
        // A bar's height is the player's percentage of all scores: scores 30 and 10 give heights
        // 75 and 25. With a total of 0, every bar gets 100 / n.
        const auto h = static_cast<int16_t>(total == 0 ? 100 / n : score * 100 / total);
        const auto x = static_cast<int16_t>(PlayerX(i, n));
        Rule(static_cast<int16_t>(x - 32), 191, 32, 3, 0, a, a, 0);
        Rule(x, 191, 32, 3, a, 0, 0, a);
        // Bars stand on y 160 and grow upwards, with a one-unit edge on each side and a cap just
        // above the top.
        const auto top = static_cast<int16_t>(160 - h);
        Rule(static_cast<int16_t>(x - 8), top, 16, h, fa | 0xFFA080, fa | 0xFFA080, 0x800000, 0x800000);
        Rule(static_cast<int16_t>(x - 9), top, 1, h, fa | 0xFFFFFF, fa | 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
        Rule(static_cast<int16_t>(x + 8), top, 1, h, fa | 0xFFFFFF, fa | 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
        Rule(static_cast<int16_t>(x - 9), static_cast<int16_t>(159 - h), 18, 1, fa | 0xFFFFFF, fa | 0xFFFFFF,
             fa | 0xFFFFFF, fa | 0xFFFFFF);
    }
}

void DrawDecorations(int32_t f, int32_t titleWidth, int32_t o)
{
    GbiCommand** dl = Dl();
    // Decorations are white at half the caption's fade alpha.
    const uint32_t a = static_cast<uint32_t>(f / 2) << 24 | 0xFFFFFF;
    // The underline spans the title's printed width less its current slide, never below 0.
    const int32_t underline = titleWidth - o > 0 ? titleWidth - o : 0;
    Rule(1, 36, static_cast<int16_t>(underline), 3, a, 0, 0, a);
    switch (g_GameMode) {
    case 1:
    case 2:
        RulePair(64, 113, 96, 2, a);
        RulePair(104, 169, 56, 3, a);
        break;
    case 3:
    case 4:
    case 5:
        DrawScoreBars(a, f);
        break;
    case 6:
    case 7:
    case 8:
    case 9:
        if (HumanCount() == 1)
            RulePair(64, 119, 96, 3, a);
        break;
    case 11:
        RulePair(64, 129, 96, 3, a);
        break;
    default:
        break;
    }
    // Everything batched above is emitted here, after the text.
    FlushQuadBatch(dl);
}

}  // namespace

void* CaptionArenaAlloc(uint32_t size)
{
    // Requests round up to 16 bytes: 2 gives 16 and 33 gives 48. A request near the top of the
    // range wraps to a smaller value and is refused. Nothing is freed until the next prepare
    // resets the arena.
    const uint32_t rounded = (size + 15u) & ~15u;
    // mended: the arena's bytes left were never checked; a request that does
    // not fit gets nothing.
    if (!g_CaptionArena.next || rounded < size || rounded > g_CaptionArena.left)
        return nullptr;
    void* p = g_CaptionArena.next;
    g_CaptionArena.next += rounded;
    g_CaptionArena.left -= rounded;
    return p;
}

uint16_t* CopyCaptionText(uint32_t id)
{
    const uint16_t* text = GetText(id);
    // One extra unit for the terminator.
    const uint32_t units = TextLength16(text) + 1u;
    auto* copy = static_cast<uint16_t*>(CaptionArenaAlloc(units * 2));
    if (copy)
        CopyText16(copy, text, units);
    return copy;
}

void PrepareEventCaptionTexts()
{
    InitOverlayMatrices();
    // The arena is set up first, since every later allocation here draws on it.
    g_CaptionArena.next = console::ToHostAs<uint8_t>(g_ArenaEnd);
    g_CaptionArena.left = g_CaptionArena.next ? kCaptionArenaSize : 0;
    g_QuadBatchBuffer =
        static_cast<QuadBatchSlot*>(CaptionArenaAlloc(kQuadBatchSlots * sizeof(QuadBatchSlot)));
    g_CaptionTexts = static_cast<uint32_t*>(CaptionArenaAlloc(kCaptionSlots * 4));
    // Both banks are emptied before the early return, so a caption without slots draws no stale
    // sprites.
    g_Picture = g_RoundIcons = SpriteBank{};
    if (!g_CaptionTexts)
        return;
    // Slots are zeroed first, so any not filled below stay empty.
    for (int i = 0; i < kCaptionSlots; ++i)
        g_CaptionTexts[i] = 0;
    for (int t = 0; t < kCaptionTracks; ++t) {
        uint16_t* name = CopyCaptionText(kTrackNameIds[t]);
        Flatten(name);
        SetSlot(t, name);
    }
    const int32_t track = g_SelectedTrack;
    const bool known = track >= 0 && track < kCaptionTracks;
    // A known track's name slot shares the copy already stored at its own index.
    SetSlot(kCaptionTrackName, known ? Slot(track) : EmptyCaptionText());
    uint16_t* subtitle = nullptr;
    if (track >= 0 && track < kTextsWithSubtitles) {
        // Variant v picks the subtitle at id + 1 + v % 3; variants of 3 or more print it reversed,
        // so variant 4 shows id + 2 reversed.
        subtitle = CopyCaptionText(kTrackNameIds[track] + 1 + static_cast<uint32_t>(g_TrackVariant % 3));
        Flatten(subtitle);
        if (g_TrackVariant >= 3)
            Reverse(subtitle);
    }
    SetSlot(kCaptionSubtitle, subtitle ? subtitle : EmptyCaptionText());
    if (known) {
        g_Picture = UnpackBank(kPictureEntries[track]);
        SetSlot(kCaptionPicture, g_Picture.data);
    }
    g_RoundIcons = UnpackBank(kRoundIconEntry);
    SetSlot(kCaptionRoundIcons, g_RoundIcons.data);
    // Six labels fill the slots from kCaptionRecordLabel onwards.
    const uint32_t labels[] = {306, 293, 294, 303, 304, 305};
    for (int i = 0; i < 6; ++i)
        SetSlot(kCaptionRecordLabel + i, CopyCaptionText(labels[i]));
    for (int i = 0; i < 8; ++i)
        SetSlot(29 + i, CopyCaptionText(295 + static_cast<uint32_t>(i)));
    // Bike names start at text 9 and rider names at text 22, offset by the bike choice.
    if (g_GameMode == 10) {
        // mended: racer 0's bike named a text of the next table for the
        // alternative bikes (choices 13 to 25); it is taken modulo 13 like
        // racer 1's.
        SetSlot(kCaptionRacer0Bike, CopyCaptionText(9 + static_cast<uint32_t>(ProfileBike(0))));
        SetSlot(kCaptionRacer1Bike, CopyCaptionText(9 + static_cast<uint32_t>(ProfileBike(1))));
        SetSlot(kCaptionRacer1Rider, CopyCaptionText(22 + static_cast<uint32_t>(ProfileBike(1))));
    }
    g_TimedCaptionText = nullptr;
    if (g_GameMode == 14) {
        // One unit for the terminator plus each text's length, so all three texts fit when
        // appended.
        uint32_t units = 1;
        for (uint32_t id : kTimedCaptionIds)
            units += TextLength16(GetText(id));
        g_TimedCaptionText = static_cast<uint16_t*>(CaptionArenaAlloc(units * 2));
        if (g_TimedCaptionText) {
            g_TimedCaptionText[0] = 0;
            for (uint32_t id : kTimedCaptionIds)
                AppendText16(g_TimedCaptionText, GetText(id), units);
        }
    }
}

// The fade is 0 for ticks 0 to 14, then rises over 60 ticks (tick 45 gives 127). It holds 255 from
// tick 75 to 299, then falls as the caption's remaining ticks run out.
int32_t CaptionFade(int32_t tick)
{
    if (tick < 15)
        return 0;
    if (tick < 75)
        return (tick - 15) * 255 / 60;
    if (tick < 300)
        return 255;
    if (tick < kCaptionTicks)
        return (kCaptionTicks - tick) * 255 / 60;
    return 0;
}

// The slide squares the missing fade: fade 0 gives 254, 127 gives 64, and 255 gives 0. From tick
// 300 on it is 0, so the title fades out without moving.
int32_t CaptionTitleOffset(int32_t tick)
{
    const int32_t f = CaptionFade(tick);
    return tick < 300 ? (255 - f) * (255 - f) / 256 : 0;
}

// Returns 0 once the caption is over, and 1 on every earlier tick, including the invisible ones at
// the start.
int32_t DrawEventCaption(int32_t tick)
{
    if (tick >= kCaptionTicks)
        return 0;
    const int32_t f = CaptionFade(tick);
    if (f < 1 || !g_CaptionTexts)
        return 1;
    const int32_t o = CaptionTitleOffset(tick);
    GbiCommand** dl = Dl();
    AppendGbi(dl, dl::Call(console::ToConsole(g_CaptionSetupDL)));
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_OverlayProjMtx), kMtxProjection | kMtxLoad));
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_OverlayViewMtx), kMtxLoad));
    DrawPicture(f);
    // Round icons show only in modes 6 to 10.
    if (g_GameMode >= 6 && g_GameMode <= 10)
        DrawRoundIcons(f);

    BeginText(dl);
    SetGlyphBatching(0);
    PrintText(dl, "/mzhc", 2, 16, 28, 0xFFFFFFu);
    // The env colour carries the fade for the text.
    AppendGbi(dl, dl::SetEnvColor(static_cast<uint32_t>(f)));
    Preset(11, true);
    int32_t width;
    // The subtitle follows the name after a comma only when it is not empty. The printed width
    // sizes the underline.
    if (TextLength16(Slot(kCaptionSubtitle)) > 0)
        width =
            PrintText(dl, "rsas", 32 - o, 30, 1, 1, Slot(kCaptionTrackName), ", ", Slot(kCaptionSubtitle));
    else
        width = PrintText(dl, "rs", 32 - o, 30, 1, 1, Slot(kCaptionTrackName));
    PrintText(dl, "m", 0);
    DrawModePanel();
    EndText(dl);
    Preset(11, false);
    AppendGbi(dl, dl::RenderMode(0x00404240));

    // Drawn last, after the text, so the rules and bars lie over everything else.
    DrawDecorations(f, width, o);
    return 1;
}
