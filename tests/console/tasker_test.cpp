/*
 * Drives the task scheduler through TaskCreate and TaskSchedulerPass, and checks the order tasks
 * run in, how sleeps count passes, when records and their memory are freed, stack size, guard word
 * and painting, killing by class, restarting and suspension. Task bodies leave a trace in g_log or
 * g_runs, which each test compares after its passes. SetUp prepares console memory before any task
 * is created, so the GalFreeTotal readings start from a fresh heap.
 */
#include "console/tasker/Tasker.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "console/console_memory_setup.h"
#include "console/gal/gal.h"

namespace {

std::string g_log;

void Log(const char* text)
{
    g_log += text;
}

class TaskerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConsoleMemorySetup(0x80000);
        g_log.clear();
    }
};

void LogA(TaskRecord*)
{
    for (;;) {
        Log("A");
        TaskSleep(1);
    }
}

void LogB(TaskRecord*)
{
    for (;;) {
        Log("B");
        TaskSleep(1);
    }
}

void LogChildOnce(TaskRecord*)
{
    Log("c");
}

void Creator(TaskRecord*)
{
    Log("P");
    TaskCreate(9, LogChildOnce, 4096, 0, 0);
    Log("p");
    for (;;)
        TaskSleep(1);
}

TEST_F(TaskerTest, BootTasksGoToTheHeadAndChildrenRunRightAfterTheirCreator)
{
    TaskCreate(1, LogA, 4096, 0, 0);
    TaskCreate(2, Creator, 4096, 0, 0);
    TaskCreate(3, LogB, 4096, 0, 0);
    EXPECT_EQ(g_log, "");  // nothing runs before the first pass
    TaskSchedulerPass();
    // B was created last at boot, so it heads the list; the creator's child
    // runs in the same pass, right after its creator.
    EXPECT_EQ(g_log, "BPpcA");
    // The second pass adds only B and A: the creator now sleeps without logging, and its child
    // returned and is gone.
    TaskSchedulerPass();
    EXPECT_EQ(g_log, "BPpcABA");
}

int g_runs = 0;
void SleepsThree(TaskRecord*)
{
    for (;;) {
        ++g_runs;
        TaskSleep(3);
    }
}

TEST_F(TaskerTest, SleepSkipsThatManyPassesLessOne)
{
    // SleepsThree runs on passes 0, 3 and 6, because TaskSleep(3) makes it miss the next two, so
    // the count after each pass goes 1,1,1,2,2,2,3.
    TaskCreate(1, SleepsThree, 4096, 0, 0);
    int runsAfterPass[7];
    for (int& runs : runsAfterPass) {
        TaskSchedulerPass();
        runs = g_runs;
    }
    const int expected[7] = {1, 1, 1, 2, 2, 2, 3};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(runsAfterPass[i], expected[i]) << "pass " << i;
}

void ReturnsAtOnce(TaskRecord* self)
{
    ++g_runs;
}

TEST_F(TaskerTest, ATaskThatReturnsIsFreedAfterItSwitchesBack)
{
    uint32_t freeBefore = GalFreeTotal(kWorkRamType);
    TaskRecord* task = TaskCreate(1, ReturnsAtOnce, 4096, 512, 0);
    ASSERT_NE(task, nullptr);
    EXPECT_NE(task->extra, nullptr);
    EXPECT_EQ(TaskCount(), 1);
    EXPECT_LT(GalFreeTotal(kWorkRamType), freeBefore);
    // After the body returns and switches back, the record and its 512-byte extra area are freed,
    // so the work RAM total returns to freeBefore.
    TaskSchedulerPass();
    EXPECT_EQ(g_runs, 1);
    EXPECT_EQ(TaskCount(), 0);
    EXPECT_EQ(TaskListHead(), nullptr);
    EXPECT_EQ(GalFreeTotal(kWorkRamType), freeBefore);
}

TEST_F(TaskerTest, TaskStacksAreLargeAndTheArgumentTravelsInTheRecord)
{
    static uintptr_t seen = 0;
    static int depth = 0;
    auto body = [](TaskRecord* self) {
        seen = self->value;
        // Use well over the console's 4 KB of stack, with a formatter in it.
        char buffer[48 * 1024];
        // Width 40000 with zero padding gives 39999 zeros and a 7, 40000 characters in a
        // 49152-byte buffer, far beyond the 4096 bytes asked for.
        std::snprintf(buffer, sizeof buffer, "%0*d", 40000, 7);
        depth = static_cast<int>(std::string(buffer).size());
    };
    // The last argument reaches the body as self->value; the stack is expected to be raised to at
    // least kTaskMinStack.
    TaskRecord* task = TaskCreate(1, body, 4096, 0, 0xC0FFEE);
    EXPECT_GE(task->stackSize, kTaskMinStack);
    TaskSchedulerPass();
    EXPECT_EQ(seen, 0xC0FFEEu);
    EXPECT_EQ(depth, 40000);
}

TaskRecord* g_reported = nullptr;
void Corrupted(TaskRecord* task)
{
    g_reported = task;
}

void WritesItsGuardWord(TaskRecord* self)
{
    *reinterpret_cast<uint32_t*>(self->stackBase) = 0;
    for (;;) {
        ++g_runs;
        TaskSleep(1);
    }
}

TEST_F(TaskerTest, ABrokenGuardWordIsReportedAndTheTaskGoesOn)
{
    // The hook is set before the first pass so that pass can report the task; the second pass
    // shows the task still runs, with g_runs at 2.
    TaskSetCorruptionHook(Corrupted);
    TaskRecord* task = TaskCreate(1, WritesItsGuardWord, 4096, 0, 0);
    TaskSchedulerPass();
    EXPECT_EQ(g_reported, task);
    TaskSchedulerPass();
    EXPECT_EQ(g_runs, 2);
}

// More than 64 KB used, which the host's stacks allow.
constexpr int kDeepScratch = 70000;

TEST_F(TaskerTest, PaintedStacksMeasureTheirHighWaterMark)
{
    TaskSetPainting(true);
    auto body = [](TaskRecord* self) {
        volatile char scratch[kDeepScratch];
        (void)scratch;
        for (int i = 0; i < kDeepScratch; ++i)
            scratch[i] = 1;
        TaskSleep(1);
    };
    TaskRecord* task = TaskCreate(1, body, 4096, 0, 0);
    EXPECT_TRUE(task->flags & kTaskPainted);
    // Every byte is written so the painted stack shows the use: the high-water mark must be at
    // least 70000 and still below the stack size.
    TaskSchedulerPass();
    EXPECT_FALSE(TaskCheckStack(task));
    EXPECT_GE(task->highWater, static_cast<uint32_t>(kDeepScratch));
    EXPECT_LT(task->highWater, task->stackSize);
}

TEST_F(TaskerTest, TaskBlocksStayAlignedAndOversizedRequestsAreRefused)
{
    // Extra areas of odd sizes must not shift the records of the task blocks
    // below them off the host's alignment.
    for (uint32_t extra : {4u, 12u, 6u}) {
        TaskRecord* task = TaskCreate(1, ReturnsAtOnce, 4096, extra, 0);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(task) % alignof(std::max_align_t), 0u) << extra;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(task->extra) % alignof(std::max_align_t), 0u) << extra;
    }
    TaskSchedulerPass();
    EXPECT_EQ(g_runs, 3);

    int freeBefore = GalFreeTotal(kWorkRamType);
    // A huge stack size and a huge extra size are both refused, with the count and the free total
    // unchanged, so nothing is left allocated.
    EXPECT_EQ(TaskCreate(1, ReturnsAtOnce, 0xFFFFF000, 0, 0), nullptr);
    EXPECT_EQ(TaskCreate(1, ReturnsAtOnce, 4096, 0xFFFFFFF8, 0), nullptr);
    EXPECT_EQ(TaskCount(), 0);
    EXPECT_EQ(GalFreeTotal(kWorkRamType), freeBefore);
}

void Sleeper(TaskRecord*)
{
    for (;;) {
        Log("s");
        TaskSleep(1);
    }
}

void Killer(TaskRecord*)
{
    Log("k");
    TaskKillByClass(nullptr, 0x10, 0xF0);  // the sleepers and this task
    Log("never");
}

TEST_F(TaskerTest, KillByClassFreesOthersAtOnceAndTheCurrentTaskAfterItsSwitch)
{
    TaskCreate(0x11, Sleeper, 4096, 0, 0);
    TaskCreate(0x22, Sleeper, 4096, 0, 0);
    // Created last, Killer runs first: it logs k and frees 0x11 and itself, whose class masked
    // with 0xF0 is 0x10, leaving 0x22 to log s.
    TaskCreate(0x12, Killer, 4096, 0, 0);
    TaskSchedulerPass();
    EXPECT_EQ(g_log, "ks");  // the other-class sleeper is the only one left to run
    EXPECT_EQ(TaskCount(), 1);
    ASSERT_NE(TaskListHead(), nullptr);
    EXPECT_EQ(TaskListHead()->taskClass, 0x22u);
}

void Restarted(TaskRecord*)
{
    Log("R");
    for (;;)
        TaskSleep(1);
}

void Restarts(TaskRecord* self)
{
    Log("r");
    TaskSetEntry(self, Restarted);
    Log("never");
}

TEST_F(TaskerTest, SetEntryOnTheCurrentTaskRestartsItAtOnce)
{
    TaskCreate(1, Restarts, 4096, 0, 0);
    // The first pass logs r and leaves at TaskSetEntry; the second starts Restarted from its top,
    // still as the one record.
    TaskSchedulerPass();
    TaskSchedulerPass();
    EXPECT_EQ(g_log, "rR");
    EXPECT_EQ(TaskCount(), 1);
}

TEST_F(TaskerTest, SuspendedTasksKeepTheirCounter)
{
    TaskRecord* task = TaskCreate(1, LogA, 4096, 0, 0);
    // The pass skips the suspended task and leaves its wait at 1; once resumed it runs on the next
    // pass.
    TaskSuspend(task);
    TaskSchedulerPass();
    EXPECT_EQ(task->wait, 1);
    TaskResume(task);
    TaskSchedulerPass();
    EXPECT_EQ(g_log, "A");
}

using TaskerDeathTest = TaskerTest;

TEST_F(TaskerDeathTest, SleepOutsideAnyTaskStopsWithAMessage)
{
    EXPECT_DEATH(TaskSleep(1), "TaskSleep called outside any task");
}

void OverrunsItsStack(TaskRecord* self)
{
    // 64 bytes below the stack base; the empty pattern accepts any output, so only the death is
    // checked.
    volatile uint8_t* below = self->stackBase - 64;
    *below = 1;
}

TEST_F(TaskerDeathTest, AnOverrunBelowTheStackStopsAtOnce)
{
    EXPECT_DEATH(
        {
            TaskCreate(1, OverrunsItsStack, 4096, 0, 0);
            TaskSchedulerPass();
        },
        "");
}

}  // namespace
