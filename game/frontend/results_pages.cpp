#include "frontend/results_pages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "console/os/cont_pad.h"
#include "data/handle_heap.h"
#include "frontend/cut_scene.h"
#include "frontend/frontend_thread.h"
#include "frontend/game_data.h"
#include "frontend/game_modes.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_page.h"
#include "frontend/menu_page_handlers.h"
#include "frontend/menu_ring.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_state.h"
#include "frontend/panels.h"
#include "frontend/race_results.h"
#include "frontend/results_tables.h"
#include "frontend/save_block.h"
#include "frontend/save_file.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "present/text/screen_messages.h"
#include "present/text/text_printer.h"
#include "sound/music.h"
#include "sound/sound_calls.h"

int32_t g_ResultsAction;
float g_ResultsFade;
float g_ResultsFadeTarget;
int32_t g_ResultsTurning;
int32_t g_ResultsDim;
float g_ResultsTurnAngle;
float g_ResultsFlipScale;
uint32_t g_PoseStart;
int32_t g_QuestionAnswered;
int32_t g_SaveDeclined;
int32_t g_QuitFromResultsFlag;

namespace {

constexpr int32_t kSoundTurn = 16;
constexpr int32_t kSoundConfirm = 25;
constexpr int32_t kMenuTune = 21;
constexpr int32_t kTournamentTune = 22;
constexpr uint32_t kTextSaving = 141;
constexpr uint32_t kTextSeriesSaved = 142;
constexpr uint32_t kTextGhostSaved = 143;
constexpr uint32_t kTextSaved = 144;
constexpr uint32_t kTextQuestionHelp = 138;
constexpr uint32_t kNextPageButtons = kPadCRight | kPadCDown;
constexpr uint32_t kPreviousPageButtons = kPadCLeft | kPadCUp;

// The message for the states that show none: the overlay takes a first unit
// of 0x2525 as an empty 8-bit text.
CONSOLE_STATIC uint16_t g_NoMessage[2] = {0x2525, 0};
// Said when the save file could not be written, with no earlier save to
// fall back on or with one kept; the program's own texts, as the text bank
// has no line for either.
const char* const kNotSavedTexts[2] = {"Not saved: there is no earlier save",
                                       "Not saved: your last save is kept"};
CONSOLE_STATIC uint16_t g_NotSavedTexts[2][48];

uint32_t Address(const uint16_t* text)
{
    return console::ToConsole(text);
}

uint32_t PageTag(const MenuPage* page)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page));
}

const uint16_t* NotSavedText()
{
    const uint32_t kept = g_EarlierSaveKept != 0 ? 1 : 0;
    uint16_t* out = g_NotSavedTexts[kept];
    if (out[0] == 0) {
        const char* text = kNotSavedTexts[kept];
        for (uint32_t i = 0; text[i] != 0 && i + 1 < std::size(g_NotSavedTexts[kept]); ++i)
            out[i] = static_cast<uint8_t>(text[i]);
    }
    return out;
}

void PlayTurnSound()
{
    SoundPlay(kSoundTurn, 1.0f, 0x10000, 64, 0);
}

void TurnTo(int32_t page, int32_t turn)
{
    DebugPrintf("results turn to page %d\n", page);
    g_ResultsPage = page;
    g_ResultsTurn = turn;
    g_ResultsTurning = 1;
}

void BackToMenuTune()
{
    if (g_ResultsMusic == 0)
        return;
    SetMusicFadeRates(30, 0);
    RequestMusic(kMenuTune);
    g_ResultsMusic = 0;
}

// The dimming shown while the save flow works; the states in which the
// player is asked something or may act keep the screen clear.
void StepDim(bool clear)
{
    if (clear || IsPanelOpen(&FadePanel))
        g_ResultsDim = std::max(g_ResultsDim - 16, 0);
    else
        g_ResultsDim = std::min(g_ResultsDim + 16, 255);
}

bool FlowIdleState(int32_t state)
{
    return state == kSaveNameEntry || state == kSaveWaiting || state == kSavePakRemoved ||
           state == kSaveDone || state == kSaveNotWritten;
}

// The track (or arena) of the rematch is chosen on its page, which comes
// back here; the results stay for that return.
void RaceAgain()
{
    BackToMenuTune();
    g_MenuResultsReturn = 1;
    const bool placed = g_GameMode == 5 || (g_GameMode == 11 && g_TournamentSetting >= 3);
    OpenMenuPage(placed ? PlacedStartTrackPage() : &TrackPage, 0);
}

void QuitToMenu()
{
    BackToMenuTune();
    g_QuitFromResultsFlag = 1;
    g_ResultsClose = 1;
    OpenMenuPage(&MainMenuPage, 0);
}

// The menus or the closing scene of a series, once the player leaves it.
void LeaveResults()
{
    if (g_OutcomeKind == 5 || g_OutcomeKind == 6) {
        StartCutScene(g_OutcomeKind);
    } else {
        BackToMenuTune();
        OpenMenuPage(&MainMenuPage, 0);
    }
    g_ResultsClose = 1;
}

// Runs the confirmed action once the save flow has finished.
void RunAction()
{
    switch (g_ResultsAction) {
    case kActionNextEvent:
        g_ResultsClose = 1;
        g_ResultsAction = kActionNone;
        AdvanceToNextEvent();
        break;
    case kActionContinue:
        ContinueFromResults();
        break;
    case kActionRaceAgain:
        g_ResultsAction = kActionNone;
        RaceAgain();
        break;
    case kActionQuit:
        g_ResultsAction = kActionNone;
        QuitToMenu();
        break;
    default:
        break;
    }
}

// The ring moves as on every page: it turns to the cursor's item. The hub,
// the tables' backing, flips with the tables between pages instead of with
// the cursor: edge-on toward the turn, the new page swapped in there, then
// back to rest.
void AnimateResultsRing(MenuRingMotion* m)
{
    EaseMenuRing(m);
    if (g_ResultsPageShown == g_ResultsPage) {
        SettleMenuHub(m);
    } else if (TurnMenuHub(m, g_ResultsTurn)) {
        g_ResultsPageShown = g_ResultsPage;
        if (g_ResultsPage == 1)
            g_ResultsPageSeen1 = 1;
        if (g_ResultsPage == 2)
            g_ResultsPageSeen2 = 1;
    }
    g_ResultsFlipScale = m->angle;
    g_ResultsTurnAngle = m->flipY;
}

// The ring opens out as the page comes in: it grows and slides down and to
// the left, so that its upper right arc (the choices) runs round the
// screen's corner, and the hub grows into the table's backing.
void SpreadRingForTable(MenuRingSettings* settings)
{
    const float p = std::clamp(g_MenuScreen.level, 0.0f, 1.0f);
    const float e = p < 0.5f ? 2.0f * p * p : 1.0f - 2.0f * (1.0f - p) * (1.0f - p);
    settings->ringOffset[0] = -36.0f * e;
    settings->ringOffset[1] = 32.0f * e;
    settings->ringScale *= 1.0f + 1.9f * e;
    settings->hubScale *= 1.0f + 1.15f * e;
}

// Copies the series state kept between its races.
void CopySeries(GameData& live, GameData& saved)
{
    saved.seriesMode = g_GameMode;
    saved.seriesHumans = live.seriesHumans;
    saved.seriesRound = g_SeriesRound;
    const RaceOptionCopy options = {live.splitSideBySide, live.raceSetting, live.lapCount, g_SkillLevel,
                                    g_PickupsEnabled};
    live.seriesOptions = options;
    saved.seriesOptions = options;
    std::memcpy(saved.raceOrder, live.raceOrder, sizeof(saved.raceOrder));
    // mended: a resumed series rebuilds the racer slots from the series
    // copies and races on them, so "the four human ProfileRecords are copied
    // into the live block's series profile copies" threw away the points of
    // every race since the resume; the copies are kept while raced on.
    const bool racingOnCopies = g_RacerProfiles[0] >= &live.seriesProfiles[0] &&
                                g_RacerProfiles[0] < &live.seriesProfiles[kHumanProfiles];
    for (int32_t k = 0; k < kHumanProfiles; ++k) {
        if (!racingOnCopies)
            live.seriesProfiles[k] = live.humanProfiles[k];
        saved.seriesProfiles[k] = live.seriesProfiles[k];
    }
    std::memcpy(saved.computerPresets, live.computerPresets, sizeof(saved.computerPresets));
    live.seriesStarted = 1;
    saved.seriesStarted = 1;
}

void CopyTournament(GameData& live, GameData& saved)
{
    TournamentRoster& to = saved.tournament;
    const TournamentRoster& from = live.tournament;
    to.count = from.count;
    to.round = from.round;
    to.setting = from.setting;
    to.lapCount = from.lapCount;
    std::memcpy(to.entrants, from.entrants, sizeof(to.entrants));
    live.tournament.started = 1;
    to.started = 1;
    to.pickups = g_PickupsEnabled;
}

void CopyGhost()
{
    const void* ghost = g_NewGhostHandle ? HandleToPointer(g_NewGhostHandle) : nullptr;
    // mended: the block is checked to hold a whole ghost before it is copied.
    if (ghost && HandleSize(g_NewGhostHandle) >= kGhostRecordSize)
        std::memcpy(g_StoredGhost, ghost, kGhostRecordSize);
}

// What every save keeps: records, profiles, options and progress.
void CopyAlways(const GameData& live, GameData& saved)
{
    std::memcpy(saved.trackRecords, live.trackRecords, sizeof(saved.trackRecords));
    std::memcpy(saved.humanProfiles, live.humanProfiles, sizeof(saved.humanProfiles));
    saved.volumeLevels = live.volumeLevels;
    saved.musicChoice = live.musicChoice;
    saved.splitSideBySide = live.splitSideBySide;
    saved.threePlayerAlt = live.threePlayerAlt;
    saved.raceSetting = live.raceSetting;
    saved.lapCount = live.lapCount;
    saved.hiResOption = live.hiResOption;
    saved.skillLevel = live.skillLevel;
    saved.pickupsEnabled = live.pickupsEnabled;
    std::memcpy(saved.cupLevel, live.cupLevel, sizeof(saved.cupLevel));
    std::memcpy(saved.bikeWonFlags, live.bikeWonFlags, sizeof(saved.bikeWonFlags));
    saved.gameMode = live.gameMode;
    saved.selectedTrack = live.selectedTrack;
    saved.trackVariant = live.trackVariant;
}

// mended: the series flag was only ever set, so the last save point of a
// series that went on to be won stayed on offer and resumed a finished cup
// at its next round; the series ends with its win. Only the series raced
// now is ended (it was saved or resumed: its flag is up in the live block),
// not an earlier one kept while a new one was raced without saving, and a
// lost series keeps its save point to be tried again.
void EndWonSeries(GameData& live, GameData& saved)
{
    if (!g_SeriesWon || live.seriesStarted == 0)
        return;
    live.seriesStarted = 0;
    saved.seriesStarted = 0;
}

}  // namespace

uint32_t ColourPulse(uint32_t a, uint32_t b)
{
    const double w = (std::sin(g_FrontEndTick / 8.0) + 1.0) / 2.0;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const double v = ((a >> shift) & 0xFF) * w + ((b >> shift) & 0xFF) * (1.0 - w);
        out |= static_cast<uint32_t>(std::clamp(static_cast<int32_t>(v), 0, 255)) << shift;
    }
    return out;
}

void SaveFlowAdvance()
{
    ++g_ResultsSaveState;
}

uint32_t SaveFlowMessage()
{
    switch (g_ResultsSaveState) {
    case kSavePassing:
    case kSaveCopy:
        return kTextSaving;
    case kSaveWriting:
    case kSaveWritten:
        if (g_SaveSeries || g_SaveTournament)
            return kTextSeriesSaved;
        return g_SaveGhost ? kTextGhostSaved : kTextSaved;
    case kSaveNotWritten:
        return Address(NotSavedText());
    default:
        return Address(g_NoMessage);
    }
}

void SaveResults(MenuPadState* pads)
{
    if (g_SaveDeclined) {
        g_ResultsSaveState = kSaveWritten;
        return;
    }
    if (g_SaveOffered) {
        OpenMenuPage(&SaveQuestionPage, 0);
        g_ResultsSaveState = kSaveAsking;
        return;
    }
    GameData& live = g_GameData;
    GameData& saved = g_SavedGameData;
    if (g_SaveSeries)
        CopySeries(live, saved);
    else if (g_SaveTournament)
        CopyTournament(live, saved);
    else if (g_SaveGhost)
        CopyGhost();
    CopyAlways(live, saved);
    EndWonSeries(live, saved);
    RequestSave(pads, nullptr, 1, SaveBlockSize(), BuildSaveImage);
    g_ResultsSaveState = kSaveWriting;
}

int32_t SaveFlowStep(MenuPadState* pads)
{
    switch (g_ResultsSaveState) {
    case kSaveNameEntry:
        if (g_MenuScreen.current != &NameEntryPage)
            g_ResultsSaveState = kSaveWaiting;
        return 0;
    case kSaveBegin:
        // Without a controller pak (always here) straight to the copy.
        g_ResultsSaveState = kSaveCopy;
        return 0;
    case kSaveCopy:
    case kSaveAnswered:
        SaveResults(pads);
        return 0;
    case kSaveWriting:
        if (g_PendingSave == nullptr) {
            // mended: a write that failed went on as saved, with the saved
            // text on the page; the player is told and chooses again, the
            // old file stays as it was and the changes count as unsaved.
            if (g_LastSaveWritten == 0) {
                DebugPrintf("results: the save could not be written\n");
                g_UnsavedChanges = 1;
                g_ResultsSaveState = kSaveNotWritten;
            } else {
                SaveFlowAdvance();
            }
        }
        return 0;
    case kSaveWritten:
        g_ResultsSaveState = kSaveDone;
        return 0;
    case kSaveWaiting:
    case kSavePassing:
    case kSaveAsking:
    case kSavePakRemoved:
    case kSaveNotWritten:
        return 0;
    default:
        return 1;
    }
}

void ContinueFromResults()
{
    if (g_GameMode == 11 && !g_GoesOn) {
        SetMusicFadeRates(30, 0);
        RequestMusic(kTournamentTune);
        OpenMenuPage(&TournamentBracketPage, 0);
        g_ResultsClose = 1;
    } else if (!g_GoesOn || g_GameMode <= 2) {
        LeaveResults();
    } else {
        OpenMenuPage(&ContinueQuestionPage, 0);
    }
    g_ResultsAction = kActionNone;
}

uint32_t ResultsPageHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg, int32_t)
{
    MenuScreenState& s = g_MenuScreen;
    switch (message) {
    case kPageCreate: {
        g_ResultsFade = g_ResultsFadeTarget = 1.0f;
        g_ResultsTurning = 0;
        g_ResultsTurnAngle = 0.0f;
        g_ResultsFlipScale = 0.0f;
        MenuPage* from = s.history[0];
        if (from == &MainMenuPage || from == &TrackPage || from == &ArenaPage || from == &CoursePage)
            page->cursor[0] = 0;
        g_PoseStart = g_FrontEndTick;
        return 0;
    }
    case kPageDestroy:
        FreeResults();
        return 0;
    case kPageUpdate: {
        g_ResultsFadeTarget = g_MenuState == kMenuAttractSpin ? 0.0f : g_ResultsTurning ? 0.25f : 1.0f;
        g_ResultsFade += std::clamp(g_ResultsFadeTarget - g_ResultsFade, -0.05f, 0.05f);
        if (std::fabs(g_ResultsFade - g_ResultsFadeTarget) < 0.001f)
            g_ResultsTurning = 0;
        if (g_MenuState != kMenuFadingOut && SaveFlowStep(pads) == 1 && arg)
            RunAction();
        StepDim(FlowIdleState(g_ResultsSaveState));
        uint32_t text = SaveFlowMessage();
        if (g_ResultsSaveState == kSaveWaiting)
            text = Address(g_PromptText);
        else if (g_ResultsSaveState == kSaveNameEntry || g_ResultsSaveState == kSaveDone)
            text = Address(g_ChoiceText);
        PostScreenMessage(text, PageTag(page));
        return 0;
    }
    case kPageRingEnd:
        // mended: the portraits and the table come here with the bars,
        // headings and character, not on the hub's picture and help hooks:
        // in the hub's frame they grew with the hub as the page came in,
        // sliding against their bars, and centred on it their last columns
        // ran under the rider at the screen's right. They take a frame of
        // their own, the hub's at rest moved left and up.
        // The bars lie behind the portraits and rows they run between.
        DrawResultsBars();
        DrawResultsPortraits();
        DrawResultsTable();
        DrawResultsFootLine();
        DrawResultsHeadings();
        DrawResultsCharacter();
        return 0;
    case kPageInput: {
        if (g_ResultsLastPage <= 0)
            return 0;
        const uint32_t pressed = pads[g_ActiveMenuPad & 3].pressed;
        const int32_t pages = g_ResultsLastPage + 1;
        if (pressed & kNextPageButtons) {
            TurnTo((g_ResultsPage + 1) % pages, 1);
        } else if (pressed & kPreviousPageButtons) {
            TurnTo((g_ResultsPage + pages - 1) % pages, -1);
        } else {
            return 0;
        }
        PlayTurnSound();
        return 1;
    }
    case kPageConfirm: {
        SoundPlay(kSoundConfirm, 1.0f, 0x10000, 64, 0);
        // mended: a confirm after a refused write ran the action confirmed
        // before it, unsaved, whatever the ring showed; it is a choice like
        // any other, so next event and continue try the save again.
        if (g_ResultsSaveState == kSaveNotWritten)
            g_ResultsSaveState = kSaveWaiting;
        const int32_t cursor = page->cursor[0];
        g_ResultsAction = cursor >= 0 && cursor < page->count ? page->items[cursor].value : kActionNone;
        const int32_t action = g_ResultsAction;
        if (g_ResultsLastPage == 2 && !g_ResultsPageSeen2 &&
            (action == kActionNextEvent || (action == kActionContinue && !g_GoesOn))) {
            TurnTo(2, 1);
            g_ResultsAction = kActionNone;
            PlayTurnSound();
        } else if (g_ResultsLastPage == 1 && !g_ResultsPageSeen1 && action == kActionNextEvent &&
                   (g_GameMode == 4 || g_GameMode == 5)) {
            TurnTo(1, 1);
            g_ResultsAction = kActionNone;
            PlayTurnSound();
        } else if (action == kActionRaceAgain) {
            g_ResultsAction = kActionNone;
            RaceAgain();
        } else if (action == kActionQuit) {
            g_ResultsAction = kActionNone;
            QuitToMenu();
        } else if (g_ResultsSaveState == kSaveWaiting) {
            g_ResultsSaveState = kSaveBegin;
        }
        return 0;
    }
    case kPageLayout:
        // The choices spread wide round the ring, lifted above the pictures;
        // the ring and the hub, drawn larger than on any other page, get
        // more segments.
        WidenLayout(arg, 1.8666667f, 1.3333334f, 16.0f, 0.0f);
        if (auto* layout = reinterpret_cast<MenuRingLayout*>(arg)) {
            // reading: the page's two further layout words, 40 and 30, are the
            // layout's words 9 and 10, the ring's and the hub's segment
            // counts; as radii they would put the ring's outer edge inside its
            // inner one.
            layout->segmentsWanted = 40;
            layout->hubSegments = 30;
        }
        return 0;
    case kPageAnimate:
        if (!arg)
            return 0;
        AnimateResultsRing(reinterpret_cast<MenuRingMotion*>(arg));
        return 1;
    case kPageBackdrop:
        if (arg)
            *reinterpret_cast<int32_t*>(arg) = 0;
        return 0;
    case kPageRingSettings:
        if (arg)
            SpreadRingForTable(reinterpret_cast<MenuRingSettings*>(arg));
        return 0;
    case kPageIdle:
        return 2;
    case kPageNoGlint:
        return 1;
    case kPageInputBlocked:
        return g_ResultsSaveState != kSaveWaiting && g_ResultsSaveState != kSaveDone &&
               g_ResultsSaveState != kSaveNotWritten;
    default:
        return 0;
    }
}

uint32_t SaveQuestionHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg, int32_t)
{
    switch (message) {
    case kPageCreate:
        page->cursor[0] = 0;
        g_QuestionAnswered = 0;
        g_SaveDeclined = 0;
        return 0;
    case kPageUpdate: {
        const int32_t state = g_ResultsSaveState;
        // Unlike the results page, this one dims in the pak-removed state,
        // while its help line stays up there.
        const bool plain =
            state == kSaveNameEntry || state == kSaveWaiting || state == kSaveAsking || state == kSaveDone;
        StepDim(plain || state == kSaveNotWritten);
        PostScreenMessage(plain || state == kSavePakRemoved ? kTextQuestionHelp : SaveFlowMessage(),
                          PageTag(page));
        if (g_QuestionAnswered && g_MenuState != kMenuFadingOut && SaveFlowStep(pads) == 1 && arg) {
            if (g_ResultsAction == kActionContinue)
                ContinueFromResults();
            else
                OpenMenuPage(&ResultsPage, static_cast<uint32_t>(g_SaveDeclined));
        }
        return 0;
    }
    case kPageLabel:
        BeginLabelText(2.0f);
        PrintText(&g_DisplayListPtr, "s", GetText(g_MenuScreen.pointerItem[0] != 0 ? 50 : 240));
        EndText(&g_DisplayListPtr);
        return 0;
    case kPageHelp:
        PrintText(&g_DisplayListPtr, "/mzphcrs", 0, 11, -1, 14, 0xFFFFFF, 0, -20, 1, 240,
                  GetText(g_GameMode == 1 ? 53 : 52));
        return 0;
    case kPageConfirm:
        // mended: as on the results page, a confirm after a refused write
        // answers the question again: yes tries the save once more, no goes
        // on without it.
        if (g_ResultsSaveState == kSaveNotWritten) {
            g_ResultsSaveState = kSaveAsking;
            g_QuestionAnswered = 0;
        }
        if (g_QuestionAnswered)
            return 0;
        SoundPlay(kSoundConfirm, 1.0f, 0x10000, 64, 0);
        if (page->cursor[0] == 0) {
            g_SaveOffered = 0;
            SaveFlowAdvance();
            g_QuestionAnswered = 1;
            return 0;
        }
        [[fallthrough]];
    case kPageBack:
        if (g_QuestionAnswered)
            return 0;
        g_SaveSeries = g_SaveTournament = g_SaveGhost = g_SaveOffered = 0;
        SaveFlowAdvance();
        g_QuestionAnswered = 1;
        g_SaveDeclined = 1;
        return 0;
    case kPageInputBlocked: {
        const int32_t state = g_ResultsSaveState;
        return state != kSaveWaiting && state != kSaveAsking && state != kSaveDone &&
               state != kSaveNotWritten;
    }
    case kPageLayout:
        WidenLayout(arg, 1.6f, 1.2f, 0.0f, 0.0f);
        return 0;
    default:
        return 0;
    }
}

uint32_t ContinueQuestionHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t)
{
    switch (message) {
    case kPageCreate:
        page->cursor[0] = 0;
        return 0;
    case kPageDestroy:
        FreeResults();
        return 0;
    case kPageLabel:
        BeginLabelText(2.0f);
        PrintText(&g_DisplayListPtr, "s", GetText(g_MenuScreen.pointerItem[0] != 0 ? 50 : 205));
        EndText(&g_DisplayListPtr);
        return 0;
    case kPageHelp:
        PrintText(&g_DisplayListPtr, "/mzphcrs", 0, 11, -1, 14, 0xFFFFFF, 0, -20, 1, 240, GetText(51));
        return 0;
    case kPageConfirm:
        SoundPlay(kSoundConfirm, 1.0f, 0x10000, 64, 0);
        if (page->cursor[0] == 0)
            LeaveResults();
        else
            OpenMenuPage(&ResultsPage, 1);
        return 0;
    case kPageBack:
        OpenMenuPage(&ResultsPage, 1);
        return 0;
    case kPageLayout:
        WidenLayout(arg, 1.0666667f, 0.8f, -10.0f, -6.0f);
        return 0;
    default:
        return 0;
    }
}
