// The game frame.
//
// Every picture is one display list built in a FrameTask. The game manager
// alternates between two of them: it opens a frame with BeginGameFrame on the
// task of its frame index, lets a game thread append the picture, and closes
// it with EndGameFrame, which hands the list to the renderer through
// g_FrameDisplayList. The renderer runs it on the main loop's next pass, while
// the other task is being built.
//
// Between the two calls every drawing routine appends commands at
// g_DisplayListPtr, takes scratch memory (vertices, light blocks, sub-lists)
// from the frame pool at g_FramePoolPtr, and writes matrices into slot
// g_MatrixCount, half g_FrameParity, of the matrix pool. The parity flips at
// each frame end, so the matrices of the frame being executed are never
// overwritten by the frame being built. Nothing is freed: the next frame on
// the same task starts its list and pool again from the beginning.
//
// The tasks, the pool and the static set-up lists live in console memory,
// and every address written into a list is a console address.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "render/gbi_builders.h"
#include "render/gbi_command.h"

inline constexpr int kFrameListCommands = 8625;
inline constexpr int kFramePoolBytes = 59232;
inline constexpr int kMatrixPoolSlots = 500;

// The console graphics task descriptor; nothing on this platform fills it.
struct GfxTaskHeader {
    uint32_t type;
    uint32_t flags;
    uint32_t bootCode;
    uint32_t bootCodeSize;
    uint32_t code;
    uint32_t codeSize;
    uint32_t codeData;
    uint32_t codeDataSize;
    uint32_t stack;
    uint32_t stackSize;
    uint32_t outputBuffer;
    uint32_t outputBufferEnd;
    uint32_t displayList;
    uint32_t displayListLength;
    uint32_t yieldBuffer;
    uint32_t yieldBufferSize;
};
static_assert(sizeof(GfxTaskHeader) == 64);

struct FrameTask {
    uint32_t header[4];                   // +0, the game manager's words
    GfxTaskHeader task;                   // +16
    uint32_t spare[2];                    // +80
    GbiCommand list[kFrameListCommands];  // +88
    uint8_t pool[kFramePoolBytes];        // +69088
    uint32_t colourImage;                 // +128320, console address of the frame buffer
    uint32_t spare2;                      // +128324
};
static_assert(sizeof(FrameTask) == 128328);

// One matrix-pool slot: a matrix for each frame parity.
struct MatrixSlot {
    Mtx parity[2];
};
static_assert(sizeof(MatrixSlot) == 128);

extern GbiCommand* g_DisplayListPtr;
extern uint8_t* g_FramePoolPtr;
extern GbiCommand* g_FrameListStart;
extern uint32_t g_FrameColourImage;
extern int32_t g_LookAtCount;
extern MatrixSlot* g_MatrixPool;
extern int32_t g_MatrixCount;
extern uint32_t g_FrameParity;
extern int32_t g_RenderFrameCount;
// Console address of the depth image.
extern uint32_t g_DepthImage;
// Non-zero: the frame start clears the depth image (the front end sets it).
extern uint32_t g_ClearDepthBuffer;

// The geometry and pixel state every frame starts from. The first command of
// the pixel list is the full-screen scissor, rewritten for the screen size.
inline constexpr int kFrameRspSetupCommands = 7;
inline constexpr int kFrameRdpSetupCommands = 18;
extern GbiCommand g_FrameRspSetupDL[kFrameRspSetupCommands];
extern GbiCommand g_FrameRdpSetupDL[kFrameRdpSetupCommands];

// Appends one command, made by a builder of render/gbi_builders.h.
inline void AppendGbi(GbiCommand command)
{
    *g_DisplayListPtr++ = command;
}

// The same at a display-list cursor (the address of a write pointer), as the
// 2D drawing routines take it.
inline void AppendGbi(GbiCommand** dl, GbiCommand command)
{
    *(*dl)++ = command;
}

// G_SETTEXTURE from a texture kind byte as the 2D code keeps it: bits 0-1 the
// texel size, 2-3 the format, 4-5 and 6-7 the s and t address modes.
constexpr GbiCommand TextureOfKind(uint32_t kind, uint32_t width, uint32_t height, uint32_t texels)
{
    return dl::SetTexture(texels, width, height, kind >> 2 & 3, kind & 3, kind >> 4 & 3, kind >> 6 & 3);
}

void BeginGameFrame(FrameTask* task);
void EndGameFrame();

// Fill the task's graphics task header for the list built so far (or for
// length bytes of it) and submit it. The game manager never submits frames
// this way; the renderer runs g_FrameDisplayList instead.
GfxTaskHeader* BuildGfxTask(FrameTask* task);
GfxTaskHeader* BuildGfxTaskSized(FrameTask* task, uint32_t length);

// Takes the 500-slot matrix pool once.
void AllocMatrixPool();

// The ends of the open frame's list and pool (null outside a frame). Room is
// always left for the commands that close a frame.
extern GbiCommand* g_FrameListEnd;
extern uint8_t* g_FramePoolEnd;
inline constexpr int kFrameCloseCommands = 2;

// Whether `commands` more commands fit in the open frame's list.
bool FrameListHasRoom(int commands);
// `bytes` of the frame pool (8-byte aligned), or null when the pool is full.
void* FramePoolTake(uint32_t bytes);
// The next matrix slot of the current parity while the count is below
// `limit` (and the pool's size), advancing the count; null once full.
Mtx* TakeMatrixSlot(int32_t limit = kMatrixPoolSlots);
