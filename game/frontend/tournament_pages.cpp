/*
 * Drives three tournament menu pages: the roster, where entrants are added and removed and the
 * setting is cycled; the bracket, a tree of match boxes the pad steps through; and the results,
 * one line per match the winner rode. Each page's handler takes menu messages and passes them to
 * the helpers above it. LayoutBracket fills g_Bracket with a position for each match before the
 * bracket draws or scrolls. The drawers read g_TournamentRound and each entrant's word0 to tell
 * played, current and pending matches apart.
 */
#include "frontend/tournament_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "frontend/cut_scene.h"
#include "frontend/frontend_thread.h"
#include "frontend/frontend_view.h"
#include "frontend/game_data.h"
#include "frontend/game_modes.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_page.h"
#include "frontend/menu_screen.h"
#include "frontend/name_entry.h"
#include "frontend/quad_batch.h"
#include "frontend/text_bank.h"
#include "frontend/tournament.h"
#include "present/frame/game_frame.h"
#include "present/text/screen_messages.h"
#include "present/text/text_printer.h"
#include "render/gbi_builders.h"
#include "sound/sound_calls.h"

// Holds match positions in bracket space (the final at 0, 0, earlier matches to its left), the
// chosen match, and the view that eases toward it. LayoutBracket rebuilds it whole.
BracketLayout g_Bracket;

namespace {

constexpr int32_t kSoundMove = 16, kSoundConfirm = 25;
constexpr uint32_t kSettingMessage = 151, kResultsMessage = 146;
constexpr uint32_t kPadUp = 0x800, kPadDown = 0x400, kPadLeft = 0x200, kPadRight = 0x100;
constexpr float kColumn = 96.0f;
// Half the vertical gap between the two matches feeding a match, indexed by its stage level. It
// doubles with each level, so the feeders of a later match sit further apart.
constexpr float kHalfSpacing[4] = {10.0f, 20.0f, 40.0f, 80.0f};
constexpr int16_t kBoxWidth = 52, kBoxHeight = 28;
// The screen point where the viewed spot of the bracket is drawn.
constexpr float kCentreX = 140.0f, kCentreY = 120.0f;
constexpr int32_t kWinnerText = 237, kNoWinnerText = 225, kStageTexts = 216;
// The roster's column, right of the ring (whose outer edge reaches x 226),
// tall enough for sixteen names above the message line.
constexpr int32_t kRosterX = 232, kRosterWidth = 80;
constexpr int32_t kRosterCountY = 26, kRosterFirstNameY = 44;

TournamentRoster& Roster()
{
    return g_GameData.tournament;
}

uint32_t PageTag(MenuPage* page)
{
    // The page's address, cut to 32 bits, tags its screen message, so RosterUpdate can dismiss
    // only the message it posted.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page));
}

// The pages print after their ring, which would otherwise cover what lies
// under it (the bracket and the results sit about its middle); a page whose
// ring has no picture never reaches the ring's hooks and prints first.
bool PrintsNow(const MenuPage* page, uint32_t message, int32_t player)
{
    // At the ring's end, only player 0's pass prints, so the page prints once per frame. For
    // kPageDraw, only a pass with player below 0 prints, and only when the ring has no list.
    return message == kPageRingEnd ? player == 0 : player < 0 && !page->ring.list;
}

// The front end's own camera, in place of the ring's.
void AtFrontEndCamera(GbiCommand** dl)
{
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndOrtho), kMtxProjection | kMtxLoad));
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndView), kMtxLoad));
}

void Play(int32_t sound)
{
    SoundPlay(sound, 1.0f, 0x10000, 64, 0);
}

// The name field as a 16-bit text for the formatter.
void WidenName(const char* name, uint16_t (&out)[sizeof(ProfileRecord::name)])
{
    size_t i = 0;
    // Each byte is widened as unsigned, so a byte above 0x7F keeps its value. Copying stops at the
    // name's 0 byte.
    for (; i + 1 < sizeof(out) && name[i]; ++i)
        out[i] = static_cast<uint8_t>(name[i]);
    out[i] = 0;
}

void SetPicture(MenuPage* page, int32_t item, uint32_t picture)
{
    // Only the low byte holds the picture, and the bits above it are kept. An item outside the
    // page, or a page without items, is left alone.
    if (page->items && item >= 0 && item < page->count)
        page->items[item].picture = (page->items[item].picture & ~0xFFu) | (picture & 0xFF);
}

int32_t StageLevelOf(int32_t n, int32_t m)
{
    TournamentMatch match;
    // Clamped to 0..3 so it always indexes kHalfSpacing; a match outside the bracket takes level
    // 0.
    return TournamentPairing(n, m, &match) ? std::clamp(match.level, 0, 3) : 0;
}

void PlaceMatch(int32_t n, int32_t m, float x, float y, int32_t depth)
{
    BracketLayout& b = g_Bracket;
    // Depth caps the recursion at the roster's size.
    if (m < 0 || m > n - 2 || depth > kTournamentEntrants)
        return;
    b.x[m] = x;
    b.y[m] = y;
    const float half = kHalfSpacing[StageLevelOf(n, m)];
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t node = 2 * m + side;
        // Only a side numbered n or more is a match. It goes one column to the left, above for
        // side 0 and below for side 1. With 4 entrants the final, match 2, is level 1, so matches
        // 0 and 1 land at (-96, -20) and (-96, 20).
        if (node >= n)
            PlaceMatch(n, node - n, x - kColumn, side == 0 ? y - half : y + half, depth + 1);
    }
}

// ---------------------------------------------------------------- roster

void RosterCreate(MenuPage* page)
{
    const int32_t count = TournamentEntrantCount();
    int32_t& cursor = page->cursor[0];
    // The cursor is moved off any item the roster count greys: Add when the roster is full, Remove
    // when it is empty, Start while below the minimum.
    if (cursor == kRosterAdd && count >= kTournamentEntrants)
        cursor = kRosterStart;
    if ((cursor == kRosterRemove && count == 0) || (cursor == kRosterStart && count < kTournamentMinimum))
        cursor = kRosterAdd;
    // Opening the roster leaves no match in progress. BracketCreate later clamps this -1 to match
    // 0.
    g_TournamentRound = -1;
}

void RosterUpdate(MenuPage* page)
{
    // The setting's message shows only while the cursor rests on the setting item; otherwise this
    // page's tag dismisses it.
    if (page->cursor[0] == kRosterSetting)
        PostScreenMessage(kSettingMessage, PageTag(page));
    else
        DismissScreenMessages(0, PageTag(page), 0);
    // Each item swaps to its greyed picture while RosterItemGreyed holds for it.
    SetPicture(page, kRosterAdd, RosterItemGreyed(kRosterAdd) ? 4 : 0);
    SetPicture(page, kRosterRemove, RosterItemGreyed(kRosterRemove) ? 5 : 1);
    SetPicture(page, kRosterStart, RosterItemGreyed(kRosterStart) ? 6 : 3);
}

// The entrants in a column right of the ring, closer together as it fills.
void RosterDraw()
{
    const int32_t count = TournamentEntrantCount();
    const auto alpha = static_cast<uint32_t>(std::clamp(g_MenuScreen.level * 255.0f, 0.0f, 255.0f));
    GbiCommand** dl = &g_DisplayListPtr;
    AtFrontEndCamera(dl);
    BeginText(dl);
    SetTextQuadMode(dl, 0);
    PrintText(dl, "/mzclr", 2, 13, 0xFFFFFF, alpha, kRosterX, kRosterCountY, kRosterWidth, 20);
    PrintText(dl, "d", count);
    PrintText(dl, "a", " / 16");
    for (int32_t i = 0; i < count; ++i) {
        uint16_t name[sizeof(ProfileRecord::name)];
        WidenName(Roster().entrants[i].name, name);
        // Rows tighten as the roster grows. The spacing 19 - count / 2 gives 19 pixels for one
        // entrant and 11 for sixteen, whose last row then starts at 44 + 15 * 11 = 209.
        PrintText(dl, "/mzphcglr", 2, 11, 0, 19 - count / 2, 0x8040A0, 0xA04020, alpha, kRosterX,
                  kRosterFirstNameY + i * (19 - count / 2), kRosterWidth, 16);
        PrintText(dl, "s", name);
    }
    EndText(dl);
}

void RosterConfirm(MenuPage* page)
{
    Play(kSoundConfirm);
    TournamentRoster& r = Roster();
    const int32_t count = TournamentEntrantCount();
    switch (page->cursor[0]) {
    case kRosterAdd:
        if (count < kTournamentEntrants) {
            // The stored count is held to its clamped value before the name entry writes into the
            // next free record. AddEntrantDone raises the count only if the entry is accepted.
            r.count = count;
            OpenNameEntry(93, 8, r.entrants[count].name, nullptr, AddEntrantDone, nullptr);
        }
        break;
    case kRosterRemove:
        if (count > 0) {
            // Removing drops only the last entrant, by lowering the count.
            r.count = count - 1;
            if (r.count == 0)
                SetMenuCursor(0, kRosterAdd);
        }
        break;
    case kRosterSetting:
        // A setting read from a save outside 0..3 starts the cycle again.
        g_TournamentSetting =
            g_TournamentSetting >= 0 && g_TournamentSetting < 3 ? g_TournamentSetting + 1 : 0;
        break;
    case kRosterStart:
        if (count >= kTournamentMinimum) {
            DebugPrintf("tournament: %d entrants\n", count);
            AdvanceToNextEvent();
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- bracket

// The side's entrant still in before match m, or -1 while undecided.
int32_t SideEntrant(const BracketSide& side, int32_t m)
{
    int32_t count = side.count;
    int32_t list[kTournamentEntrants];
    // This is a copy, because FilterSide rewrites the list it is given and callers query the same
    // side more than once.
    std::copy(side.entrants, side.entrants + count, list);
    FilterSide(&count, list, m);
    // A side with no one left, or with more than one, has no settled entrant yet.
    return count == 1 ? list[0] : -1;
}

void BracketCreate()
{
    const int32_t n = TournamentEntrantCount();
    LayoutBracket(n);
    BracketLayout& b = g_Bracket;
    // Opens on the current round's match, or on match 0 while the round is -1. The view starts on
    // that match instead of gliding there.
    b.chosen = std::clamp(g_TournamentRound, 0, std::max(n - 2, 0));
    b.viewX = b.x[b.chosen];
    b.viewY = b.y[b.chosen];
}

void BracketUpdate()
{
    BracketLayout& b = g_Bracket;
    // Held inside the position arrays.
    const int32_t m = std::clamp(b.chosen, 0, kTournamentEntrants - 1);
    // Each update closes an eighth of the gap. From 96 units away, the view is 84 away after one
    // step and about 38 away after seven.
    b.viewX = b.viewX * 7.0f / 8.0f + b.x[m] / 8.0f;
    b.viewY = b.viewY * 7.0f / 8.0f + b.y[m] / 8.0f;
}

uint32_t BracketInput(MenuPadState* pads)
{
    BracketLayout& b = g_Bracket;
    const uint32_t pressed = pads[g_ActiveMenuPad & 3].repeat;
    int32_t step = 0;
    if (pressed & (kPadUp | kPadLeft))
        step = -1;
    else if (pressed & (kPadDown | kPadRight))
        step = 1;
    if (!step)
        return 0;
    // Kept between match 0 and the final, match entrants - 2.
    const int32_t next = std::clamp(b.chosen + step, 0, std::max(b.entrants - 2, 0));
    if (next != b.chosen) {
        b.chosen = next;
        Play(kSoundMove);
    }
    // A pressed direction is reported as handled even at either end, where the choice does not
    // move and no sound plays.
    return 1;
}

void BracketDraw()
{
    const BracketLayout& b = g_Bracket;
    const int32_t n = b.entrants;
    if (n < 2)
        return;
    // The scale eases in with the screen level: at level 0.5 it is 1 - 0.25 = 0.75. Below 0.01
    // nothing is drawn.
    const float s = 1.0f - (1.0f - g_MenuScreen.level) * (1.0f - g_MenuScreen.level);
    if (s <= 0.01f)
        return;
    auto sx = [&](float x) { return kCentreX + (x - b.viewX) * s; };
    auto sy = [&](float y) { return kCentreY + (y - b.viewY) * s; };
    const auto w = static_cast<int16_t>(kBoxWidth * s);
    const auto h = static_cast<int16_t>(kBoxHeight * s);
    const auto alpha = static_cast<uint32_t>(s * 255.0f);
    GbiCommand** dl = &g_DisplayListPtr;
    AtFrontEndCamera(dl);
    SetQuadBatchState(dl, 0, 0, 0, 0, 0, 0);
    const uint32_t line = alpha << 24 | 0xFFA0C0u;
    for (int32_t m = 0; m <= n - 2; ++m) {
        // Matches before the current round count as played. The current match counts only once
        // TournamentDecided holds, which can happen only at the final.
        const bool played = m < g_TournamentRound || (m == g_TournamentRound && TournamentDecided());
        // Quad colours are alpha, blue, green, red from the top byte.
        const uint32_t top = alpha << 24 | (played ? 0x402830u : 0xA04860u);
        const uint32_t bottom = alpha << 24 | (played ? 0x201418u : 0x602030u);
        // The box's corner, found from its centre.
        const auto x = static_cast<int16_t>(sx(b.x[m]) - static_cast<float>(w) / 2);
        const auto y = static_cast<int16_t>(sy(b.y[m]) - static_cast<float>(h) / 2);
        BatchQuad(dl, x, y, w, h, 0, 0, 0, top, top, bottom, bottom);
        // Connectors to the matches whose winners meet here.
        for (int32_t side = 0; side < 2; ++side) {
            const int32_t node = 2 * m + side;
            if (node < n)
                continue;
            const int32_t from = node - n;
            // Each connector leaves the right edge of the feeding match, runs halfway across,
            // rises or drops, then enters this box 4 scaled units above centre for side 0 or below
            // it for side 1. Every span is at least one pixel.
            const auto fx = static_cast<int16_t>(sx(b.x[from]) + static_cast<float>(w) / 2);
            const auto fy = static_cast<int16_t>(sy(b.y[from]));
            const auto ty = static_cast<int16_t>(sy(b.y[m]) + (side ? 4 : -4) * s);
            const auto mid = static_cast<int16_t>((fx + x) / 2);
            BatchQuad(dl, fx, fy, static_cast<int16_t>(std::max(mid - fx, 1)), 1, 0, 0, 0, line, line, line,
                      line);
            BatchQuad(dl, mid, std::min(fy, ty), 1, static_cast<int16_t>(std::abs(ty - fy) + 1), 0, 0, 0,
                      line, line, line, line);
            BatchQuad(dl, mid, ty, static_cast<int16_t>(std::max(x - mid, 1)), 1, 0, 0, 0, line, line, line,
                      line);
        }
    }
    FlushQuadBatch(dl);

    BeginText(dl);
    SetTextQuadMode(dl, 0);
    // Text shrinks with the scale but never below size 4.
    const auto size = static_cast<uint32_t>(std::max(4.0f, 9.0f * s));
    // Swings between 1 and 255, completing one cycle every 12π ticks, about 38.
    const float pulse = std::sin(static_cast<float>(g_FrontEndTick) / 6.0f) * 127.0f + 128.0f;
    for (int32_t m = 0; m <= n - 2; ++m) {
        TournamentMatch match;
        if (!TournamentPairing(n, m, &match))
            continue;
        uint32_t a = alpha;
        if (m == g_TournamentRound && !TournamentDecided())
            a = static_cast<uint32_t>(pulse) * alpha / 255;
        for (int32_t side = 0; side < 2; ++side) {
            const int32_t e = SideEntrant(match.sides[side], m);
            const auto x = static_cast<int32_t>(sx(b.x[m])) - w / 2;
            // The pen stands on the baseline.
            const auto y =
                static_cast<int32_t>(sy(b.y[m])) - h / 2 + static_cast<int32_t>(size) + 2 + side * h / 2;
            if (e < 0) {
                PrintText(dl, "mzclr", 0, size, 0xC0C0C0, a, x, y, static_cast<int32_t>(w), h / 2);
                PrintText(dl, "a", "?");
                continue;
            }
            const ProfileRecord& entrant = Roster().entrants[e];
            // A word0 at or below this match greys the name. The 255 that AddEntrantDone stores
            // never does.
            const bool lost = static_cast<int32_t>(entrant.word0) <= m;
            uint16_t name[sizeof(ProfileRecord::name)];
            WidenName(entrant.name, name);
            PrintText(dl, "mzclr", 0, size, lost ? 0x808080 : 0xFFFFFF, a, x, y, static_cast<int32_t>(w),
                      h / 2);
            PrintText(dl, "s", name);
        }
    }
    EndText(dl);
}

// ---------------------------------------------------------------- results

void ResultsDraw()
{
    const int32_t n = TournamentEntrantCount();
    const int32_t winner = TournamentWinner();
    const auto alpha = static_cast<uint32_t>(std::clamp(g_MenuScreen.level * 255.0f, 0.0f, 255.0f));
    GbiCommand** dl = &g_DisplayListPtr;
    static uint16_t text[256];
    // Stays empty when nobody has won, so %1 takes an empty text.
    uint16_t name[sizeof(ProfileRecord::name)] = {};
    AtFrontEndCamera(dl);
    BeginText(dl);
    SetTextQuadMode(dl, 0);
    if (winner >= 0)
        WidenName(Roster().entrants[winner].name, name);
    // Nothing is printed when the bank has no text for the id.
    if (const uint16_t* format = GetText(winner >= 0 ? kWinnerText : kNoWinnerText)) {
        FormatText1(text, format, name);
        PrintText(dl, "/mzcglrs", 0, 16, 0xFFE060, 0xFF8020, alpha, 20, 48, 280, 24, text);
    }
    // One line per stage: the entrant the winner met there, told by how
    // far behind that one finished.
    int32_t line = 0;
    for (int32_t m = 0; winner >= 0 && m <= n - 2; ++m) {
        TournamentMatch match;
        if (!TournamentPairing(n, m, &match))
            continue;
        int32_t met = -1;
        for (int32_t side = 0; side < 2; ++side) {
            const int32_t e = SideEntrant(match.sides[side], m);
            // The opponent is whichever settled side is not the winner.
            if (e >= 0 && e != winner)
                met = e;
        }
        bool winnerRode = false;
        for (int32_t side = 0; side < 2; ++side)
            winnerRode |= SideEntrant(match.sides[side], m) == winner;
        // A match the winner did not ride, or one whose other side is unsettled, gives no line.
        if (!winnerRode || met < 0)
            continue;
        const ProfileRecord& other = Roster().entrants[met];
        WidenName(other.name, name);
        const uint16_t* format = StageLineFormat(other);
        if (!format)
            continue;
        FormatText1(text, format, name);
        // Lines stack 18 pixels apart, starting at y 84.
        PrintText(dl, "/mzclrs", 0, 12, 0xE0E0FF, alpha, 30, 84 + line * 18, 260, 16, text);
        ++line;
    }
    EndText(dl);
}

}  // namespace

// A rating above 4 takes the last text of the set, 220.
const uint16_t* StageLineFormat(const ProfileRecord& met)
{
    // reading: the text is 216 + the rating; the second set, 212 + the
    // rating, is named with no word on when it is chosen, so it is not used.
    return GetText(static_cast<uintptr_t>(kStageTexts + std::min<int32_t>(met.rating, 4)));
}

uint32_t RosterItemGreyed(int32_t item)
{
    const int32_t count = TournamentEntrantCount();
    switch (item) {
    case kRosterAdd:
        return count >= kTournamentEntrants;
    case kRosterRemove:
        return count <= 0;
    case kRosterStart:
        return count < kTournamentMinimum;
    default:
        return 0;
    }
}

void AddEntrantDone(int32_t accepted, void*)
{
    TournamentRoster& r = Roster();
    const int32_t count = TournamentEntrantCount();
    // A cancelled entry adds nobody; the roster cannot grow past its size.
    if (!accepted || count < 0 || count >= kTournamentEntrants)
        return;
    ProfileRecord& e = r.entrants[count];
    bool blank = true;
    // A name made only of spaces, or an empty one, counts as blank. It becomes Player followed by
    // its position, so the third entrant is Player3.
    for (size_t i = 0; i < sizeof(e.name) && e.name[i]; ++i)
        blank &= e.name[i] == ' ';
    if (blank)
        std::snprintf(e.name, sizeof(e.name), "Player%d", count + 1);
    // 255 is above every match index, so a new entrant shows as still in.
    e.word0 = 255;
    e.controllerPort = -1;
    r.count = count + 1;
    g_UnsavedChanges = 1;
}

void LayoutBracket(int32_t n)
{
    BracketLayout& b = g_Bracket;
    b = BracketLayout{};
    // A count outside 2..16 leaves the layout empty, and BracketDraw then returns at once.
    b.entrants = n >= 2 && n <= kTournamentEntrants ? n : 0;
    if (b.entrants)
        PlaceMatch(n, n - 2, 0.0f, 0.0f, 0);
}

int32_t TournamentWinner()
{
    const int32_t n = TournamentEntrantCount();
    for (int32_t e = 0; e < n; ++e)
        if (static_cast<int32_t>(Roster().entrants[e].word0) > g_TournamentRound)
            return e;
    return -1;
}

bool TournamentDecided()
{
    const int32_t n = TournamentEntrantCount();
    // Decided only at the final, and only when some entrant's word0 equals the final's index.
    if (n < 2 || g_TournamentRound != n - 2)
        return false;
    for (int32_t e = 0; e < n; ++e)
        if (static_cast<int32_t>(Roster().entrants[e].word0) == n - 2)
            return true;
    return false;
}

uint32_t TournamentRosterHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg,
                                 int32_t player)
{
    static const uint32_t kHelp[] = {92, 94, 96, 95};
    switch (message) {
    case kPageCreate:
        RosterCreate(page);
        return 0;
    case kPageUpdate:
        RosterUpdate(page);
        return 0;
    case kPageDraw:
    case kPageRingEnd:
        if (PrintsNow(page, message, player))
            RosterDraw();
        return 0;
    case kPageHelp: {
        // A player below 0 reads player 0's pointer.
        const uint32_t item = g_MenuScreen.pointerItem[player < 0 ? 0 : player & 3];
        // An item of 4 or more prints no help. The setting's help text moves along with the
        // setting, 0 to 3.
        if (item < 4)
            PrintHelpText(item == kRosterSetting ? kHelp[item] + std::clamp(g_TournamentSetting, 0, 3)
                                                 : kHelp[item]);
        return 0;
    }
    case kPageConfirm:
        RosterConfirm(page);
        return 0;
    case kPageBack:
        OpenMenuPage(&MultiPage, 1);
        return 0;
    case kPageItemDisabled:
        return RosterItemGreyed(static_cast<int32_t>(arg));
    default:
        return 0;
    }
}

uint32_t TournamentBracketHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t,
                                  int32_t player)
{
    switch (message) {
    case kPageCreate:
        BracketCreate();
        return 0;
    case kPageUpdate:
        BracketUpdate();
        return 0;
    case kPageDraw:
    case kPageRingEnd:
        if (PrintsNow(page, message, player))
            BracketDraw();
        return 0;
    case kPageInput:
        return BracketInput(pads);
    case kPageConfirm:
        Play(kSoundConfirm);
        // After the final the bracket leads to the results; before each
        // match to the two riders' bikes.
        OpenMenuPage(TournamentDecided() ? &TournamentResultsPage : &BikeSelectPage, 0);
        return 0;
    case kPageBack:
        // Back opens the page at the head of the history and does nothing when there is none.
        if (MenuPage* previous = g_MenuScreen.history[0])
            OpenMenuPage(previous, 1);
        return 0;
    default:
        return 0;
    }
}

uint32_t TournamentResultsHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t, int32_t player)
{
    switch (message) {
    case kPageCreate:
        PostScreenMessage(kResultsMessage, PageTag(page));
        return 0;
    case kPageDraw:
    case kPageRingEnd:
        if (PrintsNow(page, message, player))
            ResultsDraw();
        return 0;
    case kPageConfirm:
    case kPageBack:
        Play(kSoundConfirm);
        // Confirm and back both play the confirm sound and start cut scene 7.
        StartCutScene(7);
        return 0;
    default:
        return 0;
    }
}
