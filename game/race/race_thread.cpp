/*
 * Runs the race on its own thread, driven by messages on its queue: a set-up message builds the
 * race and replies ready, tick messages advance the race logic by one tick, and render messages
 * build a frame. A logic tick either runs the paused tick or counts the tick, updates each bike by
 * its race state, picks camera events and, on the tick before a frame, runs the once-per-frame
 * world work. Every tick ends with replies to the manager's queue. g_RenderTick marks the tick
 * before a frame, and outside calls go through the services table S while thread-private state
 * lives in L.
 */
#include "race/race_thread.h"

#include <initializer_list>

#include "console/debug_print.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"
#include "frontend/game_data.h"
#include "present/frame/race_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "race/bike_chassis.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/challenge_mode.h"
#include "race/cpu_riders.h"
#include "race/game_manager.h"
#include "race/game_message.h"
#include "race/ghost.h"
#include "race/race_order.h"
#include "race/race_setup.h"
#include "race/race_thread_internal.h"
#include "race/rider_dynamics.h"
#include "race/rider_weapon_control.h"
#include "race/start_sequence.h"
#include "race/world_objects.h"
#include "sound/announcer.h"
#include "sound/engine_sounds.h"
#include "sound/music.h"
#include "sound/positional_sounds.h"
#include "sound/sound_calls.h"
#include "weapons/pickups.h"
#include "world/effects/blasts.h"
#include "world/effects/rider_particle_burst.h"
#include "world/objects/bike_lights.h"
#include "world/objects/transform_scripts.h"
#include "world/scenes/track_anims.h"

// 1 on the tick that precedes a frame; set-up, a pause press and the tick-before-frame message set
// it, and LogicTick clears it after the once-per-frame work.
int32_t g_RenderTick = 0;
int32_t g_TicksSinceFrame = 0;
// How many ticks objects step by: 1 while bikes update, then the ticks since the last frame for
// the once-per-frame work.
int32_t g_FrameTicks = 1;
int32_t g_FrameCounter = 0;
int32_t g_PrevFrameCounter = 0;
int32_t g_RaceTickCount = 0;
int32_t g_RenderedFrames = 0;
int32_t g_IntroSkip = 0;
int32_t g_RacePaused = 0;
int32_t g_PausedThisTick = 0;
int32_t g_PausingPlayer = 0;
int32_t g_PauseFade = 0;
int32_t g_PauseSelTarget = 0;
int32_t g_PauseSelShown = 0;
int32_t g_PauseConfirmTarget = 0;
int32_t g_PauseConfirmShown = 0;
int32_t g_PauseMenuHidden = 0;
int32_t g_RaceOver = 0;
int32_t g_ComputerRidesPlayers = 0;
int32_t g_RaceQuit = 0;
int32_t g_MotorsOff = 0;
int32_t g_KeepRaceResult = 0;
// Each bike's pad from its last update, so the next tick can tell new presses from held buttons.
uint16_t g_LastButtons[kMaxBikes];
int8_t g_LastStickX[kMaxBikes];
int8_t g_LastStickY[kMaxBikes];
// Computer pads by bike slot, filled by the computer driver; between frame ticks they keep their
// last value.
OSContPad g_CpuPads[kMaxBikes];
RiderControlMap g_RiderControlMaps[kRacePlayers];
RiderControlMap g_DefaultControlMap = kDefaultRiderControls;
RandomState g_SavedRandomState;

RaceThreadLocals g_RaceThreadLocals;

// The thread reaches the race and sound code only through this table, via the alias S.
RaceThreadServices g_RaceThreadServices = {
    .raceSetup = RaceSetup,
    .renderGameFrame = RenderGameFrame,
    .runStartCountdown = RunStartCountdown,
    .setBikeViewFlash = SetBikeViewFlash,
    .updateScriptModels = UpdateScriptModels,
    .setMusicVolume = SetMusicVolume,
    .setSfxVolume = SetSfxVolume,
    .setSpeechVolume = SetSpeechVolume,
    .updateChallengeMode = UpdateChallengeMode,
    .riderUpdate = RiderUpdate,
    .cpuRiderDrive = CpuRiderDrive,
    .riderWeaponControl = RiderWeaponControl,
    .spawnRiderParticleBurst = SpawnRiderParticleBurst,
    .playBikeSoundEx = PlayBikeSoundEx,
    .createLargeBlast = CreateLargeBlast,
    .queueAnnouncer = QueueAnnouncer,
    .updateCamera = UpdateCamera,
    .markPickupTaken = MarkPickupTaken,
    .chooseCameraEvent = ChooseCameraEvent,
    .rebuildProximityBuckets = RebuildProximityBuckets,
    .sortRaceOrder = SortRaceOrder,
    .updateWorldObjects = UpdateWorldObjects,
    .decayBikeViewFlash = DecayBikeViewFlash,
    .updateEngineSounds = UpdateEngineSounds,
    .trackAnimsUpdate = TrackAnimsUpdate,
    .updateGhost = UpdateGhost,
    .updateAnnouncer = UpdateAnnouncer,
    .saveScriptModelMatrices = SaveScriptModelMatrices,
    .soundPlay = SoundPlay,
    .riderCameraControl = RiderCameraControl,
};

namespace {

constexpr uint16_t kStartButton = 0x1000;
constexpr int32_t kFirstPauseTick = 16;
constexpr int32_t kIntroSkipTicks = 4;
constexpr int32_t kIntroSkipTarget = 420;
constexpr int32_t kKnockOutEnd = 255;
constexpr int32_t kKnockOutSound = 11;
constexpr int32_t kEliminatedLine = 113;
// 2^20 added to a wreck's height.
constexpr float kWreckLift = 1048576.0f;
// Ticks after which a demo race ends by itself.
constexpr int32_t kDemoTickLimit = 7200;

RaceThreadServices& S = g_RaceThreadServices;
RaceThreadLocals& L = g_RaceThreadLocals;

void RememberPad(int32_t bike, const OSContPad& pad)
{
    g_LastButtons[bike] = pad.button;
    g_LastStickX[bike] = pad.stickX;
    g_LastStickY[bike] = pad.stickY;
}

// Stops the race, resets the pause menu and turns the motors off; setting g_RenderTick makes the
// next tick a frame tick.
void PausePress(int32_t bike)
{
    g_RacePaused = 1;
    g_PauseFade = g_PauseSelShown = g_PauseSelTarget = g_PauseMenuHidden = 0;
    g_PauseConfirmShown = g_PauseConfirmTarget = g_KeepRaceResult = 0;
    g_MotorsOff = 1;
    g_PausingPlayer = bike;
    S.soundPlay(25, 1.0f, 0x10000, 64, 32);
    S.soundPlay(16, 1.5f, 50000, 64, 0);
    g_RenderTick = 1;
}

// The weapon buttons of a rider who may act, or nothing while the start
// sequence runs or once the rider has finished.
void WeaponControl(BikeRecord& bike, const OSContPad& pad, int32_t index, const RiderControlMap* map)
{
    // While the start sequence runs or after the rider has finished, the weapons see a zero pad
    // and no previous buttons, so no press can register.
    if (g_StartSequenceState != 0 || bike.computerDriven != 0)
        S.riderWeaponControl(&L.zeroPad, &bike, 0, map);
    else
        S.riderWeaponControl(&pad, &bike, g_LastButtons[index], map);
}

void KnockOutWhenDone(BikeRecord& bike)
{
    if (!RiderEndTest(&bike))
        return;
    bike.raceState = kRaceStateKnockedOut;
    DebugPrintf("race: rider %d knocked out at tick %d\n", static_cast<int>(&bike - g_Bikes), g_FrameCounter);
    S.spawnRiderParticleBurst(&bike, nullptr, 0);
    S.spawnRiderParticleBurst(&bike, nullptr, 1);
}

void UpdateHuman(BikeRecord& bike, int32_t i)
{
    const OSContPad& pad = g_PlayerPads[i];
    const RiderControlMap* map = &g_RiderControlMaps[i];
    // Start is compared against its own last state in L. Pausing needs a fresh press, a running
    // race, tick 16 or later and a human still riding.
    bool startPressed = (pad.button & kStartButton) != 0 && (L.startButtons[i] & kStartButton) == 0;
    if (startPressed && g_RaceOver == 0 && g_FrameCounter >= kFirstPauseTick && bike.computerDriven == 0)
        PausePress(i);
    L.startButtons[i] = pad.button;

    if (bike.computerDriven != 0 || g_ComputerRidesPlayers != 0) {
        // The computer rides a finished human's bike; a key press hurries the
        // finish on.
        uint32_t hurryKeys = map->word[kControlSkip] | kStartButton;
        // Buttons down now but not last tick. With last 0x0000 and now 0x1000, pressed is 0x1000,
        // so a hurryWait above 1 drops to 1.
        uint32_t pressed = pad.button & ~g_LastButtons[i];
        if (bike.hurryWait > 1 && (pressed & hurryKeys) != 0)
            bike.hurryWait = 1;
        OSContPad* cpuPad = &g_CpuPads[i];
        // The computer only re-steers on frame ticks; other ticks replay the pad it left.
        if (g_RenderTick != 0)
            S.cpuRiderDrive(cpuPad, &bike, map);
        if (g_ComputerRidesPlayers != 0) {
            // The test hook's rider leaves the camera keys to the player.
            const uint32_t camera = map->word[kControlCameraA] | map->word[kControlCameraB] |
                                    map->word[kControlCameraOption] | map->word[kControlLookBack];
            // Camera bits come from the human's pad and all other bits from the computer's.
            cpuPad->button = static_cast<uint16_t>((cpuPad->button & ~camera) | (pad.button & camera));
        }
        S.riderUpdate(cpuPad, i, i, g_LastButtons[i], map, g_RenderTick, g_RaceTickCount);
    } else {
        S.riderUpdate(&pad, i, i, g_LastButtons[i], map, g_RenderTick, g_RaceTickCount);
    }
    WeaponControl(bike, pad, i, map);
    RememberPad(i, pad);
    KnockOutWhenDone(bike);
}

void UpdateComputer(BikeRecord& bike, int32_t i)
{
    OSContPad* pad = &g_CpuPads[i];
    if (g_RenderTick != 0)
        S.cpuRiderDrive(pad, &bike, &g_DefaultControlMap);
    S.riderUpdate(pad, i, i, g_LastButtons[i], &g_DefaultControlMap, g_RenderTick, g_RaceTickCount);
    WeaponControl(bike, *pad, i, &g_DefaultControlMap);
    RememberPad(i, *pad);
    KnockOutWhenDone(bike);
}

// Lifts the current and previous wheel points by the same amount, so their differences stay as
// they were.
void LiftWreck(BikeRecord& bike, int32_t i)
{
    for (float* point :
         {bike.position, bike.frontPoint, bike.frontPointPrev, bike.backPoint, bike.backPointPrev})
        point[1] += kWreckLift;
    // In chassis mode 1 the chassis record holds its own points, which must rise with the bike.
    if (bike.chassisMode == 1) {
        for (float* point : g_BikeChassis[i].points)
            point[1] += kWreckLift;
    }
}

void BlowUp(BikeRecord& bike, int32_t i)
{
    // The blast's position and direction: the bike's place, then its up vector negated.
    const float placement[6] = {bike.position[0], bike.position[1], bike.position[2],
                                -bike.up[0],      -bike.up[1],      -bike.up[2]};
    S.createLargeBlast(&bike, placement, bike.motion, bike.up);
    DebugPrintf("race: rider %d blown up at tick %d\n", i, g_FrameCounter);
    // A bike already finished keeps its result; otherwise the blow-up counts as its elimination,
    // with finish time and last lap time from this tick.
    if (bike.computerDriven == 0) {
        S.queueAnnouncer(kEliminatedLine, i);
        AppendFinishOrder(i, g_FrameCounter);
        bike.computerDriven = 1;
        bike.finishTime = g_FrameCounter;
        bike.finishMarker = kEliminatedMarker;
        bike.lastLapTime = g_FrameCounter - bike.lapStartTime;
    }
    if (bike.camera != nullptr)
        bike.camera->mode = 0;
    bike.raceState = kRaceStateOut;
    // Out bikes fall to the switch's default, so this runs once; the counter at its end keeps the
    // knock-out test from blowing it up again.
    bike.knockOutCounter = kKnockOutEnd;
    // Out of the world, where nothing meets it again.
    LiftWreck(bike, i);
}

void UpdateKnockedOut(BikeRecord& bike, int32_t i)
{
    // Counts one per tick from where it stands up to 255. Meanwhile the bike is still ridden, by
    // its player's pad or by the computer, with a warning sound every 16 ticks.
    if (bike.knockOutCounter < kKnockOutEnd) {
        // mended: a bike whose player index was never set (a placed start
        // without its record) counted as a human and, from slot 4 on, read a
        // pad and a control map past the four players'; it now rides as a
        // computer rider.
        if (bike.playerIndex < g_NumPlayers && i < kRacePlayers) {
            S.riderUpdate(&g_PlayerPads[i], i, i, g_LastButtons[i], &g_RiderControlMaps[i], g_RenderTick,
                          g_RaceTickCount);
        } else {
            OSContPad* pad = &g_CpuPads[i];
            if (g_RenderTick != 0)
                S.cpuRiderDrive(pad, &bike, &g_DefaultControlMap);
            S.riderUpdate(pad, i, i, g_LastButtons[i], &g_DefaultControlMap, g_RenderTick, g_RaceTickCount);
            RememberPad(i, *pad);
        }
        ++bike.knockOutCounter;
        if (bike.knockOutCounter % 16 == 0)
            S.playBikeSoundEx(&bike, kKnockOutSound, 1.75f, 0x10000);
    }
    // Reached this tick or before: the bike explodes.
    if (bike.knockOutCounter >= kKnockOutEnd)
        BlowUp(bike, i);
}

void MarkBucketPickups(int32_t bucket, BikeRecord& bike)
{
    // The mask wraps the bucket, so -1 walks bucket 31 and 32 walks bucket 0.
    for (PickupRecord* pickup = g_PickupBuckets[bucket & 31]; pickup != nullptr; pickup = pickup->bucketNext)
        S.markPickupTaken(pickup, &bike);
}

void MarkNearbyPickups(BikeRecord& bike)
{
    // Buckets span 2048 progress units. Progress 4200 gives bucket 2 at 104 within, so bucket 1 is
    // walked too; progress 5000 gives bucket 2 at 904, so bucket 2 is walked twice.
    int32_t progress = bike.tracker.progress;
    int32_t bucket = (progress >> 11) & 31;
    int32_t within = progress & 0x7FF;
    MarkBucketPickups(bucket, bike);
    // quirk: away from both bucket edges the bike's own bucket is walked a
    // second time, so its pickups see the bike twice.
    int32_t neighbour = within < 256 ? bucket - 1 : within > 1792 ? bucket + 1 : bucket;
    MarkBucketPickups(neighbour, bike);
}

void UpdateBike(int32_t i)
{
    BikeRecord& bike = g_Bikes[i];
    switch (bike.raceState) {
    case kRaceStateHuman:
        UpdateHuman(bike, i);
        break;
    case kRaceStateComputer:
        UpdateComputer(bike, i);
        break;
    case kRaceStateKnockedOut:
        UpdateKnockedOut(bike, i);
        break;
    default:
        break;
    }
    // g_FrameTicks is 1 here, so each bike's camera steps once per tick.
    if (bike.camera != nullptr) {
        for (int32_t t = 0; t < g_FrameTicks; ++t)
            S.updateCamera(bike.camera, 0);
    }
    MarkNearbyPickups(bike);
}

void SkipIntro()
{
    if (g_IntroSkip == 0 || g_RenderTick == 0)
        return;
    // The skip lasts four frame ticks: the players' views flash at the first and the frame counter
    // jumps to 420 at the last.
    if (g_IntroSkip == kIntroSkipTicks) {
        for (int32_t p = 0; p < g_NumPlayers; ++p)
            S.setBikeViewFlash(&g_Bikes[p], 1.0f, 8.0f, 4);
    }
    if (--g_IntroSkip == 0)
        g_FrameCounter = kIntroSkipTarget;
}

void CountTick()
{
    ++g_TicksSinceFrame;
    g_PrevFrameCounter = g_FrameCounter;
    ++g_FrameCounter;
    ++g_RaceTickCount;
    if (g_RenderTick != 0)
        ++g_RenderedFrames;

    // On frame ticks script models are told the tick count of the previous frame, so they cover
    // every tick since; otherwise just the tick before.
    int32_t previous = g_RaceTickCount - 1;
    if (g_RenderTick != 0) {
        previous = L.lastRenderTickCount;
        L.lastRenderTickCount = g_RaceTickCount;
    }
    S.updateScriptModels(g_RaceTickCount, previous);

    // Fades the volume in by 0.1 per tick; from 0.5 it reaches 1.0 after five ticks.
    if (L.volumeFactor < 1.0f) {
        L.volumeFactor += 0.1f;
        if (L.volumeFactor > 1.0f)
            L.volumeFactor = 1.0f;
        ApplyRaceVolumes();
    }
}

void UpdateBikes()
{
    // A bike that no update marks as touched loses its companion after the pass.
    for (int32_t i = 0; i < g_NumBikes; ++i)
        g_Bikes[i].touched = 0;
    g_FrameTicks = 1;
    for (int32_t i = 0; i < g_NumBikes; ++i)
        UpdateBike(i);
    for (int32_t i = 0; i < g_NumBikes; ++i) {
        if (g_Bikes[i].touched == 0)
            g_Bikes[i].companion = 0;
    }
    // Lets the once-per-frame world update step by every tick since the last frame.
    g_FrameTicks = g_TicksSinceFrame;
}

void OncePerFrame()
{
    S.rebuildProximityBuckets();
    S.sortRaceOrder();
    S.updateWorldObjects();
    S.decayBikeViewFlash();
    S.updateEngineSounds();
    S.trackAnimsUpdate();
    S.updateGhost();
    S.updateAnnouncer();
}

void EndDemoRace()
{
    if (g_GameMode != kGameModeDemo)
        return;
    if (g_FrameCounter > kDemoTickLimit)
        g_RaceOver = 1;
    for (const OSContPad& pad : g_ContPads) {
        if ((pad.button & kPausePressMask) != 0) {
            g_RaceOver = 1;
            g_RaceQuit = 1;
        }
    }
}

void LogicTick(OSMesgQueue* replyQueue)
{
    g_DynamicLights = 0;
    SkipIntro();
    if (g_PlacedStartMode == 0)
        S.runStartCountdown();
    g_PausedThisTick = g_RacePaused;
    if (g_RacePaused != 0) {
        PausedTick();
    } else {
        CountTick();
        if (g_ChallengeActive != 0)
            S.updateChallengeMode();
        UpdateBikes();
        S.chooseCameraEvent();
        // A camera past the views (the inset) is counted only when a camera event brought it in,
        // and then updates here.
        if (g_NumCameras > g_NumViews)
            S.updateCamera(&g_ViewCameras[g_NumViews], 0);
        if (g_RenderTick != 0) {
            OncePerFrame();
            g_RenderTick = 0;
            g_TicksSinceFrame = 0;
        }
        // The end test runs only until the race is over.
        if (g_RaceOver == 0 && RaceEndTest())
            g_RaceOver = 1;
        S.saveScriptModelMatrices();
        // The pause fade falls by 8 per running tick, down to 0.
        g_PauseFade = g_PauseFade > 8 ? g_PauseFade - 8 : 0;
    }
    EndDemoRace();
    // Once the race is over, every later tick repeats the race-over message before the tick-done
    // reply.
    if (g_RaceOver == 1)
        OSSendMesg(replyQueue, GameMessageRecord(kMsgRaceOver), OS_MESG_NOBLOCK);
    OSSendMesg(replyQueue, GameMessageRecord(kMsgRaceTickDone), OS_MESG_NOBLOCK);
}

void Render(OSMesgQueue* replyQueue)
{
    // While paused the random state is restored before each frame, so paused frames cannot move
    // the race's random sequence.
    if (g_RacePaused != 0)
        g_RandomState = g_SavedRandomState;
    else
        g_SavedRandomState = g_RandomState;
    S.renderGameFrame();
    OSSendMesg(replyQueue, GameMessageRecord(kMsgFrameBuilt), OS_MESG_NOBLOCK);
}

}  // namespace

// Scales the saved levels by the fade factor; music at 80 with a factor of 0.5 is set to 40.
void ApplyRaceVolumes()
{
    float f = L.volumeFactor;
    S.setMusicVolume(static_cast<int32_t>(static_cast<float>(g_VolumeLevels.music) * f));
    S.setSfxVolume(static_cast<int32_t>(static_cast<float>(g_VolumeLevels.effects) * f));
    S.setSpeechVolume(static_cast<int32_t>(static_cast<float>(g_VolumeLevels.speech) * f));
}

void RaceThreadMain(TaskRecord* self)
{
    const auto* args = reinterpret_cast<const RaceThreadArgs*>(self->value);
    // Fresh locals for each thread start, at full volume.
    L = RaceThreadLocals{};
    L.volumeFactor = 1.0f;
    OSTime now = OSGetTime();
    // Seeds the random state from the low 32 bits of the clock.
    g_RandomState.a = static_cast<uint16_t>(now);
    g_RandomState.b = static_cast<uint16_t>(now >> 16);

    for (;;) {
        OSMesg message = nullptr;
        OSRecvMesg(args->ownQueue, &message, OS_MESG_BLOCK);
        switch (static_cast<GameMessage*>(message)->type) {
        case kMsgSetUp:
            S.raceSetup();
            // Whatever set-up did, the first tick after it is a frame tick, and the manager is
            // told the race is ready.
            g_RenderTick = 1;
            // mended: the ticks counted since the last race's last frame no
            // longer carry over into the first frame of the new race, which
            // stepped its objects by a count that depended on the race before.
            g_TicksSinceFrame = 0;
            OSSendMesg(args->managerQueue, GameMessageRecord(kMsgRaceReady), OS_MESG_NOBLOCK);
            break;
        // Same as a logic tick, but marked as the tick before a frame.
        case kMsgTickBeforeFrame:
            g_RenderTick = 1;
            LogicTick(args->managerQueue);
            break;
        case kMsgLogicTick:
            LogicTick(args->managerQueue);
            break;
        case kMsgRender:
            Render(args->managerQueue);
            break;
        default:
            break;
        }
    }
}
