// A 640 x 480 race frame for golden tests that run a race: the race thread,
// the matrix pools and a frame task in console memory, and a device the
// frame's list runs on.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/game_message.h"
#include "race/viewports.h"
#include "render/display_globals.h"
#include "tests/golden/golden_frame.h"
#include "tests/render/gbi_rig.h"
#include "tools/testdata/race_thread_driver.h"

class RaceFrameRig {
public:
    // Call from the test's SetUp; `label` names the frame task's memory.
    void Open(const char* label)
    {
        rig_ = std::make_unique<gbi::Rig>(640, 480);
        ASSERT_TRUE(StartRaceThreadForTest());
        // One pool and one frame for every test of the process: console
        // RAM is never given back, and many goldens run in one process.
        static MatrixSlot* pool = nullptr;
        static FrameTask* task = nullptr;
        if (pool == nullptr) {
            AllocMatrixPool();
            pool = g_MatrixPool;
            task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, label));
        }
        g_MatrixPool = pool;
        g_SecondMatrixPool = nullptr;
        task_ = task;
    }

    // Call from TearDown: console memory is left as the next test expects.
    void Close()
    {
        rig_.reset();
        console::RamInit();
    }

    // Sets up a computer race of `riders` on the first course of the track
    // and runs its first `ticks` ticks, a frame every second tick (900: past
    // the start); the rider the first view follows, or null.
    BikeRecord* RunComputerRace(int32_t riders, int32_t track = 0, int32_t ticks = 900)
    {
        if (!SetUpComputerRace(0, track, riders, 1))
            return nullptr;
        SetViewportScale(320, 240);
        for (int32_t tick = 0; tick < ticks; ++tick)
            SendRaceMessage(tick % 2 == 0 ? kMsgLogicTick : kMsgTickBeforeFrame);
        return g_ViewCameras[0].followedBike;
    }

    // Renders the race's frame and reads it back.
    golden::Picture Draw()
    {
        rig_->Fill(0);
        rig_->FillDepth(1.0f);
        BeginGameFrame(task_);
        SendRaceMessage(kMsgRender);
        AppendGbi({0xB8000000, 0});
        rig_->Run(task_->list);
        return golden::FromRgb565(640, 480, rig_->Pixels());
    }

    // Runs what `build` appends to a frame of its own on the device, from the
    // renderer's modes as they stand; the frame's matrices start again.
    template <typename Build> void RunAlone(Build build)
    {
        BeginGameFrame(task_);
        g_MatrixCount = 0;
        build();
        AppendGbi({0xB8000000, 0});
        rig_->Run(task_->list);
    }

private:
    std::unique_ptr<gbi::Rig> rig_;
    FrameTask* task_ = nullptr;
};
