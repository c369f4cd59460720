// Direct3D stand-in: one software RGB device that draws pre-transformed,
// pre-lit triangles (D3DTLVERTEX) into 16-bit surfaces of the DirectDraw
// stand-in (host/ddraw.h), with its viewports, materials, lights and
// texture handles.
//
// The device enumerated is the RGB device (IID_IDirect3DRGBDevice). The
// renderer reads its Z-buffer depths and triangle texture capabilities from
// the hardware description, so both descriptions report the same
// capabilities: 16-bit rendering, a 32-bit Z-buffer, per-texture wrap or
// clamp addressing (D3DPTEXTURECAPS_ALPHA), sizes that need not be powers of
// two nor square.
//
// How the rasteriser draws (host/raster.h has the details):
// - pixel centres at whole coordinates; top-left fill rule: a pixel centre
//   on a left or top edge is drawn, on a right or bottom edge not, so
//   triangles that share an edge draw each pixel once;
// - every triangle is clipped to the current viewport and the render target;
// - z interpolated linearly on screen, clamped to 0..1 per pixel; colour and
//   specular interpolated linearly on screen (Gouraud); texture coordinates
//   perspective-correct through rhw while D3DRENDERSTATE_TEXTUREPERSPECTIVE
//   is on;
// - texture blending is MODULATE: texel colour x vertex colour; the alpha is
//   the texel's when the texture format has alpha, else the vertex's;
// - colour keying (D3DRENDERSTATE_COLORKEYENABLE with a source colour key
//   on the texture): a pixel whose nearest texel is keyed is not drawn with
//   point sampling; with bilinear filtering keyed texels take no part in
//   the filter and the pixel is dropped when they weigh half or more; a
//   dropped pixel writes neither colour nor Z;
// - vertex fog from the specular alpha f (255 = no fog):
//   colour = (colour x f + fog colour x (255 - f)) / 255;
// - then the Z test, blending (factors ZERO, ONE, SRCALPHA, INVSRCALPHA;
//   any other factor acts as ONE), the colour write (truncated to 5-6-5,
//   no dithering) and the Z write;
// - render states not named above are kept and answered, not acted on;
//   shading is always Gouraud and texture blending always MODULATE.
#pragma once

#include <vector>

#include "host/ddraw.h"

using D3DVALUE = float;
using D3DCOLOR = DWORD;  // 0xAARRGGBB
using D3DTEXTUREHANDLE = DWORD;
using D3DMATERIALHANDLE = DWORD;

// Result codes.
inline constexpr HRESULT D3D_OK = S_OK;
inline constexpr HRESULT D3DERR_BADMAJORVERSION = MakeDdHresult(700);
inline constexpr HRESULT D3DERR_BADMINORVERSION = MakeDdHresult(701);
inline constexpr HRESULT D3DERR_INVALID_DEVICE = MakeDdHresult(705);
inline constexpr HRESULT D3DERR_INITFAILED = MakeDdHresult(706);
inline constexpr HRESULT D3DERR_EXECUTE_CREATE_FAILED = MakeDdHresult(710);
inline constexpr HRESULT D3DERR_EXECUTE_DESTROY_FAILED = MakeDdHresult(711);
inline constexpr HRESULT D3DERR_EXECUTE_LOCK_FAILED = MakeDdHresult(712);
inline constexpr HRESULT D3DERR_EXECUTE_UNLOCK_FAILED = MakeDdHresult(713);
inline constexpr HRESULT D3DERR_EXECUTE_LOCKED = MakeDdHresult(714);
inline constexpr HRESULT D3DERR_EXECUTE_NOT_LOCKED = MakeDdHresult(715);
inline constexpr HRESULT D3DERR_EXECUTE_FAILED = MakeDdHresult(716);
inline constexpr HRESULT D3DERR_CLIPPED_FAILED = MakeDdHresult(717);
inline constexpr HRESULT D3DERR_TEXTURE_NO_SUPPORT = MakeDdHresult(720);
inline constexpr HRESULT D3DERR_TEXTURE_CREATE_FAILED = MakeDdHresult(721);
inline constexpr HRESULT D3DERR_TEXTURE_DESTROY_FAILED = MakeDdHresult(722);
inline constexpr HRESULT D3DERR_TEXTURE_LOCK_FAILED = MakeDdHresult(723);
inline constexpr HRESULT D3DERR_TEXTURE_UNLOCK_FAILED = MakeDdHresult(724);
inline constexpr HRESULT D3DERR_LOAD_FAILED = MakeDdHresult(725);
inline constexpr HRESULT D3DERR_SWAP_FAILED = MakeDdHresult(726);
inline constexpr HRESULT D3DERR_TEXTURE_LOCKED = MakeDdHresult(727);
inline constexpr HRESULT D3DERR_TEXTURE_NOT_LOCKED = MakeDdHresult(728);
inline constexpr HRESULT D3DERR_TEXTURE_GETSURF_FAILED = MakeDdHresult(729);
inline constexpr HRESULT D3DERR_MATRIX_CREATE_FAILED = MakeDdHresult(730);
inline constexpr HRESULT D3DERR_MATRIX_DESTROY_FAILED = MakeDdHresult(731);
inline constexpr HRESULT D3DERR_MATRIX_SETDATA_FAILED = MakeDdHresult(732);
inline constexpr HRESULT D3DERR_MAXTRIX_GETDATA_FAILED = MakeDdHresult(733);
inline constexpr HRESULT D3DERR_SETVIEWPORTDATA_FAILED = MakeDdHresult(734);
inline constexpr HRESULT D3DERR_INVALIDCURRENTVIEWPORT = MakeDdHresult(735);
inline constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = MakeDdHresult(736);
inline constexpr HRESULT D3DERR_INVALIDVERTEXTYPE = MakeDdHresult(737);
inline constexpr HRESULT D3DERR_TEXTURE_BADSIZE = MakeDdHresult(738);
inline constexpr HRESULT D3DERR_MATERIAL_CREATE_FAILED = MakeDdHresult(740);
inline constexpr HRESULT D3DERR_MATERIAL_DESTROY_FAILED = MakeDdHresult(741);
inline constexpr HRESULT D3DERR_MATERIAL_SETDATA_FAILED = MakeDdHresult(742);
inline constexpr HRESULT D3DERR_MATERIAL_GETDATA_FAILED = MakeDdHresult(743);
inline constexpr HRESULT D3DERR_INVALIDPALETTE = MakeDdHresult(744);
inline constexpr HRESULT D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY = MakeDdHresult(745);
inline constexpr HRESULT D3DERR_ZBUFF_NEEDS_VIDEOMEMORY = MakeDdHresult(746);
inline constexpr HRESULT D3DERR_SURFACENOTINVIDMEM = MakeDdHresult(747);
inline constexpr HRESULT D3DERR_LIGHT_SET_FAILED = MakeDdHresult(750);
inline constexpr HRESULT D3DERR_LIGHTHASVIEWPORT = MakeDdHresult(751);
inline constexpr HRESULT D3DERR_LIGHTNOTINTHISVIEWPORT = MakeDdHresult(752);
inline constexpr HRESULT D3DERR_SCENE_IN_SCENE = MakeDdHresult(760);
inline constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = MakeDdHresult(761);
inline constexpr HRESULT D3DERR_SCENE_BEGIN_FAILED = MakeDdHresult(762);
inline constexpr HRESULT D3DERR_SCENE_END_FAILED = MakeDdHresult(763);
inline constexpr HRESULT D3DERR_INBEGIN = MakeDdHresult(770);
inline constexpr HRESULT D3DERR_NOTINBEGIN = MakeDdHresult(771);
inline constexpr HRESULT D3DERR_NOVIEWPORTS = MakeDdHresult(780);
inline constexpr HRESULT D3DERR_VIEWPORTDATANOTSET = MakeDdHresult(781);
inline constexpr HRESULT D3DERR_VIEWPORTHASNODEVICE = MakeDdHresult(782);

inline constexpr HRESULT D3DENUMRET_CANCEL = 0;
inline constexpr HRESULT D3DENUMRET_OK = 1;

// Render states (numbers as the renderer's state cache indexes them; the
// device answers GetRenderState for every number from 1 to 95).
enum D3DRENDERSTATETYPE : DWORD {
    D3DRENDERSTATE_TEXTUREHANDLE = 1,
    D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_FILLMODE = 8,
    D3DRENDERSTATE_SHADEMODE = 9,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_TEXTUREMAG = 17,
    D3DRENDERSTATE_TEXTUREMIN = 18,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_TEXTUREMAPBLEND = 21,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_ZFUNC = 23,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_FOGENABLE = 28,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_FOGCOLOR = 34,
    D3DRENDERSTATE_COLORKEYENABLE = 41,
    D3DRENDERSTATE_TEXTUREADDRESSU = 44,
    D3DRENDERSTATE_TEXTUREADDRESSV = 45,
};

enum D3DLIGHTSTATETYPE : DWORD {
    D3DLIGHTSTATE_MATERIAL = 1,
    D3DLIGHTSTATE_FOGMODE = 4,
    D3DLIGHTSTATE_FOGEND = 6,
};

enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
};

enum D3DTEXTUREADDRESS : DWORD {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_CLAMP = 3,
};

enum D3DTEXTUREFILTER : DWORD {
    D3DFILTER_NEAREST = 1,
    D3DFILTER_LINEAR = 2,
};

enum D3DTEXTUREBLEND : DWORD {
    D3DTBLEND_MODULATE = 2,
};

enum D3DSHADEMODE : DWORD {
    D3DSHADE_FLAT = 1,
    D3DSHADE_GOURAUD = 2,
};

enum D3DFILLMODE : DWORD {
    D3DFILL_SOLID = 3,
};

enum D3DCULL : DWORD {
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3,
};

enum D3DFOGMODE : DWORD {
    D3DFOG_NONE = 0,
    D3DFOG_LINEAR = 3,
};

enum D3DPRIMITIVETYPE : DWORD {
    D3DPT_TRIANGLELIST = 4,
};

enum D3DVERTEXTYPE : DWORD {
    D3DVT_TLVERTEX = 3,
};

enum D3DCOLORMODEL : DWORD {
    D3DCOLOR_MONO = 1,
    D3DCOLOR_RGB = 2,
};

enum D3DLIGHTTYPE : DWORD {
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3,
    D3DLIGHT_PARALLELPOINT = 4,
};

// DrawPrimitive flags.
inline constexpr DWORD D3DDP_WAIT = 0x00000001;
inline constexpr DWORD D3DDP_DONOTCLIP = 0x00000004;

// Palette entry flags of Direct3D.
inline constexpr BYTE D3DPAL_READONLY = 0x40;

inline constexpr DWORD D3DLIGHT_ACTIVE = 0x00000001;

// Which fields of a D3DDEVICEDESC are valid.
inline constexpr DWORD D3DDD_COLORMODEL = 0x00000001;
inline constexpr DWORD D3DDD_DEVCAPS = 0x00000002;
inline constexpr DWORD D3DDD_TRANSFORMCAPS = 0x00000004;
inline constexpr DWORD D3DDD_LIGHTINGCAPS = 0x00000008;
inline constexpr DWORD D3DDD_BCLIPPING = 0x00000010;
inline constexpr DWORD D3DDD_LINECAPS = 0x00000020;
inline constexpr DWORD D3DDD_TRICAPS = 0x00000040;
inline constexpr DWORD D3DDD_DEVICERENDERBITDEPTH = 0x00000080;
inline constexpr DWORD D3DDD_DEVICEZBUFFERBITDEPTH = 0x00000100;
inline constexpr DWORD D3DDD_MAXBUFFERSIZE = 0x00000200;
inline constexpr DWORD D3DDD_MAXVERTEXCOUNT = 0x00000400;

// Primitive capabilities (D3DPRIMCAPS fields).
inline constexpr DWORD D3DPTEXTURECAPS_PERSPECTIVE = 0x00000001;
inline constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x00000002;
inline constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x00000004;
inline constexpr DWORD D3DPTEXTURECAPS_TRANSPARENCY = 0x00000008;
inline constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x00000020;
inline constexpr DWORD D3DPCMPCAPS_ALL = 0x000000FF;  // every D3DCMPFUNC
inline constexpr DWORD D3DPBLENDCAPS_ZERO = 0x00000001;
inline constexpr DWORD D3DPBLENDCAPS_ONE = 0x00000002;
inline constexpr DWORD D3DPBLENDCAPS_SRCALPHA = 0x00000010;
inline constexpr DWORD D3DPBLENDCAPS_INVSRCALPHA = 0x00000020;
inline constexpr DWORD D3DPTFILTERCAPS_NEAREST = 0x00000001;
inline constexpr DWORD D3DPTFILTERCAPS_LINEAR = 0x00000002;
inline constexpr DWORD D3DPTBLENDCAPS_MODULATE = 0x00000002;
inline constexpr DWORD D3DPTADDRESSCAPS_WRAP = 0x00000001;
inline constexpr DWORD D3DPTADDRESSCAPS_CLAMP = 0x00000004;

struct D3DCOLORVALUE {
    D3DVALUE r, g, b, a;
};

struct D3DVECTOR {
    D3DVALUE x, y, z;
};

// 16 values, row-major, used with row vectors (translation in row 3).
struct D3DMATRIX {
    D3DVALUE m[4][4];
};
static_assert(sizeof(D3DMATRIX) == 64);

struct D3DTLVERTEX {
    D3DVALUE sx, sy, sz, rhw;
    D3DCOLOR color;
    D3DCOLOR specular;  // alpha: vertex fog factor, 255 = no fog
    D3DVALUE tu, tv;
};
static_assert(sizeof(D3DTLVERTEX) == 32);

struct D3DTRANSFORMCAPS {
    DWORD dwSize;
    DWORD dwCaps;
};

struct D3DLIGHTINGCAPS {
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwLightingModel;
    DWORD dwNumLights;
};

struct D3DPRIMCAPS {
    DWORD dwSize;
    DWORD dwMiscCaps;
    DWORD dwRasterCaps;
    DWORD dwZCmpCaps;
    DWORD dwSrcBlendCaps;
    DWORD dwDestBlendCaps;
    DWORD dwAlphaCmpCaps;
    DWORD dwShadeCaps;
    DWORD dwTextureCaps;
    DWORD dwTextureFilterCaps;
    DWORD dwTextureBlendCaps;
    DWORD dwTextureAddressCaps;
    DWORD dwStippleWidth;
    DWORD dwStippleHeight;
};
static_assert(sizeof(D3DPRIMCAPS) == 56);

struct D3DDEVICEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dcmColorModel;  // D3DCOLORMODEL; 0 = not offered
    DWORD dwDevCaps;
    D3DTRANSFORMCAPS dtcTransformCaps;
    BOOL bClipping;
    D3DLIGHTINGCAPS dlcLightingCaps;
    D3DPRIMCAPS dpcLineCaps;
    D3DPRIMCAPS dpcTriCaps;
    DWORD dwDeviceRenderBitDepth;   // DDBD_ flags
    DWORD dwDeviceZBufferBitDepth;  // DDBD_ flags
    DWORD dwMaxBufferSize;
    DWORD dwMaxVertexCount;
    DWORD dwMinTextureWidth, dwMinTextureHeight;
    DWORD dwMaxTextureWidth, dwMaxTextureHeight;
    DWORD dwMinStippleWidth, dwMaxStippleWidth;
    DWORD dwMinStippleHeight, dwMaxStippleHeight;
};
static_assert(sizeof(D3DDEVICEDESC) == 204);

struct D3DVIEWPORT2 {
    DWORD dwSize;
    DWORD dwX;
    DWORD dwY;
    DWORD dwWidth;
    DWORD dwHeight;
    D3DVALUE dvClipX;
    D3DVALUE dvClipY;
    D3DVALUE dvClipWidth;
    D3DVALUE dvClipHeight;
    D3DVALUE dvMinZ;
    D3DVALUE dvMaxZ;
};
static_assert(sizeof(D3DVIEWPORT2) == 44);

struct D3DMATERIAL {
    DWORD dwSize;
    D3DCOLORVALUE diffuse;
    D3DCOLORVALUE ambient;
    D3DCOLORVALUE specular;
    D3DCOLORVALUE emissive;
    D3DVALUE power;
    D3DTEXTUREHANDLE hTexture;
    DWORD dwRampSize;
};
static_assert(sizeof(D3DMATERIAL) == 80);

struct D3DLIGHT2 {
    DWORD dwSize;
    DWORD dltType;  // D3DLIGHTTYPE
    D3DCOLORVALUE dcvColor;
    D3DVECTOR dvPosition;
    D3DVECTOR dvDirection;
    D3DVALUE dvRange;
    D3DVALUE dvFalloff;
    D3DVALUE dvAttenuation0;
    D3DVALUE dvAttenuation1;
    D3DVALUE dvAttenuation2;
    D3DVALUE dvTheta;
    D3DVALUE dvPhi;
    DWORD dwFlags;
};
static_assert(sizeof(D3DLIGHT2) == 80);

class IDirect3DDevice2;
class IDirect3DViewport2;
class IDirect3DMaterial2;
class IDirect3DLight;

namespace host {
struct DeviceState;
}

extern const GUID IID_IDirect3D2;
extern const GUID IID_IDirect3DTexture2;
// The software RGB device, and a device this host does not offer (named by
// the device choice's fallback order).
extern const GUID IID_IDirect3DRGBDevice;
extern const GUID IID_IDirect3DMMXDevice;
// The OpenGL hardware device, offered by the OpenGL driver only.
extern const GUID IID_IDirect3DHALDevice;

using LPD3DENUMDEVICESCALLBACK = HRESULT (*)(GUID* guid, char* description, char* name,
                                             D3DDEVICEDESC* hardware, D3DDEVICEDESC* software, void* context);
using LPD3DENUMTEXTUREFORMATSCALLBACK = HRESULT (*)(DDSURFACEDESC* desc, void* context);

// Reached from the DirectDraw object with QueryInterface(IID_IDirect3D2);
// shares its reference count.
class IDirect3D2 {
public:
    HRESULT QueryInterface(REFIID iid, void** out);
    ULONG AddRef();
    ULONG Release();
    HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context);
    // The render target must be a 16-bit 5-6-5 surface with DDSCAPS_3DDEVICE.
    HRESULT CreateDevice(REFCLSID deviceGuid, IDirectDrawSurface* renderTarget, IDirect3DDevice2** out);
    HRESULT CreateViewport(IDirect3DViewport2** out);
    HRESULT CreateMaterial(IDirect3DMaterial2** out);
    HRESULT CreateLight(IDirect3DLight** out);

private:
    friend struct host::DirectDrawState;
    explicit IDirect3D2(host::DirectDrawState* owner) : owner_(owner) {}
    ~IDirect3D2() = default;
    host::DirectDrawState* owner_;
};

// Reached from a texture surface with QueryInterface(IID_IDirect3DTexture2);
// shares the surface's reference count.
class IDirect3DTexture2 {
public:
    HRESULT QueryInterface(REFIID iid, void** out);
    ULONG AddRef();
    ULONG Release();
    // A handle is non-zero, stays the same for the life of the surface and
    // is never reused; D3DRENDERSTATE_TEXTUREHANDLE takes it.
    HRESULT GetHandle(IDirect3DDevice2* device, D3DTEXTUREHANDLE* out);

private:
    friend struct host::SurfaceState;
    explicit IDirect3DTexture2(host::SurfaceState* surface) : surface_(surface) {}
    ~IDirect3DTexture2() = default;
    host::SurfaceState* surface_;
};

// Materials are kept and handed out by handle; the TL pipeline never reads
// them.
class IDirect3DMaterial2 {
public:
    ULONG AddRef();
    ULONG Release();
    HRESULT SetMaterial(D3DMATERIAL* material);
    HRESULT GetMaterial(D3DMATERIAL* material);
    HRESULT GetHandle(IDirect3DDevice2* device, D3DMATERIALHANDLE* out);

private:
    friend class IDirect3D2;
    IDirect3DMaterial2() = default;
    ~IDirect3DMaterial2() = default;
    ULONG refs_ = 1;
    D3DMATERIAL material_{};
    D3DMATERIALHANDLE handle_ = 0;
};

// Lights are kept only; the TL pipeline never reads them.
class IDirect3DLight {
public:
    ULONG AddRef();
    ULONG Release();
    HRESULT SetLight(D3DLIGHT2* light);
    HRESULT GetLight(D3DLIGHT2* light);

private:
    friend class IDirect3D2;
    IDirect3DLight() = default;
    ~IDirect3DLight() = default;
    ULONG refs_ = 1;
    D3DLIGHT2 light_{};
};

// The viewport rectangle (dwX, dwY, dwWidth, dwHeight) clips every triangle
// drawn while the viewport is current; the clip volume fields are kept only.
class IDirect3DViewport2 {
public:
    ULONG AddRef();
    ULONG Release();
    // Needs the viewport added to a device (else D3DERR_VIEWPORTHASNODEVICE).
    HRESULT SetViewport2(D3DVIEWPORT2* data);
    HRESULT GetViewport2(D3DVIEWPORT2* data);
    HRESULT SetBackground(D3DMATERIALHANDLE material);

private:
    friend class IDirect3D2;
    friend class IDirect3DDevice2;
    friend struct host::DeviceState;
    IDirect3DViewport2() = default;
    ~IDirect3DViewport2() = default;
    ULONG refs_ = 1;
    D3DVIEWPORT2 data_{};
    bool dataSet_ = false;
    D3DMATERIALHANDLE background_ = 0;
    host::DeviceState* device_ = nullptr;
};

// One call seen by a device recorder.
struct D3DRecordedCall {
    enum class Kind { RenderState, LightState, Viewport, DrawPrimitive, BeginScene, EndScene };
    explicit D3DRecordedCall(Kind k) : kind(k) {}
    Kind kind;
    DWORD state = 0;  // RenderState, LightState
    DWORD value = 0;
    D3DVIEWPORT2 viewport{};                          // Viewport: the data given to SetViewport2
    D3DPRIMITIVETYPE primitive = D3DPT_TRIANGLELIST;  // DrawPrimitive
    D3DVERTEXTYPE vertexType = D3DVT_TLVERTEX;
    DWORD flags = 0;
    std::vector<D3DTLVERTEX> vertices;
};

// Observer of a device: records every accepted SetRenderState,
// SetLightState, SetViewport2 (of a viewport added to the device),
// DrawPrimitive, BeginScene and EndScene call in order. With `drawPixels`
// false, DrawPrimitive records without rasterising.
class D3DDeviceRecorder {
public:
    std::vector<D3DRecordedCall> calls;
    bool drawPixels = true;

    void Clear() { calls.clear(); }
    // The calls of one kind, in order.
    std::vector<const D3DRecordedCall*> Of(D3DRecordedCall::Kind kind) const;
};

class IDirect3DDevice2 {
public:
    ULONG AddRef();
    ULONG Release();
    HRESULT GetCaps(D3DDEVICEDESC* hardware, D3DDEVICEDESC* software);
    // Lists 16-bit 5-6-5, 1-5-5-5 and 4-4-4-4, in this order.
    HRESULT EnumTextureFormats(LPD3DENUMTEXTUREFORMATSCALLBACK callback, void* context);
    HRESULT AddViewport(IDirect3DViewport2* viewport);
    HRESULT DeleteViewport(IDirect3DViewport2* viewport);
    HRESULT SetCurrentViewport(IDirect3DViewport2* viewport);
    HRESULT GetCurrentViewport(IDirect3DViewport2** out);
    HRESULT GetRenderTarget(IDirectDrawSurface** out);
    // States start at the platform's defaults (D3DRENDERSTATE_ZENABLE is on
    // when the render target had a Z-buffer attached at creation).
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value);
    HRESULT SetLightState(D3DLIGHTSTATETYPE state, DWORD value);
    HRESULT GetLightState(D3DLIGHTSTATETYPE state, DWORD* value);
    HRESULT BeginScene();
    HRESULT EndScene();
    // Triangle lists of D3DTLVERTEX, inside BeginScene/EndScene.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, D3DVERTEXTYPE vertexType, void* vertices, DWORD count,
                          DWORD flags);

    // Host side: attaches an observer (null detaches); the device does not
    // own it.
    void SetRecorder(D3DDeviceRecorder* recorder);
    host::DeviceState& State() { return *state_; }

private:
    friend struct host::DeviceState;
    explicit IDirect3DDevice2(host::DeviceState* state) : state_(state) {}
    ~IDirect3DDevice2() = default;
    host::DeviceState* state_;
};
