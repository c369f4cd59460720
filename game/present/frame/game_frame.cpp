#include "present/frame/game_frame.h"

#include <cstring>

#include "console/os/console_address.h"
#include "console/os/os_services.h"
#include "present/lighting/object_lights.h"
#include "race/boot.h"
#include "race/game_message.h"
#include "race/viewports.h"
#include "render/gbi_builders.h"
#include "render/scene_lists.h"

GbiCommand* g_DisplayListPtr = nullptr;
uint8_t* g_FramePoolPtr = nullptr;
GbiCommand* g_FrameListStart = nullptr;
uint32_t g_FrameColourImage = 0;
int32_t g_LookAtCount = 0;
MatrixSlot* g_MatrixPool = nullptr;
GbiCommand* g_FrameListEnd = nullptr;
uint8_t* g_FramePoolEnd = nullptr;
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

// What every frame start clears of the geometry mode: shading, culling, fog,
// lighting, texture generation and level of detail.
constexpr uint32_t kFrameGeometryCleared = kGeomShade | kGeomSmooth | kGeomCullFront | kGeomCullBack |
                                           kGeomFog | kGeomLighting | kGeomTextureGen |
                                           kGeomTextureGenLinear | kGeomLod;
static_assert(kFrameGeometryCleared == 0x001F3204);

// The address words (viewport, lights) are filled in at the first frame start,
// when console addresses of static records can be taken.
CONSOLE_STATIC GbiCommand g_FrameRspSetupDL[kFrameRspSetupCommands] = {
    dl::MoveMem(kMoveMemViewport, 0),  // the full-screen viewport
    dl::ClearGeometryMode(kFrameGeometryCleared),
    dl::Texture(0, 0, false),
    dl::NumLights(1),
    dl::MoveMem(MoveMemLight(0), 0),
    dl::MoveMem(MoveMemLight(1), 0),  // the ambient light
    dl::End(),
};

CONSOLE_STATIC GbiCommand g_FrameRdpSetupDL[kFrameRdpSetupCommands] = {
    dl::SetScissor(0, 0, 320 * 4, 240 * 4),  // the whole 320 × 240 screen
    dl::SetOtherModeH(kModeColourKey, 0),
    dl::SetOtherModeH(kModePipeline, 0),
    dl::SetOtherModeH(kModeTextureLod, 0),
    dl::SetOtherModeH(kModeTlut, kTlutNone),
    dl::SetOtherModeH(kModeTextureDetail, 0),  // clamp
    dl::SetOtherModeH(kModeTexturePersp, kTexturePerspOn),
    dl::SetOtherModeH(kModeTextureFilter, kTextureFilterBilerp),
    dl::SetOtherModeH(kModeTextureConvert, kTextureConvertFiltered),
    dl::SetOtherModeH(kModeColourKey, 0),
    dl::SetOtherModeL(kModeAlphaCompare, kAlphaCompareThreshold),
    dl::RenderMode(0x0F0A4000),  // opaque surface
    dl::SetOtherModeH(kModeTlut, kTlutRgba16),
    dl::SetOtherModeH(kModeColourDither, kColourDitherNoise),
    dl::SetOtherModeH(kModeCycleType, kCycleOne),
    dl::SetOtherModeH(kModeAlphaDither, kAlphaDitherNoise),
    dl::PipeSync(),
    dl::End(),
};

namespace {

void LinkSetupLists()
{
    static bool linked = false;
    if (linked)
        return;
    g_FrameRspSetupDL[0] = dl::MoveMem(kMoveMemViewport, console::ToConsole(&g_FullScreenViewport));
    g_FrameRspSetupDL[4] = dl::MoveMem(MoveMemLight(0), console::ToConsole(&g_frameLights[0]));
    g_FrameRspSetupDL[5] = dl::MoveMem(MoveMemLight(1), console::ToConsole(&g_frameLights[1]));
    linked = true;
}

// A 16-bit colour image as wide as the screen.
GbiCommand SetColourImage16(uint32_t image)
{
    return dl::SetColourImage(0, 2, static_cast<uint32_t>(g_ScreenWidth), image);
}

void AppendDepthClear()
{
    uint32_t right = static_cast<uint32_t>(g_ScreenWidth - 1);
    uint32_t bottom = static_cast<uint32_t>(g_ScreenHeight - 1);
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetOtherModeH(kModeCycleType, kCycleFill));
    AppendGbi(SetColourImage16(g_DepthImage));
    AppendGbi(dl::SetFillColor(0xFFFCFFFC));  // the farthest depth, twice
    AppendGbi(dl::FillRect(0, 0, right * 4, bottom * 4));
    // mended: the renderer passes over fill rectangles, so the depth image
    // was never cleared and the front end's screen clear, drawn just behind
    // everything, failed wherever an earlier frame had drawn: old texts and
    // rings stayed on screen. The private clear takes effect on this platform.
    AppendGbi(dl::ClearZBuffer(0x3FFF));
}

}  // namespace

void BeginGameFrame(FrameTask* task)
{
    LinkSetupLists();
    g_DisplayListPtr = g_FrameListStart = task->list;
    g_FramePoolPtr = task->pool;
    g_FrameListEnd = task->list + kFrameListCommands;
    g_FramePoolEnd = task->pool + kFramePoolBytes;
    g_LookAtCount = 0;
    g_FrameColourImage = task->colourImage;

    AppendGbi(dl::Segment(0, 0));
    AppendGbi(dl::Segment(1, 0));
    AppendGbi(dl::Call(console::ToConsole(g_FrameRspSetupDL)));
    AppendGbi(dl::Call(console::ToConsole(g_FrameRdpSetupDL)));
    AppendGbi(dl::SetDepthImage(g_DepthImage));
    if (g_ClearDepthBuffer != 0)
        AppendDepthClear();
    AppendGbi(dl::PipeSync());
    AppendGbi(SetColourImage16(task->colourImage));
}

void EndGameFrame()
{
    AppendGbi(dl::FullSync());
    AppendGbi(dl::End());
    OSWritebackDCacheAll();
    OSSendMesg(&g_MainMesgQueue, GameMessageRecord(kMsgDisplayDone), OS_MESG_NOBLOCK);
    OSSendMesg(&g_MainMesgQueue, GameMessageRecord(kMsgGraphicsDone), OS_MESG_NOBLOCK);
    g_FrameDisplayList = g_FrameListStart;
    g_FrameParity ^= 1;
    g_MatrixCount = 0;
    g_FrameListEnd = nullptr;
    g_FramePoolEnd = nullptr;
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

bool FrameListHasRoom(int commands)
{
    if (g_FrameListEnd == nullptr)
        return true;  // a list built outside a frame (tests, tools) is the caller's to size
    return g_FrameListEnd - g_DisplayListPtr >= commands + kFrameCloseCommands;
}

void* FramePoolTake(uint32_t bytes)
{
    bytes = (bytes + 7u) & ~7u;
    if (g_FramePoolEnd != nullptr && static_cast<uint32_t>(g_FramePoolEnd - g_FramePoolPtr) < bytes)
        return nullptr;
    void* at = g_FramePoolPtr;
    g_FramePoolPtr += bytes;
    return at;
}

Mtx* TakeMatrixSlot(int32_t limit)
{
    if (g_MatrixPool == nullptr || g_MatrixCount >= limit || g_MatrixCount >= kMatrixPoolSlots)
        return nullptr;
    return &g_MatrixPool[g_MatrixCount++].parity[g_FrameParity];
}
