// The attract race as the game draws it, for the race-frame benchmark and the
// test that ties its pictures to the program's scene: four computer riders
// on the first of the attract races' tracks, filmed as the attract mode films
// them, each frame built by the race frame with its HUD texts and drawn on a
// device given the scene's own render states (fog, bilinear filtering,
// colour keying), then its depth image written and the buffers flipped.
//
// The race thread must have been started (StartRaceThreadForTest) with the
// data directory in place.
#pragma once

#include "console/os/console_address.h"
#include "data/handle_heap.h"
#include "frontend/game_modes.h"
#include "frontend/quad_batch.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "present/hud/hud_captions.h"
#include "present/text/font.h"
#include "present/text/glyph_cache.h"
#include "race/viewports.h"
#include "render/d3d_device.h"
#include "render/d3d_scene.h"
#include "render/display_globals.h"
#include "render/display_list.h"
#include "render/frame_depth_image.h"
#include "render/texture_cache.h"
#include "tools/testdata/device_rig.h"
#include "tools/testdata/race_thread_driver.h"

namespace rig {

inline constexpr int32_t kDemoRaceTrack = 4;
inline constexpr int32_t kDemoRaceRiders = 4;
inline constexpr int32_t kDemoRaceLaps = 7;

// The HUD's font, texts and glyph store as the front end leaves them, then
// the attract race set up and run `ticks` ticks past its start, a frame built
// every second tick; false when the set-up failed.
inline bool StartDemoRace(int32_t ticks)
{
    HandleHeapInit();
    LoadFont();
    AllocGlyphCache();
    AllocQuadBatch();
    if (LoadTextBank(0) != 1)
        return false;
    KeepRaceTexts();
    SetViewportScale(320, 240);
    if (g_MatrixPool == nullptr)
        AllocMatrixPool();
    if (!SetUpComputerRace(kGameModeDemo, kDemoRaceTrack, kDemoRaceRiders, kDemoRaceLaps))
        return false;
    auto* task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "demo race warm-up"));
    for (int32_t tick = 0; tick < ticks; ++tick) {
        if (tick % 2 == 0) {
            SendRaceMessage(kMsgLogicTick);
            continue;
        }
        SendRaceMessage(kMsgTickBeforeFrame);
        BeginGameFrame(task);
        SendRaceMessage(kMsgRender);
        EndGameFrame();
    }
    return true;
}

// A device of the display's size with the scene's render states, made the
// one the display-list interpreter draws with.
class DemoRaceDevice {
public:
    // Null when ready, else the step that failed.
    const char* Open(int width, int height)
    {
        // Textures belong to the device that loaded them.
        ReleaseAllTextures();
        if (const char* failure = device_.Open({width, height, true, ViewportSpace::Screen}))
            return failure;
        SetSceneStates(device_.device);
        g_D3DDevice = device_.device;
        g_D3DViewport = device_.viewport;
        g_DisplayWidth = width;
        g_DisplayHeight = height;
        SetViewportScale(320, 240);
        if (task_ == nullptr)
            task_ = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "demo race frame"));
        return nullptr;
    }

    ~DemoRaceDevice()
    {
        ReleaseAllTextures();
        g_D3DDevice = nullptr;
        g_D3DViewport = nullptr;
    }

    // The race's next frame as the game makes it: the frame's two ticks,
    // its list, then that list drawn (it clears the Z-buffer itself).
    void BuildAndDraw()
    {
        Build();
        Draw();
    }

    // The two ticks and the frame's list.
    void Build()
    {
        SendRaceMessage(kMsgLogicTick);
        SendRaceMessage(kMsgTickBeforeFrame);
        BeginGameFrame(task_);
        SendRaceMessage(kMsgRender);
        EndGameFrame();
    }

    // The list drawn in a scene, the depth image written when the frame
    // asked for it, and the buffers flipped.
    void Draw()
    {
        DrawInScene();
        device_.primary->Flip(nullptr, 0);
    }

    // Draw without the flip: the picture stays in the back buffer.
    void DrawInScene()
    {
        device_.device->BeginScene();
        SettleFrameDepthImage(g_FrameDepthImageWanted != 0);
        RunDisplayList(task_->list);
        CaptureFrameDepthImage(device_.zbuffer);
        device_.device->EndScene();
    }

    GbiCommand* list() const { return task_->list; }
    Device& device() { return device_; }

private:
    Device device_;
    static inline FrameTask* task_ = nullptr;
};

}  // namespace rig
