// The scene render as far as the window and the game's pacing need it: the
// frame runs inside a Direct3D scene and advances the retrace clock. The
// texture and save-file requests and the display lists come with the
// display-list interpreter.
#include "render/d3d_scene.h"
#include "host/d3d.h"
#include "host/millisecond_clock.h"
#include "platform/debug_print.h"
#include "platform/os/os_services.h"
#include "render/d3d_window.h"
#include "render/texture_cache.h"
#include "sound/cd_audio.h"

#include <cstdlib>

namespace {

constexpr int kMaxRestoreTries = 64;
constexpr double kRetraceUnitMs = 30.0;

uint32_t g_previousStamp;

// Lost surfaces are restored, then the call is tried again; a display that
// stays lost gives up after a bounded number of tries.
HRESULT CallRestoring(D3DWindow* window, HRESULT (IDirect3DDevice2::*call)())
{
    HRESULT hr = (window->device3D->*call)();
    for (int attempt = 0; hr == DDERR_SURFACELOST && attempt < kMaxRestoreTries; ++attempt) {
        HRESULT restored = DDERR_SURFACELOST;
        for (int tries = 0; restored == DDERR_SURFACELOST && tries < kMaxRestoreTries; ++tries) {
            restored = window->RestoreSurfaces();
            RestoreAllTextures();
        }
        hr = (window->device3D->*call)();
    }
    return hr;
}

}  // namespace

void AdvanceRetraceClock()
{
    uint32_t now = timeGetTime();
    g_RetraceTicks += static_cast<float>(static_cast<uint32_t>(now - g_previousStamp) / kRetraceUnitMs);
    if (g_RetraceTicks < 0.0f)
        g_RetraceTicks = 1.0f;
    g_previousStamp = timeGetTime();
}

D3DScene::~D3DScene()
{
    Fini();
    window = nullptr;
}

HRESULT D3DScene::Init(D3DWindow* owner)
{
    if (!owner)
        return APPERR_INVALIDPARAMS;
    window = owner;
    // Seeded from the millisecond clock, so a run on the fixed clock repeats.
    std::srand(timeGetTime());
    return S_OK;
}

HRESULT D3DScene::Fini()
{
    Detach();
    window = nullptr;
    return S_OK;
}

HRESULT D3DScene::Attach()
{
    if (!window || !window->IsReady())
        return APPERR_NOT_INITIALIZED;
    return S_OK;
}

HRESULT D3DScene::Detach()
{
    return S_OK;
}

HRESULT D3DScene::Restore()
{
    return S_OK;
}

HRESULT D3DScene::Render()
{
    if (!window || !window->IsReady()) {
        AppDebugPrintf("not initialised!\n");
        return APPERR_NOT_INITIALIZED;
    }
    g_D3DDevice = window->device3D;
    g_D3DDevice->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
    if (FAILED(CallRestoring(window, &IDirect3DDevice2::BeginScene)))
        return S_OK;
    AdvanceRetraceClock();
    UpdateCDAudio();
    return CallRestoring(window, &IDirect3DDevice2::EndScene);
}
