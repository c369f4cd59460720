// The per-frame half of the renderer. Attached to the window object, it sets
// the device's fixed state and chooses the texture format whenever a device
// and viewport are made, and once per main-loop pass renders one frame, in
// this order: the bitmap material (first frame only), the texture-cache
// release request, the save-file write and load, the palette redo request,
// the one-shot display list before the Direct3D scene, the frame list inside
// it, the retrace clock that paces the game's threads, the CD music step and
// the end of the scene. The window object then presents the frame and clears
// the frame-list pointer.
#pragma once

#include "host/win32_types.h"

#include <cstdint>

class D3DWindow;
class D3DMaterialObject;
class IDirect3DDevice2;

class D3DScene {
public:
    D3DScene() = default;
    ~D3DScene();
    D3DScene(const D3DScene&) = delete;
    D3DScene& operator=(const D3DScene&) = delete;

    HRESULT Init(D3DWindow* owner);
    HRESULT Fini();
    HRESULT Attach();
    HRESULT Detach();
    HRESULT Render();
    HRESULT Restore();

    HRESULT AttachViewport();
    HRESULT DetachViewport();

    D3DWindow* window = nullptr;
    D3DMaterialObject* background = nullptr;
    D3DMaterialObject* lighting = nullptr;
    D3DMaterialObject* spare = nullptr;
};

inline constexpr double kRetraceUnitMs = 30.0;
// The most one frame adds to the retrace clock: a stall pays back at most
// this much time.
inline constexpr uint32_t kMaxRetraceStepMs = 250;

// The two steps of a frame that belong to the game above the renderer: the
// save file's pending write and load, and the CD music step. The program fills
// them in at start-up; an empty entry is skipped.
struct SceneServices {
    void (*saveFileStep)();
    void (*musicStep)();
};
extern SceneServices g_SceneServices;

// The render states the scene gives every device it attaches to, before any
// frame: fog, fill, shading and depth, no culling, bilinear filtering both
// ways and colour keying. The render-state cache starts afresh on it.
void SetSceneStates(IDirect3DDevice2* device);

// Adds the milliseconds since the previous frame (none on the first frame) to
// g_RetraceTicks, one unit per 30 ms, at most kMaxRetraceStepMs at a time.
void AdvanceRetraceClock();
