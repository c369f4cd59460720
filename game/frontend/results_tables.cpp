#include "frontend/results_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "common/float_matrix.h"
#include "console/os/console_address.h"
#include "data/handle_heap.h"
#include "frontend/frontend_thread.h"
#include "frontend/frontend_view.h"
#include "frontend/game_data.h"
#include "frontend/menu_screen.h"
#include "frontend/page_sprites.h"
#include "frontend/quad_batch.h"
#include "frontend/race_results.h"
#include "frontend/record_tables.h"
#include "frontend/results_pages.h"
#include "frontend/text_bank.h"
#include "present/characters/character_models.h"
#include "present/characters/skeletal_animation.h"
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "present/text/font.h"
#include "present/text/sprites.h"
#include "present/text/text_printer.h"
#include "present/text/text_strings.h"
#include "race/bike_record.h"
#include "race/race_setup.h"
#include "render/gbi_builders.h"
#include "sound/sound_calls.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kSecondGrey = 0xC0C0C0;
constexpr uint32_t kHighlight = 0x00FFFF;
// The rows' size; the swelling figures grow from it.
constexpr int32_t kRowSize = 16;
// Where the table sits on the design screen, and how much larger than its
// row layout it is drawn there: eight rows and their heading fit between
// the page's title and the help line, and the last column stays left of the
// rider standing at the screen's right.
constexpr float kTableX = 112.0f;
constexpr float kTableY = 110.0f;
// The hub's scale at rest (0.975 of the menus' times the page's 2.15),
// which the table had drawn in the hub's frame.
constexpr float kTableZoom = 2.1f;
// Where the background bars end, in the table's units from its middle.
constexpr float kBarsEnd = 136.0f;
// The table stands before the hub it is printed on and the ring around
// it, so neither hides it even while the ring tilts; it is drawn smaller
// and nearer the screen's middle by as much as the menu camera enlarges it
// there (the eye is 406 units before the screen).
constexpr float kTableZ = -40.0f;
constexpr float kNearScale = (406.0f + kTableZ) / 406.0f;
constexpr int32_t kSoundCount = 21;
constexpr int32_t kFirstStepTicks = 40;
constexpr int32_t kStepTicks = 30;

GbiCommand** Dl()
{
    return &g_DisplayListPtr;
}

// The share of the screen the menu fade leaves, squared as the results'
// character and the message lines take it: 1 clear, 0 faded out.
float ScreenClear()
{
    const float clear = (255.0f - std::clamp(g_MenuScreen.fade, 0.0f, 255.0f)) / 255.0f;
    return clear * clear;
}

// A text colour darkened by the menu fade (see FadeAlpha).
uint32_t ScreenFaded(uint32_t colour)
{
    const auto k = static_cast<uint32_t>(ScreenClear() * 256.0f);
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((colour >> shift) & 0xFFu) * k >> 8) << shift;
    return out;
}

// The count-up of the points page and the zoom of the fastest lap, from the
// tick each page was first drawn.
struct TableClock {
    const ResultsEntry* rows;  // the results these belong to
    uint32_t pointsStart;
    uint32_t lapsStart;
    int32_t stepsDone;
};
TableClock g_TableClock;

void Text(int32_t x, int32_t y, uint32_t colour, const uint16_t* text)
{
    if (text)
        PrintText(Dl(), "mcrs", 2, ScreenFaded(ShadeByPosition(colour, x, y)), x, y, 200, 30, text);
}

void Ascii(int32_t x, int32_t y, uint32_t colour, const char* text)
{
    PrintText(Dl(), "mcra", 2, ScreenFaded(ShadeByPosition(colour, x, y)), x, y, 200, 30, text);
}

void Number(int32_t x, int32_t y, uint32_t colour, int32_t value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof(buffer), "%d", value);
    Ascii(x, y, colour, buffer);
}

void Counted(int32_t x, int32_t y, uint32_t colour, int32_t value, uint32_t one, uint32_t more)
{
    uint16_t line[64];
    FormatTableCount(line, std::size(line), value, one, more);
    Text(x, y, colour, line);
}

bool IsPlayer(const ResultsEntry* row)
{
    return row && row->profile && row->profile->wordB != 0;
}

const char* NameOf(const ResultsEntry* row)
{
    return row && row->profile ? row->profile->name : "";
}

struct RowColours {
    uint32_t text;
    uint32_t second;
};

RowColours ColoursFor(const ResultsEntry* owner)
{
    if (g_ResultsCount >= 5 && IsPlayer(owner))
        return {kHighlight, kSecondGrey};
    return {kWhite, kGrey};
}

const ResultsEntry* Row(int32_t k)
{
    return k >= 0 && k < g_ResultsCount ? &g_ResultsEntries[k] : nullptr;
}

const ResultsEntry* Standing(int32_t k)
{
    return k >= 0 && k < g_ResultsCount ? g_Standings[k] : nullptr;
}

void Place(int32_t k, int32_t y)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d:", k + 1);
    Ascii(-100, y, kGrey, buffer);
}

void DrawRecordRows(int32_t k, int32_t y, RowColours c)
{
    char time[24];
    const RecordEntry& previous = g_PreviousRecord;
    const bool lapRecord = g_GameMode == 1;
    auto recordValue = [&](char* out, uint32_t size) {
        if (lapRecord)
            FormatTableTime(out, size, static_cast<int32_t>(previous.time));
        else
            std::snprintf(out, size, "%u", previous.time);
    };
    switch (k) {
    case 0: {
        const ResultsEntry* row = Row(0);
        if (lapRecord) {
            const int32_t lap = row && row->bike ? row->bike->lapTimes[0] : -1;
            FormatTableTime(time, sizeof(time), lap > 0 ? lap : -1);
            Text(-20, y, c.text, GetText(234));
            PrintText(Dl(), "a", time);
        } else {
            Counted(-20, y, c.text, row && row->bike ? row->bike->raceScore : 0, 223, 224);
        }
        break;
    }
    case 1:
        if (g_RecordEntered)
            Text(-64, y, ColourPulse(kHighlight, kSecondGrey) & 0xFFFFFF, GetText(226));
        else
            Text(-64, y, kGrey, GetText(235));
        break;
    default:
        recordValue(time, sizeof(time));
        if (!g_RecordEntered) {
            Ascii(-64, y, c.text, previous.name);
            Ascii(64, y, c.text, time);
        } else {
            Ascii(-64, y, c.second, "(");
            PrintText(Dl(), "s", GetText(229));
            PrintText(Dl(), "a", " ");
            PrintText(Dl(), "a", previous.name);
            PrintText(Dl(), "a", ": ");
            PrintText(Dl(), "a", time);
            PrintText(Dl(), "a", ")");
        }
        break;
    }
}

// The name and the time a rider lasted, or the word for one still in.
void NameAndSurvival(const ResultsEntry* row, int32_t y, RowColours c)
{
    Ascii(-88, y, c.text, NameOf(row));
    if (row->time < 0) {
        Text(48, y, c.second, GetText(212));
        return;
    }
    char time[24];
    FormatTableTime(time, sizeof(time), row->time);
    Ascii(48, y, c.second, time);
}

void DrawEliminationRows(int32_t k, int32_t y, RowColours c)
{
    const ResultsEntry* row = Row(k);
    if (!row)
        return;
    NameAndSurvival(row, y, c);
    Number(88, y, c.text, row->bike ? row->bike->raceScore / 3 : 0);
}

void DrawPlacedStartRows(int32_t k, int32_t y, RowColours c)
{
    const ResultsEntry* row = Row(k);
    if (!row)
        return;
    NameAndSurvival(row, y, c);
    char text[24];
    const float energy = row->bike ? row->bike->energy : 0.0f;
    std::snprintf(text, sizeof(text), "%d%%", std::clamp(static_cast<int32_t>(energy), 0, 100));
    Ascii(88, y, c.text, text);
}

void DrawWinRows(int32_t k, int32_t y, RowColours c)
{
    const ResultsEntry* row = Standing(k);
    if (!row)
        return;
    Place(k, y);
    Ascii(-72, y, c.text, NameOf(row));
    const auto wins = static_cast<int32_t>(row->profile->word0);
    Counted(88, y, c.second, wins, 236, 238);
}

void DrawRaceRows(int32_t k, int32_t y, RowColours c)
{
    const ResultsEntry* row = Row(k);
    if (!row)
        return;
    char text[24];
    Place(k, y);
    Ascii(-80, y, c.text, NameOf(row));
    if (row->bike && row->bike->raceState == kRaceStateOut && row->time < 0) {
        Text(40, y, c.second, GetText(231));
    } else {
        FormatTableTime(text, sizeof(text), row->time);
        Ascii(40, y, c.second, text);
    }
    FormatTableGap(text, sizeof(text), k, row->behind, row->time);
    Ascii(100, y, c.second, text);
}

void DrawLapRows(int32_t k, int32_t y, RowColours c)
{
    const ResultsEntry* row = Row(k);
    if (!row)
        return;
    char text[24];
    Ascii(-76, y, c.text, NameOf(row));
    const int32_t lap = row->bike ? BestLapOf(row->bike->lapTimes) : -1;
    FormatTableTime(text, sizeof(text), lap);
    if (row->fastestLap >= 0) {
        if (g_TableClock.lapsStart == 0)
            g_TableClock.lapsStart = g_FrontEndTick | 1;
        const int32_t since = static_cast<int32_t>(g_FrontEndTick - g_TableClock.lapsStart);
        const int32_t remaining = std::clamp(kStepTicks - since, 0, kStepTicks);
        PrintText(Dl(), "z", kRowSize + 32 * remaining / kStepTicks);
        Ascii(72, y, ColourPulse(c.text, c.second) & 0xFFFFFF, text);
        PrintText(Dl(), "z", kRowSize);
    } else {
        Ascii(72, y, c.second, text);
    }
}

// The points of this race count up from the place points, one a step, all
// rows together; each step rings and swells the figures for a moment.
int32_t PointsStepsDone(int32_t* sinceStep)
{
    if (g_TableClock.pointsStart == 0)
        g_TableClock.pointsStart = g_FrontEndTick | 1;
    const int32_t since = static_cast<int32_t>(g_FrontEndTick - g_TableClock.pointsStart);
    if (since < kFirstStepTicks) {
        *sinceStep = kStepTicks;
        return 0;
    }
    *sinceStep = (since - kFirstStepTicks) % kStepTicks;
    return 1 + (since - kFirstStepTicks) / kStepTicks;
}

void DrawPointsRows(int32_t k, int32_t y, RowColours c, int32_t steps, int32_t sinceStep)
{
    const ResultsEntry* row = Standing(k);
    if (!row)
        return;
    Place(k, y);
    Ascii(-72, y, c.text, NameOf(row));
    const int32_t shown = std::min(row->placePoints + steps, row->points);
    const bool growing = shown > row->placePoints && shown - row->placePoints == steps;
    char text[24];
    std::snprintf(text, sizeof(text), "+%d", shown);
    if (growing)
        PrintText(Dl(), "z", kRowSize + 16 * (kStepTicks - sinceStep) / kStepTicks);
    Ascii(52, y, c.second, text);
    PrintText(Dl(), "z", kRowSize);
    Number(88, y, c.text, static_cast<int32_t>(row->profile->word0) + shown - row->points);
}

// The table's frame, turned by `angle` about its upright axis.
void PushTableMatrix(float scale, float angle)
{
    if (Mtx* m = TakeMatrixSlot()) {
        MatPosition(m, 0.0f, angle, 0.0f, scale * kTableZoom * kNearScale,
                    160.0f + (kTableX - 160.0f) * kNearScale, 120.0f + (kTableY - 120.0f) * kNearScale,
                    kTableZ);
        AppendGbi(dl::Matrix(console::ToConsole(m), kMtxLoad));
    }
}

void RestoreView()
{
    AppendGbi(dl::Matrix(console::ToConsole(&g_FrontEndView), kMtxLoad));
}

// mended: the tables' brightness was the results fade alone, so the rows,
// portraits, headings and foot line stood at full on the screen gone black
// as the menus faded out to the next race; they darken with the menu fade
// as the results' character does. Portraits and texts draw opaque: they
// take it in their colours (ScreenFaded).
uint32_t FadeAlpha()
{
    return static_cast<uint32_t>(std::clamp(g_ResultsFade * 255.0f * ScreenClear(), 0.0f, 255.0f));
}

}  // namespace

ResultsRowLayout ResultsLayoutFor(int32_t rows)
{
    // Five to seven rows take the nearer of the four- and eight-row layouts.
    if (rows <= 1)
        return {0.5f, 30};
    if (rows == 2)
        return {0.42f, 30};
    if (rows == 3)
        return {0.4f, 28};
    if (rows <= 5)
        return {0.39f, 26};
    return {0.35f, 22};
}

int32_t ResultsDrawnRows()
{
    if (g_GameMode == 1 || g_GameMode == 2)
        return 3;
    if (g_ResultsCount == 1 && g_GameMode != 5)
        return 3;
    return std::clamp(g_ResultsCount, 0, 8);
}

int32_t ResultsRowY(int32_t k, int32_t n, int32_t spacing)
{
    int32_t y = k * spacing - (n * spacing) / 2 + spacing / 2;
    if (n == 3 && (g_ResultsCount == 1 || g_GameMode == 1 || g_GameMode == 2)) {
        if (k == 1)
            y += 4;
        else if (k == 2)
            y -= 4;
    }
    return y;
}

uint32_t ShadeByPosition(uint32_t colour, int32_t x, int32_t y)
{
    const int32_t f = std::min(256, (2 * x) / 3 + 256 - (4 * y) / 3);
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t v = static_cast<int32_t>((colour >> shift) & 0xFF) * f / 256;
        out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
    }
    return out;
}

int32_t BestLapOf(const int32_t* lapTimes)
{
    int32_t best = -1;
    for (int32_t i = 0; i < 7; ++i)
        if (lapTimes[i] > 0 && (best < 0 || lapTimes[i] < best))
            best = lapTimes[i];
    return best;
}

int32_t ResultsRowTextSize()
{
    return kRowSize;
}

float ResultsTableOnScreen(int32_t rows)
{
    return ResultsLayoutFor(rows).scale * kTableZoom * kNearScale;
}

void FormatTableTime(char* out, uint32_t size, int32_t ticks)
{
    if (ticks < 0) {
        std::snprintf(out, size, "---");
        return;
    }
    std::snprintf(out, size, "%d:%02d.%02d", ticks / 3600, (ticks / 60) % 60, ((ticks % 60) * 100) / 60);
}

void FormatTableGap(char* out, uint32_t size, int32_t row, int32_t behind, int32_t time)
{
    if (row == 0 || time < 0 || behind < 0 || behind == 65535) {
        std::snprintf(out, size, "---");
        return;
    }
    const int32_t hundredths = ((behind % 60) * 100) / 60;
    if (behind < 3600)
        std::snprintf(out, size, "+%d.%02d", behind / 60, hundredths);
    else
        std::snprintf(out, size, "+%d:%02d.%02d", behind / 3600, (behind / 60) % 60, hundredths);
}

void FormatTableCount(uint16_t* out, uint32_t capacity, int32_t value, uint32_t one, uint32_t more)
{
    uint16_t number[16];
    SprintfText16(number, std::size(number), "%d", value);
    FormatBounded(out, capacity, GetText(value == 1 ? one : more), number, 0);
}

void DrawResultsTable()
{
    if (g_TableClock.rows != g_ResultsEntries || g_ResultsSaveState == kSaveNameEntry) {
        g_TableClock = {g_ResultsEntries, 0, 0, 0};
    }
    const int32_t n = ResultsDrawnRows();
    const ResultsRowLayout layout = ResultsLayoutFor(n);
    PushTableMatrix(layout.scale, g_ResultsTurnAngle);
    AppendGbi(dl::SetPrimColor(0xFFFFFF00u | FadeAlpha()));
    BeginText(Dl());
    SetTextQuadMode(Dl(), 0);
    PrintText(Dl(), "zl", kRowSize, FadeAlpha());
    const int32_t page = g_ResultsPageShown;
    int32_t sinceStep = kStepTicks;
    int32_t steps = 0;
    const bool points = !(g_GameMode == 1 || g_GameMode == 2) && page == 2 && g_GameMode != 3;
    if (points) {
        steps = PointsStepsDone(&sinceStep);
        if (steps > g_TableClock.stepsDone) {
            bool rising = false;
            for (int32_t k = 0; k < g_ResultsCount; ++k)
                rising |= g_ResultsEntries[k].placePoints + steps <= g_ResultsEntries[k].points;
            if (rising)
                SoundPlay(kSoundCount, 1.0f, 55000, 64, 0);
            g_TableClock.stepsDone = steps;
        }
    }
    for (int32_t k = 0; k < n; ++k) {
        const int32_t y = ResultsRowY(k, n, layout.spacing);
        if (g_GameMode == 1 || g_GameMode == 2) {
            DrawRecordRows(k, y, ColoursFor(nullptr));
        } else if (g_GameMode == 4 && page == 0) {
            DrawEliminationRows(k, y, ColoursFor(Row(k)));
        } else if (g_PlacedStartMode && page == 0) {
            DrawPlacedStartRows(k, y, ColoursFor(Row(k)));
        } else if (((g_GameMode == 4 || g_GameMode == 5) && page == 1) || (g_GameMode == 3 && page == 2)) {
            DrawWinRows(k, y, ColoursFor(Standing(k)));
        } else if (page == 0) {
            DrawRaceRows(k, y, ColoursFor(Row(k)));
        } else if (page == 1) {
            DrawLapRows(k, y, ColoursFor(Row(k)));
        } else {
            DrawPointsRows(k, y, ColoursFor(Standing(k)), steps, sinceStep);
        }
    }
}

void DrawResultsFootLine()
{
    if (g_GameMode == 10)
        PrintText(Dl(), "/mzpr", 0, 14, -1, 0, 72, 1, 1);
    else
        PrintText(Dl(), "/mzr", 0, 16, 0, 104, 1, 1);
    if (g_ShowPoints && (g_ResultsPageShown != 2 || g_GameMode == 10)) {
        PrintText(Dl(), "csaca", ScreenFaded(kGrey), GetText(196), ": ", ScreenFaded(kWhite),
                  g_ResultsProgressCode);
    } else if (g_QualifyPoints > 0 && g_ResultsPageShown == 2) {
        const uint32_t colour = !g_GoesOn && !g_SeriesWon ? ColourPulse(kGrey, 0xFF4040FF) & 0xFFFFFF : kGrey;
        PrintText(Dl(), "csad", ScreenFaded(colour), GetText(228), ": ", g_QualifyPoints);
    }
    EndText(Dl());
    RestoreView();
}

namespace {

constexpr int32_t kNoPortrait = 26;

struct PortraitPlace {
    int32_t character;  // 0..25, kNoPortrait for none
    int32_t x, y;
    bool player;
};

int32_t CharacterOf(const ResultsEntry* row)
{
    return row ? row->bikeChoice : kNoPortrait;
}

// The portrait of drawn row k: whose, and where beside the row.
PortraitPlace PortraitOf(int32_t k, int32_t y)
{
    const int32_t page = g_ResultsPageShown;
    auto of = [&](const ResultsEntry* row, int32_t x) {
        return PortraitPlace{CharacterOf(row), x, y, IsPlayer(row)};
    };
    if (g_GameMode == 1 || g_GameMode == 2) {
        if (k == 0)
            return of(Row(0), -44);
        if (k == 2 && !g_RecordEntered) {
            // The previous holder of the record; a built-in ghost's has none.
            const int32_t holder = g_RecordIsGhost ? kNoPortrait : g_RecordToBeat.character;
            return {holder, g_GameMode == 1 ? -4 : 12, y - 4, true};
        }
        return {kNoPortrait, 0, y, false};
    }
    if (g_GameMode == 4 && page == 0)
        return of(Row(k), -12);
    if (g_PlacedStartMode && page == 0)
        return of(Row(k), -32);
    if (((g_GameMode == 4 || g_GameMode == 5) && page == 1) || (g_GameMode == 3 && page == 2))
        return of(Standing(k), -4);
    if (page == 0)
        return of(Row(k), -28);
    if (page == 1)
        return of(Row(k), -8);
    return of(Standing(k), -8);
}

}  // namespace

// The portraits' corners take the pair of alphas, swapped on the record
// pages' own row.
void DrawResultsPortraits()
{
    const int32_t n = ResultsDrawnRows();
    if (n <= 0)
        return;
    const ResultsRowLayout layout = ResultsLayoutFor(n);
    // The portraits are quads under the table's matrix, beside their rows
    // and turning with them, in their own colours.
    const uint32_t fade = FadeAlpha(), white = ScreenFaded(0xFFFFFFu);
    auto alpha = [fade, white](uint32_t a) { return (a * fade / 255) << 24 | white; };
    const uint32_t light = alpha(0x40), heavy = alpha(0xC0);
    const uint32_t corners[4] = {light, heavy, heavy, light};
    PushTableMatrix(layout.scale, g_ResultsTurnAngle);
    DrawSpritesInCornerColours(corners, [&](GbiCommand** dl) {
        for (int32_t k = 0; k < n; ++k) {
            const PortraitPlace p = PortraitOf(k, ResultsRowY(k, n, layout.spacing));
            if (p.character < 0 || p.character >= kNoPortrait)
                continue;
            const bool alternative = p.character >= 13;
            const SpriteBank* bank = PortraitBank(alternative ? 1 : 0);
            // A bank that did not load draws no portraits.
            if (bank == nullptr)
                continue;
            uint32_t frame = static_cast<uint32_t>(alternative ? p.character - 13 : p.character);
            if (!alternative && !p.player && g_GameMode != 10)
                frame += 13;
            const bool swapped = (g_GameMode == 1 || g_GameMode == 2) && k == 0;
            const uint32_t row[4] = {swapped ? heavy : light, swapped ? light : heavy,
                                     swapped ? light : heavy, swapped ? heavy : light};
            std::copy(std::begin(row), std::end(row), g_SpriteQuadColours);
            DrawSprite(dl, bank, frame, static_cast<int16_t>(4 * p.x), static_cast<int16_t>(4 * p.y), 0xC000);
        }
    });
    RestoreView();
}

void DrawResultsBars()
{
    const int32_t n = ResultsDrawnRows();
    if (n <= 0)
        return;
    const float p = std::max(1.5f * g_MenuScreen.level - 0.5f, 0.0f) * (255.0f - g_MenuScreen.fade) / 255.0f;
    const auto alpha = static_cast<uint32_t>(std::clamp(p * g_ResultsFade * 255.0f, 0.0f, 255.0f));
    if (alpha == 0)
        return;
    const ResultsRowLayout layout = ResultsLayoutFor(n);
    const float unit = layout.scale * kTableZoom;
    // The rows' glyph cells, from a capital's and a descender's glyph at the
    // rows' size: each bar runs through the middle of the gap between two
    // rows' cells (the first and the last as far beyond their rows), so it
    // never crosses a letter.
    SetTextSize(static_cast<uint8_t>(kRowSize));
    int32_t rise = 0, depth = 0;
    for (const uint16_t c : {uint16_t{'A'}, uint16_t{'g'}}) {
        uint32_t glyphScale = 0;
        if (const FontGlyph* g = FindGlyph(c, &glyphScale, nullptr)) {
            const auto r = static_cast<int32_t>(static_cast<uint64_t>(g->rise) * glyphScale >> 16);
            const auto h = static_cast<int32_t>(static_cast<uint64_t>(g->height) * glyphScale >> 16);
            rise = std::max(rise, r);
            depth = std::max(depth, h - r);
        }
    }
    // The rows' drop shadow reaches a unit below their cells.
    depth += 1;
    const float margin = std::max(static_cast<float>(layout.spacing - rise - depth) / 2.0f, 0.0f);
    auto barY = [&](int32_t k) {
        return k < n ? static_cast<float>(ResultsRowY(k, n, layout.spacing) - rise) - margin
                     : static_cast<float>(ResultsRowY(n - 1, n, layout.spacing) + depth) + margin;
    };
    // They reach the table's last column, short of the ring's words.
    const float right = kTableX + kBarsEnd * layout.scale * kTableZoom;
    // The bars are coloured by their corners alone, whatever texture, colour
    // modes and environment alpha (0 after the ring) were left before them:
    // in those they drew nothing.
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::RenderPreset(kPresetAutoReset, 0));
    AppendGbi(dl::SetEnvColor(0xFFFFFFFF));
    AppendGbi(dl::NoTexture(true));
    // The bars stand in the table's own frame, held still, so they lie where
    // its rows lie at any screen size.
    // Counted in quarter units, so a bar sits in the middle of its gap and
    // each of its shades is as thick as half the gap, up to two units.
    PushTableMatrix(layout.scale / 4.0f, 0.0f);
    const auto shade = static_cast<int16_t>(std::clamp(static_cast<int32_t>(margin * 4.0f), 1, 8));
    SetQuadBatchState(Dl(), 0, 0, 0, 0, 0, 0);
    // reading: the bars' alpha shows only under the constant-alpha preset;
    // under the opaque render mode left before them they stood at full
    // brightness while the screen faded to black around them.
    AppendGbi(dl::RenderPreset(kPresetConstantAlpha, alpha));
    for (int32_t k = 0; k <= n; ++k) {
        if (n == 3 && g_ResultsCount == 1 && k == 2)
            continue;
        const float gap = barY(k);
        // The bars' left edge follows a circle about the table's middle.
        const float dy = (kTableY + gap * unit - 120.0f) / 100.0f;
        const float left = 10.0f + 20.0f * (1.0f - std::sqrt(std::max(0.0f, 1.0f - dy * dy)));
        const auto x = static_cast<int16_t>(std::lround(4.0f * (left - kTableX) / unit));
        const auto width = static_cast<int16_t>(std::lround(4.0f * (right - left) * p / unit));
        const uint32_t a = alpha << 24;
        const auto top = static_cast<int16_t>(std::lround(4.0f * gap) - shade);
        BatchQuad(Dl(), x, top, width, shade, 0, 0, 0, a | 0xFFFFFF, a | 0x0080C0, a | 0x0080C0,
                  a | 0xFFFFFF);
        BatchQuad(Dl(), x, static_cast<int16_t>(top + shade), width, shade, 0, 0, 0, a | 0xFFFFFF,
                  a | 0xC000C0, a | 0xC000C0, a | 0xFFFFFF);
    }
    FlushQuadBatch(Dl());
    AppendGbi(dl::RenderPreset(kPresetOpaque, 1));
    RestoreView();
    AppendGbi(dl::NoTexture(false));
}

void DrawResultsHeadings()
{
    if (g_GameMode == 1 || g_GameMode == 2)
        return;
    float angle = std::fmod(g_ResultsTurnAngle, 360.0f);
    if (angle > 180.0f)
        angle -= 360.0f;
    if (angle < -180.0f)
        angle += 360.0f;
    const auto alpha = static_cast<int32_t>(255.0f * g_ResultsFade * (90.0f - std::fabs(angle)) / 90.0f);
    if (alpha <= 7)
        return;
    const int32_t n = ResultsDrawnRows();
    const ResultsRowLayout layout = ResultsLayoutFor(n);
    const int32_t y = ResultsRowY(0, n, layout.spacing) - layout.spacing * 3 / 4;
    PushTableMatrix(layout.scale, g_ResultsTurnAngle);
    BeginText(Dl());
    SetTextQuadMode(Dl(), 0);
    PrintText(Dl(), "/mzcl", 2, 5, ScreenFaded(kGrey), alpha);
    const int32_t page = g_ResultsPageShown;
    auto heading = [&](int32_t x, uint32_t text) {
        if (const uint16_t* t = GetText(text))
            PrintText(Dl(), "rs", x, y, 200, 30, t);
    };
    if (g_GameMode == 4 && page == 0) {
        heading(88, 232);
    } else if (g_PlacedStartMode && page == 0) {
        heading(48, 211);
        heading(88, 210);
    } else if (((g_GameMode == 4 || g_GameMode == 5) && page == 1) || (g_GameMode == 3 && page == 2)) {
        heading(88, 230);
    } else if (page == 0) {
        heading(40, 222);
        heading(100, 233);
    } else if (page == 1) {
        heading(72, 221);
    } else {
        heading(52, 232);
        heading(88, 227);
    }
    EndText(Dl());
    RestoreView();
}

namespace {

// The character's own camera, seeing depths from 300 to 800 units before
// the eye.
constexpr float kCharacterFov = 33.0f;
constexpr float kCharacterNear = 300.0f;
constexpr float kCharacterFar = 800.0f;
constexpr float kCharacterScale = 0.3f;
constexpr float kCharacterX = 256.0f;
constexpr float kCharacterY = 288.0f;
constexpr uint32_t kCharacterMode = 0xC8103078;

// Lights of the two frame halves: the list of one frame may still be drawn
// while the next is built.
CONSOLE_STATIC Lights7 g_CharacterLights[2];
CONSOLE_STATIC Mtx g_CharacterProjection[2];

void SetLight(ConsoleLight& l, const uint8_t colour[3], float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    for (int c = 0; c < 3; ++c)
        l.colour[c] = l.colourCopy[c] = colour[c];
    const float d[3] = {x, y, z};
    for (int c = 0; c < 3; ++c)
        l.direction[c] = static_cast<int8_t>(length > 0.0f ? std::lround(d[c] / length * 120.0f) : 0);
}

AnimationSource ResultsPose()
{
    if (g_PoseHandle)
        return {static_cast<const uint8_t*>(HandleToPointer(g_PoseHandle)), HandleSize(g_PoseHandle)};
    // A lost race's pose is its own animation; without it nothing is drawn.
    return g_ResultsOutcome == -1 ? AnimationSource{} : BankAnimation(kResultsBankPose);
}

}  // namespace

ResultsCharacterLook ResultsCharacterLookFor(int32_t outcome, float turnAngle, int32_t menuFade, float phase)
{
    ResultsCharacterLook look{};
    const int32_t unfaded = (255 - menuFade) * (255 - menuFade) / 255;
    const float eased = 1.0f - (1.0f - phase) * (1.0f - phase);
    const auto v = static_cast<int32_t>(static_cast<float>(unfaded) * eased);
    look.shown = 2 * v - 255 > 0;
    const bool lost = outcome == -1;
    const uint8_t ambient[3] = {static_cast<uint8_t>(lost ? 40 : 50), static_cast<uint8_t>(lost ? 0 : 50),
                                static_cast<uint8_t>(lost ? 0 : 50)};
    std::copy(ambient, ambient + 3, look.ambient);
    const uint8_t key[3] = {static_cast<uint8_t>(lost ? 255 : 150), static_cast<uint8_t>(lost ? 255 : 150),
                            255};
    std::copy(key, key + 3, look.key);
    const float from[3] = {lost ? 0.0f : 100.0f, lost ? -100.0f : 20.0f, lost ? 50.0f : 0.0f};
    std::copy(from, from + 3, look.keyFrom);
    look.turnLight = std::clamp(1.0f - std::fabs(180.0f - turnAngle) / 180.0f, 0.0f, 1.0f);
    return look;
}

void DrawResultsCharacter()
{
    const ResultsCharacterLook look =
        ResultsCharacterLookFor(g_ResultsOutcome, std::fabs(std::fmod(g_ResultsTurnAngle, 360.0f)),
                                static_cast<int32_t>(std::clamp(g_MenuScreen.fade, 0.0f, 255.0f)),
                                std::clamp(g_MenuScreen.level, 0.0f, 1.0f));
    const AnimationSource pose = ResultsPose();
    const uint32_t frames = AnimationLength(pose);
    if (!look.shown || frames == 0 || !FrameListHasRoom(24))
        return;
    const uint32_t parity = g_FrameParity & 1;
    Mtx* model = TakeMatrixSlot();
    if (!model)
        return;
    uint16_t norm = 0;
    float persp[16], eye[16], both[16];
    MatPerspectiveF(persp, &norm, kCharacterFov, 4.0f / 3.0f, kCharacterNear, kCharacterFar, 1.0f);
    MatLookAtF(eye, 160.0f, 120.0f, -406.0f, 160.0f, 120.0f, 0.0f, 0.0f, -1.0f, 0.0f);
    MatCatF(eye, persp, both);
    MatF2L(both, &g_CharacterProjection[parity]);
    float place[16], mirror[16];
    MatScaleF(mirror, -kCharacterScale, kCharacterScale, kCharacterScale);
    MatTranslateF(place, kCharacterX, kCharacterY, 0.0f);
    MatCatF(mirror, place, both);
    MatF2L(both, model);

    Lights7& l = g_CharacterLights[parity];
    l = {};
    for (int c = 0; c < 3; ++c)
        l.ambient.colour[c] = l.ambient.colourCopy[c] = look.ambient[c];
    SetLight(l.light[0], look.key, look.keyFrom[0], look.keyFrom[1], look.keyFrom[2]);
    const auto turn = static_cast<uint8_t>(look.turnLight * 255.0f);
    const uint8_t second[3] = {turn, turn, turn};
    SetLight(l.light[1], second, -100.0f, 0.0f, 0.0f);

    const uint32_t ticks = g_FrontEndTick - g_PoseStart;
    const auto time = static_cast<int32_t>(
        (static_cast<uint64_t>(ticks) * static_cast<uint32_t>(std::max(g_ResultsPoseSpeed, 0))) %
        (static_cast<uint64_t>(frames) * 256));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::PerspNormalise(norm));
    AppendGbi(dl::Matrix(console::ToConsole(&g_CharacterProjection[parity]), kMtxProjection | kMtxLoad));
    AppendGbi(dl::Matrix(console::ToConsole(model), kMtxLoad));
    AppendGbi(dl::ClearGeometryMode(kGeomCullBack | kGeomCullFront | kGeomFog | kGeomTextureGen));
    AppendGbi(dl::SetGeometryMode(kGeomZBuffer | kGeomShade | kGeomSmooth | kGeomLighting));
    AppendGbi(dl::NumLights(2));
    AppendGbi(dl::MoveMem(MoveMemLight(0), console::ToConsole(&l.light[0])));
    AppendGbi(dl::MoveMem(MoveMemLight(1), console::ToConsole(&l.light[1])));
    AppendGbi(dl::MoveMem(MoveMemLight(2), console::ToConsole(&l.ambient)));
    AppendGbi(dl::RenderMode(kCharacterMode));
    AppendGbi(dl::SetOtherModeH(kModeTlut, kTlutRgba16));
    RenderCharacterPosed(g_ResultsFocusCharacter, pose, time, -1);
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetOtherModeH(kModeTlut, kTlutNone));
    AppendGbi(dl::ClearGeometryMode(kGeomLighting | kGeomZBuffer));
    AppendGbi(dl::PerspNormalise(g_FrontEndPerspNorm));
    AppendGbi(dl::Matrix(console::ToConsole(&g_FrontEndOrtho), kMtxProjection | kMtxLoad));
    RestoreView();
}
