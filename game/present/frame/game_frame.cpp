#include "present/frame/game_frame.h"

#include <cstring>

#include "console/os/console_address.h"
#include "console/os/os_services.h"
#include "present/lighting/object_lights.h"
#include "race/race.h"
#include "render/scene_lists.h"

GbiCommand* g_DisplayListPtr = nullptr;
uint8_t* g_FramePoolPtr = nullptr;
GbiCommand* g_FrameListStart = nullptr;
uint32_t g_FrameColourImage = 0;
int32_t g_LookAtCount = 0;
MatrixSlot* g_MatrixPool = nullptr;
int32_t g_MatrixCount = 0;
uint32_t g_FrameParity = 0;
int32_t g_RenderFrameCount = 0;
uint32_t g_DepthImage = 0;
uint32_t g_ClearDepthBuffer = 0;

namespace {

// Light 0 black with no direction, light 1 (the ambient light) white.
CONSOLE_STATIC ConsoleLight g_frameLights[2] = {
    {},
    {{255, 255, 255}, 0, {255, 255, 255}, 0, {0, 0, 0}, {}},
};

}  // namespace

// The address words (viewport, lights) are filled in at the first frame start,
// when console addresses of static records can be taken.
CONSOLE_STATIC GbiCommand g_FrameRspSetupDL[kFrameRspSetupCommands] = {
    {0x03800010, 0},           // G_MOVEMEM viewport: the full-screen viewport
    {0xB6000000, 0x001F3204},  // G_CLEARGEOMETRYMODE: shading, culling, fog, lighting, texgen, LOD
    {0xBB000000, 0},           // G_TEXTURE off
    {0xBC000002, 0x80000040},  // G_MOVEWORD number of lights = 1
    {0x03860010, 0},           // G_MOVEMEM light 0
    {0x03880010, 0},           // G_MOVEMEM light 1, the ambient light
    {0xB8000000, 0},           // G_ENDDL
};

CONSOLE_STATIC GbiCommand g_FrameRdpSetupDL[kFrameRdpSetupCommands] = {
    {0xED000000, (1280u << 12) | 960u},  // G_SETSCISSOR over the whole 320 × 240 screen
    {0xBA000801, 0},                     // colour key off
    {0xBA001701, 0},                     // pipeline mode
    {0xBA001001, 0},                     // tile level of detail
    {0xBA000E02, 0},                     // palette off
    {0xBA001102, 0},                     // detail clamp
    {0xBA001301, 0x00080000},            // perspective correction on
    {0xBA000C02, 0x00002000},            // bilerp texture filtering
    {0xBA000903, 0x00000C00},            // filtered conversion
    {0xBA000801, 0},                     // colour key off
    {0xB9000002, 0x00000001},            // alpha compare threshold
    {0xB900031D, 0x0F0A4000},            // opaque surface render mode
    {0xBA000E02, 0x00008000},            // palette RGBA16
    {0xBA000602, 0x00000080},            // noise colour dither
    {0xBA001402, 0},                     // one-cycle mode
    {0xBA000402, 0x00000020},            // noise alpha dither
    {0xE7000000, 0},                     // G_RDPPIPESYNC
    {0xB8000000, 0},                     // G_ENDDL
};

namespace {

void LinkSetupLists()
{
    static bool linked = false;
    if (linked)
        return;
    g_FrameRspSetupDL[0].w1 = console::ToConsole(&g_FullScreenViewport);
    g_FrameRspSetupDL[4].w1 = console::ToConsole(&g_frameLights[0]);
    g_FrameRspSetupDL[5].w1 = console::ToConsole(&g_frameLights[1]);
    linked = true;
}

uint32_t SetColourImage16(int32_t width)
{
    return 0xFF100000 | (static_cast<uint32_t>(width - 1) & 0xFFF);
}

void AppendDepthClear()
{
    uint32_t right = static_cast<uint32_t>(g_ScreenWidth - 1);
    uint32_t bottom = static_cast<uint32_t>(g_ScreenHeight - 1);
    AppendGbi(0xE7000000, 0);           // G_RDPPIPESYNC
    AppendGbi(0xBA001402, 0x00300000);  // cycle type fill
    AppendGbi(SetColourImage16(g_ScreenWidth), g_DepthImage);
    AppendGbi(0xF7000000, 0xFFFCFFFC);  // G_SETFILLCOLOR: the farthest depth, twice
    AppendGbi(0xF6000000 | (right & 0x3FF) << 14 | (bottom & 0x3FF) << 2, 0);
}

}  // namespace

void BeginGameFrame(FrameTask* task)
{
    LinkSetupLists();
    g_DisplayListPtr = g_FrameListStart = task->list;
    g_FramePoolPtr = task->pool;
    g_LookAtCount = 0;
    g_FrameColourImage = task->colourImage;

    AppendGbi(0xBC000006, 0);  // segment 0 = 0
    AppendGbi(0xBC000406, 0);  // segment 1 = 0
    AppendGbi(0x06000000, console::ToConsole(g_FrameRspSetupDL));
    AppendGbi(0x06000000, console::ToConsole(g_FrameRdpSetupDL));
    AppendGbi(0xFE000000, g_DepthImage);  // G_SETZIMG
    if (g_ClearDepthBuffer != 0)
        AppendDepthClear();
    AppendGbi(0xE7000000, 0);  // G_RDPPIPESYNC
    AppendGbi(SetColourImage16(g_ScreenWidth), task->colourImage);
}

void EndGameFrame()
{
    AppendGbi(0xE9000000, 0);  // G_RDPFULLSYNC
    AppendGbi(0xB8000000, 0);  // G_ENDDL
    OSWritebackDCacheAll();
    OSSendMesg(&g_MainMesgQueue, GameMessageRecord(kMsgDisplayDone), OS_MESG_NOBLOCK);
    OSSendMesg(&g_MainMesgQueue, GameMessageRecord(kMsgGraphicsDone), OS_MESG_NOBLOCK);
    g_FrameDisplayList = g_FrameListStart;
    g_FrameParity ^= 1;
    g_MatrixCount = 0;
}

namespace {

constexpr uint32_t kGraphicsTask = 1;
constexpr uint32_t kTaskCodeSize = 4096;
constexpr uint32_t kTaskCodeDataSize = 2048;
constexpr uint32_t kTaskStackSize = 1024;
constexpr uint32_t kTaskYieldSize = 2304;

// No microcode runs on this platform, so the boot code, stack, output and
// yield buffers that only it would use are not reserved: their address words
// stay 0 beside the sizes it would be given.
GfxTaskHeader* SubmitGfxTask(FrameTask* task, uint32_t length)
{
    GfxTaskHeader& header = task->task;
    header.type = kGraphicsTask;
    header.flags = 0;
    header.bootCode = 0;
    header.bootCodeSize = 0;
    header.codeSize = kTaskCodeSize;
    header.codeDataSize = kTaskCodeDataSize;
    header.stack = 0;
    header.stackSize = kTaskStackSize;
    header.outputBuffer = 0;
    header.outputBufferEnd = 0;
    header.displayList = console::ToConsole(task->list);
    header.displayListLength = length;
    header.yieldBuffer = 0;
    header.yieldBufferSize = kTaskYieldSize;
    static_assert(sizeof(OSTask) == sizeof(GfxTaskHeader));
    OSTask submitted;
    std::memcpy(&submitted, &header, sizeof submitted);
    OSSpTaskLoad(&submitted);
    OSSpTaskStartGo(&submitted);
    return &header;
}

}  // namespace

GfxTaskHeader* BuildGfxTask(FrameTask* task)
{
    auto bytes = static_cast<uint32_t>(g_DisplayListPtr - task->list) * sizeof(GbiCommand);
    return SubmitGfxTask(task, bytes & ~7u);
}

GfxTaskHeader* BuildGfxTaskSized(FrameTask* task, uint32_t length)
{
    return SubmitGfxTask(task, length);
}

void AllocMatrixPool()
{
    g_MatrixPool = static_cast<MatrixSlot*>(
        console::RamReserve(sizeof(MatrixSlot) * kMatrixPoolSlots, 16, "Matrix pool"));
}
