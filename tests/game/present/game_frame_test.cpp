/*
 * Checks the display list that BeginGameFrame and EndGameFrame build into a FrameTask, plus the
 * graphics task header built from it and the clear-screen list. Each test first sets up console
 * memory, the boot message codes and the main message queue, then reserves a task with a known
 * colour image address and a known depth image address. BeginGameFrame writes the frame start at
 * the task's list, and later commands append through g_DisplayListPtr. EndGameFrame appends the
 * sync and end, hands the list over, flips the parity and posts two messages. The last test
 * converts the commands back into display pixels for several screen widths.
 */
#include "present/frame/game_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "console/os/os_services.h"
#include "present/frame/clear_screen.h"
#include "race/boot.h"
#include "race/game_message.h"
#include "race/viewports.h"
#include "render/console_frame.h"
#include "render/gbi_builders.h"
#include "render/scene_lists.h"

namespace {

// Storage for the main message queue; 32 slots are enough for the messages each test posts.
OSMesg g_mainSlots[32];

class GameFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must run before RamReserve and the queue are used, giving every test fresh console
        // memory.
        ConsoleMemorySetup(0x80000);
        WriteBootMessageCodes();
        OSCreateMesgQueue(&g_MainMesgQueue, g_mainSlots, 32);
        task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "test frame"));
        // Distinct addresses, so the tests can find them in command words.
        task->colourImage = 0x00123400;
        g_DepthImage = 0x00456700;
    }

    // Counts commands, not bytes, written since the task's list start.
    size_t Length() const { return static_cast<size_t>(g_DisplayListPtr - task->list); }

    FrameTask* task = nullptr;
};

TEST_F(GameFrameTest, AnEmptyFrameIsTheFrameStartThenSyncAndEnd)
{
    BeginGameFrame(task);
    EndGameFrame();
    const GbiCommand* list = task->list;
    ASSERT_EQ(Length(), 9u);
    EXPECT_EQ(list[0].w0, 0xBC000006u);  // segment 0 = 0
    EXPECT_EQ(list[1].w0, 0xBC000406u);  // segment 1 = 0
    EXPECT_EQ(list[2].w0, 0x06000000u);
    EXPECT_EQ(console::ToHost(list[2].w1), g_FrameRspSetupDL);
    EXPECT_EQ(console::ToHost(list[3].w1), g_FrameRdpSetupDL);
    EXPECT_EQ(list[4].w0, 0xFE000000u);
    EXPECT_EQ(list[4].w1, g_DepthImage);
    EXPECT_EQ(list[5].w0, 0xE7000000u);
    // The width field holds width - 1.
    EXPECT_EQ(list[6].w0, 0xFF100000u | 319);  // 16-bit colour image, 320 wide
    EXPECT_EQ(list[6].w1, task->colourImage);
    EXPECT_EQ(list[7].w0, 0xE9000000u);
    EXPECT_EQ(list[8].w0, 0xB8000000u);
    EXPECT_EQ(g_FrameColourImage, task->colourImage);
    // The set-up list loads the full-screen viewport from console memory.
    EXPECT_EQ(console::ToHost(g_FrameRspSetupDL[0].w1), &g_FullScreenViewport);
}

TEST_F(GameFrameTest, TheDepthClearFillsTheDepthImageAndClearsTheRenderersDepthBeforeTheColourImage)
{
    g_ClearDepthBuffer = 1;
    BeginGameFrame(task);
    // The depth clear adds four commands to the nine of an empty frame start.
    ASSERT_EQ(Length(), 13u);
    const GbiCommand* list = task->list;
    EXPECT_EQ(list[6].w0, 0xBA001402u);
    EXPECT_EQ(list[7].w0, 0xFF100000u | 319);
    EXPECT_EQ(list[7].w1, g_DepthImage);
    EXPECT_EQ(list[8].w1, 0xFFFCFFFCu);
    // The fill rectangle ends at 319, 239 in quarter pixels.
    EXPECT_EQ(list[9].w0, 0xF6000000u | 319u << 14 | 239u << 2);
    // The renderer passes over the fill; its own clear is what takes effect.
    EXPECT_EQ(list[10].w0, dl::ClearZBuffer(0x3FFF).w0);
    EXPECT_EQ(list[10].w1, 0x3FFFu);
    // The colour image is set again after the depth fill, so later drawing goes to the screen.
    EXPECT_EQ(list[12].w1, task->colourImage);
}

TEST_F(GameFrameTest, EndingAFrameHandsTheListOverAndFlipsTheParity)
{
    g_FrameParity = 0;
    g_MatrixCount = 12;
    BeginGameFrame(task);
    g_LookAtCount = 3;
    EndGameFrame();
    EXPECT_EQ(g_FrameDisplayList, task->list);
    EXPECT_EQ(g_FrameParity, 1u);
    EXPECT_EQ(g_MatrixCount, 0);
    EXPECT_EQ(g_LookAtCount, 3);  // until the next frame starts
    std::vector<int32_t> posted;
    OSMesg got = nullptr;
    // Drains without blocking, so the order of posting is kept and the loop ends once the queue is
    // empty.
    while (OSRecvMesg(&g_MainMesgQueue, &got, OS_MESG_NOBLOCK) == 0)
        posted.push_back(static_cast<GameMessage*>(got)->type);
    EXPECT_EQ(posted, (std::vector<int32_t>{kMsgDisplayDone, kMsgGraphicsDone}));
}

TEST_F(GameFrameTest, TheTaskBuildersDescribeTheListInBytes)
{
    BeginGameFrame(task);
    task->task.code = 0x1111;
    task->task.codeData = 0x2222;
    GfxTaskHeader* header = BuildGfxTask(task);
    ASSERT_EQ(header, &task->task);
    EXPECT_EQ(header->type, 1u);
    EXPECT_EQ(header->codeSize, 4096u);
    EXPECT_EQ(header->codeDataSize, 2048u);
    EXPECT_EQ(header->stackSize, 1024u);
    EXPECT_EQ(header->yieldBufferSize, 2304u);
    EXPECT_EQ(console::ToHost(header->displayList), task->list);
    // Only the seven frame-start commands exist, since EndGameFrame is not called; eight bytes
    // each.
    EXPECT_EQ(header->displayListLength, 7u * 8u);  // the frame start
    EXPECT_EQ(header->code, 0x1111u);               // left as they are
    EXPECT_EQ(header->codeData, 0x2222u);
    // The sized builder takes the given byte length as it is.
    EXPECT_EQ(BuildGfxTaskSized(task, 100)->displayListLength, 100u);
}

TEST_F(GameFrameTest, QuirkTheClearScreenIsBlackWhateverColourItIsGiven)
{
    BeginGameFrame(task);
    GbiCommand* start = g_DisplayListPtr;
    ClearScreenDL(255, 255, 255);
    // White was asked for, yet the fill colour at start[5] is opaque black.
    ASSERT_EQ(g_DisplayListPtr - start, 13);
    EXPECT_EQ(GbiCommandOpcode(start[0]), 0xA9);  // the depth put behind everything
    EXPECT_EQ(start[1].w0, 0xAA0000FEu);
    EXPECT_EQ(start[5].w0, 0xFA000000u);
    EXPECT_EQ(start[5].w1, 255u);  // opaque black
    EXPECT_EQ(start[7].w0, 0xE4000000u | 1280u << 12 | 960u);
    EXPECT_EQ(start[9].w1, 0x10001u);
    EXPECT_EQ(start[12].w0, 0xAA000000u);
    EXPECT_EQ(start[12].w1, 4u);
}

// With the console frame taken from each list's colour image, the cleared
// screen, the full-screen viewport and the scissor cover a 640 × 480 display
// exactly at every screen width.
TEST_F(GameFrameTest, EveryScreenWidthFillsTheDisplay)
{
    constexpr float kDisplayW = 640.0f;
    constexpr float kDisplayH = 480.0f;
    for (int32_t width : {192, 320, 448}) {
        // The height keeps the 4:3 ratio of 320 × 240.
        SetViewportScale(width, width * 240 / 320);
        BeginGameFrame(task);
        GbiCommand* clear = g_DisplayListPtr;
        ClearScreenDL(0, 0, 0);
        EndGameFrame();

        // list[6] is the colour image command, which carries the width minus one.
        ConsoleFrameSize frame = ConsoleFrameFromColourImage(task->list[6]);
        EXPECT_EQ(frame.width, width);
        ConsoleToDisplay scale = ConsoleToDisplayScale(frame, 640, 480);

        const GbiCommand& rect = clear[7];
        // The rectangle's corner is in quarter pixels; shifting by 2 gives pixels, which the scale
        // turns into display pixels.
        EXPECT_FLOAT_EQ(static_cast<float>((rect.w0 >> 12 & 0xFFF) >> 2) * scale.x, kDisplayW) << width;
        EXPECT_FLOAT_EQ(static_cast<float>((rect.w0 & 0xFFF) >> 2) * scale.y, kDisplayH) << width;

        const auto* vp = static_cast<const ConsoleViewport*>(console::ToHost(g_FrameRspSetupDL[0].w1));
        // The viewport's scale is in quarter pixels and is half the screen, hence dividing by 4
        // and comparing to half the display.
        EXPECT_FLOAT_EQ(vp->scale[0] * scale.x / 4.0f, kDisplayW / 2) << width;
        EXPECT_FLOAT_EQ(vp->scale[1] * scale.y / 4.0f, kDisplayH / 2) << width;
        EXPECT_FLOAT_EQ(kDisplayW - vp->translate[0] * scale.x / 4.0f, kDisplayW / 2) << width;

        const GbiCommand& scissor = g_FrameRdpSetupDL[0];
        EXPECT_FLOAT_EQ(static_cast<float>(scissor.w1 >> 14 & 0x3FF) * scale.x, kDisplayW) << width;
        EXPECT_FLOAT_EQ(static_cast<float>(scissor.w1 >> 2 & 0x3FF) * scale.y, kDisplayH) << width;
    }
}

}  // namespace
