// Records behind the DirectDraw and Direct3D interfaces of the stand-in.
// Only the host's own sources include this header.
//
// Each record embeds the interface objects it hands out and keeps one
// reference count for all of them, the way one platform object answers for
// several interfaces. Links between records that keep the other alive hold
// a reference; links marked weak are cleared by the other record's end.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "host/d3d.h"
#include "host/raster.h"

namespace host {

struct DeviceState;
struct GlFrame;

// A texture's texels decoded to 0xAARRGGBB for the rasteriser, rebuilt when
// the surface's contents or colour key change.
struct TexelCache {
    uint32_t version = ~0u;
    std::vector<uint32_t> argb;
    std::vector<uint8_t> keyed;  // 1 = texel inside the source colour key; empty when none is keyed
    bool hasAlpha = false;
    raster::LitTexels lit;         // the texels that are not black
    raster::LitTexels litUnkeyed;  // the texels that are neither black nor keyed
};

struct SurfaceState {
    IDirectDrawSurface3 iface{this};
    IDirect3DTexture2 texture{this};
    ULONG refs = 1;

    DirectDrawState* owner = nullptr;  // holds a reference
    DWORD caps = 0;
    DWORD width = 0;
    DWORD height = 0;
    LONG pitch = 0;  // bytes
    DDPIXELFORMAT format{};
    DWORD backBufferCount = 0;
    DWORD zBufferBitDepth = 0;
    std::unique_ptr<std::byte[]> pixels;

    SurfaceState* backBuffer = nullptr;     // primary: holds a reference
    SurfaceState* frontBuffer = nullptr;    // back buffer: weak
    SurfaceState* zBuffer = nullptr;        // attached Z-buffer: holds a reference
    IDirectDrawPalette* palette = nullptr;  // holds a reference

    bool hasSourceKey = false;
    DDCOLORKEY sourceKey{};
    bool hasDestKey = false;
    DDCOLORKEY destKey{};
    bool locked = false;
    bool lost = false;

    // Raised whenever the contents or the colour key change.
    uint32_t version = 0;
    D3DTEXTUREHANDLE handle = 0;
    TexelCache texels;

    // The OpenGL device: the frame holding draws this surface's memory does
    // not show yet (weak), and the surface's textures there (0: none) with
    // the version they show.
    GlFrame* pendingFrame = nullptr;
    uint32_t glTextures[3] = {};
    uint32_t glTextureVersion = ~0u;

    SurfaceState(DirectDrawState* ownerState, DWORD capsValue, DWORD w, DWORD h, const DDPIXELFORMAT& pf);
    ~SurfaceState();
    SurfaceState(const SurfaceState&) = delete;
    SurfaceState& operator=(const SurfaceState&) = delete;

    ULONG AddRef() { return ++refs; }
    ULONG Release();

    int BytesPerPixel() const { return static_cast<int>(format.dwRGBBitCount / 8); }
    std::byte* Row(DWORD y) { return pixels.get() + static_cast<size_t>(y) * static_cast<size_t>(pitch); }
    size_t Bytes() const { return static_cast<size_t>(pitch) * height; }
    void FillDescription(DDSURFACEDESC& desc) const;
    // The decoded texels, rebuilt if the surface changed since last time.
    const TexelCache& Texels();
    // Brings the memory up to date with draws still held by the OpenGL
    // device; every reader and writer of the memory calls it first.
    void Settle();
};

struct DirectDrawState {
    IDirectDraw2 iface{this};
    IDirect3D2 d3d{this};
    ULONG refs = 1;

    DWORD cooperativeFlags = 0;
    HWND window = nullptr;
    DWORD modeWidth = 640;  // the mode a primary surface takes
    DWORD modeHeight = 480;
    DWORD modeBits = 16;
    SurfaceState* primary = nullptr;  // weak
    bool openGl = false;              // the OpenGL driver's object

    DirectDrawState() = default;
    DirectDrawState(const DirectDrawState&) = delete;
    DirectDrawState& operator=(const DirectDrawState&) = delete;
    ULONG AddRef() { return ++refs; }
    ULONG Release();
};

inline constexpr DWORD kRenderStateCount = 96;
inline constexpr DWORD kLightStateCount = 8;

struct DeviceState {
    IDirect3DDevice2 iface{this};
    ULONG refs = 1;

    DirectDrawState* owner = nullptr;            // holds a reference
    SurfaceState* target = nullptr;              // holds a reference
    std::vector<IDirect3DViewport2*> viewports;  // each holds a reference
    IDirect3DViewport2* current = nullptr;
    DWORD renderStates[kRenderStateCount] = {};
    DWORD lightStates[kLightStateCount] = {};
    bool inScene = false;
    D3DDeviceRecorder* recorder = nullptr;
    // QUARNEL_TEST_NO_PIXELS as it stood when the device was made.
    bool trianglesUndrawn = false;
    // QUARNEL_TEST_PIXELS_FROM as it stood then: triangles of the frames
    // before it are taken undrawn (0: none are).
    long firstDrawnFrame = 0;
    GlFrame* gl = nullptr;  // owned; null for the software device

    DeviceState(DirectDrawState* ownerState, SurfaceState* renderTarget);
    ~DeviceState();
    DeviceState(const DeviceState&) = delete;
    DeviceState& operator=(const DeviceState&) = delete;
    ULONG AddRef() { return ++refs; }
    ULONG Release();
    void Record(D3DRecordedCall call);
    HRESULT Draw(const D3DTLVERTEX* vertices, DWORD count);
};

// The live surface whose texture handle this is, or null.
SurfaceState* SurfaceFromTextureHandle(D3DTEXTUREHANDLE handle);

// Hands out the next texture or material handle (never 0, never reused).
DWORD NextHandle();

// The code a forced failure gives for this call, or 0.
HRESULT TakeInjectedFailure(FaultPoint point);

// The 16-bit formats surfaces may have.
DDPIXELFORMAT Format565();
DDPIXELFORMAT Format1555();
DDPIXELFORMAT Format4444();
bool SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b);

}  // namespace host
