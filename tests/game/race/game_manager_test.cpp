#include "race/game_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/console_memory_setup.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"
#include "data/arena.h"
#include "frontend/frontend_thread.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "race/boot.h"
#include "race/game_manager_internal.h"
#include "race/game_message.h"
#include "race/viewports.h"
#include "render/gbi_builders.h"
#include "render/scene_lists.h"

namespace {

// A game thread of the test: it keeps every code it receives and answers as
// told; ticks it does not answer stay unanswered until the test answers them.
struct FakeThread {
    OSMesgQueue* queue;
    int32_t tickDone;
    int32_t ready;
    bool answerTicks = true;
    std::vector<int32_t> received;

    int Count(int32_t code) const
    {
        int n = 0;
        for (int32_t c : received)
            n += c == code ? 1 : 0;
        return n;
    }
};

FakeThread g_race{&g_RaceMesgQueue, kMsgRaceTickDone, kMsgRaceReady, true, {}};
FakeThread g_frontEnd{&g_FrontEndQueue, kMsgFrontEndTickDone, kMsgFrontEndReady, true, {}};
OSMesg g_raceSlots[32];
OSMesg g_frontEndSlots[32];
OSMesg g_mainSlots[32];
OSMesg g_forwardSlots[32];
OSMesg g_dmaSlots[32];
int g_framesClosed = 0;

void Post(int32_t code)
{
    OSSendMesg(&g_MainMesgQueue, GameMessageRecord(code), OS_MESG_NOBLOCK);
}

void RunFake(FakeThread& fake)
{
    for (;;) {
        OSMesg message = nullptr;
        OSRecvMesg(fake.queue, &message, OS_MESG_BLOCK);
        int32_t code = static_cast<GameMessage*>(message)->type;
        fake.received.push_back(code);
        if (code == kMsgSetUp)
            Post(fake.ready);
        else if ((code == kMsgLogicTick || code == kMsgTickBeforeFrame) && fake.answerTicks)
            Post(fake.tickDone);
        else if (code == kMsgRender)
            Post(kMsgFrameBuilt);
    }
}

void StartFakeRace(OSMesgQueue*)
{
    OSCreateMesgQueue(&g_RaceMesgQueue, g_raceSlots, 32);
    TaskCreate(
        4, [](TaskRecord*) { RunFake(g_race); }, 4096, 0, 0);
}

void StartFakeFrontEnd(OSMesgQueue*)
{
    OSCreateMesgQueue(&g_FrontEndQueue, g_frontEndSlots, 32);
    TaskCreate(
        5, [](TaskRecord*) { RunFake(g_frontEnd); }, 4096, 0, 0);
}

// A display that shows a closed frame only when the test says so.
void HeldEndGameFrame()
{
    AppendGbi(dl::End());
    ++g_framesClosed;
}

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConsoleMemorySetup(0x80000);
        WriteBootMessageCodes();
        OSCreateMesgQueue(&g_MainMesgQueue, g_mainSlots, 32);
        OSCreateMesgQueue(&g_ForwardMesgQueue, g_forwardSlots, 32);
        g_GameManagerServices.startRaceThread = StartFakeRace;
        g_GameManagerServices.startFrontEndThread = StartFakeFrontEnd;
    }

    // Boots the manager; the front end answers its set-up and is running.
    void Boot()
    {
        TaskCreate(
            3, [](TaskRecord*) { GameManagerLoop(); }, 4096, 0, 0);
        TaskSchedulerPass();
        TaskSchedulerPass();
    }

    // One retrace: the manager handles it, the threads answer, and the
    // manager handles the answers.
    static void Retrace()
    {
        Post(kMsgRetrace);
        TaskSchedulerPass();
        TaskSchedulerPass();
    }

    static void Deliver(int32_t code)
    {
        Post(code);
        TaskSchedulerPass();
        TaskSchedulerPass();
    }

    // Takes the race from idle to running: start, set-up answered, released.
    static void StartRace()
    {
        Deliver(kMsgStartRace);
        Deliver(kMsgReleaseRace);
    }

    static const GameManagerState& M() { return g_GameManagerState; }
};

TEST_F(GameManagerTest, BootShowsAClearedScreenAndSetsTheFrontEndUp)
{
    // Messages left from before the loop started are dropped.
    OSCreateMesgQueue(&g_DmaMesgQueue, g_dmaSlots, 32);
    OSSendMesg(&g_DmaMesgQueue, GameMessageRecord(kMsgSetUp), OS_MESG_NOBLOCK);
    Post(kMsgStartRace);
    Boot();
    OSMesg stale = nullptr;
    EXPECT_EQ(OSRecvMesg(&g_DmaMesgQueue, &stale, OS_MESG_NOBLOCK), -1);
    EXPECT_EQ(g_frontEnd.received, (std::vector<int32_t>{kMsgSetUp}));
    EXPECT_TRUE(g_race.received.empty());
    EXPECT_EQ(M().frontEndThread, 0u);
    EXPECT_EQ(M().raceThread, ThreadIdle);
    ASSERT_NE(g_FrameDisplayList, nullptr);
    EXPECT_EQ(g_FrameDisplayList, g_FrameTasks[0].list);
    EXPECT_EQ(g_FrameTasks[0].colourImage, g_ArenaEnd);
    EXPECT_TRUE(M().displayFree);
}

TEST_F(GameManagerTest, ARunningThreadGetsATickEveryRetraceAndAFrameEverySecond)
{
    Boot();
    for (int i = 0; i < 6; ++i)
        Retrace();
    EXPECT_EQ(g_frontEnd.Count(kMsgLogicTick), 6);
    EXPECT_EQ(g_frontEnd.Count(kMsgRender), 3);
    EXPECT_EQ(g_RetraceCount, 6u);
    // Frames alternate between the two tasks.
    EXPECT_EQ(g_FrameDisplayList, g_FrameTasks[1].list);
    EXPECT_FALSE(M().frameInProgress);
}

TEST_F(GameManagerTest, NoThreadGetsMoreThanThreeUnansweredTicks)
{
    Boot();
    g_frontEnd.answerTicks = false;
    for (int i = 0; i < 5; ++i)
        Retrace();
    EXPECT_EQ(g_frontEnd.Count(kMsgLogicTick), 3);
    EXPECT_EQ(M().frontEndTicks, 3);
    EXPECT_NE(M().frontEndThread & ThreadTickPending, 0u);
    // Frames go on without ticks.
    EXPECT_EQ(g_frontEnd.Count(kMsgRender), 3);

    Deliver(kMsgFrontEndTickDone);
    Retrace();
    Retrace();
    EXPECT_EQ(g_frontEnd.Count(kMsgLogicTick), 4);

    Deliver(kMsgFrontEndTickDone);
    Deliver(kMsgFrontEndTickDone);
    Deliver(kMsgFrontEndTickDone);
    EXPECT_EQ(M().frontEndTicks, 0);
    EXPECT_EQ(M().frontEndThread & ThreadTickPending, 0u);
}

TEST_F(GameManagerTest, TheTickBeforeAFrameGoesPastTheRaceThreadsCap)
{
    Boot();
    StartRace();
    g_race.answerTicks = false;
    g_race.received.clear();
    for (int i = 0; i < 6; ++i)
        Retrace();
    // Retraces 1, 3 and 5 start frames; once three ticks are unanswered only
    // the tick that precedes a frame still goes out.
    EXPECT_EQ(g_race.received,
              (std::vector<int32_t>{kMsgTickBeforeFrame, kMsgRender, kMsgLogicTick, kMsgTickBeforeFrame,
                                    kMsgRender, kMsgTickBeforeFrame, kMsgRender}));
    EXPECT_EQ(M().raceTicks, 4);
}

TEST_F(GameManagerTest, AFrontEndAtItsCapStopsEveryTickButNotTheRender)
{
    Boot();
    StartRace();
    g_frontEnd.answerTicks = false;
    for (int i = 0; i < 3; ++i)
        Retrace();  // frames at retraces 1 and 3
    g_race.received.clear();
    Retrace();
    Retrace();  // a frame retrace
    EXPECT_EQ(g_race.received, (std::vector<int32_t>{kMsgRender}));
}

TEST_F(GameManagerTest, AFrameStartsOnlyOnceThePreviousOneWasDisplayed)
{
    Boot();
    g_GameManagerServices.endGameFrame = HeldEndGameFrame;
    Retrace();  // a frame starts and is built and closed, but not shown
    EXPECT_EQ(g_framesClosed, 1);
    EXPECT_FALSE(M().displayFree);
    for (int i = 0; i < 4; ++i)
        Retrace();
    EXPECT_EQ(g_frontEnd.Count(kMsgRender), 1);
    EXPECT_EQ(g_frontEnd.Count(kMsgLogicTick), 5);  // ticks go on meanwhile

    Deliver(kMsgDisplayDone);
    EXPECT_TRUE(M().displayFree);
    Retrace();
    EXPECT_EQ(g_frontEnd.Count(kMsgRender), 2);
}

TEST_F(GameManagerTest, ThreadStatesFollowTheFrontEndsMessagesAndIgnoreRepeats)
{
    Boot();
    Deliver(kMsgStartRace);
    EXPECT_EQ(M().raceThread, ThreadReady);
    Deliver(kMsgStartRace);  // not idle: ignored
    EXPECT_EQ(g_race.Count(kMsgSetUp), 1);
    EXPECT_EQ(g_frontEnd.Count(kMsgRaceReady), 1);

    Retrace();  // set up but not released: no tick, no render
    EXPECT_EQ(g_race.Count(kMsgLogicTick) + g_race.Count(kMsgTickBeforeFrame), 0);
    Deliver(kMsgReleaseRace);
    EXPECT_EQ(M().raceThread, 0u);
    Retrace();
    Retrace();
    EXPECT_EQ(g_race.Count(kMsgRender), 1);
    EXPECT_EQ(g_race.Count(kMsgLogicTick) + g_race.Count(kMsgTickBeforeFrame), 2);

    Deliver(kMsgFrontEndToIdle);
    EXPECT_EQ(M().frontEndThread, ThreadIdle);
    Deliver(kMsgRaceOver);  // the front end is set up again and answers
    EXPECT_EQ(g_frontEnd.received.back(), kMsgSetUp);
    EXPECT_EQ(M().frontEndThread, 0u);
    Deliver(kMsgRaceOver);  // the front end is not idle: ignored
    EXPECT_EQ(g_frontEnd.Count(kMsgSetUp), 2);

    Deliver(kMsgRaceToIdle);
    EXPECT_NE(M().raceThread & ThreadIdle, 0u);
    int ticks = g_race.Count(kMsgLogicTick) + g_race.Count(kMsgTickBeforeFrame);
    Retrace();
    Retrace();
    EXPECT_EQ(g_race.Count(kMsgLogicTick) + g_race.Count(kMsgTickBeforeFrame), ticks);
}

TEST_F(GameManagerTest, WithNoThreadRunningEveryFrameIsTheClearScreenAlone)
{
    Boot();
    Deliver(kMsgFrontEndToIdle);
    for (int i = 0; i < 4; ++i)
        Retrace();
    EXPECT_EQ(g_frontEnd.Count(kMsgRender), 0);
    for (int task = 0; task < 2; ++task) {
        const GbiCommand* list = g_FrameTasks[task].list;
        // The frame start, the clear, the frame end.
        EXPECT_EQ(GbiCommandOpcode(list[7]), 0xA9);
        EXPECT_EQ(list[8].w0, 0xAA0000FEu);
        EXPECT_EQ(GbiCommandOpcode(list[14]), 0xE4);
        EXPECT_EQ(list[19].w0, 0xAA000000u);
        EXPECT_EQ(list[19].w1, 4u);
        EXPECT_EQ(list[20].w0, 0xE9000000u);
        EXPECT_EQ(list[21].w0, 0xB8000000u);
    }
}

TEST_F(GameManagerTest, PadsComeFromTheControllersOrFromEachHumansPort)
{
    Boot();
    for (int k = 0; k < kNumContPads; ++k)
        g_ContPads[k] = OSContPad{static_cast<uint16_t>(0x100 * (k + 1)), static_cast<int8_t>(k), 0, 7, 9};
    Retrace();
    for (int k = 0; k < kPlayerPads; ++k)
        EXPECT_EQ(g_PlayerPads[k].button, 0x100 * (k + 1));

    ProfileRecord first{};
    ProfileRecord second{};
    first.controllerPort = 2;
    second.controllerPort = -1;  // no controller: a still pad
    g_RacerProfiles[0] = &first;
    g_RacerProfiles[1] = &second;
    g_HumanCount = 2;
    StartRace();
    Retrace();
    EXPECT_EQ(g_PlayerPads[0].button, 0x300);
    EXPECT_EQ(g_PlayerPads[0].stickX, 2);
    EXPECT_EQ(g_PlayerPads[1].button, 0);
    EXPECT_EQ(g_PlayerPads[2].button, 0);
    EXPECT_EQ(g_PlayerPads[2].pad, 0);
    EXPECT_EQ(g_PlayerPads[2].error, 7);  // the error byte is not cleared
}

TEST_F(GameManagerTest, TheWidthSwitchesWhenTheDisplayIsFreeAndTheModeOnTheNextDisplayDone)
{
    Boot();
    g_GameManagerServices.endGameFrame = HeldEndGameFrame;
    g_HiResOption = 1;
    Retrace();
    EXPECT_EQ(g_ScreenWidth, 448);
    EXPECT_EQ(g_ScreenHeight, 336);
    EXPECT_EQ(g_HiResMode, 1u);
    EXPECT_EQ(g_FrameBufferAddress, kHiResFrameBuffer);
    // The frame started at the switch is already in the new width, and is
    // not waited for.
    const FrameTask& task = g_FrameTasks[g_FrameTaskIndex];
    EXPECT_EQ(task.colourImage, kHiResFrameBuffer);
    EXPECT_EQ(task.list[6].w0, 0xFF100000u | 447);
    EXPECT_TRUE(M().displayFree);
    EXPECT_TRUE(M().modeChangePending);
    Retrace();
    Retrace();
    EXPECT_EQ(g_frontEnd.Count(kMsgRender), 2);
    Deliver(kMsgDisplayDone);
    EXPECT_FALSE(M().modeChangePending);
    g_GameManagerServices.endGameFrame = EndGameFrame;

    // The narrow-screen cheat acts only while a race is set up.
    g_RaceCheatFlags = 0x1000;
    Retrace();
    EXPECT_EQ(g_ScreenWidth, 448);
    StartRace();
    Retrace();
    EXPECT_EQ(g_ScreenWidth, 192);
    EXPECT_EQ(g_ScreenHeight, 144);
    EXPECT_EQ(g_HiResMode, 0u);
    EXPECT_EQ(g_FrameBufferAddress, g_ArenaEnd);
}

TEST_F(GameManagerTest, MusicAdvancesOnceForEachFrameThatFollowsAnAudioTick)
{
    static int ticks;
    static int music;
    ticks = music = 0;
    g_GameManagerServices.audioFrameTick = [](int32_t) { ++ticks; };
    g_GameManagerServices.updateMusic = [] { ++music; };
    Boot();
    EXPECT_EQ(ticks, 1);  // once at start
    EXPECT_EQ(music, 1);
    for (int i = 0; i < 6; ++i)
        Retrace();
    // An audio tick on every retrace without a pass running; music on the
    // graphics-done of each of the three frames.
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(music, 4);
}

TEST_F(GameManagerTest, AfterAResetFramesCloseWithBarsAndFromTick24NothingStarts)
{
    static int ticks;
    static int music;
    Boot();
    g_GameManagerServices.audioFrameTick = [](int32_t) { ++ticks; };
    g_GameManagerServices.updateMusic = [] { ++music; };
    Deliver(kMsgConsoleReset);
    EXPECT_EQ(g_ResetCounter, 1);
    Retrace();
    // The front end draws nothing; the bars follow the frame start: a bar of
    // 240 / 15 / 2 = 8 lines top and bottom, in red 238 >> 3.
    const GbiCommand* list = g_FrameTasks[g_FrameTaskIndex].list;
    EXPECT_EQ(list[7].w0, 0xE7000000u);
    EXPECT_EQ(list[11].w1, 0xE801E801u);
    EXPECT_EQ(list[12].w0, 0xF6000000u | 319u << 14 | 8u << 2);
    EXPECT_EQ(list[13].w0, 0xF6000000u | 319u << 14 | 239u << 2);
    EXPECT_EQ(list[13].w1, 231u << 2);
    EXPECT_EQ(list[16].w0, 0xE9000000u);

    g_ResetCounter = 24;
    ticks = music = 0;
    int frames = g_frontEnd.Count(kMsgRender);
    for (int i = 0; i < 4; ++i)
        Retrace();
    EXPECT_EQ(g_frontEnd.Count(kMsgRender), frames);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(music, 4);  // the music goes on, once a retrace
}

TEST_F(GameManagerTest, AControllerReadIsStartedOnARetraceAndArmedAgainWhenConsumed)
{
    g_FirstController = 0;
    Boot();
    EXPECT_EQ(g_ContReadArmed, 1u);
    Retrace();
    EXPECT_EQ(g_ContReadBusy, 1u);
    EXPECT_EQ(g_ContReadArmed, 0u);
    OSMesg got = nullptr;
    ASSERT_EQ(OSRecvMesg(&g_ForwardMesgQueue, &got, OS_MESG_NOBLOCK), 0);
    EXPECT_EQ(static_cast<GameMessage*>(got)->type, kMsgStartControllerRead);

    Deliver(kMsgControllerData);  // no race: armed again at once
    EXPECT_EQ(g_ContReadArmed, 1u);
    EXPECT_EQ(g_frontEnd.Count(kMsgFrontEndControllerData), 0);

    StartRace();
    Retrace();
    Deliver(kMsgControllerData);  // during a race the front end gets the pads
    EXPECT_EQ(g_frontEnd.Count(kMsgFrontEndControllerData), 1);
    EXPECT_EQ(g_FrontEndRunning, 1u);
    EXPECT_EQ(g_ContReadArmed, 0u);
    Deliver(kMsgControllerDataConsumed);
    EXPECT_EQ(g_ContReadArmed, 1u);
    EXPECT_EQ(g_ContReadBusy, 0u);
}

}  // namespace
