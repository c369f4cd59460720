/*
 * Tests the console OS layer built on the tasker. It covers queues of OSMesg slots and blocking
 * waits that the scheduler polls once per pass. It also covers the retrace task that posts retrace
 * messages to g_MainMesgQueue as g_RetraceTicks allows, a clock, image-to-RAM copies through
 * OSPiStartDma, and pak and controller calls that report nothing attached. Each test first sets up
 * console memory with 512 KB.
 */
#include "console/os/os_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "console/tasker/Tasker.h"
#include "race/boot.h"

namespace {

class OSServicesTest : public ::testing::Test {
protected:
    void SetUp() override { ConsoleMemorySetup(0x80000); }
};

TEST_F(OSServicesTest, QuirkAQueueOfNSlotsHoldsNMinusOneAndWraps)
{
    OSMesgQueue queue{};
    OSMesg slots[4];
    // Four slots take three messages. After one receive, first is 1, so the next send fills slot
    // 3, and draining the rest wraps first back to 0.
    OSCreateMesgQueue(&queue, slots, 4);
    GameMessage messages[5];
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(OSSendMesg(&queue, &messages[i], OS_MESG_BLOCK), 0);
    EXPECT_EQ(OSSendMesg(&queue, &messages[3], OS_MESG_BLOCK), -1);  // dropped

    OSMesg got = nullptr;
    EXPECT_EQ(OSRecvMesg(&queue, &got, OS_MESG_NOBLOCK), 0);
    EXPECT_EQ(got, &messages[0]);
    EXPECT_EQ(queue.first, 1);
    EXPECT_EQ(OSSendMesg(&queue, &messages[4], OS_MESG_NOBLOCK), 0);  // lands in the last slot
    EXPECT_EQ(slots[3], &messages[4]);
    for (int expected : {1, 2, 4}) {
        EXPECT_EQ(OSRecvMesg(&queue, &got, OS_MESG_NOBLOCK), 0);
        EXPECT_EQ(got, &messages[expected]);
    }
    EXPECT_EQ(queue.first, 0);  // wrapped
    // A null out pointer is accepted on an empty queue.
    EXPECT_EQ(OSRecvMesg(&queue, nullptr, OS_MESG_NOBLOCK), -1);
}

TEST_F(OSServicesTest, ANonBlockingReceiveOfAnEmptyQueueGivesTheEmptyRecord)
{
    OSMesgQueue queue{};
    OSMesg slots[2];
    OSCreateMesgQueue(&queue, slots, 2);
    OSMesg got = nullptr;
    EXPECT_EQ(OSRecvMesg(&queue, &got, OS_MESG_NOBLOCK), -1);
    // Even when empty, the receive writes out a record whose type is -1.
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(static_cast<GameMessage*>(got)->type, -1);
}

OSMesgQueue g_queue;
OSMesg g_slots[8];
GameMessage g_message{42};
std::vector<int> g_events;

void Receiver(TaskRecord*)
{
    OSMesg got = nullptr;
    g_events.push_back(1);
    OSRecvMesg(&g_queue, &got, OS_MESG_BLOCK);
    g_events.push_back(static_cast<GameMessage*>(got)->type);
}

void Sender(TaskRecord*)
{
    // Sends wait, one pass at a time, until the queue is created.
    g_events.push_back(2);
    OSSendMesg(&g_queue, &g_message, OS_MESG_NOBLOCK);
    g_events.push_back(3);
}

TEST_F(OSServicesTest, WaitsArePolledOncePerPassUntilServed)
{
    g_queue = OSMesgQueue{};
    // Event 1 comes before event 2, so the receiver, created second, runs first in a pass.
    TaskCreate(1, Sender, 4096, 0, 0);
    TaskCreate(2, Receiver, 4096, 0, 0);
    TaskSchedulerPass();
    EXPECT_EQ(g_events, (std::vector<int>{1, 2}));  // both wait: no queue yet
    OSCreateMesgQueue(&g_queue, g_slots, 8);
    TaskSchedulerPass();
    // The receiver is polled first and still finds nothing; the sender then
    // sends; the receiver takes it on the next pass.
    EXPECT_EQ(g_events, (std::vector<int>{1, 2, 3}));
    TaskSchedulerPass();
    EXPECT_EQ(g_events, (std::vector<int>{1, 2, 3, 42}));
    // Both tasks are removed once their functions return.
    EXPECT_EQ(TaskCount(), 0);
}

void Idle(TaskRecord*)
{
    for (;;)
        TaskSleep(1);
}

OSMesg g_mainSlots[32];

int DrainMainQueue()
{
    int count = 0;
    OSMesg got = nullptr;
    while (OSRecvMesg(&g_MainMesgQueue, &got, OS_MESG_NOBLOCK) == 0) {
        EXPECT_EQ(static_cast<GameMessage*>(got)->type, kRetraceMessageType);
        ++count;
    }
    return count;
}

TEST_F(OSServicesTest, TheFirstThreadBringsTheRetraceTaskWhichPaysTwoMessagesAUnit)
{
    OSThreadRecord thread{};
    OSCreateThread(&thread, 3, Idle, nullptr, nullptr, 10);
    // Both were created at boot: the retrace task heads the list.
    ASSERT_EQ(TaskCount(), 2);
    EXPECT_EQ(TaskListHead()->entry, RetraceTask);
    EXPECT_EQ(TaskListHead()->next->entry, Idle);

    TaskSchedulerPass();  // no queue named yet: the retrace task waits
    // Ticks start at 10 and are not spent while the task waits.
    EXPECT_FLOAT_EQ(g_RetraceTicks, 10.0f);
    OSViSetEvent(&g_MainMesgQueue, nullptr, 1);
    TaskSchedulerPass();  // named but not created yet: it still waits
    EXPECT_FLOAT_EQ(g_RetraceTicks, 10.0f);

    OSCreateMesgQueue(&g_MainMesgQueue, g_mainSlots, 32);
    TaskSchedulerPass();
    // Ten ticks become twenty messages, two per tick.
    EXPECT_EQ(DrainMainQueue(), 20);  // the start-up burst
    EXPECT_FLOAT_EQ(g_RetraceTicks, 0.0f);

    g_RetraceTicks = 2.7f;
    TaskSchedulerPass();
    // Only whole ticks are spent: 2.7 posts 4 messages and leaves 0.7.
    EXPECT_EQ(DrainMainQueue(), 4);
    EXPECT_NEAR(g_RetraceTicks, 0.7f, 1e-5);

    g_RetraceTicks = 40.0f;  // more than the queue holds: the rest is dropped
    TaskSchedulerPass();
    // Forty ticks would make 80 messages, but 32 slots hold 31. The excess is dropped and the
    // ticks are zeroed.
    EXPECT_EQ(DrainMainQueue(), 31);
    EXPECT_FLOAT_EQ(g_RetraceTicks, 0.0f);
}

TEST_F(OSServicesTest, QuirkEachClockReadAdvancesByAThousand)
{
    OSTime first = OSGetTime();
    // Each read moves the clock on by exactly 1000.
    EXPECT_EQ(OSGetTime() - first, 1000u);
}

TEST_F(OSServicesTest, ImageCopiesOfEveryLengthKeepTheirCanaries)
{
    static uint8_t image[64];
    for (int i = 0; i < 64; ++i)
        image[i] = static_cast<uint8_t>(i + 1);
    console::MapWindow(console::kImageWindow, image, sizeof image);
    for (uint32_t start : {0u, 1u, 3u}) {
        for (uint32_t length = 0; length <= 9; ++length) {
            uint8_t ram[16];
            std::memset(ram, 0xEE, sizeof ram);
            // Writing at ram+1 leaves a guard byte on each side. Starts 1 and 3 with lengths 0 to
            // 9 cover unaligned heads and tails.
            OSPiStartDma(nullptr, 0, 0, console::kImageBase + start, ram + 1, length, nullptr);
            EXPECT_EQ(ram[0], 0xEE);
            EXPECT_EQ(ram[1 + length], 0xEE) << "start " << start << " length " << length;
            EXPECT_EQ(std::memcmp(ram + 1, image + start, length), 0);
        }
    }
}

TEST_F(OSServicesTest, AnImageCopyNeverReadsPastTheImage)
{
    std::vector<uint8_t> image(32, 0x5A);
    console::MapWindow(console::kImageWindow, image.data(), image.size());
    uint8_t ram[16];
    std::memset(ram, 0xEE, sizeof ram);
    // Offset 26 plus 12 bytes runs 6 bytes past the 32-byte image. Those 6 bytes come back as
    // zeros, and the byte after the copy stays untouched.
    OSPiStartDma(nullptr, 0, 0, console::kImageBase + 26, ram, 12, nullptr);  // 6 bytes remain
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ram[i], 0x5A);
    for (int i = 6; i < 12; ++i)
        EXPECT_EQ(ram[i], 0);
    EXPECT_EQ(ram[12], 0xEE);
}

TEST_F(OSServicesTest, NoPakIsEverPresent)
{
    OSPfs pak{};
    int32_t fileNumber = 7;
    EXPECT_EQ(OSPfsInitPak(nullptr, &pak, 0), 0);
    // A return of 1 means the search failed.
    EXPECT_EQ(OSPfsFindFile(&pak, 0, 0, nullptr, nullptr, &fileNumber), 1);
    EXPECT_EQ(fileNumber, 7);  // out-parameters are never written
    EXPECT_EQ(OSMotorInit(nullptr, &pak, 0), 1);
    EXPECT_EQ(OSContInit(nullptr, nullptr, nullptr), 1);
}

}  // namespace
