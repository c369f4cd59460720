// The per-frame half of the renderer: attached to the window object, it
// renders one frame per main-loop pass inside a Direct3D scene and advances
// the retrace clock that paces the game's threads.
#pragma once

#include "host/win32_types.h"

#include <cstdint>

class D3DWindow;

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

    D3DWindow* window = nullptr;
};

// Adds the milliseconds since the previous frame to g_RetraceTicks, one unit
// per 30 ms.
void AdvanceRetraceClock();
