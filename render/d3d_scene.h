// The per-frame half of the renderer. Attached to the window object, it sets
// the device's fixed state whenever a device and viewport are made, and once
// per main-loop pass renders one frame: the one-shot display list before the
// Direct3D scene, the frame list inside it, then the retrace clock that
// paces the game's threads and the CD music step.
#pragma once

#include "host/win32_types.h"

#include <cstdint>

class D3DWindow;
class D3DMaterialObject;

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

// Adds the milliseconds since the previous frame to g_RetraceTicks, one unit
// per 30 ms.
void AdvanceRetraceClock();
