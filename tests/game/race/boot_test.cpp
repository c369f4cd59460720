#include "race/boot.h"

#include <gtest/gtest.h>

#include "console/console_memory_setup.h"
#include "console/os/os_services.h"
#include "console/tasker/Tasker.h"
#include "data/arena.h"
#include "data/rom_image.h"
#include "race/game_manager.h"
#include "race/game_message.h"
#include "tests/data/data_dir.h"
#include "tools/testdata/data_set.h"

namespace {

// Start-up as the program runs it: the Tasker, the data image, boot, and a
// few scheduler passes.
class BootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConsoleMemorySetup(0x80000);
        dir_ = std::make_unique<TempDataDir>(testdata::BuildDataSet());
        ASSERT_TRUE(LoadRomImage());
        g_RetraceTicks = 0.0f;  // no retraces: the queues hold only what the test sends
        BootIdleThread();
        for (int pass = 0; pass < 3; ++pass)
            TaskSchedulerPass();
    }

    std::unique_ptr<TempDataDir> dir_;
};

TEST_F(BootTest, TheMainThreadSetsUpQueuesCodesAndTheForwarder)
{
    EXPECT_EQ(g_MainMesgQueue.msgCount, kQueueSlots);
    EXPECT_EQ(g_ForwardMesgQueue.msgCount, kQueueSlots);
    EXPECT_EQ(g_DmaMesgQueue.msgCount, kQueueSlots);
    // Retrace task, main thread, forwarder, and the race and front-end
    // threads the game manager starts.
    EXPECT_EQ(TaskCount(), 5);

    // The keyboard's port is the first controller.
    EXPECT_EQ(g_FirstController, 0);

    // The main thread writes its codes, the game manager the rest; 21 is
    // never assigned.
    for (int code = 1; code <= 28; ++code)
        EXPECT_EQ(g_GameMessages[code].type, code == 21 ? 0 : code) << code;
}

TEST_F(BootTest, TheForwarderPassesMessagesOnButStartsControllerReads)
{
    OSSendMesg(&g_ForwardMesgQueue, GameMessageRecord(kMsgFrameBuilt), OS_MESG_NOBLOCK);
    TaskSchedulerPass();  // the forwarder runs after the main thread
    ASSERT_EQ(g_MainMesgQueue.validCount, 1);
    EXPECT_EQ(g_MainMesgQueue.msg[g_MainMesgQueue.first], GameMessageRecord(kMsgFrameBuilt));
    TaskSchedulerPass();
    EXPECT_EQ(g_MainMesgQueue.validCount, 0);  // the main thread keeps its queue drained

    OSSendMesg(&g_ForwardMesgQueue, GameMessageRecord(kMsgStartControllerRead), OS_MESG_NOBLOCK);
    TaskSchedulerPass();
    EXPECT_EQ(g_ForwardMesgQueue.validCount, 0);
    EXPECT_EQ(g_MainMesgQueue.validCount, 0);
}

// A started read is answered once by the pads' read: code 1 goes through the
// forwarder to the game manager, which, with no race running, arms the next
// read; a read never started is not answered.
TEST_F(BootTest, TheControllerDataOfAStartedReadReachesTheGameManagerOnce)
{
    PostControllerData();  // answers a read an earlier case of this process started
    TaskSchedulerPass();
    TaskSchedulerPass();
    PostControllerData();
    EXPECT_EQ(g_ForwardMesgQueue.validCount, 0) << "no read was started";

    g_ContReadArmed = 0;
    g_ContReadBusy = 1;
    OSSendMesg(&g_ForwardMesgQueue, GameMessageRecord(kMsgStartControllerRead), OS_MESG_NOBLOCK);
    TaskSchedulerPass();
    PostControllerData();
    PostControllerData();
    ASSERT_EQ(g_ForwardMesgQueue.validCount, 1);
    EXPECT_EQ(g_ForwardMesgQueue.msg[g_ForwardMesgQueue.first], GameMessageRecord(kMsgControllerData));
    TaskSchedulerPass();
    TaskSchedulerPass();
    EXPECT_EQ(g_ContReadArmed, 1u);
    EXPECT_EQ(g_ContReadBusy, 0u);
}

TEST_F(BootTest, RetracesReachTheGameManager)
{
    uint32_t before = g_RetraceCount;
    g_RetraceTicks = 2.0f;
    TaskSchedulerPass();
    TaskSchedulerPass();
    EXPECT_LT(g_RetraceTicks, 1.0f);
    EXPECT_EQ(g_RetraceCount - before, 4u);  // two retraces for each whole unit
}

TEST(BootStartTest, TheConsoleEntryRunsBootAsThreadOne)
{
    ConsoleMemorySetup(0x80000);
    TempDataDir dir(testdata::BuildDataSet());
    ASSERT_TRUE(LoadRomImage());
    g_RetraceTicks = 0.0f;
    g_HiResMode = 1;
    BootStart();
    EXPECT_EQ(g_HiResMode, 0u);
    for (int pass = 0; pass < 3; ++pass)
        TaskSchedulerPass();
    // Thread 1 has returned; what it started is as after a plain call.
    EXPECT_EQ(g_MainMesgQueue.msgCount, kQueueSlots);
    EXPECT_EQ(g_ForwardMesgQueue.msgCount, kQueueSlots);
    EXPECT_EQ(TaskCount(), 5);
}

}  // namespace
