// Direct3D: device enumeration and creation, the device's render and light
// states, scenes, viewports, materials, lights, the recorder, and
// DrawPrimitive feeding the rasteriser.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/ddraw_internal.h"
#include "host/env_setting.h"
#include "host/gl_device.h"
#include "host/presenter.h"
#include "host/raster.h"
#include "host/raster_queue.h"

const GUID IID_IDirect3D2 = {0x51A40021, 0x7A11, 0x4C00, {0x9D, 0x01, 0x51, 0x75, 0x61, 0x72, 0x6E, 0x21}};
const GUID IID_IDirect3DTexture2 = {
    0x51A40022, 0x7A11, 0x4C00, {0x9D, 0x01, 0x51, 0x75, 0x61, 0x72, 0x6E, 0x22}};
const GUID IID_IDirect3DRGBDevice = {
    0xA4665C60, 0x2673, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};
const GUID IID_IDirect3DMMXDevice = {
    0x881949A1, 0xD6F3, 0x11D0, {0x89, 0xAB, 0x00, 0xA0, 0xC9, 0x05, 0x41, 0x29}};
const GUID IID_IDirect3DHALDevice = {
    0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};

namespace host {
namespace {

// Sets U and V addressing together; no caller names it.
constexpr DWORD kTextureAddressState = 3;

// Render and light states are all DWORDs, so a float-valued state holds the float's bit pattern:
// 1.0f goes in as its bits, not as the integer 1.
DWORD FloatBits(float v)
{
    return std::bit_cast<DWORD>(v);
}

// The platform's initial render states, by number.
void DefaultRenderStates(DWORD (&states)[kRenderStateCount], bool hasZBuffer)
{
    // Every state not named below starts at 0.
    std::fill(std::begin(states), std::end(states), 0);
    // Index 3 is kTextureAddressState, the combined U and V state, so it starts at wrap together
    // with the U and V states set below. This matches SetRenderState, which copies a write to
    // index 3 into both.
    states[3] = D3DTADDRESS_WRAP;
    // Z testing starts on only if the render target already has a Z-buffer when the device is
    // made. A Z-buffer attached later stays untested until the caller enables Z.
    states[D3DRENDERSTATE_ZENABLE] = hasZBuffer ? 1 : 0;
    states[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    states[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    states[12] = 13;          // raster operation: copy
    states[13] = 0xFFFFFFFF;  // plane mask
    states[D3DRENDERSTATE_ZWRITEENABLE] = 1;
    states[16] = 1;  // last pixel
    states[D3DRENDERSTATE_TEXTUREMAG] = D3DFILTER_NEAREST;
    states[D3DRENDERSTATE_TEXTUREMIN] = D3DFILTER_NEAREST;
    states[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    states[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    states[D3DRENDERSTATE_TEXTUREMAPBLEND] = D3DTBLEND_MODULATE;
    states[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    states[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    states[25] = D3DCMP_ALWAYS;    // alpha function
    states[38] = FloatBits(1.0f);  // fog table density
    states[D3DRENDERSTATE_TEXTUREADDRESSU] = D3DTADDRESS_WRAP;
    states[D3DRENDERSTATE_TEXTUREADDRESSV] = D3DTADDRESS_WRAP;
    states[49] = 1;  // anisotropy
}

// Same zero-fill-then-override scheme as the render states; fog end and fog density are floats
// stored as bits.
void DefaultLightStates(DWORD (&states)[kLightStateCount])
{
    std::fill(std::begin(states), std::end(states), 0);
    states[3] = D3DCOLOR_RGB;  // colour model
    states[D3DLIGHTSTATE_FOGEND] = FloatBits(1.0f);
    states[7] = FloatBits(1.0f);  // fog density
}

// What the rasteriser can do, reported in both the hardware and the
// software description.
D3DDEVICEDESC DeviceDescription()
{
    // One set of primitive caps serves both lines and triangles; both fields get a copy further
    // down.
    D3DPRIMCAPS tri{};
    tri.dwSize = sizeof(D3DPRIMCAPS);
    tri.dwZCmpCaps = D3DPCMPCAPS_ALL;
    tri.dwSrcBlendCaps =
        D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA;
    // The destination factors are the same four as the source: zero, one, source alpha and its
    // inverse.
    tri.dwDestBlendCaps = tri.dwSrcBlendCaps;
    tri.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_TRANSPARENCY;
    tri.dwTextureFilterCaps = D3DPTFILTERCAPS_NEAREST | D3DPTFILTERCAPS_LINEAR;
    tri.dwTextureBlendCaps = D3DPTBLENDCAPS_MODULATE;
    tri.dwTextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_CLAMP;

    D3DDEVICEDESC desc{};
    desc.dwSize = sizeof(D3DDEVICEDESC);
    // These flags tell the caller which of the fields below carry meaning; fields left zero are
    // still flagged as valid.
    desc.dwFlags = D3DDD_COLORMODEL | D3DDD_DEVCAPS | D3DDD_TRANSFORMCAPS | D3DDD_LIGHTINGCAPS |
                   D3DDD_BCLIPPING | D3DDD_LINECAPS | D3DDD_TRICAPS | D3DDD_DEVICERENDERBITDEPTH |
                   D3DDD_DEVICEZBUFFERBITDEPTH | D3DDD_MAXBUFFERSIZE | D3DDD_MAXVERTEXCOUNT;
    desc.dcmColorModel = D3DCOLOR_RGB;
    desc.dtcTransformCaps.dwSize = sizeof(D3DTRANSFORMCAPS);
    desc.bClipping = 1;
    desc.dlcLightingCaps.dwSize = sizeof(D3DLIGHTINGCAPS);
    desc.dpcLineCaps = tri;
    desc.dpcTriCaps = tri;
    // A 16-bit render depth matches CreateDevice, which accepts only 5-6-5 targets. A 32-bit Z
    // depth matches the float Z-buffers.
    desc.dwDeviceRenderBitDepth = DDBD_16;
    desc.dwDeviceZBufferBitDepth = DDBD_32;
    desc.dwMaxVertexCount = 65535;
    desc.dwMinTextureWidth = 1;
    desc.dwMinTextureHeight = 1;
    // OpenGlDescriptions lowers this to 2048 for the OpenGL device.
    desc.dwMaxTextureWidth = 4096;
    desc.dwMaxTextureHeight = 4096;
    return desc;
}

// The OpenGL device draws the same states; its textures are limited to the
// size every OpenGL ES 3 context takes, and like any hardware device it
// leaves its software description empty.
void OpenGlDescriptions(D3DDEVICEDESC& hardware, D3DDEVICEDESC& software)
{
    // Starts from the software description, so every cap matches, and only the texture size limit
    // is changed.
    hardware = DeviceDescription();
    hardware.dwMaxTextureWidth = 2048;
    hardware.dwMaxTextureHeight = 2048;
    // Zeroed except dwSize, so a caller checking the size sees a well-formed but empty
    // description.
    software = {};
    software.dwSize = sizeof(D3DDEVICEDESC);
}

// Every other value, including D3DFILTER_NEAREST and numbers outside the known set, gives nearest
// sampling.
bool IsLinearFilter(DWORD filter)
{
    // LINEAR, MIPLINEAR and LINEARMIPLINEAR sample four texels.
    return filter == 2 || filter == 4 || filter == 6;
}

// The viewport's rectangle within the render target; the whole target
// when no viewport data was given.
raster::ClipRect ViewportClip(const D3DVIEWPORT2* data, const SurfaceState& target)
{
    // Starts as the whole target, which is what Draw gets when no viewport data is set.
    raster::ClipRect clip{0, 0, static_cast<int>(target.width), static_cast<int>(target.height)};
    if (data) {
        // Clamping is done in 64 bits so that dwX + dwWidth cannot wrap. For example, on a
        // 640-wide target, dwX 600 and dwWidth 100 give x1 = 700, clamped to 640. A dwX beyond the
        // width gives x0 = x1 = width, an empty clip.
        auto clampTo = [](int64_t v, int64_t hi) { return static_cast<int>(std::clamp<int64_t>(v, 0, hi)); };
        clip.x0 = clampTo(data->dwX, target.width);
        clip.y0 = clampTo(data->dwY, target.height);
        clip.x1 = clampTo(int64_t{data->dwX} + data->dwWidth, target.width);
        clip.y1 = clampTo(int64_t{data->dwY} + data->dwHeight, target.height);
    }
    return clip;
}

// QUARNEL_TEST_NO_PIXELS=1, a test hook: triangles are accepted, and all
// that leads to them runs, but none is rasterised. A headless run whose test
// reads only the log and the text boxes then spends no time on pixels.
// Read as each device is made; anything but 1 or 0 is named (once) and taken
// as 0.
bool TrianglesLeftUndrawn()
{
    return SwitchSetting("QUARNEL_TEST_NO_PIXELS");
}

// QUARNEL_TEST_PIXELS_FROM=N, a test hook: as above until the presenter
// has shown N - 1 frames, then every triangle is drawn, so a run whose test
// reads only late pictures pays for the pixels of those alone. 0 when unset
// or not a number from 1 to a billion (said, and ignored). Read as each
// device is made.
long FirstDrawnFrame()
{
    const char* value = std::getenv("QUARNEL_TEST_PIXELS_FROM");
    if (!value)
        return 0;
    long n = 0;
    // A set but unusable value is reported on stderr and treated as unset, so drawing is not
    // delayed. An unset variable returns 0 without a message.
    if (!SettingNumber(value, 1, 1000000000, &n)) {
        std::fprintf(stderr,
                     "QUARNEL_TEST_PIXELS_FROM=%s is not a frame number from 1 to 1000000000; ignored\n",
                     value);
        return 0;
    }
    return n;
}

}  // namespace

// Both test hooks are read here, once per device, so changing the environment affects only devices
// made afterwards.
DeviceState::DeviceState(DirectDrawState* ownerState, SurfaceState* renderTarget)
    : owner(ownerState), target(renderTarget), trianglesUndrawn(TrianglesLeftUndrawn()),
      firstDrawnFrame(FirstDrawnFrame())
{
    // The device holds its DirectDraw object and render target for its whole life; the destructor
    // releases them, the target first.
    owner->AddRef();
    target->AddRef();
    DefaultRenderStates(renderStates, target->zBuffer != nullptr);
    DefaultLightStates(lightStates);
}

DeviceState::~DeviceState()
{
    // Released before the target and owner references are dropped, while the target the frame was
    // made from is still held.
    ReleaseGlFrame(gl);
    // Each viewport in the list carries the reference AddViewport took. Clearing device_ first
    // means a viewport the caller still holds no longer points at this device, so its SetViewport2
    // returns D3DERR_VIEWPORTHASNODEVICE.
    for (IDirect3DViewport2* viewport : viewports) {
        viewport->device_ = nullptr;
        viewport->Release();
    }
    target->Release();
    owner->Release();
}

ULONG DeviceState::Release()
{
    // The count is read into a local before delete, so the return value never touches freed
    // memory.
    ULONG left = --refs;
    if (left == 0) {
        delete this;
    }
    return left;
}

void DeviceState::Record(D3DRecordedCall call)
{
    // Without a recorder (none set, or SetRecorder(nullptr)), calls are dropped. The device never
    // deletes the recorder.
    if (recorder) {
        recorder->calls.push_back(std::move(call));
    }
}

// Builds the rasteriser's target (colour, optional depth, clip) and setup (texture plus the render
// states it needs). It then hands the vertices either to GlDraw for an OpenGL device or to the
// software queue.
HRESULT DeviceState::Draw(const D3DTLVERTEX* vertices, DWORD count)
{
    // Only the software path needs CPU-side pixels, so only it settles frames left pending by
    // drawing through OpenGL.
    if (!gl) {
        // Another device, drawing through OpenGL, may have drawn here last.
        for (SurfaceState* s : {target, target->zBuffer}) {
            // The Z-buffer may be absent, hence the null check.
            if (s && s->pendingFrame) {
                s->Settle();
            }
        }
    }
    raster::Target t;
    t.color = reinterpret_cast<uint16_t*>(target->pixels.get());
    // Pitch is in bytes and the colour pointer is 16-bit, so the pitch is halved: 1280 bytes gives
    // a stride of 640 pixels.
    t.colorPitch = target->pitch / 2;
    SurfaceState* z = target->zBuffer;
    // Depth is set up only for a Z-buffer that exists and is not lost; otherwise depth stays unset
    // and the version bump at the end skips the Z-buffer. Floats are 4 bytes, so a 2560-byte pitch
    // gives a stride of 640.
    if (z && !z->lost) {
        t.depth = reinterpret_cast<float*>(z->pixels.get());
        t.depthPitch = z->pitch / 4;
    }
    // The current viewport's rectangle is used only after SetViewport2 has given it data;
    // otherwise the whole target is used.
    t.clip = ViewportClip(current && current->dataSet_ ? &current->data_ : nullptr, *target);

    const DWORD* rs = renderStates;
    raster::Setup s;
    SurfaceState* texture = SurfaceFromTextureHandle(rs[D3DRENDERSTATE_TEXTUREHANDLE]);
    // A lost texture, or one not 16 bits per pixel, is dropped, and the triangles are set up with
    // no texture.
    if (texture && (texture->lost || texture->format.dwRGBBitCount != 16)) {
        texture = nullptr;
    }
    if (texture) {
        // A texture that is drawn into gets its texels from what is drawn.
        if (texture == target || texture == target->zBuffer) {
            // Settling pending drawing first makes the texels reflect what was rendered into this
            // surface.
            texture->Settle();
        }
        const TexelCache& texels = texture->Texels();
        s.texture.argb = texels.argb.data();
        s.texture.lit = texels.lit;
        // Keyed texels are used only when colour keying is on and the texture has keyed data. In
        // that case the lit flag comes from litUnkeyed instead.
        if (rs[D3DRENDERSTATE_COLORKEYENABLE] && !texels.keyed.empty()) {
            s.texture.keyed = texels.keyed.data();
            s.texture.lit = texels.litUnkeyed;
        }
        s.texture.width = static_cast<int>(texture->width);
        s.texture.height = static_cast<int>(texture->height);
        s.texture.hasAlpha = texels.hasAlpha;
    }
    // Any address mode other than clamp wraps.
    s.clampU = rs[D3DRENDERSTATE_TEXTUREADDRESSU] == D3DTADDRESS_CLAMP;
    s.clampV = rs[D3DRENDERSTATE_TEXTUREADDRESSV] == D3DTADDRESS_CLAMP;
    s.linearMag = IsLinearFilter(rs[D3DRENDERSTATE_TEXTUREMAG]);
    s.linearMin = IsLinearFilter(rs[D3DRENDERSTATE_TEXTUREMIN]);
    s.perspective = rs[D3DRENDERSTATE_TEXTUREPERSPECTIVE] != 0;
    s.zTest = rs[D3DRENDERSTATE_ZENABLE] != 0;
    s.zFunc = rs[D3DRENDERSTATE_ZFUNC];
    s.zWrite = rs[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    s.blend = rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
    s.srcBlend = rs[D3DRENDERSTATE_SRCBLEND];
    s.destBlend = rs[D3DRENDERSTATE_DESTBLEND];
    s.fog = rs[D3DRENDERSTATE_FOGENABLE] != 0;
    // Only the low 24 bits are kept; the top byte of the fog colour is dropped.
    s.fogColor = rs[D3DRENDERSTATE_FOGCOLOR] & 0xFFFFFF;
    s.cull = rs[D3DRENDERSTATE_CULLMODE];

    if (gl) {
        // The OpenGL path gets the same setup and clip but does not bump the surface versions
        // here.
        GlDraw(*this, s, texture, t.clip, vertices, count);
        return D3D_OK;
    }
    // Triangles are queued; EndScene calls raster::FinishQueued to complete them.
    raster::QueueTriangles(t, s, vertices, count);
    // Versions are bumped for the target always, and for the Z-buffer only when depth was attached
    // above.
    ++target->version;
    if (t.depth) {
        ++z->version;
    }
    return D3D_OK;
}

}  // namespace host

using host::DeviceState;
using host::SurfaceState;

std::vector<const D3DRecordedCall*> D3DDeviceRecorder::Of(D3DRecordedCall::Kind kind) const
{
    // Returned in recording order; the result is empty when no call of that kind was recorded.
    std::vector<const D3DRecordedCall*> found;
    for (const D3DRecordedCall& call : calls) {
        if (call.kind == kind) {
            found.push_back(&call);
        }
    }
    return found;
}

HRESULT IDirect3D2::QueryInterface(REFIID iid, void** out)
{
    // The Direct3D interface has no count of its own: QueryInterface and reference counting go to
    // the owning DirectDraw object, so it lives exactly as long as that object.
    return owner_->iface.QueryInterface(iid, out);
}

ULONG IDirect3D2::AddRef()
{
    return owner_->AddRef();
}

ULONG IDirect3D2::Release()
{
    return owner_->Release();
}

// Reports exactly one device for each kind of driver and ignores the callback's result.
HRESULT IDirect3D2::EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context)
{
    if (!callback) {
        return DDERR_INVALIDPARAMS;
    }
    // On an OpenGL driver only the HAL device is listed, with an empty software description.
    if (owner_->openGl) {
        GUID guid = IID_IDirect3DHALDevice;
        // Writable arrays, because the callback takes non-const char*; the callback gets copies
        // rather than string literals.
        char description[] = "OpenGL ES 3 hardware device";
        char name[] = "OpenGL HAL";
        D3DDEVICEDESC hardware, software;
        host::OpenGlDescriptions(hardware, software);
        callback(&guid, description, name, &hardware, &software, context);
        return D3D_OK;
    }
    GUID guid = IID_IDirect3DRGBDevice;
    char description[] = "Software RGB rasteriser";
    char name[] = "RGB Emulation";
    // The software rasteriser reports the same description as both hardware and software.
    D3DDEVICEDESC hardware = host::DeviceDescription();
    D3DDEVICEDESC software = host::DeviceDescription();
    callback(&guid, description, name, &hardware, &software, context);
    return D3D_OK;
}

HRESULT IDirect3D2::CreateDevice(REFCLSID deviceGuid, IDirectDrawSurface* renderTarget,
                                 IDirect3DDevice2** out)
{
    if (!out || !renderTarget) {
        return DDERR_INVALIDPARAMS;
    }
    *out = nullptr;
    // The HAL identifier is accepted only when the owner is on OpenGL. The RGB identifier is
    // accepted on either driver and always gives the software device.
    bool openGl = deviceGuid == IID_IDirect3DHALDevice && owner_->openGl;
    if (!(deviceGuid == IID_IDirect3DRGBDevice) && !openGl) {
        return DDERR_INVALIDPARAMS;
    }
    // Forced failures are taken after the argument and GUID checks but before the target is
    // examined.
    if (HRESULT hr = host::TakeInjectedFailure(host::FaultPoint::CreateDevice)) {
        return hr;
    }
    SurfaceState& target = renderTarget->State();
    if (!(target.caps & DDSCAPS_3DDEVICE)) {
        return DDERR_INVALIDCAPS;
    }
    // Only 5-6-5 targets, because Draw writes 16-bit pixels in that layout.
    if (!host::SameFormat(target.format, host::Format565())) {
        return DDERR_INVALIDPIXELFORMAT;
    }
    auto* device = new DeviceState(owner_, &target);
    if (openGl) {
        std::string why;
        device->gl = host::CreateGlFrame(target, why);
        if (!device->gl) {
            std::fprintf(stderr, "quarnel: the OpenGL device cannot draw: %s\n", why.c_str());
            // On failure the new device is released and no device is returned.
            device->Release();
            return D3DERR_INITFAILED;
        }
    }
    *out = &device->iface;
    return D3D_OK;
}

HRESULT IDirect3D2::CreateViewport(IDirect3DViewport2** out)
{
    if (!out) {
        return DDERR_INVALIDPARAMS;
    }
    *out = new IDirect3DViewport2;
    return D3D_OK;
}

HRESULT IDirect3D2::CreateMaterial(IDirect3DMaterial2** out)
{
    if (!out) {
        return DDERR_INVALIDPARAMS;
    }
    *out = new IDirect3DMaterial2;
    return D3D_OK;
}

HRESULT IDirect3D2::CreateLight(IDirect3DLight** out)
{
    if (!out) {
        return DDERR_INVALIDPARAMS;
    }
    *out = new IDirect3DLight;
    return D3D_OK;
}

ULONG IDirect3DMaterial2::AddRef()
{
    return ++refs_;
}

ULONG IDirect3DMaterial2::Release()
{
    ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT IDirect3DMaterial2::SetMaterial(D3DMATERIAL* material)
{
    if (!material || material->dwSize != sizeof(D3DMATERIAL)) {
        return DDERR_INVALIDPARAMS;
    }
    material_ = *material;
    return D3D_OK;
}

HRESULT IDirect3DMaterial2::GetMaterial(D3DMATERIAL* material)
{
    if (!material || material->dwSize != sizeof(D3DMATERIAL)) {
        return DDERR_INVALIDPARAMS;
    }
    *material = material_;
    return D3D_OK;
}

HRESULT IDirect3DMaterial2::GetHandle(IDirect3DDevice2* device, D3DMATERIALHANDLE* out)
{
    if (!device || !out) {
        return DDERR_INVALIDPARAMS;
    }
    // A handle is assigned on the first call and reused afterwards, so every device gets the same
    // handle. The device is checked only for null.
    if (!handle_) {
        handle_ = host::NextHandle();
    }
    *out = handle_;
    return D3D_OK;
}

ULONG IDirect3DLight::AddRef()
{
    return ++refs_;
}

ULONG IDirect3DLight::Release()
{
    ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT IDirect3DLight::SetLight(D3DLIGHT2* light)
{
    if (!light || light->dwSize != sizeof(D3DLIGHT2)) {
        return DDERR_INVALIDPARAMS;
    }
    light_ = *light;
    return D3D_OK;
}

HRESULT IDirect3DLight::GetLight(D3DLIGHT2* light)
{
    if (!light || light->dwSize != sizeof(D3DLIGHT2)) {
        return DDERR_INVALIDPARAMS;
    }
    *light = light_;
    return D3D_OK;
}

ULONG IDirect3DViewport2::AddRef()
{
    return ++refs_;
}

ULONG IDirect3DViewport2::Release()
{
    ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT IDirect3DViewport2::SetViewport2(D3DVIEWPORT2* data)
{
    if (!data || data->dwSize != sizeof(D3DVIEWPORT2)) {
        return DDERR_INVALIDPARAMS;
    }
    // A viewport must be attached with AddViewport first. Its data is then stored and, if the
    // device has a recorder, recorded.
    if (!device_) {
        return D3DERR_VIEWPORTHASNODEVICE;
    }
    data_ = *data;
    dataSet_ = true;
    D3DRecordedCall call(D3DRecordedCall::Kind::Viewport);
    call.viewport = *data;
    device_->Record(std::move(call));
    return D3D_OK;
}

HRESULT IDirect3DViewport2::GetViewport2(D3DVIEWPORT2* data)
{
    if (!data || data->dwSize != sizeof(D3DVIEWPORT2)) {
        return DDERR_INVALIDPARAMS;
    }
    // Fails until SetViewport2 has succeeded once.
    if (!dataSet_) {
        return D3DERR_VIEWPORTDATANOTSET;
    }
    *data = data_;
    return D3D_OK;
}

HRESULT IDirect3DViewport2::SetBackground(D3DMATERIALHANDLE material)
{
    // The handle is stored as given, with no check that it names a material.
    background_ = material;
    return D3D_OK;
}

ULONG IDirect3DDevice2::AddRef()
{
    return state_->AddRef();
}

ULONG IDirect3DDevice2::Release()
{
    return state_->Release();
}

HRESULT IDirect3DDevice2::GetCaps(D3DDEVICEDESC* hardware, D3DDEVICEDESC* software)
{
    // Both descriptions must be present and correctly sized before either is written.
    for (D3DDEVICEDESC* desc : {hardware, software}) {
        if (!desc || desc->dwSize != sizeof(D3DDEVICEDESC)) {
            return DDERR_INVALIDPARAMS;
        }
    }
    if (state_->gl) {
        host::OpenGlDescriptions(*hardware, *software);
        return D3D_OK;
    }
    *hardware = host::DeviceDescription();
    *software = host::DeviceDescription();
    return D3D_OK;
}

HRESULT IDirect3DDevice2::EnumTextureFormats(LPD3DENUMTEXTUREFORMATSCALLBACK callback, void* context)
{
    if (!callback) {
        return DDERR_INVALIDPARAMS;
    }
    for (const DDPIXELFORMAT& format : {host::Format565(), host::Format1555(), host::Format4444()}) {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(DDSURFACEDESC);
        desc.dwFlags = DDSD_CAPS | DDSD_PIXELFORMAT;
        desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        desc.ddpfPixelFormat = format;
        // The three texture formats are offered in this order; a cancel stops the list, but the
        // call still succeeds.
        if (callback(&desc, context) == D3DENUMRET_CANCEL) {
            break;
        }
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice2::AddViewport(IDirect3DViewport2* viewport)
{
    // A viewport can belong to only one device at a time. The device takes a reference, which
    // DeleteViewport or the destructor gives back.
    if (!viewport || viewport->device_) {
        return DDERR_INVALIDPARAMS;
    }
    viewport->AddRef();
    viewport->device_ = state_;
    state_->viewports.push_back(viewport);
    return D3D_OK;
}

HRESULT IDirect3DDevice2::DeleteViewport(IDirect3DViewport2* viewport)
{
    auto& list = state_->viewports;
    auto it = std::find(list.begin(), list.end(), viewport);
    if (!viewport || it == list.end()) {
        return DDERR_INVALIDPARAMS;
    }
    list.erase(it);
    // The current pointer holds no reference of its own, so it is cleared before the list's
    // reference is dropped.
    if (state_->current == viewport) {
        state_->current = nullptr;
    }
    viewport->device_ = nullptr;
    viewport->Release();
    return D3D_OK;
}

HRESULT IDirect3DDevice2::SetCurrentViewport(IDirect3DViewport2* viewport)
{
    // Only a viewport already added to this device can be current.
    if (!viewport || viewport->device_ != state_) {
        return DDERR_INVALIDPARAMS;
    }
    state_->current = viewport;
    return D3D_OK;
}

HRESULT IDirect3DDevice2::GetCurrentViewport(IDirect3DViewport2** out)
{
    if (!out) {
        return DDERR_INVALIDPARAMS;
    }
    *out = state_->current;
    if (!*out) {
        return D3DERR_INVALIDCURRENTVIEWPORT;
    }
    (*out)->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice2::GetRenderTarget(IDirectDrawSurface** out)
{
    if (!out) {
        return DDERR_INVALIDPARAMS;
    }
    // The caller gets a new reference to the target and must release it.
    state_->target->AddRef();
    *out = &state_->target->iface;
    return D3D_OK;
}

HRESULT IDirect3DDevice2::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // Index 0 and anything past the table are refused.
    if (state == 0 || state >= host::kRenderStateCount) {
        return DDERR_INVALIDPARAMS;
    }
    state_->renderStates[state] = value;
    // Writing index 3 also sets U and V, so SetRenderState(3, D3DTADDRESS_CLAMP) leaves both
    // clamped. Writing U or V alone does not change index 3. The call is recorded with index 3 as
    // given.
    if (state == host::kTextureAddressState) {
        state_->renderStates[D3DRENDERSTATE_TEXTUREADDRESSU] = value;
        state_->renderStates[D3DRENDERSTATE_TEXTUREADDRESSV] = value;
    }
    D3DRecordedCall call(D3DRecordedCall::Kind::RenderState);
    call.state = state;
    call.value = value;
    state_->Record(std::move(call));
    return D3D_OK;
}

HRESULT IDirect3DDevice2::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state == 0 || state >= host::kRenderStateCount) {
        return DDERR_INVALIDPARAMS;
    }
    *value = state_->renderStates[state];
    return D3D_OK;
}

HRESULT IDirect3DDevice2::SetLightState(D3DLIGHTSTATETYPE state, DWORD value)
{
    if (state == 0 || state >= host::kLightStateCount) {
        return DDERR_INVALIDPARAMS;
    }
    state_->lightStates[state] = value;
    D3DRecordedCall call(D3DRecordedCall::Kind::LightState);
    call.state = state;
    call.value = value;
    state_->Record(std::move(call));
    return D3D_OK;
}

HRESULT IDirect3DDevice2::GetLightState(D3DLIGHTSTATETYPE state, DWORD* value)
{
    if (!value || state == 0 || state >= host::kLightStateCount) {
        return DDERR_INVALIDPARAMS;
    }
    *value = state_->lightStates[state];
    return D3D_OK;
}

HRESULT IDirect3DDevice2::BeginScene()
{
    // The forced failure is checked first, so a failed BeginScene leaves the scene state as it
    // was.
    if (HRESULT hr = host::TakeInjectedFailure(host::FaultPoint::BeginScene)) {
        return hr;
    }
    if (state_->inScene) {
        return D3DERR_SCENE_IN_SCENE;
    }
    if (state_->target->lost) {
        return DDERR_SURFACELOST;
    }
    state_->inScene = true;
    state_->Record(D3DRecordedCall(D3DRecordedCall::Kind::BeginScene));
    return D3D_OK;
}

HRESULT IDirect3DDevice2::EndScene()
{
    if (HRESULT hr = host::TakeInjectedFailure(host::FaultPoint::EndScene)) {
        return hr;
    }
    if (!state_->inScene) {
        return D3DERR_SCENE_NOT_IN_SCENE;
    }
    state_->inScene = false;
    // Completes queued triangles before the end is recorded.
    host::raster::FinishQueued();
    state_->Record(D3DRecordedCall(D3DRecordedCall::Kind::EndScene));
    return D3D_OK;
}

HRESULT IDirect3DDevice2::DrawPrimitive(D3DPRIMITIVETYPE type, D3DVERTEXTYPE vertexType, void* vertices,
                                        DWORD count, DWORD flags)
{
    // A null buffer is allowed only with a count of 0.
    if (!vertices && count) {
        return DDERR_INVALIDPARAMS;
    }
    // Only triangle lists of transformed and lit vertices are drawn; every other primitive or
    // vertex type is refused.
    if (type != D3DPT_TRIANGLELIST) {
        return D3DERR_INVALIDPRIMITIVETYPE;
    }
    if (vertexType != D3DVT_TLVERTEX) {
        return D3DERR_INVALIDVERTEXTYPE;
    }
    if (HRESULT hr = host::TakeInjectedFailure(host::FaultPoint::DrawPrimitive)) {
        return hr;
    }
    if (!state_->inScene) {
        return D3DERR_SCENE_NOT_IN_SCENE;
    }
    SurfaceState& target = *state_->target;
    if (target.lost) {
        return DDERR_SURFACELOST;
    }
    if (target.locked) {
        return DDERR_SURFACEBUSY;
    }
    const auto* tl = static_cast<const D3DTLVERTEX*>(vertices);
    if (state_->recorder) {
        D3DRecordedCall call(D3DRecordedCall::Kind::DrawPrimitive);
        call.primitive = type;
        call.vertexType = vertexType;
        call.flags = flags;
        // The recorder keeps its own copy of the vertices. When drawPixels is off, the call is
        // recorded and nothing is drawn.
        call.vertices.assign(tl, tl + count);
        state_->Record(std::move(call));
        if (!state_->recorder->drawPixels) {
            return D3D_OK;
        }
    }
    // For example, with firstDrawnFrame 5, calls return without drawing while FramesPresented() is
    // 0 to 3, and drawing starts once 4 frames have been shown. A value of 0 or 1 never skips.
    if (state_->trianglesUndrawn || (state_->firstDrawnFrame > 1 &&
                                     host::ThePresenter().FramesPresented() + 1 < state_->firstDrawnFrame)) {
        return D3D_OK;
    }
    return state_->Draw(tl, count);
}

void IDirect3DDevice2::SetRecorder(D3DDeviceRecorder* recorder)
{
    // A null recorder stops recording; the device never deletes the recorder.
    state_->recorder = recorder;
}
