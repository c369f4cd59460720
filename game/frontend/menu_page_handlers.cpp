/*
 * Handles the menu screen's messages for the front end's pages, turning them into game settings,
 * page changes and game starts. On create, a handler places the cursor and sets the item count
 * from the current mode, saved data and unlock state. On update, it refreshes item pictures. Label
 * and help look up text or models by the item in tables, confirm writes globals and then calls
 * OpenMenuPage or StartGameMode, and back opens an earlier page. Some state spans a page's life:
 * the track and arena pages share one preview set that is loaded one item per update and freed on
 * destroy, the volume pages keep the level they started from, and the language page owns a waving
 * flag block from create to destroy.
 */
#include "frontend/menu_page_handlers.h"

#include <algorithm>
#include <iterator>

#include "console/debug_print.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "frontend/cut_scene.h"
#include "frontend/game_data.h"
#include "frontend/game_modes.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_page.h"
#include "frontend/menu_ring.h"
#include "frontend/menu_screen.h"
#include "frontend/message_box.h"
#include "frontend/name_entry.h"
#include "frontend/page_sprites.h"
#include "frontend/panels.h"
#include "frontend/progress_code.h"
#include "frontend/text_bank.h"
#include "frontend/title_screen.h"
#include "frontend/waving_surface.h"
#include "present/frame/game_frame.h"
#include "present/text/screen_messages.h"
#include "present/text/sprites.h"
#include "present/text/text_printer.h"
#include "present/text/text_strings.h"
#include "render/texture_cache.h"
#include "sound/music.h"
#include "sound/sound_calls.h"

// Name entry writes the code here; ProgressCodeEntered terminates it before decoding.
char g_ProgressCodeText[16];
// Set only when item 0 of the quit page is confirmed.
uint32_t g_QuitChosen;

void WidenLayout(uintptr_t arg, float outer, float inner, float above, float below)
{
    // A null layout is ignored. Otherwise the texture scales are multiplied and the texel margins
    // are replaced, not added to.
    auto* layout = reinterpret_cast<MenuRingLayout*>(arg);
    if (!layout)
        return;
    layout->texScaleOuter *= outer;
    layout->texScaleInner *= inner;
    layout->texelsAbove = above;
    layout->texelsBelow = below;
}

namespace {

constexpr int32_t kSoundConfirm = 25;
constexpr int32_t kSoundMove = 24;
constexpr int32_t kSoundCodeAccepted = 22;
constexpr int32_t kSoundRefused = 9;
constexpr uint32_t kOptionsMessage = 151;
constexpr uint32_t kMenuPreviews = 13;

void ConfirmSound()
{
    SoundPlay(kSoundConfirm, 1.0f, 0x10000, 64, 0);
}

uint32_t PointerItem(int32_t player)
{
    // Player -1 (the whole page) reads player 0's pointer; other values are masked to 0-3.
    return g_MenuScreen.pointerItem[player < 0 ? 0 : player & 3];
}

// The entry of `table` for the item under the player's pointer, or 0.
template <size_t N> uint32_t ByPointer(const uint32_t (&table)[N], int32_t player)
{
    const uint32_t item = PointerItem(player);
    // Out of range gives 0, which Help treats as no text.
    return item < N ? table[item] : 0;
}

template <size_t N> uint32_t ByLabel(const uint32_t (&table)[N])
{
    // The label index picks the label model entry that kPageLabel returns; 0 when past the table.
    return g_MenuLabelIndex < N ? table[g_MenuLabelIndex] : 0;
}

void Help(uint32_t text)
{
    if (text)
        PrintHelpText(text);
}

void BackToMainMenu()
{
    OpenMenuPage(&MainMenuPage, 1);
}

// The label printed as text rather than a model.
void PrintLabel(const uint16_t* text)
{
    BeginLabelText(2.0f);
    if (text) {
        bool twoLines = false;
        // Any CR or LF marks a two-line label, which gets one extra printer command (0, -6, 1,
        // 240) ahead of the text.
        for (const uint16_t* c = text; *c; ++c)
            twoLines |= *c == 13 || *c == 10;
        if (twoLines)
            PrintText(&g_DisplayListPtr, "r", 0, -6, 1, 240);
        PrintText(&g_DisplayListPtr, "s", text);
    }
    // Always ends the text begun above, even for null text, so the printer state stays paired.
    EndText(&g_DisplayListPtr);
}

int32_t ItemValue(const MenuPage* page, int32_t item)
{
    // A bad index or no items gives -1, and every caller treats a negative value as no choice.
    if (!page->items || item < 0 || item >= page->count) {
        DebugPrintf("menu page %u: no item %d\n", static_cast<uint32_t>(page->title), item);
        return -1;
    }
    return page->items[item].value;
}

void SetPicture(MenuPage* page, int32_t item, uint32_t picture)
{
    if (page->items && item >= 0 && item < page->count)
        page->items[item].picture = (page->items[item].picture & ~0xFFu) | (picture & 0xFF);
}

bool HasMedal(int32_t mode)
{
    // Modes 6-10 map to g_CupLevel[0]-[4]; any other mode has no medal.
    return mode >= 6 && mode <= 10 && g_CupLevel[mode - 6] != 0;
}

bool TrackHasRecords(int32_t track)
{
    // A track counts as unlocked when its first course has a flag.
    return track >= 0 && track < kRecordTracks && g_GameData.trackRecords[track].courseFlags[0] != 0;
}

// The cursor on the item whose value is `value`; unchanged when none is.
void CursorOnValue(MenuPage* page, int32_t value)
{
    // The first matching item wins.
    for (int32_t i = 0; page->items && i < page->count; ++i)
        if (page->items[i].value == value) {
            page->cursor[0] = i;
            return;
        }
}

}  // namespace

void EnterProgressCode()
{
    DebugPrintf("options: progress code entry\n");
    // The entered code goes into g_ProgressCodeText, and ProgressCodeEntered is called when entry
    // ends.
    OpenNameEntry(kProgressCodeTitle, kProgressCodeLength, g_ProgressCodeText, nullptr, ProgressCodeEntered,
                  nullptr);
}

// ---------------------------------------------------------------- main menu

uint32_t MainMenuPageHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player)
{
    static const uint32_t kLabels[] = {72, 61, 54, 56};
    static const uint32_t kHelp[] = {163, 183, 178, 205};
    switch (message) {
    case kPageCreate: {
        // The cursor follows the last game mode only on arrival from no page or from the
        // cut-scene, language, results, save-question or continue-question pages; coming back from
        // a sub-menu leaves the cursor where it was.
        MenuPage* before = g_MenuScreen.previous;
        if (!before || before == &CutScenePage || before == &LanguagePage || before == &ResultsPage ||
            before == &SaveQuestionPage || before == &ContinueQuestionPage) {
            const int32_t mode = g_GameMode;
            // Modes 0-2 put the cursor on item 1, modes 3, 4, 5, 11 and 13 on item 2, and modes
            // 6-10 and 12 on item 0; other modes leave it alone.
            if (mode >= 0 && mode <= 2)
                page->cursor[0] = 1;
            else if (mode == 3 || mode == 4 || mode == 5 || mode == 11 || mode == 13)
                page->cursor[0] = 2;
            else if ((mode >= 6 && mode <= 10) || mode == 12)
                page->cursor[0] = 0;
        }
        return 0;
    }
    case kPageLabel:
        return ByLabel(kLabels);
    case kPageHelp:
        Help(ByPointer(kHelp, player));
        return 0;
    case kPageLayout:
        WidenLayout(arg);
        return 0;
    case kPageConfirm: {
        ConfirmSound();
        MenuPage* const next[] = {&SeriesPage, &SoloPage, &OptionsPage, &QuitPage};
        const int32_t cursor = page->cursor[0];
        // Item 3 opens as a move back, so it plays the back sound.
        if (cursor >= 0 && cursor < 4)
            OpenMenuPage(next[cursor], cursor == 3 ? 1 : 0);
        else
            DebugPrintf("main menu: no item %d\n", cursor);
        return 0;
    }
    case kPageBack:
        // Backing out of the main menu does not open a page; it starts cut scene 4.
        StartCutScene(4);
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- quit

uint32_t QuitPageHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t)
{
    switch (message) {
    case kPageCreate:
        // The page always opens on item 0, the item that ends the program.
        page->cursor[0] = 0;
        return 0;
    case kPageLabel:
        // Label index 0 prints text 205; every other label prints text 50.
        PrintLabel(GetText(g_MenuLabelIndex == 0 ? 205 : 50));
        return 0;
    case kPageHelp:
        PrintText(&g_DisplayListPtr, "/mzphcrs", 0, 11, 0xFFFFFFFFu, 14, 0xFFFFFF, 0, -20, 1, 240,
                  GetText(51));
        return 0;
    case kPageLayout:
        WidenLayout(arg, 1.0666667f, 0.8f, -10.0f, -6.0f);
        return 0;
    case kPageConfirm:
        ConfirmSound();
        // Any cursor other than 0 returns to the main menu.
        if (page->cursor[0] != 0)
            BackToMainMenu();
        else {
            DebugPrintf("quit page: the program ends\n");
            g_QuitChosen = 1;
        }
        return 0;
    case kPageBack:
        BackToMainMenu();
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- series

uint32_t SeriesPageHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player)
{
    static const uint32_t kLabels[] = {46, 18, 28, 48, 31, 49};
    static const uint32_t kHelp[] = {168, 157, 159, 170, 177, 171};
    const bool resumable = g_SavedGameData.seriesStarted != 0;
    switch (message) {
    case kPageCreate: {
        // The sixth item shows only with a medal in mode 10.
        page->count = HasMedal(10) ? 6 : 5;
        // Items 1-5 stand for these modes. For example g_GameMode 10 matches index 3 and puts the
        // cursor on item 4; no match leaves the cursor unchanged.
        static const int32_t kModes[] = {6, 7, 8, 10, 9};
        if (resumable) {
            page->cursor[0] = 0;
        } else {
            for (int32_t i = 0; i < 5; ++i)
                if (g_GameMode == kModes[i])
                    page->cursor[0] = i + 1;
        }
        return 0;
    }
    case kPageUpdate:
        // Locked or unavailable items swap to a different picture number.
        SetPicture(page, 0, resumable ? 5 : 9);
        SetPicture(page, 2, HasMedal(6) ? 1 : 6);
        SetPicture(page, 3, HasMedal(7) ? 2 : 7);
        SetPicture(page, 4, HasMedal(8) ? 3 : 8);
        return 0;
    case kPageItemDisabled:
        // Non-zero means disabled. Item 0 needs a saved series, items 2-5 need medals in modes 6,
        // 7, 8 and 10, and item 1 is never disabled.
        switch (arg) {
        case 0:
            return resumable ? 0 : 1;
        case 2:
            return HasMedal(6) ? 0 : 1;
        case 3:
            return HasMedal(7) ? 0 : 1;
        case 4:
            return HasMedal(8) ? 0 : 1;
        case 5:
            return HasMedal(10) ? 0 : 1;
        default:
            return 0;
        }
    case kPageLabel:
        return ByLabel(kLabels);
    case kPageHelp:
        Help(ByPointer(kHelp, player));
        return 0;
    case kPageLayout:
        WidenLayout(arg);
        return 0;
    case kPageConfirm: {
        ConfirmSound();
        const int32_t value = ItemValue(page, page->cursor[0]);
        // Value 12 starts at once; other modes first ask for a skill level.
        if (value == 12) {
            StartGameMode(12);
        } else if (value >= 0) {
            g_GameMode = value;
            OpenMenuPage(&SkillPage, 0);
        }
        return 0;
    }
    case kPageBack:
        BackToMainMenu();
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- solo

uint32_t SoloPageHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player)
{
    static const uint32_t kLabels[] = {66, 59, 55};
    static const uint32_t kHelp[] = {185, 182, 179};
    switch (message) {
    case kPageCreate:
        // The cursor is restored only for the solo modes 0-2.
        if (g_GameMode >= 0 && g_GameMode <= 2)
            CursorOnValue(page, g_GameMode);
        return 0;
    case kPageLabel:
        return ByLabel(kLabels);
    case kPageHelp:
        Help(ByPointer(kHelp, player));
        return 0;
    case kPageLayout:
        WidenLayout(arg);
        return 0;
    case kPageConfirm: {
        ConfirmSound();
        const int32_t value = ItemValue(page, page->cursor[0]);
        // Value 0 goes through the skill page, positive values start at once, and -1 (no item)
        // does nothing.
        if (value == 0) {
            g_GameMode = 0;
            OpenMenuPage(&SkillPage, 0);
        } else if (value > 0) {
            StartGameMode(value);
        }
        return 0;
    }
    case kPageBack:
        BackToMainMenu();
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- multi

uint32_t MultiPageHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player)
{
    static const uint32_t kLabels[] = {42, 19, 29, 45};
    static const uint32_t kHelp[] = {166, 158, 160, 167};
    const bool resumable = g_SavedGameData.tournament.started != 0;
    switch (message) {
    case kPageCreate:
        if (g_GameMode == 3 || g_GameMode == 5 || g_GameMode == 11)
            CursorOnValue(page, g_GameMode);
        return 0;
    case kPageUpdate:
        // Only item 3's picture depends on a saved tournament.
        SetPicture(page, 3, resumable ? 4 : 5);
        return 0;
    case kPageItemDisabled:
        // Only item 3 can be disabled, and only while no tournament is saved.
        return arg == 3 && !resumable ? 1 : 0;
    case kPageLabel:
        return ByLabel(kLabels);
    case kPageHelp:
        Help(ByPointer(kHelp, player));
        return 0;
    case kPageLayout:
        WidenLayout(arg);
        return 0;
    case kPageConfirm: {
        ConfirmSound();
        const int32_t value = ItemValue(page, page->cursor[0]);
        // Every valid value starts its mode directly, with no skill page.
        if (value >= 0)
            StartGameMode(value);
        return 0;
    }
    case kPageBack:
        BackToMainMenu();
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- skill

uint32_t SkillPageHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player)
{
    static const uint32_t kLabels[] = {34, 47, 41};
    static const uint32_t kHelp[] = {161, 169, 165};
    switch (message) {
    case kPageCreate:
        g_ReleaseTexturesRequest = 1;
        // Out-of-range skill levels are pulled into 0-2 for the cursor.
        page->cursor[0] = std::clamp(g_SkillLevel, 0, 2);
        return 0;
    case kPageLabel:
        return ByLabel(kLabels);
    case kPageHelp:
        PrintText(&g_DisplayListPtr, "/mzcr", 0, 16, 0xFFFFFF, 0, -8, 1, 32);
        Help(ByPointer(kHelp, player));
        return 0;
    case kPageLayout:
        WidenLayout(arg);
        return 0;
    case kPageConfirm:
        ConfirmSound();
        // The cursor index itself is stored as the skill level.
        g_SkillLevel = page->cursor[0];
        StartGameMode(g_GameMode);
        return 0;
    case kPageBack:
        // Mode 0 was reached from the solo page; any other mode came through the series page.
        OpenMenuPage(g_GameMode != 0 ? &SeriesPage : &SoloPage, 1);
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- music choice

namespace {

// The tunes in the order the options offer them, each as its value - 1.
constexpr int8_t kMusicOrder[12] = {0, 8, 2, 9, 3, 6, 11, 4, 1, 5, 7, 10};

int32_t MusicOrderPosition(int32_t choice)
{
    for (int32_t i = 0; i < 12; ++i)
        if (kMusicOrder[i] == choice - 1)
            return i;
    return -1;
}

}  // namespace

int32_t NextMusicChoice(int32_t choice)
{
    if (choice == 0)
        return -1;
    if (choice == -1)
        return kMusicOrder[0] + 1;
    if (choice >= 1 && choice <= 12) {
        const int32_t at = MusicOrderPosition(choice);
        return at < 0 || at == 11 ? 0 : kMusicOrder[at + 1] + 1;
    }
    // Values past the twelve come only from a loaded save.
    if (choice >= 13 && choice <= 21)
        return choice + 1;
    return 0;
}

int32_t MusicChoiceTune(int32_t choice)
{
    static constexpr int32_t kTunes[22] = {0,  1,  12, 13, 14, 15, 8, 9, 10, 11, 19,
                                           20, 16, 22, 17, 18, 2,  3, 4, 5,  6,  7};
    // Choices 1-22 index the table, so choice 3 plays tune 12; 0, -1 and anything else play tune
    // 21.
    return choice >= 1 && choice <= 22 ? kTunes[choice - 1] : 21;
}

namespace {

void MusicChoiceHelp()
{
    const int32_t choice = g_MusicChoice;
    if (choice == 0) {
        PrintHelpText(174);
        return;
    }
    if (choice < 0) {
        PrintHelpText(175);
        return;
    }
    // Choices 1-12 show their place in the cycle, not their value: choice 9 sits at position 1 and
    // shows 2. Higher choices show their raw value.
    const int32_t shown = choice <= 12 ? MusicOrderPosition(choice) + 1 : choice;
    uint16_t number[8];
    FormatInt16(number, shown, 8);
    // The buffer is static, so it outlives the call that passes its address on as the help text.
    static uint16_t text[128];
    const uint16_t* format = GetText(176);
    if (!format)
        return;
    FormatText1(text, format, number);
    PrintHelpText(reinterpret_cast<uintptr_t>(text));
}

void KickRing()
{
    // Nudges player 0's ring so that a setting changed in place still moves the ring.
    KickMenuRing(&g_MenuScreen.motion[0], 1.0f);
}

}  // namespace

// ---------------------------------------------------------------- options

uint32_t OptionsPageHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player)
{
    static const uint32_t kLabels[] = {58, 63, 51, 68, 60, 71, 67, 44, 43};
    GameData& g = g_GameData;
    switch (message) {
    case kPageCreate:
        // Only items 0-7 are shown.
        page->count = 8;
        return 0;
    case kPageUpdate: {
        const int32_t cursor = page->cursor[0];
        // The page's address, cut to 32 bits, tags the screen message so that the dismiss call
        // below can match it.
        const auto self = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page));
        // Message 151 is posted while the cursor is on items 3-6, the settings changed in place,
        // and dismissed on every other item.
        if (cursor >= 3 && cursor <= 6)
            PostScreenMessage(kOptionsMessage, self);
        else
            DismissScreenMessages(0, self, 0);
        static const uint32_t kSettingPictures[] = {2, 8, 6};
        // raceSetting, clamped to 0-2, picks picture 2, 8 or 6 for item 4.
        SetPicture(page, 4, kSettingPictures[std::clamp(g.raceSetting, 0, 2)]);
        SetPicture(page, 5, g_PickupsEnabled ? 3 : 7);
        return 0;
    }
    case kPageLabel:
        return ByLabel(kLabels);
    case kPageHelp:
        switch (PointerItem(player)) {
        case 0:
            PrintHelpText(181);
            break;
        case 1:
            PrintHelpText(184);
            break;
        case 2:
            PrintHelpText(173);
            break;
        case 3:
            MusicChoiceHelp();
            break;
        case 4:
            // Help texts 191-193 follow the clamped race setting.
            PrintHelpText(191 + static_cast<uint32_t>(std::clamp(g.raceSetting, 0, 2)));
            break;
        case 5:
            PrintHelpText(g_PickupsEnabled ? 195 : 194);
            break;
        case 6: {
            uint16_t laps[8];
            // The lap count fills the single slot of format text 190.
            FormatInt16(laps, g.lapCount, 8);
            static uint16_t text[128];
            if (const uint16_t* format = GetText(190)) {
                FormatText1(text, format, laps);
                PrintHelpText(reinterpret_cast<uintptr_t>(text));
            }
            break;
        }
        case 7:
            PrintHelpText(162);
            break;
        case 8:
            PrintHelpText(g_HiResOption ? 189 : 188);
            break;
        default:
            break;
        }
        return 0;
    case kPageLayout:
        WidenLayout(arg);
        return 0;
    case kPageConfirm:
        ConfirmSound();
        switch (page->cursor[0]) {
        case 0:
            OpenMenuPage(&EffectsVolumePage, 0);
            break;
        case 1:
            OpenMenuPage(&SpeechVolumePage, 0);
            break;
        case 2:
            OpenMenuPage(&MusicVolumePage, 0);
            break;
        case 3:
            g_MusicChoice = NextMusicChoice(g_MusicChoice);
            // Fade rates are set before the new tune is requested.
            SetMusicFadeRates(3, 0);
            RequestMusic(MusicChoiceTune(g_MusicChoice));
            KickRing();
            break;
        case 4:
            // Cycles 0, 1, 2; any value of 2 or more wraps to 0.
            g.raceSetting = g.raceSetting >= 2 ? 0 : g.raceSetting + 1;
            KickRing();
            break;
        case 5:
            g_PickupsEnabled = !g_PickupsEnabled;
            KickRing();
            break;
        case 6:
            // Cycles 1-7, and anything outside that resets to 1: 3 becomes 4 and 7 becomes 1.
            g.lapCount = g.lapCount >= 7 || g.lapCount < 1 ? 1 : g.lapCount + 1;
            KickRing();
            break;
        case 7:
            EnterProgressCode();
            break;
        case 8:
            g_HiResOption = !g_HiResOption;
            KickRing();
            break;
        default:
            break;
        }
        DebugPrintf("options: music %d, setting %d, pickups %d, laps %d\n", g_MusicChoice, g.raceSetting,
                    g_PickupsEnabled, g.lapCount);
        return 0;
    case kPageBack:
        g_ReleaseTexturesRequest = 1;
        BackToMainMenu();
        return 0;
    default:
        return 0;
    }
}

void ProgressCodeEntered(int32_t confirmed, void*)
{
    if (!confirmed)
        return;
    // Forces a terminator in the last byte in case entry filled all 16.
    g_ProgressCodeText[sizeof(g_ProgressCodeText) - 1] = 0;
    // An accepted code plays sound 22 and shows box 198; a refused one plays sound 9 at pitch 1.5
    // and shows box 199.
    if (DecodeProgressCode(g_ProgressCodeText)) {
        SoundPlay(kSoundCodeAccepted, 1.0f, 0x10000, 64, 0);
        OpenMessageBox(198, 0x00FF00);
    } else {
        SoundPlay(kSoundRefused, 1.5f, 0x10000, 64, 0);
        OpenMessageBox(199, 0xFF0000);
    }
}

// ---------------------------------------------------------------- volumes

namespace {

// The level when the volume page opened, restored on back.
int32_t g_RememberedLevel;

int32_t* EditedLevel(bool music, bool speech)
{
    // Music wins when both flags are set; neither flag means effects.
    return music ? &g_VolumeLevels.music : speech ? &g_VolumeLevels.speech : &g_VolumeLevels.effects;
}

void ApplyLevel(bool music, bool speech, int32_t level)
{
    *EditedLevel(music, speech) = level;
    if (music)
        SetMusicVolume(level);
    else if (speech)
        SetSpeechVolume(level);
    else
        SetSfxVolume(level);
}

int32_t LevelOfCursor(int32_t cursor)
{
    // Maps cursor 0-31 onto 0-0x10000 with rounding: cursor 31 gives 0x10000 and cursor 16 gives
    // 33825.
    return std::clamp((cursor * 65536 + 15) / 31, 0, 0x10000);
}

uint32_t VolumePageHandler(MenuPage* page, uint32_t message, uintptr_t arg, bool music, bool speech)
{
    const int32_t level = *EditedLevel(music, speech);
    switch (message) {
    case kPageCreate:
        // The inverse of LevelOfCursor, rounded to nearest: 33825 gives cursor 16 and 0x10000
        // gives 31.
        page->cursor[0] = std::clamp((level * 31 + 32767) / 65536, 0, 31);
        g_RememberedLevel = level;
        // Held buttons repeat faster while a volume page is open; destroy restores 1.0.
        g_MenuRepeatScale = 0.5f;
        return 0;
    case kPageDestroy:
        g_MenuRepeatScale = 1.0f;
        return 0;
    case kPageUpdate:
        // The level is heard live while the cursor moves. Once a page change is pending, updates
        // stop writing it, so the level that back restored or confirm set is not overwritten.
        if (!g_MenuScreen.pending)
            ApplyLevel(music, speech, LevelOfCursor(page->cursor[0]));
        return 0;
    case kPageLabel: {
        BeginLabelText(2.0f);
        // Shows the cursor as a percentage: cursor 16 shows 51.
        PrintText(&g_DisplayListPtr, "db", page->cursor[0] * 100 / 31, 37);
        EndText(&g_DisplayListPtr);
        return 0;
    }
    case kPageHelp:
        PrintHelpText(music ? 173 : speech ? 184 : 181);
        return 0;
    case kPageLayout:
        WidenLayout(arg);
        return 0;
    case kPageConfirm:
        ApplyLevel(music, speech, LevelOfCursor(page->cursor[0]));
        ConfirmSound();
        OpenMenuPage(&OptionsPage, 0);
        return 0;
    case kPageBack:
        ApplyLevel(music, speech, g_RememberedLevel);
        OpenMenuPage(&OptionsPage, 1);
        return 0;
    case kPageAnimate: {
        auto* m = reinterpret_cast<MenuRingMotion*>(arg);
        if (!m)
            return 0;
        // Tilt and flip spring back to 0 and the angle springs to its target; returning 1 tells
        // the screen the page moved the ring itself.
        SpringAngle(&m->tiltXVelocity, &m->tiltX, 0.0f, 1);
        SpringAngle(&m->tiltYVelocity, &m->tiltY, 0.0f, 1);
        SpringAngle(&m->flipXVelocity, &m->flipX, 0.0f, 0);
        SpringAngle(&m->flipYVelocity, &m->flipY, 0.0f, 0);
        SpringAngle(&m->flipZVelocity, &m->flipZ, 0.0f, 0);
        SpringAngle(&m->angleVelocity, &m->angle, m->target, 1);
        return 1;
    }
    case kPageBackdrop:
        if (arg)
            reinterpret_cast<MenuBackdropWish*>(arg)->brightness = 0.37f;
        return 0;
    case kPageOwnMoveSound:
        // The page plays its own move sound and returns 1 to report it.
        SoundPlay(kSoundMove, 1.0f, 0x10000, 64, 0);
        return 1;
    default:
        return 0;
    }
}

}  // namespace

uint32_t EffectsVolumePageHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t)
{
    return VolumePageHandler(page, message, arg, false, false);
}

uint32_t MusicVolumePageHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t)
{
    return VolumePageHandler(page, message, arg, true, false);
}

uint32_t SpeechVolumePageHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t)
{
    return VolumePageHandler(page, message, arg, false, true);
}

// ---------------------------------------------------------------- tracks

namespace {

// Name text of each track; the course page's help texts are the three ids after it.
constexpr uint32_t kTrackNameTexts[13] = {241, 245, 269, 273, 277, 281, 253, 257, 261, 265, 285, 289, 249};

// The track page's and the arena page's way on: the results page when they
// were opened from it, else the bike selection.
void OnToBikes()
{
    // The rematch flag is used once and cleared here.
    if (g_MenuResultsReturn) {
        g_MenuResultsReturn = 0;
        OpenMenuPage(&ResultsPage, 0);
    } else {
        OpenMenuPage(&BikeSelectPage, 0);
    }
}

void BackThroughHistory()
{
    // Clears the rematch flag and goes back to history[0]; with no history nothing opens.
    g_MenuResultsReturn = 0;
    if (g_MenuScreen.history[0])
        OpenMenuPage(g_MenuScreen.history[0], 1);
}

uint32_t BlackTint(uintptr_t arg)
{
    // Makes the hub opaque black.
    if (arg)
        *reinterpret_cast<uint32_t*>(arg) = 0xFF000000u;
    return 0;
}

// The pictures of the tracks (or arenas) a page shows on its hub: sprite
// banks in the handle heap, one per item, loaded one per update so that
// opening the page does not wait for all of them.
struct PreviewSet {
    uint16_t handle[kMenuPreviews];
    SpriteBank bank[kMenuPreviews];
    // A tried item is never loaded again until FreePreviews clears the set.
    uint32_t tried;  // bit per item: loaded or found missing
};
PreviewSet g_Previews;

void FreePreviews()
{
    PreviewSet& p = g_Previews;
    for (uint16_t& handle : p.handle)
        if (handle) {
            HandleFree(handle);
            handle = 0;
        }
    // Resetting after freeing also clears every bank and the tried bits.
    p = PreviewSet{};
}

void LoadPreview(uint32_t item, uint32_t entry)
{
    PreviewSet& p = g_Previews;
    if (item >= kMenuPreviews || (p.tried >> item & 1))
        return;
    // Marked before loading, so an item whose load fails is not retried on later updates.
    p.tried |= 1u << item;
    const uint32_t size = PackedEntrySize(entry);
    const uint16_t handle = size ? HandleAlloc(size) : 0;
    // An empty entry, a failed allocation or a failed unpack all leave the item without a preview;
    // a block that was allocated is freed.
    if (!handle || !PackedEntryUnpack(entry, HandleToPointer(handle))) {
        DebugPrintf("menu preview %u: not loaded\n", entry);
        if (handle)
            HandleFree(handle);
        return;
    }
    p.handle[item] = handle;
    p.bank[item] = {static_cast<uint8_t*>(HandleToPointer(handle)), size};
}

// The first item (in list order) still without its preview gets it.
template <size_t N> void LoadNextPreview(const MenuPage* page, const uint32_t (&entries)[N])
{
    // Handles at most one untried item per call. Items at index 13 or above are never loaded, and
    // items whose value has no table entry are only marked tried.
    for (int32_t i = 0; page->items && i < page->count && i < static_cast<int32_t>(kMenuPreviews); ++i) {
        const int32_t value = page->items[i].value;
        if (g_Previews.tried >> i & 1)
            continue;
        if (value >= 0 && static_cast<size_t>(value) < N)
            LoadPreview(static_cast<uint32_t>(i), entries[value]);
        else
            g_Previews.tried |= 1u << i;
        return;
    }
}

// The preview of the item on the hub, centred on its face: 98 pixels wide,
// placed in quarter pixels.
void DrawPreview(int32_t player)
{
    const uint32_t item = PointerItem(player);
    // An item without a loaded preview draws nothing.
    if (item >= kMenuPreviews || !g_Previews.handle[item])
        return;
    // The picture shows in its own colours, opaque.
    DrawSpritesInOwnColours(
        255, [item](GbiCommand** dl) { DrawSprite(dl, &g_Previews.bank[item], 0, -196, -196, 0x10000); });
}

template <size_t N> void StartPreviews(const MenuPage* page, const uint32_t (&entries)[N])
{
    // The cursor's preview loads at once so the first hub shows it; the others follow through
    // LoadNextPreview.
    FreePreviews();
    const int32_t cursor = page->cursor[0];
    if (page->items && cursor >= 0 && cursor < page->count) {
        const int32_t value = page->items[cursor].value;
        if (value >= 0 && static_cast<size_t>(value) < N)
            LoadPreview(static_cast<uint32_t>(cursor), entries[value]);
    }
}

// Packed entries of the tracks' preview pictures, by track.
constexpr uint32_t kTrackPreviews[13] = {150, 151, 163, 164, 165, 166, 159, 160, 161, 162, 167, 168, 158};
// The arenas', by item.
constexpr uint32_t kArenaPreviews[6] = {152, 153, 154, 155, 156, 157};

}  // namespace

uint32_t TrackPageHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player)
{
    switch (message) {
    case kPageCreate:
        g_ReleaseTexturesRequest = 1;
        // The cursor returns to the last track only when that track is unlocked.
        if (g_SelectedTrack >= 0 && g_SelectedTrack <= 12 && TrackHasRecords(g_SelectedTrack))
            CursorOnValue(page, g_SelectedTrack);
        StartPreviews(page, kTrackPreviews);
        page->count = 12;
        return 0;
    case kPageDestroy:
        FreePreviews();
        return 0;
    case kPageUpdate:
        for (int32_t i = 0; page->items && i < page->count; ++i) {
            const uint32_t locked = TrackHasRecords(page->items[i].value) ? 0 : 1;
            // Bit 0 of the wanted picture marks a locked track, and the other bits are kept:
            // picture 6 becomes 7 when locked.
            SetPicture(page, i, (page->items[i].picture & 0xFE) | locked);
        }
        LoadNextPreview(page, kTrackPreviews);
        return 0;
    case kPagePreview:
        DrawPreview(player);
        return 0;
    case kPageLabel: {
        const int32_t track = ItemValue(page, static_cast<int32_t>(g_MenuLabelIndex));
        PrintLabel(track >= 0 && track < 13 ? GetText(kTrackNameTexts[track]) : nullptr);
        return 0;
    }
    case kPageHubTint:
        return BlackTint(arg);
    case kPageItemDisabled:
        // An invalid item gives value -1, which has no records, so it reads as disabled.
        return TrackHasRecords(ItemValue(page, static_cast<int32_t>(arg))) ? 0 : 1;
    case kPageConfirm: {
        ConfirmSound();
        const int32_t track = ItemValue(page, page->cursor[0]);
        if (track >= 0) {
            g_SelectedTrack = track;
            OpenMenuPage(&CoursePage, 0);
        }
        return 0;
    }
    case kPageBack:
        BackThroughHistory();
        return 0;
    default:
        return 0;
    }
}

uint32_t ArenaPageHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player)
{
    switch (message) {
    case kPageCreate:
        // Tracks 13-18 are the arenas, in item order.
        if (g_SelectedTrack >= 13 && g_SelectedTrack <= 18)
            page->cursor[0] = g_SelectedTrack - 13;
        StartPreviews(page, kArenaPreviews);
        return 0;
    case kPageDestroy:
        FreePreviews();
        return 0;
    case kPageUpdate:
        LoadNextPreview(page, kArenaPreviews);
        return 0;
    case kPagePreview:
        DrawPreview(player);
        return 0;
    case kPageLabel: {
        const int32_t value = ItemValue(page, static_cast<int32_t>(g_MenuLabelIndex));
        // Arena names are texts 2-7; an invalid value asks for text 0.
        PrintLabel(GetText(value >= 0 && value < 6 ? static_cast<uint32_t>(2 + value) : 0));
        return 0;
    }
    case kPageHubTint:
        return BlackTint(arg);
    case kPageConfirm:
        ConfirmSound();
        // The cursor, not the item value, gives the arena, and the arena variant is always 0.
        g_SelectedTrack = page->cursor[0] + 13;
        g_TrackVariant = 0;
        OnToBikes();
        return 0;
    case kPageBack:
        BackThroughHistory();
        return 0;
    default:
        return 0;
    }
}

namespace {

bool VariantHasRecords(int32_t variant)
{
    const int32_t track = g_SelectedTrack;
    if (track < 0 || track >= kRecordTracks || variant < 0 || variant >= kCoursesPerTrack)
        return false;
    return g_GameData.trackRecords[track].courseFlags[variant] != 0;
}

}  // namespace

uint32_t CoursePageHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player)
{
    static const uint32_t kLabels[13] = {16, 17, 35, 36, 38, 39, 26, 27, 32, 33, 64, 65, 20};
    switch (message) {
    case kPageCreate:
        // Records on variant 3 open the six-course list; otherwise only the first three are shown.
        if (VariantHasRecords(3)) {
            page->count = 6;
            page->cursor[0] = std::clamp(g_TrackVariant, 0, 5);
        } else {
            page->count = 3;
            page->cursor[0] = std::clamp(g_TrackVariant, 0, 2);
        }
        // A locked choice falls back to the first course.
        if (!VariantHasRecords(page->cursor[0]))
            page->cursor[0] = 0;
        return 0;
    case kPageUpdate:
        for (int32_t v = 0; v < 3; ++v)
            SetPicture(page, v, VariantHasRecords(v) ? static_cast<uint32_t>(v + 1) : 0);
        return 0;
    case kPageLabel:
        return g_SelectedTrack >= 0 && g_SelectedTrack < 13 ? kLabels[g_SelectedTrack] : 0;
    case kPageHelp: {
        if (g_SelectedTrack < 0 || g_SelectedTrack >= 13)
            return 0;
        const uint32_t item = PointerItem(player);
        // Items 3-5 reuse the texts of items 0-2. For example track 0, item 4 uses text 241 + 1 +
        // 1 = 243, printed reversed.
        const uint32_t id = kTrackNameTexts[g_SelectedTrack] + 1 + item % 3;
        if (item < 3) {
            PrintHelpText(id);
            return 0;
        }
        // The reversed courses' line is the forward one written backwards.
        static uint16_t reversed[128];
        const uint16_t* text = GetText(id);
        // The length is capped at 127 so the terminator still fits.
        const uint16_t length = std::min<uint16_t>(TextLength16(text), 127);
        for (uint16_t i = 0; i < length; ++i)
            reversed[i] = text[length - 1 - i];
        reversed[length] = 0;
        PrintHelpText(reinterpret_cast<uintptr_t>(reversed));
        return 0;
    }
    case kPageItemDisabled:
        return VariantHasRecords(static_cast<int32_t>(arg)) ? 0 : 1;
    case kPageLayout:
        WidenLayout(arg);
        return 0;
    case kPageConfirm:
        ConfirmSound();
        // The variant is the item's value, or -1 for an invalid cursor.
        g_TrackVariant = ItemValue(page, page->cursor[0]);
        OnToBikes();
        return 0;
    case kPageBack:
        OpenMenuPage(&TrackPage, 1);
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- language

namespace {

// The waving flag's block, from create to destroy.
uint16_t g_LanguageFlagHandle;

WaveState* LanguageFlag()
{
    return g_LanguageFlagHandle ? static_cast<WaveState*>(HandleToPointer(g_LanguageFlagHandle)) : nullptr;
}

// Back and confirm return to the options page when the language was chosen
// from there.
bool CameFromOptions()
{
    return g_MenuScreen.previous == &OptionsPage;
}

}  // namespace

uint32_t LanguagePageHandler(MenuPadState*, MenuPage* page, uint32_t message, uintptr_t arg, int32_t player)
{
    switch (message) {
    case kPageCreate: {
        CursorOnValue(page, static_cast<int32_t>(TextBankLanguage()));
        // A create while the flag still exists keeps that flag.
        if (g_LanguageFlagHandle)
            return 0;
        g_LanguageFlagHandle = HandleAlloc(sizeof(WaveState));
        WaveState* flag = LanguageFlag();
        if (!flag) {
            DebugPrintf("language page: no room for the flag\n");
            return 0;
        }
        WaveInit(flag, false);
        flag->amplitude = 1.5f;
        return 0;
    }
    case kPageDestroy:
        // The wave's own resources go before its block; the handle is zeroed either way.
        if (WaveState* flag = LanguageFlag()) {
            WaveFree(flag);
            HandleFree(g_LanguageFlagHandle);
        }
        g_LanguageFlagHandle = 0;
        return 0;
    case kPageUpdate:
        if (WaveState* flag = LanguageFlag())
            WaveStep(flag);
        return 0;
    case kPageHubOverlay: {
        WaveState* flag = LanguageFlag();
        const int32_t item = static_cast<int32_t>(PointerItem(player));
        // No flag, no items or a pointer past the count draws nothing.
        if (!flag || !page->items || item >= page->count)
            return 0;
        const MenuRingPicture picture =
            PagePicture(page, static_cast<int8_t>(page->items[item].picture & 0xFF));
        WaveSetPicture(flag, picture.loadList, 0, picture.width, picture.height);
        // The hub tint word tints the flag when one is given; otherwise it is drawn opaque white.
        const uint32_t colour = arg ? *reinterpret_cast<const uint32_t*>(arg) : 0xFFFFFFFFu;
        DrawLanguageFlag(flag, colour);
        return 0;
    }
    case kPageHubTint:
        if (arg)
            *reinterpret_cast<uint32_t*>(arg) = 0xFF202020u;
        return 0;
    case kPageLayout:
        WidenLayout(arg, 2.0f, 1.5f, 4.0f, 4.0f);
        return 0;
    case kPageConfirm: {
        ConfirmSound();
        const auto code = static_cast<uint32_t>(ItemValue(page, page->cursor[0]));
        // A different language resets the screen messages and the title state; the bank is loaded
        // again even when the language is unchanged.
        if (code != TextBankLanguage()) {
            InitScreenMessages();
            g_Title = TitleState{};
        }
        LoadTextBank(code);
        if (CameFromOptions())
            OpenMenuPage(&OptionsPage, 1);
        else
            OpenMenuPage(&MainMenuPage, 0);
        return 0;
    }
    case kPageBack:
        if (CameFromOptions())
            OpenMenuPage(&OptionsPage, 1);
        else
            StartCutScene(4);
        return 0;
    default:
        return 0;
    }
}
