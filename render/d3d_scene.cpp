#include "render/d3d_scene.h"
#include "console/debug_hooks.h"
#include "console/debug_print.h"
#include "console/os/os_services.h"
#include "host/d3d.h"
#include "host/ddraw.h"
#include "host/millisecond_clock.h"
#include "render/d3d_device.h"
#include "render/d3d_helpers.h"
#include "render/d3d_texture.h"
#include "render/d3d_window.h"
#include "render/display_list.h"
#include "render/display_list_internal.h"
#include "render/frame_check.h"
#include "render/frame_depth_image.h"
#include "render/random15.h"
#include "render/scene_lists.h"
#include "render/texture_cache.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int kMaxRestoreTries = 64;
constexpr float kFogEnd = 310.0f;
constexpr DWORD kFogColour = 0x000000FF;
const char kBitmapMaterial[] = "mtex_l02.bmp";

// Owned by the scene for the life of the process.
uint32_t g_previousStamp;
bool g_clockStarted;
bool g_materialMade;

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

D3DMaterialObject* MakeMaterial(D3DWindow* window, float grey, DWORD rampSize)
{
    auto* material = new D3DMaterialObject(window->direct3D, window->device3D);
    material->description.diffuse = {grey, grey, grey, 1.0f};
    material->description.dwRampSize = rampSize;
    material->changed = 1;
    return material;
}

// The fog, fill, shading and depth states, in order, up to the first the
// device refuses (the perspective state may fail alone).
void SetFixedStates(IDirect3DDevice2* device)
{
    if (FAILED(device->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1)) ||
        FAILED(device->SetLightState(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR)) ||
        FAILED(device->SetLightState(D3DLIGHTSTATE_FOGEND, std::bit_cast<DWORD>(kFogEnd))) ||
        FAILED(device->SetRenderState(D3DRENDERSTATE_FOGCOLOR, kFogColour)) ||
        FAILED(device->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID)))
        return;
    device->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
    if (FAILED(device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 1)) ||
        FAILED(device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 0)) ||
        FAILED(device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1)))
        return;
    device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
}

}  // namespace

void SetSceneStates(IDirect3DDevice2* device)
{
    // mended: the render-state cache kept the values of the device it was
    // primed on, so a new device after a mode or device change missed every
    // state equal to an old one; it primes again from this device.
    ForgetRenderStateCache();
    SetFixedStates(device);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
    device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR);
    device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
}

void AdvanceRetraceClock()
{
    uint32_t now = timeGetTime();
    // mended: the previous stamp started at 0, so the first frame added the
    // whole uptime; the clock now starts at the first frame.
    if (!g_clockStarted) {
        g_previousStamp = now;
        g_clockStarted = true;
    }
    // mended: an unbounded step (a long stall, or a clock read lower than the
    // stamp, which gives a huge unsigned difference) could push the float so
    // high that taking 1.0 off it no longer changes it, and the retrace task
    // then never caught up; one step is now at most kMaxRetraceStepMs.
    uint32_t elapsed = std::min(static_cast<uint32_t>(now - g_previousStamp), kMaxRetraceStepMs);
    g_RetraceTicks += static_cast<float>(elapsed / kRetraceUnitMs);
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
    SeedRandom15(timeGetTime());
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
    return AttachViewport();
}

HRESULT D3DScene::Detach()
{
    return DetachViewport();
}

HRESULT D3DScene::Restore()
{
    return S_OK;
}

HRESULT D3DScene::AttachViewport()
{
    AppDebugPrintf("Attaching viewport\n");
    if (!window || !window->IsReady() || !window->direct3D || !window->device3D || !window->viewport)
        return E_FAIL;
    DetachViewport();
    IDirect3DDevice2* device = window->device3D;
    // Palettes are converted before the first texture is built, so the
    // texture format of this device is chosen now.
    SelectTextureFormat(device);

    background = MakeMaterial(window, 0.0f, 1);
    background->Apply();
    window->viewport->SetBackground(background->handle);

    SetSceneStates(device);

    lighting = MakeMaterial(window, 1.0f, 16);
    lighting->Apply();
    if (SUCCEEDED(device->SetLightState(D3DLIGHTSTATE_MATERIAL, lighting->handle)))
        device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, lighting->description.hTexture);

    spare = MakeMaterial(window, 1.0f, 16);  // made but never applied
    return S_OK;
}

HRESULT D3DScene::DetachViewport()
{
    for (D3DMaterialObject** material : {&background, &spare, &lighting}) {
        delete *material;
        *material = nullptr;
    }
    SceneDetachHook();
    return S_OK;
}

SceneServices g_SceneServices;

HRESULT D3DScene::Render()
{
    if (!window || !window->IsReady()) {
        AppDebugPrintf("not initialised!\n");
        return APPERR_NOT_INITIALIZED;
    }
    g_D3DDevice = window->device3D;
    g_D3DViewport = window->viewport;
    SetRenderStateChecked(D3DRENDERSTATE_COLORKEYENABLE, 1);
    if (!g_materialMade) {
        g_materialMade = true;
        MakeMat(kBitmapMaterial);
    }

    if (g_ReleaseTexturesRequest) {
        ReleaseUsedTextures();
        g_ReleaseTexturesRequest = 0;
    }
    if (g_SceneServices.saveFileStep)
        g_SceneServices.saveFileStep();
    if (g_redopalette != 0 && g_redopalette != 1) {
        ReleaseTexturesByOwner(g_redopalette);
        // mended: textures whose texels the game rewrites in place were never
        // converted again; the word may name such texels as well as a palette.
        ReleaseTexturesByTexels(g_redopalette);
        g_redopalette = 0;
    }
    RedoRequestedTexels();
    if (g_OneShotDisplayList) {
        SettleFrameDepthImage(false);
        RunDisplayList(g_OneShotDisplayList);
        g_OneShotDisplayList = nullptr;
    }

    if (FAILED(CallRestoring(window, &IDirect3DDevice2::BeginScene)))
        return S_OK;
    if (g_FrameDisplayList) {
        g_DisplayListStats.culledLists = 0;
        g_DisplayListStats.vertices = 0;
        g_DisplayListStats.triangles = 0;
        // The frame's own capture replaces the image held, so long as its
        // surface can be read.
        SettleFrameDepthImage(g_FrameDepthImageWanted != 0 && window->zBuffer &&
                              window->zBuffer->IsLost() == DD_OK);
        // Left set: the window object clears it once the frame is presented.
        if (FrameCheckWanted())
            RunFrameListChecked(g_FrameDisplayList, window->backBuffer, window->zBuffer);
        else
            RunDisplayList(g_FrameDisplayList);
        CaptureFrameDepthImage(window->zBuffer);
    }
    AdvanceRetraceClock();
    if (g_SceneServices.musicStep)
        g_SceneServices.musicStep();
    // The debug line is a single blank; this host has no text output, so the
    // device context is only taken and given back.
    HDC dc = nullptr;
    if (window->backBuffer && SUCCEEDED(window->backBuffer->GetDC(&dc)))
        window->backBuffer->ReleaseDC(dc);
    return CallRestoring(window, &IDirect3DDevice2::EndScene);
}
