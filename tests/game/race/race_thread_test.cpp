/*
 * Tests the race thread by driving it through its message queue, with every neighbouring service
 * swapped for a lambda that appends a short name to g_threadCalls, so each test can compare the
 * exact order of calls. SetUp resets the race globals, starts the thread on a local main queue and
 * builds a two-bike race: a human on bike 0 with camera 0, and a computer rider on bike 1. Send
 * posts one message, runs one scheduler pass and returns the reply codes. The pause-menu and
 * race-end tests call PauseMenuControl and RaceEndTest directly instead. g_threadCalls, g_drawn
 * and g_pickups are file-scope, so every test resets what it relies on.
 */
#include "race/race_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console_memory_setup.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"
#include "frontend/game_data.h"
#include "race/boot.h"
#include "race/cameras.h"
#include "race/game_manager.h"
#include "race/game_message.h"
#include "race/race_order.h"
#include "race/race_setup.h"
#include "race/race_thread_internal.h"
#include "race/start_sequence.h"
#include "tests/game/race/race_globals.h"
#include "weapons/pickups.h"

namespace {

// Every recorded service call, in the order the thread made it. SetUp clears it after the thread
// has started, so only calls made by a test's own messages appear.
std::vector<std::string> g_threadCalls;
// Three Random(1000) draws per render, so tests can tell whether a render repeats the generator's
// sequence or carries it on.
std::vector<int16_t> g_drawn;

void NoteThreadCall(const std::string& call)
{
    g_threadCalls.push_back(call);
}

// Pointer difference into g_Bikes, so it is meaningful only for pointers into that array.
int BikeIndex(const BikeRecord* bike)
{
    return static_cast<int>(bike - g_Bikes);
}

// For example, Named("drive", &g_Bikes[1]) gives "drive 1".
std::string Named(const char* name, const BikeRecord* bike)
{
    return std::string(name) + " " + std::to_string(BikeIndex(bike));
}

// Three pickups that tests chain into g_PickupBuckets. PickupIndex turns a pointer into 0 to 2 for
// the "pickup bike/index" entries.
PickupRecord g_pickups[3];

int PickupIndex(const PickupRecord* pickup)
{
    return static_cast<int>(pickup - g_pickups);
}

// Every neighbour of the race thread, recording its calls.
RaceThreadServices RecordingThreadServices()
{
    // The sfx and speech volume setters record nothing, so volume changes show up only as "music"
    // entries.
    RaceThreadServices s{};
    s.raceSetup = [] { NoteThreadCall("setup"); };
    s.renderGameFrame = [] {
        NoteThreadCall("render");
        // Drawing from the shared generator makes each render's effect on its state visible in
        // g_drawn.
        for (int i = 0; i < 3; ++i)
            g_drawn.push_back(Random(1000));
    };
    s.runStartCountdown = [] { NoteThreadCall("countdown"); };
    s.setBikeViewFlash = [](BikeRecord* bike, float, float, int32_t) {
        NoteThreadCall(Named("flash", bike));
    };
    s.updateScriptModels = [](int32_t tick, int32_t previous) {
        NoteThreadCall("scripts " + std::to_string(tick) + "/" + std::to_string(previous));
    };
    s.setMusicVolume = [](int32_t v) { NoteThreadCall("music " + std::to_string(v)); };
    s.setSfxVolume = [](int32_t) {};
    s.setSpeechVolume = [](int32_t) {};
    s.updateChallengeMode = [] { NoteThreadCall("challenge"); };
    s.riderUpdate = [](const OSContPad*, int32_t bike, int32_t, uint16_t, const RiderControlMap* map, int32_t,
                       int32_t) {
        // The " cpu" suffix marks updates driven with g_DefaultControlMap, which is how the tests
        // tell computer-rider updates apart.
        NoteThreadCall("rider " + std::to_string(bike) + (map == &g_DefaultControlMap ? " cpu" : ""));
    };
    s.cpuRiderDrive = [](OSContPad*, BikeRecord* bike, const RiderControlMap*) {
        NoteThreadCall(Named("drive", bike));
    };
    s.riderWeaponControl = [](const OSContPad*, BikeRecord* bike, uint16_t, const RiderControlMap*) {
        NoteThreadCall(Named("weapons", bike));
    };
    s.spawnRiderParticleBurst = [](BikeRecord* bike, const BurstSource*, int32_t mode) -> SpecialObject* {
        NoteThreadCall(Named("burst", bike) + "/" + std::to_string(mode));
        // No burst object is created; the call is only logged with its mode.
        return nullptr;
    };
    s.playBikeSoundEx = [](BikeRecord* bike, int32_t wav, float, int32_t) {
        NoteThreadCall(Named("sound", bike) + "/" + std::to_string(wav));
    };
    s.createLargeBlast = [](BikeRecord* bike, const float*, const float*, const float*) {
        NoteThreadCall(Named("blast", bike));
    };
    s.queueAnnouncer = [](int32_t wav, int32_t player) {
        NoteThreadCall("announce " + std::to_string(wav) + "/" + std::to_string(player));
    };
    s.updateCamera = [](ViewCamera* camera, int32_t) {
        // The index comes from the camera's offset in g_ViewCameras: "camera 0" is the human's
        // view and "camera 1" is the inset camera.
        NoteThreadCall("camera " + std::to_string(camera - g_ViewCameras));
    };
    s.markPickupTaken = [](PickupRecord* pickup, BikeRecord* bike) {
        NoteThreadCall(Named("pickup", bike) + "/" + std::to_string(PickupIndex(pickup)));
    };
    s.chooseCameraEvent = [] { NoteThreadCall("events"); };
    s.rebuildProximityBuckets = [] { NoteThreadCall("buckets"); };
    s.sortRaceOrder = [] { NoteThreadCall("order"); };
    s.updateWorldObjects = [] { NoteThreadCall("objects"); };
    s.decayBikeViewFlash = [] { NoteThreadCall("decay"); };
    s.updateEngineSounds = [] { NoteThreadCall("engines"); };
    s.trackAnimsUpdate = [] { NoteThreadCall("anims"); };
    s.updateGhost = [] { NoteThreadCall("ghost"); };
    s.updateAnnouncer = [] { NoteThreadCall("announcer"); };
    s.saveScriptModelMatrices = [] { NoteThreadCall("save"); };
    s.soundPlay = [](int32_t wav, float, int32_t, int32_t, int32_t) {
        NoteThreadCall("play " + std::to_string(wav));
        return 1u;
    };
    s.riderCameraControl = [](BikeRecord* bike, const OSContPad*, uint16_t, const RiderControlMap*) {
        NoteThreadCall(Named("keys", bike));
    };
    return s;
}

// Storage for the main queue's 32 slots, matching the count passed to OSCreateMesgQueue. It is
// file-scope so it outlives every queue operation in a test.
OSMesg g_raceThreadMainSlots[32];

class RaceThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRaceGlobals();
        ConsoleMemorySetup(0x80000);
        g_RetraceTicks = 0.0f;  // no retraces: the test sends every message
        for (int32_t code = 1; code < kGameMessageRecords; ++code)
            GameMessageRecord(code)->type = code;
        OSCreateMesgQueue(&g_MainMesgQueue, g_raceThreadMainSlots, 32);
        // The recording services are installed before the thread starts, so every call it makes
        // from its first message on is logged.
        g_RaceThreadServices = RecordingThreadServices();
        StartRaceThread(&g_MainMesgQueue);
        TaskSchedulerPass();  // the thread seeds the generator and waits

        // A human on bike 0 with its own camera and the inset camera after
        // it, a computer rider on bike 1.
        g_NumBikes = 2;
        g_NumPlayers = 1;
        g_NumViews = 1;
        g_NumCameras = 2;
        g_Bikes[0].raceState = kRaceStateHuman;
        g_Bikes[0].camera = &g_ViewCameras[0];
        g_Bikes[0].playerIndex = 0;
        g_Bikes[1].raceState = kRaceStateComputer;
        // Bike 1 takes player index 1, past g_NumPlayers, so it is not treated as a player's bike.
        g_Bikes[1].playerIndex = 1;
        // Full energy keeps both bikes racing; the knockout test empties bike 0 to start a wreck.
        g_Bikes[0].energy = g_Bikes[1].energy = 100.0f;
        // Starts well past tick 16, so a Start press can pause on the first tick.
        g_FrameCounter = 100;
        g_threadCalls.clear();
    }

    // Sends one message and returns the thread's replies.
    static std::vector<int32_t> Send(int32_t code)
    {
        // A single scheduler pass lets the thread handle the message and post its replies. The
        // non-blocking loop below then drains them all, for example {kMsgRaceOver,
        // kMsgRaceTickDone} once the race has ended.
        OSSendMesg(&g_RaceMesgQueue, GameMessageRecord(code), OS_MESG_NOBLOCK);
        TaskSchedulerPass();
        std::vector<int32_t> replies;
        OSMesg got = nullptr;
        while (OSRecvMesg(&g_MainMesgQueue, &got, OS_MESG_NOBLOCK) == 0)
            replies.push_back(static_cast<GameMessage*>(got)->type);
        return replies;
    }

    // 0x1000 is the Start button that the pause tests press on pad 0.
    static void PressStart() { g_PlayerPads[0].button = 0x1000; }
};

TEST_F(RaceThreadTest, SetUpAnswersReadyAndMakesTheNextTickARenderTick)
{
    EXPECT_EQ(Send(kMsgSetUp), (std::vector<int32_t>{kMsgRaceReady}));
    EXPECT_EQ(g_threadCalls, (std::vector<std::string>{"setup"}));
    EXPECT_EQ(g_RenderTick, 1);
    // Code 21 is not one the thread handles, so it gets no reply.
    EXPECT_EQ(Send(21), (std::vector<int32_t>{}));  // unknown codes are ignored
}

TEST_F(RaceThreadTest, ATickBeforeAFrameRunsTheBikesThenTheOncePerFrameWorkInOrder)
{
    // With a challenge active, updateChallengeMode joins the call list. Bucket 0 holds pickups 0
    // and 1, chained through bucketNext, and bucket 31 holds pickup 2, so each bike logs three
    // pickup entries.
    g_ChallengeActive = 1;
    g_pickups[0].bucketNext = &g_pickups[1];
    g_PickupBuckets[0] = &g_pickups[0];   // bucket of both bikes (progress 0)
    g_PickupBuckets[31] = &g_pickups[2];  // their neighbour below
    EXPECT_EQ(Send(kMsgTickBeforeFrame), (std::vector<int32_t>{kMsgRaceTickDone}));
    EXPECT_EQ(g_threadCalls,
              (std::vector<std::string>{
                  "countdown", "scripts 1/0", "challenge",
                  // bike 0, human
                  "rider 0", "weapons 0", "camera 0", "pickup 0/0", "pickup 0/1", "pickup 0/2",
                  // bike 1, computer
                  "drive 1", "rider 1 cpu", "weapons 1", "pickup 1/0", "pickup 1/1", "pickup 1/2",
                  // cameras, then once per frame
                  "events", "camera 1", "buckets", "order", "objects", "decay", "engines", "anims", "ghost",
                  "announcer", "save"}));
    // A tick before a frame advances the frame counter, saves the previous value, counts a
    // rendered frame and clears the render-tick flag that setup had raised.
    EXPECT_EQ(g_FrameCounter, 101);
    EXPECT_EQ(g_PrevFrameCounter, 100);
    EXPECT_EQ(g_RenderedFrames, 1);
    EXPECT_EQ(g_RenderTick, 0);
    EXPECT_EQ(g_TicksSinceFrame, 0);
    EXPECT_EQ(g_FrameTicks, 1);
}

TEST_F(RaceThreadTest, PlainTicksSkipTheComputerDriveAndTheOncePerFrameWork)
{
    g_PlacedStartMode = 1;  // no countdown either
    Send(kMsgLogicTick);
    Send(kMsgLogicTick);
    EXPECT_EQ(g_threadCalls,
              (std::vector<std::string>{"scripts 1/0", "rider 0", "weapons 0", "camera 0", "rider 1 cpu",
                                        "weapons 1", "events", "camera 1", "save", "scripts 2/1", "rider 0",
                                        "weapons 0", "camera 0", "rider 1 cpu", "weapons 1", "events",
                                        "camera 1", "save"}));
    EXPECT_EQ(g_FrameTicks, 2);  // the rest of the tick covers both
    g_threadCalls.clear();
    Send(kMsgTickBeforeFrame);
    // The update receives the current tick count and the count at the last render tick; after two
    // plain ticks that gives 3/0.
    EXPECT_EQ(g_threadCalls.front(), "scripts 3/0");  // from the count at the last render tick
    EXPECT_EQ(g_FrameTicks, 3);
}

TEST_F(RaceThreadTest, QuirkPickupsAreWalkedInTheBikesBucketThenANeighbourOrItAgain)
{
    struct Case {
        int32_t progress;
        int own;
        int neighbour;
    };
    // Each case gives the bike's own bucket and the one walked second. For example, 0x00F80 lies
    // in bucket 1 near its top, so bucket 2 is walked next.
    const Case cases[] = {
        {0x00000, 0, 31},  // near the lower edge: the bucket below, wrapping
        {0x00400, 0, 0},   // mid-bucket: its own bucket again
        {0x00F80, 1, 2},   // near the upper edge: the bucket above
        {0x0FF80, 31, 0},  // the last bucket wraps up to the first
        {-1, 31, 0},       // a negative progress keeps the same buckets
    };
    g_NumBikes = 1;
    g_Bikes[0].camera = nullptr;
    g_PlacedStartMode = 1;
    for (const Case& c : cases) {
        // Every bucket head is cleared for each case, so only this case's pickups can be found.
        for (PickupRecord*& head : g_PickupBuckets)
            head = nullptr;
        // Unlinks pickup 0 from any chain left by an earlier test, such as 0 to 1 in the
        // frame-order test.
        g_pickups[0].bucketNext = nullptr;
        g_PickupBuckets[c.own] = &g_pickups[0];
        // When the neighbour is the bike's own bucket, pickup 0 is expected twice, because that
        // bucket is walked again.
        if (c.neighbour != c.own)
            g_PickupBuckets[c.neighbour] = &g_pickups[2];
        g_Bikes[0].tracker.progress = c.progress;
        g_threadCalls.clear();
        Send(kMsgLogicTick);
        std::vector<std::string> marks;
        for (const std::string& call : g_threadCalls) {
            // rfind at position 0 is a prefix test: it keeps only the "pickup" entries.
            if (call.rfind("pickup", 0) == 0)
                marks.push_back(call);
        }
        std::string second = c.neighbour == c.own ? "pickup 0/0" : "pickup 0/2";
        EXPECT_EQ(marks, (std::vector<std::string>{"pickup 0/0", second})) << "progress " << c.progress;
    }
}

TEST_F(RaceThreadTest, AStartPressPausesOnlyANewPressOfARacingRiderAfterTick16)
{
    struct Case {
        const char* what;
        int32_t frameCounter;  // before the tick, which counts one more
        bool held;
        int32_t raceOver;
        int32_t finished;
        bool pauses;
    };
    const Case cases[] = {
        {"tick 16", 15, false, 0, 0, true},
        {"tick 15", 14, false, 0, 0, false},
        {"held since the last tick", 15, true, 0, 0, false},
        {"race over", 15, false, 1, 0, false},
        {"rider finished", 15, false, 0, 1, false},
    };
    for (const Case& c : cases) {
        g_RacePaused = 0;
        g_RaceOver = c.raceOver;
        g_Bikes[0].computerDriven = c.finished;
        // This first tick records the case's held or released button as the previous state. A
        // frame counter of 0 keeps it from pausing.
        g_FrameCounter = 0;  // too early to pause
        g_PlayerPads[0].button = c.held ? 0x1000 : 0;
        Send(kMsgLogicTick);
        g_threadCalls.clear();
        // The tick adds one, so 15 becomes tick 16, the first tick on which a press pauses.
        g_FrameCounter = c.frameCounter;
        PressStart();
        Send(kMsgLogicTick);
        EXPECT_EQ(g_RacePaused, c.pauses ? 1 : 0) << c.what;
        if (c.pauses) {
            EXPECT_EQ(g_MotorsOff, 1);
            EXPECT_EQ(g_PausingPlayer, 0);
            // The rest of the pausing tick runs as a render tick.
            EXPECT_NE(std::find(g_threadCalls.begin(), g_threadCalls.end(), "drive 1"), g_threadCalls.end());
            EXPECT_NE(std::find(g_threadCalls.begin(), g_threadCalls.end(), "objects"), g_threadCalls.end());
            EXPECT_NE(std::find(g_threadCalls.begin(), g_threadCalls.end(), "play 25"), g_threadCalls.end());
        }
    }
}

TEST_F(RaceThreadTest, WhilePausedNothingMovesAndEveryRenderRepeatsItsRandomSequence)
{
    PressStart();
    Send(kMsgLogicTick);
    ASSERT_EQ(g_RacePaused, 1);
    Send(kMsgRender);
    // The draws from the first paused render are the reference that later paused renders must
    // repeat.
    std::vector<int16_t> first = g_drawn;

    g_threadCalls.clear();
    g_drawn.clear();
    int32_t frame = g_FrameCounter;
    Send(kMsgLogicTick);
    Send(kMsgTickBeforeFrame);
    Send(kMsgRender);
    // Paused ticks leave the frame counter where it was.
    EXPECT_EQ(g_FrameCounter, frame);
    EXPECT_EQ(g_drawn, first);
    // The pausing rider's camera keys and camera still run; nothing else does.
    for (const std::string& call : g_threadCalls) {
        EXPECT_TRUE(call == "countdown" || call == "keys 0" || call == "camera 0" || call == "render" ||
                    call.rfind("music", 0) == 0)
            << call;
    }

    // Resumed, each render takes the generator on from where it stands.
    g_PlayerPads[0].button = 0;
    Send(kMsgLogicTick);
    g_PlayerPads[0].button = 0x8000;  // A on the top entry resumes
    Send(kMsgLogicTick);
    ASSERT_EQ(g_RacePaused, 0);
    g_drawn.clear();
    Send(kMsgRender);
    std::vector<int16_t> resumed = g_drawn;
    g_drawn.clear();
    Send(kMsgRender);
    // Once resumed, consecutive renders draw different numbers because the generator is no longer
    // rewound.
    EXPECT_NE(g_drawn, resumed);
}

TEST_F(RaceThreadTest, PausedTicksFadeTheMenuInAndTheVolumeOut)
{
    PressStart();
    Send(kMsgLogicTick);
    g_threadCalls.clear();
    Send(kMsgLogicTick);
    // One paused tick after the pausing one gives a fade of 12 and music at 0xC000 × 0.9, which
    // truncates to 44236.
    EXPECT_EQ(g_PauseFade, 12);
    EXPECT_EQ(g_threadCalls[1], "music " + std::to_string(static_cast<int32_t>(0xC000 * 0.9f)));
    for (int i = 0; i < 30; ++i)
        Send(kMsgLogicTick);
    // Thirty more ticks take the fade to its cap of 255 and the volume factor down to zero.
    EXPECT_EQ(g_PauseFade, 255);
    EXPECT_EQ(g_RaceThreadLocals.volumeFactor, 0.0f);
}

TEST_F(RaceThreadTest, ThePauseMenuResumesConfirmsAndQuits)
{
    struct Case {
        const char* what;
        int32_t confirmTarget;
        int32_t selTarget;
        int32_t keepResult;
        int32_t paused, raceOver, raceQuit, confirmAfter;
        const char* sound;
    };
    // A confirm target of 0 is the first level and 255 is the confirmation; a selection target of
    // 0 is the top entry and 255 the bottom. Resuming plays sound 15 and other choices play 25.
    // Quitting with a kept result ends the race without setting g_RaceQuit.
    const Case cases[] = {
        {"first level, top: resume", 0, 0, 0, 0, 0, 0, 0, "play 15"},
        {"first level, bottom: confirm", 0, 255, 1, 1, 0, 0, 255, "play 25"},
        {"confirmation, bottom: resume", 255, 255, 1, 0, 0, 0, 255, "play 15"},
        {"confirmation, top: quit", 255, 0, 0, 1, 1, 1, 255, "play 25"},
        {"confirmation, top, result kept", 255, 0, 1, 1, 1, 0, 255, "play 25"},
    };
    for (const Case& c : cases) {
        g_RacePaused = g_MotorsOff = 1;
        g_RaceOver = g_RaceQuit = 0;
        g_PauseConfirmTarget = c.confirmTarget;
        g_PauseSelTarget = c.selTarget;
        g_KeepRaceResult = c.keepResult;
        // The previous buttons and stick are cleared, so A (0x8000) is a fresh press and the stick
        // starts centred.
        g_LastButtons[0] = 0;
        g_LastStickY[0] = 0;
        g_PlayerPads[0] = OSContPad{0x8000, 0, 0, 0, 0};
        g_threadCalls.clear();
        PauseMenuControl(0);
        EXPECT_EQ(g_RacePaused, c.paused) << c.what;
        // Motors stay off only while the race is paused and not over.
        EXPECT_EQ(g_MotorsOff, c.paused && !c.raceOver ? 1 : 0) << c.what;
        EXPECT_EQ(g_RaceOver, c.raceOver) << c.what;
        EXPECT_EQ(g_RaceQuit, c.raceQuit) << c.what;
        EXPECT_EQ(g_PauseConfirmTarget, c.confirmAfter) << c.what;
        EXPECT_EQ(g_threadCalls, (std::vector<std::string>{c.sound})) << c.what;
    }

    // A held button does nothing; the stick moves the selection only from
    // the centre.
    g_threadCalls.clear();
    g_LastButtons[0] = 0x8000;
    g_PauseSelTarget = 0;
    // The stick leaving the centre at -60 moves the selection to the bottom entry and plays sound
    // 24, while the held A does nothing.
    g_PlayerPads[0] = OSContPad{0x8000, 0, -60, 0, 0};
    PauseMenuControl(0);
    EXPECT_EQ(g_PauseSelTarget, 255);
    // Going from -60 straight to 60 never passes through the centre, so the selection stays put
    // and no second sound plays.
    g_LastStickY[0] = -60;
    g_PlayerPads[0].stickY = 60;
    PauseMenuControl(0);
    EXPECT_EQ(g_PauseSelTarget, 255);
    EXPECT_EQ(g_threadCalls, (std::vector<std::string>{"play 24"}));
}

TEST_F(RaceThreadTest, LAndRHideTheMenuOnlyWithTheCheat)
{
    // With the cheat bit set, L held with R newly pressed hides the menu and swallows the A that
    // arrives in the same press.
    g_LastButtons[0] = 0x0020;                        // L held
    g_PlayerPads[0] = OSContPad{0x8030, 0, 0, 0, 0};  // R pressed, and A
    g_PauseConfirmTarget = 0;
    g_PauseSelTarget = 0;
    g_RacePaused = 1;
    g_RaceCheatFlags = 0x4000;
    PauseMenuControl(0);
    EXPECT_EQ(g_PauseMenuHidden, 1);
    EXPECT_EQ(g_RacePaused, 1);  // the A press is not seen

    g_RaceCheatFlags = 0;
    PauseMenuControl(0);
    // Without the cheat the menu stays hidden, but A is now seen and resumes the race from the top
    // entry of the first level.
    EXPECT_EQ(g_PauseMenuHidden, 1);
    EXPECT_EQ(g_RacePaused, 0);
}

TEST_F(RaceThreadTest, OnceOverTheRaceSaysSoOnEveryTick)
{
    // Every tick after the race ends replies with kMsgRaceOver ahead of kMsgRaceTickDone.
    g_RaceOver = 1;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Send(kMsgLogicTick), (std::vector<int32_t>{kMsgRaceOver, kMsgRaceTickDone}));
}

TEST_F(RaceThreadTest, AKnockedOutBikeSoundsEvery16TicksAndBlowsUpAtThe255th)
{
    // Empty energy knocks the bike out on the next tick; its two bursts, in modes 0 and 1, are the
    // fifth and sixth calls.
    g_Bikes[0].energy = 0.0f;
    Send(kMsgLogicTick);
    EXPECT_EQ(g_Bikes[0].raceState, kRaceStateKnockedOut);
    EXPECT_EQ(g_threadCalls[4], "burst 0/0");
    EXPECT_EQ(g_threadCalls[5], "burst 0/1");

    // These values are set up so the blow-up's effects on the finish order, lap time, camera and
    // height can be checked.
    g_FinishOrder.count = 0;
    g_Bikes[0].lapStartTime = 50;
    g_Bikes[0].position[1] = 7.0f;
    g_Bikes[0].camera->mode = 3;
    int sounds = 0;
    for (int tick = 1; tick <= 255; ++tick) {
        g_threadCalls.clear();
        Send(kMsgLogicTick);
        for (const std::string& call : g_threadCalls)
            sounds += call == "sound 0/11" ? 1 : 0;
        bool blown = g_Bikes[0].raceState == kRaceStateOut;
        ASSERT_EQ(blown, tick == 255) << tick;
    }
    // One sound every 16 ticks over 255 ticks gives sounds at ticks 16 to 240, which is 15.
    EXPECT_EQ(sounds, 15);
    EXPECT_EQ(g_Bikes[0].computerDriven, 1);
    EXPECT_EQ(g_Bikes[0].finishTime, g_FrameCounter);
    EXPECT_EQ(g_Bikes[0].finishMarker, 255);
    EXPECT_EQ(g_Bikes[0].lastLapTime, g_FrameCounter - 50);
    EXPECT_EQ(g_Bikes[0].camera->mode, 0u);
    // When the bike blows up it is lifted by 1048576 and its camera returns to mode 0.
    EXPECT_EQ(g_Bikes[0].position[1], 7.0f + 1048576.0f);
    ASSERT_EQ(g_FinishOrder.count, 1);
    EXPECT_EQ(g_FinishOrder.entry[0].bike, 0);
    EXPECT_EQ(g_FinishOrder.entry[0].time, g_FrameCounter);
    EXPECT_NE(std::find(g_threadCalls.begin(), g_threadCalls.end(), "announce 113/0"), g_threadCalls.end());

    // A wreck that had already finished gets no second entry.
    g_Bikes[1].raceState = kRaceStateKnockedOut;
    // A counter of 254 makes the next tick the 255th. Because the bike is already computer-driven,
    // it gets no second finish entry.
    g_Bikes[1].knockOutCounter = 254;
    g_Bikes[1].computerDriven = 1;
    Send(kMsgLogicTick);
    EXPECT_EQ(g_Bikes[1].raceState, kRaceStateOut);
    EXPECT_EQ(g_FinishOrder.count, 1);

    // A wreck beyond the players' slots whose player index was never set
    // rides as a computer rider.
    g_NumBikes = 6;
    for (int i = 2; i < 5; ++i)
        g_Bikes[i].raceState = kRaceStateOut;
    g_Bikes[5].raceState = kRaceStateKnockedOut;
    // Bike 5 is past the one player slot but has player index 0, and it still rides as a computer
    // rider.
    g_Bikes[5].playerIndex = 0;
    g_threadCalls.clear();
    Send(kMsgLogicTick);
    EXPECT_NE(std::find(g_threadCalls.begin(), g_threadCalls.end(), "rider 5 cpu"), g_threadCalls.end());
}

TEST_F(RaceThreadTest, SkippingTheIntroFlashesTheViewsThenJumpsToTick420)
{
    // The skip count goes down only on render ticks. The first render tick flashes bike 0's view,
    // and after four of them the counter reads 421: the jump to 420 plus that tick's own count.
    g_IntroSkip = 4;
    Send(kMsgLogicTick);  // only render ticks count down
    EXPECT_EQ(g_IntroSkip, 4);
    g_threadCalls.clear();
    Send(kMsgTickBeforeFrame);
    EXPECT_EQ(g_threadCalls[0], "flash 0");
    for (int i = 0; i < 3; ++i)
        Send(kMsgTickBeforeFrame);
    EXPECT_EQ(g_IntroSkip, 0);
    EXPECT_EQ(g_FrameCounter, 421);
}

TEST_F(RaceThreadTest, TheDemoEndsAtAnyStartOrAPressAsAbandoned)
{
    // Game mode 14 is the demo; here A on pad 3 ends it and marks the race as quit.
    g_GameMode = 14;
    Send(kMsgLogicTick);
    EXPECT_EQ(g_RaceOver, 0);
    g_ContPads[3].button = 0x8000;
    EXPECT_EQ(Send(kMsgLogicTick), (std::vector<int32_t>{kMsgRaceOver, kMsgRaceTickDone}));
    EXPECT_EQ(g_RaceQuit, 1);
}

TEST_F(RaceThreadTest, EachGameModeEndsTheRaceByItsOwnRule)
{
    struct Case {
        const char* what;
        int32_t mode;
        int32_t placed;
        int32_t players;
        int32_t bikes;
        int32_t state0, state1;
        int32_t finished0, finished1;
        int32_t hurry0;
        bool over;
    };
    // Every finish at tick 0; the test runs at tick 200.
    const Case cases[] = {
        {"time trial, out and settled", 1, 0, 1, 1, 5, 1, 1, 0, 0, true},
        {"time trial, still racing", 1, 0, 1, 1, 0, 1, 1, 0, 0, false},
        {"players only, one of two done", 4, 0, 2, 2, 0, 0, 1, 0, 0, true},
        {"players only, none done", 4, 0, 2, 2, 0, 0, 0, 0, 0, false},
        {"placed starts, one of two done", 0, 1, 2, 2, 0, 0, 1, 0, 0, true},
        {"race, the human done", 0, 0, 1, 2, 0, 1, 1, 0, 0, true},
        {"race, the human watching", 0, 0, 1, 2, 0, 1, 1, 0, 500, false},
        {"race, all riders but the human done", 0, 0, 1, 2, 0, 1, 0, 1, 0, true},
        {"race, two riders still racing", 0, 0, 1, 3, 0, 1, 0, 1, 0, false},
        {"demo: ended elsewhere", 14, 0, 1, 1, 5, 1, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        g_GameMode = c.mode;
        g_PlacedStartMode = c.placed;
        g_NumPlayers = c.players;
        g_NumBikes = c.bikes;
        // Every bike's flags are reset per case, so a bike finished in one case never ends a race
        // in the next.
        for (BikeRecord& bike : g_Bikes)
            bike.computerDriven = bike.finishTime = bike.hurryWait = 0;
        g_Bikes[0].raceState = c.state0;
        g_Bikes[1].raceState = c.state1;
        g_Bikes[0].computerDriven = c.finished0;
        g_Bikes[1].computerDriven = c.finished1;
        g_Bikes[0].hurryWait = c.hurry0;
        g_FrameCounter = 200;
        // Called directly, with no message, so only the race-end rule runs.
        EXPECT_EQ(RaceEndTest(), c.over) << c.what;
    }
}

}  // namespace
