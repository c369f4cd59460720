/*
 * Turns a game mode chosen on the menus into race settings in g_GameData and starts each following
 * event of a cup, duel run or tournament. SetupGameMode saves the words RestoreAfterDemo puts
 * back, then resets the pace, laps, racer slots, race order and per-race tallies before branching
 * per mode. Single races open a track page; cups and duels go through StartSeries into
 * AdvanceToNextEvent; the tournament opens its roster page; the resume modes first copy their part
 * of g_SavedGameData back. AdvanceToNextEvent dispatches on the stored mode to NextSeriesRound,
 * NextDuel or NextMatch, each of which checks its table bounds before moving the round counter.
 */
#include "frontend/game_modes.h"

#include "console/debug_print.h"
#include "data/rom_image.h"
#include "frontend/frontend_thread.h"
#include "frontend/game_data.h"
#include "frontend/menu_page.h"
#include "frontend/panels.h"
#include "frontend/series_tables.h"
#include "frontend/text_bank.h"
#include "frontend/tournament.h"
#include "race/game_manager.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "sound/sound_calls.h"

// SetupGameMode overwrites this on every call.
DemoRestore g_DemoRestore = {kGameModeDemo, 0, 0, 0, 0};
int32_t g_TestRaceLaps;
int32_t g_TestRaceMode;
int32_t g_TestRaceTrack;
int32_t g_TestHumanRides;
int32_t g_TestMultiPage;

namespace {

// Picked by g_RaceCounter % 4, so track 4 is raced twice in each cycle of four demos.
constexpr int32_t kDemoTracks[4] = {4, 11, 10, 4};
// Indexed by duel round 0..11. The tournament reuses this table at row setting*4 + match.
constexpr int32_t kDuelTracks[kDuelRounds] = {0, 8, 2, 9, 3, 6, 11, 4, 1, 5, 7, 10};
// Bike models 0..12; SetupDuelRival moves one into the upper range when the player's choice lies
// there.
constexpr int32_t kDuelRivals[kDuelRounds] = {4, 1, 6, 0, 8, 3, 2, 5, 7, 10, 11, 12};
constexpr int32_t kDemoLaps = 7;
constexpr int32_t kRefusedSound = 9;
// The rival with bike model m takes its name from text m + 9.
constexpr int32_t kRivalNameTexts = 9;
constexpr int32_t kSpecialWorlds = 6;
// The special worlds are tracks 13 to 18, the same range as the arena tracks.
constexpr int32_t kFirstSpecialWorld = 13;

// Opens the page that makes the next choice of the event; the debug line
// lets a scripted run follow the path.
constexpr int kFirstArenaTrack = 13;
constexpr int kLastArenaTrack = 18;
// The course tracks, each with its records.
constexpr int32_t kCourseTracks = 12;

void OpenPage(const char* name, MenuPage* page)
{
    DebugPrintf("page %s\n", name);
    OpenMenuPage(page, 0);
}

void SetHumans(int32_t humans, int32_t shown, int32_t allowed)
{
    GameData& g = g_GameData;
    g.humanCount = humans;
    g.extraWords[0] = shown;
    g.extraWords[1] = allowed;
}

// Slots from first on take the computer presets from preset on, cycling.
void FillPresets(int32_t first, int32_t preset)
{
    // FillPresets(4, 0) gives slots 4..7 presets 0..3. FillPresets(0, 5) gives presets 5, 6, 0, 1,
    // 2, 3, 4, 5.
    for (int32_t i = first; i < kRacerSlots; ++i)
        g_RacerProfiles[i] = &g_GameData.computerPresets[(preset + i - first) % kComputerPresets];
}

void PlayRefused()
{
    SoundPlay(kRefusedSound, 1.5f, 0x10000, 64, 0);
}

bool IsSeriesMode(int32_t mode)
{
    // Only the four cups; the duels (10) are tested separately wherever they count.
    return mode >= 6 && mode <= 9;
}

void SingleSetup(int32_t mode)
{
    GameData& g = g_GameData;
    // Only the challenge slows the computer riders to 0.9, and only the single race fields eight
    // bikes.
    g.pace = mode == 2 ? 0.9f : 1.0f;
    g.bikeCount = mode == 0 ? 8 : 1;
    SetHumans(1, 1, 1);
    OpenPage("track", &TrackPage);
}

void StartSeries(int32_t mode, int32_t bikes, int32_t humans)
{
    GameData& g = g_GameData;
    g.bikeCount = bikes;
    g.seriesMode = mode;
    g.seriesHumans = humans;
    // Round -1 makes the first AdvanceToNextEvent play round 0.
    g.seriesRound = -1;
    g.seriesStarted = 0;
    AdvanceToNextEvent();
}

void ResumeSeries()
{
    GameData& g = g_GameData;
    const GameData& s = g_SavedGameData;
    // mended: a saved series of a mode without its table, or one whose next
    // round lies past its table, cannot be resumed.
    const bool series = IsSeriesMode(s.seriesMode) || s.seriesMode == 10;
    if (!s.seriesStarted || !series || !HasNextEventOf(s.seriesMode, s.seriesRound)) {
        PlayRefused();
        return;
    }
    g.seriesMode = s.seriesMode;
    // Held to 1..4 because the count indexes seriesProfiles and the first racer slots.
    g.seriesHumans = s.seriesHumans < 1                ? 1
                     : s.seriesHumans > kHumanProfiles ? kHumanProfiles
                                                       : s.seriesHumans;
    g.seriesRound = s.seriesRound;
    g.seriesStarted = s.seriesStarted;
    g.seriesOptions = s.seriesOptions;
    for (int32_t i = 0; i < kRacerSlots; ++i)
        g.raceOrder[i] = s.raceOrder[i] & (kRacerSlots - 1);
    for (int32_t k = 0; k < kHumanProfiles; ++k) {
        g.humanProfiles[k] = s.humanProfiles[k];
        g.seriesProfiles[k] = s.seriesProfiles[k];
    }
    for (int32_t k = 0; k < kComputerPresets; ++k)
        g.computerPresets[k] = s.computerPresets[k];
    g.spareProfile = s.spareProfile;
    for (int32_t i = 0; i < g.seriesHumans; ++i)
        g_RacerProfiles[i] = &g.seriesProfiles[i];
    FillPresets(g.seriesHumans, 0);
    g.gameMode = g.seriesMode;
    // Duels race two bikes; the cups race eight.
    g.bikeCount = g.seriesMode == 10 ? 2 : 8;
    AdvanceToNextEvent();
}

void ResumeTournament()
{
    GameData& g = g_GameData;
    const TournamentRoster& saved = g_SavedGameData.tournament;
    if (!saved.started) {
        PlayRefused();
        return;
    }
    g.bikeCount = 2;
    g.gameMode = 11;
    // The whole roster comes back, including its round, so the next match follows the saved one.
    g.tournament = saved;
    AdvanceToNextEvent();
}

void SetupDemo()
{
    GameData& g = g_GameData;
    g.bikeCount = 4;
    SetHumans(0, 0, 0);
    g.skillLevel = 0;
    g.raceOption = 0;
    // For example, counter 5 picks index 1, track 11. The counter is raised afterwards, so the
    // next demo takes the next track.
    g.selectedTrack = kDemoTracks[g_RaceCounter % 4];
    g.trackVariant = 0;
    g_RaceLaps = kDemoLaps;
    DebugPrintf("demo race on track %d\n", g.selectedTrack);
    OpenRaceStartScreen(1);
    ++g_RaceCounter;
}

void NextSeriesRound(int32_t mode)
{
    GameData& g = g_GameData;
    // Before round 0 the human count is provisional; later rounds use seriesHumans as
    // AssignHumanProfiles fixed it.
    if (g.seriesRound >= 0)
        SetHumans(g.seriesHumans, g.seriesHumans, g.seriesHumans);
    else
        SetHumans(1, 1, 2);
    const SeriesRound* table = GetSeriesTable(mode);
    const int32_t round = g.seriesRound + 1;
    // mended: a round past the table (a damaged save) is not read; the series
    // ends where its table ends.
    if (!table || !HasNextEventOf(mode, g.seriesRound))
        return;
    g.seriesRound = round;
    const SeriesRound& row = table[round];
    // Clamped to 0..2 so that a stray skill value cannot index past the round's course choices.
    const int32_t skill = g.skillLevel < 0 ? 0 : g.skillLevel > 2 ? 2 : g.skillLevel;
    g.selectedTrack = row.track;
    g.pace = row.pace;
    g.trackVariant = row.courses[skill];
    if (row.track >= 0 && row.track < kRecordTracks) {
        // Cup 9 opens all six courses of the round's track. The other cups open courses 0 up to
        // the variant raced; variant 2 opens 0, 1 and 2.
        const int32_t open = mode == 9 ? kCoursesPerTrack - 1 : g.trackVariant;
        for (int32_t c = 0; c <= open && c < kCoursesPerTrack; ++c)
            g.trackRecords[row.track].courseFlags[c] = 1;
    }
    g.raceOption = g.raceSetting;
    // The bike selection is shown only before round 0 of a cup that the test hook did not start.
    if (round == 0 && g_TestRaceLaps == 0) {
        OpenPage("bike selection", &BikeSelectPage);
    } else {
        // The cup of the test hook takes the first player's bike as it
        // stands, as the bike selection would, and races the hook's laps.
        if (round == 0) {
            AssignHumanProfiles(1, 0, 0, 0);
            g_RaceLaps = g_TestRaceLaps;
        }
        OpenRaceStartScreen(0);
    }
}

void NextDuel()
{
    GameData& g = g_GameData;
    g.humanCount = 1;
    // mended: the round may come from a save; past the last duel nothing is
    // read from the tables.
    if (g.seriesRound + 1 >= kDuelRounds || g.seriesRound + 1 < 0)
        return;
    ++g.seriesRound;
    g.selectedTrack = kDuelTracks[g.seriesRound];
    // A duel's course is the skill level itself.
    g.trackVariant = g.skillLevel;
    g.raceOption = 0;
    // The first duel waits for the bike selection; its rival is then set by AssignHumanProfiles,
    // which calls SetupDuelRival in mode 10.
    if (g.seriesRound == 0) {
        OpenPage("bike selection", &BikeSelectPage);
    } else {
        SetupDuelRival();
        OpenRaceStartScreen(0);
    }
}

void NextMatch()
{
    GameData& g = g_GameData;
    TournamentMatch match;
    const int32_t n = TournamentEntrantCount();
    // Returns early, with the round unchanged, when no pairing exists for the next match.
    if (!TournamentPairing(n, g_TournamentRound + 1, &match))
        return;
    ++g_TournamentRound;
    int32_t entrant[2];
    for (int side = 0; side < 2; ++side) {
        BracketSide& s = match.sides[side];
        FilterSide(&s.count, s.entrants, g_TournamentRound);
        // Each side races its first remaining entrant, or entrant 0 when none remains.
        entrant[side] = s.count > 0 ? s.entrants[0] : 0;
    }
    SetHumans(2, 2, 2);
    const int32_t setting = g_TournamentSetting;
    if (setting >= 0 && setting <= 2) {
        // mended: the match number grows past 3 in large brackets and read
        // past the duel table; it is held to the table's last row.
        const int32_t row = setting * 4 + g_TournamentRound;
        // For example, setting 1, match 2 uses row 6, which is track 11.
        g.selectedTrack = kDuelTracks[row < kDuelRounds ? row : kDuelRounds - 1];
    } else {
        g.selectedTrack = SpecialWorldTrack(g_RetraceCount);
    }
    DebugPrintf("tournament match %d: setting %d, track %d\n", g_TournamentRound, setting, g.selectedTrack);
    g.trackVariant = 0;
    ProfileRecord* first = &g.tournament.entrants[entrant[0]];
    ProfileRecord* second = &g.tournament.entrants[entrant[1]];
    // The entrant on port 0 takes slot 0. Both ports are then rewritten to match the slots, 0 and
    // 1.
    const int32_t secondSlot = second->controllerPort == 0 ? 0 : 1;
    g_RacerProfiles[secondSlot] = second;
    g_RacerProfiles[1 - secondSlot] = first;
    g_RacerProfiles[0]->controllerPort = 0;
    g_RacerProfiles[1]->controllerPort = 1;
    // Setting 3 races with option 1, as the placed start (mode 5) does.
    g.raceOption = setting == 3 ? 1 : 0;
    OpenPage("tournament bracket", &TournamentBracketPage);
}

}  // namespace

// mended: the arena tracks have no place in the data image's file table, so
// a race on one is refused; placed starts are raced on the built tracks.
MenuPage* PlacedStartTrackPage()
{
    // Returns the arena page as soon as any one arena track has a file index.
    for (int track = kFirstArenaTrack; track <= kLastArenaTrack; ++track)
        if (RomTrackFileIndex(track) >= 0)
            return &ArenaPage;
    return &TrackPage;
}

// mended: a tournament match of the last setting picked one of the arena
// tracks, which have no files, and the race start put it back to the first
// track; like a placed start it now races a built course track when no arena
// is built.
int32_t SpecialWorldTrack(uint32_t pick)
{
    if (PlacedStartTrackPage() == &ArenaPage)
        return kFirstSpecialWorld + static_cast<int32_t>(pick % kSpecialWorlds);
    int32_t built[kCourseTracks];
    uint32_t count = 0;
    for (int32_t track = 0; track < kCourseTracks; ++track)
        if (RomTrackFileIndex(track) >= 0)
            built[count++] = track;
    // With built tracks 0, 1 and 4 and pick 7, 7 % 3 = 1 gives track 1. With none built, track 0
    // is used.
    return count ? built[pick % count] : 0;
}

bool HasNextEventOf(int32_t mode, int32_t round)
{
    if (IsSeriesMode(mode)) {
        const SeriesRound* table = GetSeriesTable(mode);
        if (!table || round < -1)
            return false;
        // Rows 0 through round+1 must all have a non-negative track, so a negative track marks the
        // table's end. For round -1, only row 0 is checked.
        for (int32_t i = 0; i <= round + 1; ++i) {
            if (table[i].track < 0)
                return false;
        }
        return true;
    }
    if (mode == 10)
        return round >= -1 && round + 1 < kDuelRounds;
    return false;
}

void SetupGameMode(int32_t mode)
{
    GameData& g = g_GameData;
    DebugPrintf("game mode %d\n", mode);
    // Saved before any change, so the restore returns what the menus had set.
    g_DemoRestore = {g.gameMode, g.selectedTrack, g.trackVariant, g.skillLevel, g.raceOption};
    g.gameMode = mode;
    g.raceOption = 0;
    g.pace = 1.0f;
    // The lap option is the default; the demo and the test hook overwrite g_RaceLaps later.
    g_RaceLaps = g.lapCount;

    if (mode == kGameModeDemo) {
        // The demo fills all eight slots with computer presets, starting from one rotated by the
        // race counter.
        FillPresets(0, static_cast<int32_t>(g_RaceCounter % kComputerPresets));
    } else {
        for (int32_t i = 0; i < kHumanProfiles; ++i)
            g_RacerProfiles[i] = &g.humanProfiles[i];
        FillPresets(kHumanProfiles, 0);
    }

    for (int32_t i = 0; i < kRacerSlots; ++i)
        g.raceOrder[i] = i;
    auto swap = [&](int32_t a, int32_t b) {
        const int32_t t = g.raceOrder[a];
        g.raceOrder[a] = g.raceOrder[b];
        g.raceOrder[b] = t;
    };
    // Skill 1 gives the race order 3, 4, 2, 0, 1, 5, 6, 7. Skill 2 gives 7, 6, 2, 3, 4, 5, 1, 0.
    if (mode == 0 || IsSeriesMode(mode)) {
        if (g.skillLevel == 1) {
            swap(0, 3);
            swap(1, 4);
        } else if (g.skillLevel == 2) {
            swap(0, 7);
            swap(1, 6);
        }
    } else if (mode == 10) {
        swap(0, 1);
    }

    // Resets the points word and place counts of humans and presets only; series profiles and
    // tournament entrants keep theirs.
    auto clear = [](ProfileRecord& p) {
        p.word0 = 0;
        for (uint8_t& b : p.placeCounts)
            b = 0;
    };
    for (ProfileRecord& p : g.humanProfiles)
        clear(p);
    for (ProfileRecord& p : g.computerPresets)
        clear(p);

    switch (mode) {
    case 0:
        g.raceOption = g.raceSetting;
        SingleSetup(mode);
        break;
    case 1:
    case 2:
        SingleSetup(mode);
        break;
    case 3:
    case 4:
    case 5:
        if (mode == 5)
            g.raceOption = 1;
        // Stays 0 until AssignHumanProfiles sets it to the number of players who joined.
        g.bikeCount = 0;
        SetHumans(0, 2, 4);
        if (mode == 5)
            OpenPage(PlacedStartTrackPage() == &ArenaPage ? "arena" : "track (placed start)",
                     PlacedStartTrackPage());
        else
            OpenPage("track", &TrackPage);
        break;
    case 6:
    case 7:
    case 8:
    case 9:
        StartSeries(mode, 8, 0);
        break;
    case 10:
        StartSeries(mode, 2, 1);
        break;
    case 11:
        g.bikeCount = 2;
        g.tournament.count = 0;
        g_TournamentRound = -1;
        g_TournamentSaved = 0;
        // The first word of every entrant is set to 255 and its port cleared before the roster
        // page fills the entrants in.
        for (ProfileRecord& e : g.tournament.entrants) {
            e.word0 = 255;
            e.rating = 0;
            e.controllerPort = -1;
        }
        OpenPage("tournament roster", &TournamentRosterPage);
        break;
    case 12:
        ResumeSeries();
        break;
    case 13:
        ResumeTournament();
        break;
    case kGameModeDemo:
        SetupDemo();
        break;
    default:
        break;
    }
}

void StartGameMode(int32_t mode)
{
    SetFadeParams(5, 6, 2, 4, 0xFFFFFF);
    SetupGameMode(mode);
}

void AdvanceToNextEvent()
{
    GameData& g = g_GameData;
    const int32_t mode = g.gameMode;
    switch (mode) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        // Modes 3 and 4 take the race setting only with three or more humans; modes 1 and 2, and
        // modes 3 and 4 with fewer humans, race with option 0.
        if (mode == 0)
            g.raceOption = g.raceSetting;
        else if (mode == 5)
            g.raceOption = 1;
        else if ((mode == 3 || mode == 4) && g.humanCount >= 3)
            g.raceOption = g.raceSetting;
        else
            g.raceOption = 0;
        OpenRaceStartScreen(0);
        break;
    case 6:
    case 7:
    case 8:
    case 9:
        NextSeriesRound(mode);
        break;
    case 10:
        NextDuel();
        break;
    case 11:
        NextMatch();
        break;
    default:
        break;
    }
}

int32_t HasNextEvent()
{
    const int32_t mode = g_GameData.gameMode;
    if (mode >= 0 && mode <= 5)
        return 1;
    if (mode == 11)
        return g_TournamentRound < TournamentEntrantCount() - 2 ? 1 : 0;
    return HasNextEventOf(mode, g_GameData.seriesRound) ? 1 : 0;
}

void SetupDuelRival()
{
    GameData& g = g_GameData;
    // Clamped so that an out-of-range round still reads a row of the rival table.
    const int32_t round = g.seriesRound < 0              ? 0
                          : g.seriesRound >= kDuelRounds ? kDuelRounds - 1
                                                         : g.seriesRound;
    const int32_t choice = g_RacerProfiles[0] ? g_RacerProfiles[0]->bikeChoice : 0;
    int32_t rival = kDuelRivals[round];
    // For example, round 0 with the player on choice 17: 17 % 13 = 4 equals the rival 4, so the
    // rival becomes 9, then 22 because the choice is 13 or more.
    if (rival == choice % kBikeModels)
        rival = 9;
    if (choice >= kBikeModels)
        rival += kBikeModels;
    ProfileRecord& spare = g.spareProfile;
    spare.bikeChoice = rival;
    // The rider's name from the text bank, cut to the profile's eight
    // characters and narrowed to 8-bit characters.
    const uint16_t* text = GetText(static_cast<uintptr_t>(rival % kBikeModels + kRivalNameTexts));
    size_t i = 0;
    for (; text && text[i] && i + 1 < sizeof(spare.name); ++i)
        spare.name[i] = static_cast<char>(text[i] & 0xFF);
    spare.name[i] = 0;
    // The duel rival always occupies racer slot 1.
    g_RacerProfiles[1] = &spare;
}

void AssignHumanProfiles(int32_t p1, int32_t p2, int32_t p3, int32_t p4)
{
    GameData& g = g_GameData;
    // The tournament keeps the slots NextMatch assigned.
    if (g.gameMode == 11)
        return;
    const int32_t joined[kHumanProfiles] = {p1, p2, p3, p4};
    g.humanCount = 0;
    // With ports 0 and 2 joined, slot 0 is human 0, slot 1 is human 2, and slots 2 to 7 take
    // presets 0 to 5.
    for (int32_t port = 0; port < kHumanProfiles; ++port) {
        if (joined[port])
            g_RacerProfiles[g.humanCount++] = &g.humanProfiles[port];
    }
    FillPresets(g.humanCount, 0);
    if (g.gameMode >= 3 && g.gameMode <= 5)
        g.bikeCount = g.humanCount;
    else if (IsSeriesMode(g.gameMode))
        g.seriesHumans = g.humanCount;
    else if (g.gameMode == 10) {
        g.seriesHumans = 1;
        SetupDuelRival();
    }
}

void RestoreAfterDemo()
{
    GameData& g = g_GameData;
    g.gameMode = g_DemoRestore.gameMode;
    g.selectedTrack = g_DemoRestore.track;
    g.trackVariant = g_DemoRestore.variant;
    g.skillLevel = g_DemoRestore.skillLevel;
    g.raceOption = g_DemoRestore.raceOption;
}

void SetupTestRace()
{
    GameData& g = g_GameData;
    if (g_TestRaceMode == kGameModeCupFirst) {
        g_ComputerRidesPlayers = g_TestHumanRides != 0 ? 0 : 1;
        DebugPrintf("test cup: %d laps\n", g_TestRaceLaps);
        SetupGameMode(kGameModeCupFirst);
        // Cleared only after the set-up, because round 0 of the cup reads it to skip the bike
        // selection and set the laps.
        g_TestRaceLaps = 0;
        return;
    }
    // The time trial and the challenge ride the first player alone.
    const int32_t mode = g_TestRaceMode == kGameModeTimeTrial || g_TestRaceMode == kGameModeChallenge
                             ? g_TestRaceMode
                             : kGameModeRace;
    SetupGameMode(mode);
    // Run after SetupGameMode so slot 0 keeps human profile 0 and slots 1 to 7 take presets 0 to
    // 6.
    FillPresets(1, 0);
    g.humanCount = 1;
    g.bikeCount = mode == kGameModeRace ? 4 : 1;
    g_ComputerRidesPlayers = g_TestHumanRides != 0 ? 0 : 1;
    g.selectedTrack = g_TestRaceTrack;
    g.trackVariant = 0;
    // Held to 1..7; for example, a hook value of 9 races 7 laps.
    g_RaceLaps = g_TestRaceLaps < 1 ? 1 : g_TestRaceLaps > 7 ? 7 : g_TestRaceLaps;
    g_TestRaceLaps = 0;
    DebugPrintf(mode == kGameModeTimeTrial   ? "test time trial: %d laps\n"
                : mode == kGameModeChallenge ? "test challenge: %d laps\n"
                                             : "test race: %d laps\n",
                g_RaceLaps);
    OpenRaceStartScreen(0);
}
