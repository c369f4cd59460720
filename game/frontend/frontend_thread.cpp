#include "frontend/frontend_thread.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/big_endian.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "console/os/os_services.h"
#include "data/arena.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "data/view_layouts.h"
#include "frontend/cut_scene.h"
#include "frontend/frontend_view.h"
#include "frontend/game_data.h"
#include "frontend/game_modes.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_page.h"
#include "frontend/name_entry.h"
#include "frontend/panels.h"
#include "frontend/quad_batch.h"
#include "frontend/race_results.h"
#include "frontend/rumble.h"
#include "frontend/series_tables.h"
#include "frontend/text_bank.h"
#include "frontend/title_screen.h"
#include "present/frame/clear_screen.h"
#include "present/frame/game_frame.h"
#include "present/hud/hud_captions.h"
#include "present/text/event_caption.h"
#include "present/text/glyph_cache.h"
#include "race/boot.h"
#include "race/cameras.h"
#include "race/game_manager.h"
#include "race/game_message.h"
#include "race/ghost.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "render/texture_cache.h"
#include "sound/music.h"
#include "sound/sound_calls.h"
#include "world/scenes/front_end_scene.h"

OSMesgQueue g_FrontEndQueue;
uint32_t g_FrontEndTick;
uint32_t g_CaptionPhase;
uint32_t g_CaptionStart;
uint32_t g_DemoRace;
uint32_t g_FrontEndDraws;
uint32_t g_BackToMenu;
FrontEndThreadState g_FrontEnd;

void* g_FrontEndFramePools[2];

namespace {

constexpr int32_t kThreadId = 5;
constexpr int32_t kThreadPriority = 8;
constexpr int32_t kFadeBlack = 0x10000;
constexpr int32_t kFadeOutStep = 0x888;
constexpr int32_t kMenuFadeStep = 0x2492;
constexpr int32_t kRaceFadeInStep = 0x444;
// With this cheat a quit race still shows its results.
constexpr uint32_t kKeepResultsCheat = 0x2000;
// The cheat that races a random open course, or a random arena.
constexpr uint32_t kRandomTrackCheat = 0x200;
constexpr int32_t kFirstArenaTrack = 13, kArenaTracks = 6, kCourseTracks = 12;
// The bikes that race the courses' built-in ghosts in a time trial.
constexpr int32_t kFirstSpecialBike = 10, kLastSpecialBike = 12;
constexpr uint32_t kGhostLapTimeOffset = 12;
// The record a built-in ghost's lap is shown as.
constexpr RecordEntry kBuiltInGhostRecord = {0, 0, "GHOST"};

struct FrontEndArgs {
    OSMesgQueue* replyQueue;
    OSMesgQueue* ownQueue;
};

OSMesg g_frontEndSlots[kQueueSlots];
FrontEndArgs g_frontEndArgs;
OSThreadRecord g_frontEndThread;
CONSOLE_STATIC GbiCommand g_TextureFlushList[2];

void Send(int32_t code)
{
    if (g_frontEndArgs.replyQueue)
        OSSendMesg(g_frontEndArgs.replyQueue, GameMessageRecord(code), OS_MESG_NOBLOCK);
}

void Unexpected(int line)
{
    // Reported only: the change is made anyway, as the game manager expects.
    DebugPrintf("ASSERT frontend:%d\n", line);
}

void HandOverToRace()
{
    DebugPrintf("Requesting tcache flush~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n");
    g_TextureFlushList[0] = dl::RenderPreset(16, 1);
    g_TextureFlushList[1] = dl::End();
    g_ReleaseTexturesRequest = console::ToConsole(g_TextureFlushList + 2);
    if (g_CaptionPhase != 1)
        Unexpected(750);
    g_CaptionPhase = 2;
    g_CaptionStart = g_RetraceCount;
    PrepareEventCaptionTexts();
    g_FrontEnd.state = 5;
    Send(kMsgStartRace);
    if (!g_DemoRace) {
        SetMusicFadeRates(240, 0);
        StopMusic();
    }
}

void FrontEndThread(TaskRecord*)
{
    for (;;) {
        OSMesg message = nullptr;
        OSRecvMesg(g_frontEndArgs.ownQueue, &message, OS_MESG_BLOCK);
        HandleFrontEndMessage(static_cast<GameMessage*>(message)->type);
    }
}

// The built-in ghost's lap time on the selected course, read where it is
// stored (big-endian word 3); -1 when the course has none.
int32_t BuiltInGhostTime()
{
    const auto entry = static_cast<uint32_t>(TrackTextId(g_SelectedTrack, g_TrackVariant));
    const uint16_t handle = entry ? PackedEntryLoad(entry) : 0;
    if (handle == 0)
        return -1;
    uint32_t time = 0;
    const BigEndianReader ghost(HandleToPointer(handle),
                                std::min(HandleSize(handle), static_cast<uint32_t>(sizeof(GhostRecord))));
    const bool read = ghost.Size() == sizeof(GhostRecord) && ghost.ReadU32(kGhostLapTimeOffset, &time);
    HandleFree(handle);
    return read && time <= static_cast<uint32_t>(INT32_MAX) ? static_cast<int32_t>(time) : -1;
}

// The record the coming time trial races against: the course's lap record,
// or, for the special bikes, the course's built-in ghost when it is faster.
void ChooseRecordToBeat()
{
    g_RecordToBeat = g_GameData.trackRecords[g_SelectedTrack].lapRecords[g_TrackVariant];
    g_RecordIsGhost = 0;
    const ProfileRecord* first = g_RacerProfiles[0];
    if (g_GameMode != kGameModeTimeTrial || first == nullptr || first->bikeChoice < kFirstSpecialBike ||
        first->bikeChoice > kLastSpecialBike)
        return;
    const int32_t ghost = BuiltInGhostTime();
    if (ghost >= 0 && static_cast<uint32_t>(ghost) < g_RecordToBeat.time) {
        g_RecordIsGhost = 1;
        g_RecordToBeat = kBuiltInGhostRecord;
        g_RecordToBeat.time = static_cast<uint32_t>(ghost);
    }
}

void RaceStartCreate()
{
    g_RaceCheatFlags = g_DemoRace ? 0 : g_CheatFlags;
    if (g_RaceCheatFlags & kRandomTrackCheat)
        ChooseRandomTrack();
    // mended: tracks 13 to 18 have no records or files; a selection there is
    // brought back to the first track rather than read past the record table.
    if (g_SelectedTrack < 0 || g_SelectedTrack >= kRecordTracks - 1) {
        g_SelectedTrack = 0;
        g_TrackVariant = 0;
    }
    // mended: a course number outside the six a track keeps is brought back
    // to the first course rather than read past the records.
    if (g_TrackVariant < 0 || g_TrackVariant >= kCoursesPerTrack)
        g_TrackVariant = 0;
    ChooseRecordToBeat();
    BeginRaceHandOver();
}

void NoOp()
{
}

}  // namespace

void ChooseRandomTrack()
{
    if (g_SelectedTrack >= kFirstArenaTrack) {
        g_SelectedTrack = kFirstArenaTrack + static_cast<int32_t>(g_RetraceCount % kArenaTracks);
        g_TrackVariant = 0;
        return;
    }
    uint32_t open = 0;
    for (int32_t track = 0; track < kCourseTracks; ++track)
        for (int32_t course = 0; course < kCoursesPerTrack; ++course)
            open += g_GameData.trackRecords[track].courseFlags[course] != 0;
    if (open == 0)
        return;
    uint32_t pick = g_RetraceCount % open;
    for (int32_t track = 0; track < kCourseTracks; ++track)
        for (int32_t course = 0; course < kCoursesPerTrack; ++course)
            if (g_GameData.trackRecords[track].courseFlags[course] != 0 && pick-- == 0) {
                g_SelectedTrack = track;
                g_TrackVariant = course;
                return;
            }
}

const PanelDescriptor RaceStartPanel = {
    .create = RaceStartCreate,
    .destroy = NoOp,
    .update = NoOp,
    .draw = NoOp,
    .period = 1,
};

void ResetFrontEndView()
{
    SetMusicFadeRates(40, 0);
    StopMusic();
    std::fill(std::begin(g_MenuPadStates), std::end(g_MenuPadStates), MenuPadState{});
    BuildFrontEndMatrices();
    g_CaptionPhase = 0;
    g_CaptionStart = 0;
    g_MenuPadOwner = -1;
}

void ResetFrontEndScene()
{
    FrontEndSceneSetUp();
    // The pads are read once so that a held button is not taken as a new
    // press.
    ReadMenuPads();
}

namespace {

// The time trial's last lap, copied out of the race's memory before the
// front end resets the arena and builds its heap over it.
// mended: read in place after the reset, the lap could already lie under the
// new heap's directory, so it is copied out first (and not through the old
// heap, whose records the race has overwritten).
GhostRecord g_LastLap;

bool CopyLastLap(uint32_t firstTime)
{
    if (firstTime || !g_GhostPlayback || !g_GhostPlayback->active)
        return false;
    std::memcpy(&g_LastLap, g_GhostPlayback, sizeof g_LastLap);
    return true;
}

}  // namespace

void InitFrontEnd(uint32_t firstTime)
{
    const bool lastLap = CopyLastLap(firstTime);
    TempArenaOff();
    ArenaReset();
    HandleHeapInit();
    // No text bank is loaded now: its handle from before the reset is no
    // longer its own, and the next load must not free it.
    ForgetTextBank();
    for (void*& pool : g_FrontEndFramePools)
        pool = ArenaAlloc(kFrontEndPoolBytes);
    // The menus draw into one full screen again, whatever views the last
    // race was split into.
    g_ViewLayouts[0] = ViewLayout{0, 0, 320, 240, 160.0f, 120.0f, 160.0f, 120.0f};
    g_NumViews = 1;
    g_MirrorTrack = 0;
    g_FrameTicks = 1;
    // The time trial's ghost, kept in the new heap for the results to save.
    g_NewGhostHandle = lastLap ? KeepGhostLap(g_LastLap) : 0;
    AllocGlyphCache();
    AllocQuadBatch();
    LoadTextBank(0);
    ResetPanels();
    if (firstTime) {
        SetFadeParams(6, 85, 2, 4, 0);
        FadeToPanel(&TitlePanel, nullptr);
    } else {
        ResetFrontEndScene();
        SetFadeParams(6, 256, 2, 4, 0);
        SetMusicFadeRates(0, 0);
        SetMusicVolume(g_VolumeLevels.music);
        if (g_DemoRace) {
            RestoreAfterDemo();
            g_BackToMenu = 1;
            if (g_RaceQuit) {
                SoundPlay(14, 1.0f, 0x10000, 64, 0);
                LeaveCutScene();
            } else {
                StartCutScene(1);
            }
        } else if (g_RaceQuit && g_GameMode != 1 && g_GameMode != 2 && g_GameMode != 11 &&
                   (g_CheatFlags & kKeepResultsCheat) == 0) {
            RequestMusic(21);
            g_BackToMenu = 1;
            SoundPlay(14, 1.0f, 0x10000, 64, 0);
            OpenMenuPage(&MainMenuPage, 0);
        } else {
            SoundPlay(14, 1.0f, 0x10000, 64, 0);
            ComputeRaceResults();
            // mended: a race refused at set-up leaves no finishing order, and
            // results without rows would read a first row that does not
            // exist; the main menu opens instead.
            if (g_ResultsCount == 0)
                OpenMenuPage(&MainMenuPage, 0);
        }
    }
    g_FrontEndClearScreen = 1;
    g_FrontEndTick = static_cast<uint32_t>(g_FrameCounter);
}

void OpenRaceStartScreen(uint32_t demo)
{
    g_DemoRace = demo;
    KeepRaceTexts();
    SetFadeParams(6, 4, 2, 256, 0);
    FadeToPanel(&RaceStartPanel, nullptr);
}

void BeginRaceHandOver()
{
    if (g_CaptionPhase != 0)
        return;
    g_CaptionPhase = 1;
    g_CaptionStart = g_RetraceCount;
    for (int32_t i = static_cast<int32_t>(PanelCount()) - 1; i >= 0; --i)
        ClosePanel(PanelAt(i, nullptr));
    g_ClearDepthBuffer = 0;
}

int32_t ChooseRaceTune()
{
    static constexpr int32_t kTunes[12] = {0, 1, 12, 13, 14, 15, 8, 9, 10, 11, 19, 20};
    if (g_SelectedTrack >= 13 && g_SelectedTrack <= 18)
        return g_SelectedTrack - 11;
    if (g_HumanCount >= 3)
        return 18;
    int32_t index = g_SelectedTrack;
    if (g_MusicChoice < 0)
        index = static_cast<int32_t>(g_RetraceCount % 12);
    else if (g_MusicChoice > 0)
        index = g_MusicChoice - 1;
    return index >= 0 && index < 12 ? kTunes[index] : 18;
}

void DrawFrontEndFrame(int32_t state, int32_t fade)
{
    AppendGbi(dl::Call(console::ToConsole(FrontEndSetupList)));
    AppendGbi(dl::PerspNormalise(g_FrontEndPerspNorm));
    switch (g_CaptionPhase) {
    case 0:
        if (state == 3 || state == 5 || state == 6 || (state == 4 && g_FrontEndClearScreen))
            ClearScreenDL(0, 0, 0);
        if (state == 4)
            DrawPanels(g_FrontEndDraws > 4);
        if (fade > 0)
            DrawFadeOverlay(std::clamp(fade / 256, 1, 255), 0, 0, 0);
        break;
    case 2:
        ClearScreenDL(0, 0, 0);
        if (DrawEventCaption(static_cast<int32_t>(g_RetraceCount - g_CaptionStart)) == 0)
            g_CaptionPhase = 3;
        break;
    default:
        ClearScreenDL(0, 0, 0);
        break;
    }
    TickClosingPanels();
    ++g_FrontEndDraws;
}

void HandleFrontEndMessage(int32_t code)
{
    FrontEndThreadState& t = g_FrontEnd;
    switch (code) {
    case kMsgSetUp:
        ResetFrontEndView();
        if (t.state == 0) {
            InitFrontEnd(1);
            t.state = 4;
        } else {
            if (t.state != 1)
                Unexpected(667);
            t.state = 2;
        }
        t.fade = 0;
        Send(kMsgFrontEndReady);
        return;
    case kMsgRaceReady:
        if (t.state != 5)
            Unexpected(861);
        t.state = 6;
        return;
    case kMsgLogicTick:
        ++g_FrontEndTick;
        switch (t.state) {
        case 2:
            t.fade += kFadeOutStep;
            if (t.fade >= kFadeBlack) {
                t.fade = kFadeBlack;
                t.state = 3;
                t.drawCount = 0;
                Send(kMsgRaceToIdle);
                g_RaceCheatFlags = 0;
                SoundStopAll();
            } else if (!g_RaceQuit) {
                const double left = (kFadeBlack - t.fade) / 65536.0;
                SetSfxVolume(static_cast<int32_t>(g_VolumeLevels.effects * left));
                SetSpeechVolume(static_cast<int32_t>(g_VolumeLevels.speech * left));
            }
            break;
        case 3:
            if (t.drawCount > 5) {
                SoundStopAll();
                SetSfxVolume(g_VolumeLevels.effects);
                SetSpeechVolume(g_VolumeLevels.speech);
                InitFrontEnd(0);
                t.state = 4;
            }
            break;
        case 4: {
            const bool any = RunPanels();
            if (g_CaptionPhase == 1)
                g_ClearDepthBuffer = 0;
            if (!any)
                HandOverToRace();
            else if (t.fade > 0)
                t.fade = std::max(t.fade - kMenuFadeStep, 0);
            break;
        }
        case 5:
        case 6:
            if (t.state == 6 && g_CaptionPhase == 3) {
                Send(kMsgReleaseRace);
                t.state = 7;
                t.fade = kFadeBlack;
                g_CaptionPhase = 0;
                g_ClearDepthBuffer = 1;
                SetMusicFadeRates(0, 0);
                SetMusicVolume(g_VolumeLevels.music);
                if (g_VolumeLevels.music < 1)
                    StopMusic();
                else
                    RequestMusic(ChooseRaceTune());
            }
            break;
        case 7:
            t.fade -= kRaceFadeInStep;
            if (t.fade < 1) {
                t.fade = 0;
                t.state = 1;
                Send(kMsgFrontEndToIdle);
            }
            break;
        default:
            break;
        }
        Send(kMsgFrontEndTickDone);
        return;
    case kMsgRender:
        DrawFrontEndFrame(t.state, t.fade);
        ++t.drawCount;
        Send(kMsgFrameBuilt);
        return;
    case kMsgFrontEndControllerData:
        ControllerPoll(g_ResetCounter != 0 ? 1 : 0);
        Send(kMsgControllerDataConsumed);
        return;
    default:
        return;
    }
}

void StartFrontEndThread(OSMesgQueue* replyQueue)
{
    OSCreateMesgQueue(&g_FrontEndQueue, g_frontEndSlots, kQueueSlots);
    g_frontEndArgs = {replyQueue, &g_FrontEndQueue};
    g_FrontEnd = {};
    OSCreateThread(&g_frontEndThread, kThreadId, FrontEndThread, &g_frontEndArgs, nullptr, kThreadPriority);
    OSStartThread(&g_frontEndThread);
}
