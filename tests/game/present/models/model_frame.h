// The frame and camera the model draw tests draw into: a frame list and pool
// in console memory, the matrix pool, and a camera 400 behind and 50 above
// the origin looking at it.
#pragma once

#include <memory>

#include "common/vector_math.h"
#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "race/cameras.h"

inline FrameTask* OpenModelTestFrame()
{
    ConsoleMemorySetup(0x80000);
    auto* task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "test frame"));
    AllocMatrixPool();
    g_DisplayListPtr = g_FrameListStart = task->list;
    g_FramePoolPtr = task->pool;
    g_MatrixCount = 0;
    return task;
}

inline std::unique_ptr<ViewCamera> ModelTestCamera()
{
    auto camera = std::make_unique<ViewCamera>();
    Set3(camera->eye, 0, 50, 400);
    Set3(camera->target, 0, 0, 0);
    Set3(camera->up, 0, 1, 0);
    return camera;
}
