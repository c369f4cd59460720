// What the stand-in offers: drivers, display modes, devices, texture
// formats, interfaces and initial states; and the device recorder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "host/gl_device.h"
#include "host/presenter.h"
#include "tests/host/device_rig.h"

namespace {

using rig::DeviceRig;

TEST(Enumeration, ThePrimaryDisplayThenTheOpenGlDriverUnlessTurnedOff)
{
    // A null GUID stands for the primary display. Any other GUID is tagged by whether it matches
    // the OpenGL driver.
    auto callback = [](GUID* guid, char* description, char* name, void* context) -> BOOL {
        auto* drivers = static_cast<std::vector<std::string>*>(context);
        drivers->push_back(!guid ? "primary" : (*guid == GUID_OpenGlDriver ? "opengl" : "other"));
        return 1;
    };
    // OpenGlOffered is asked after each setenv. The expected list and the create result therefore
    // follow the same setting that enumeration sees.
    for (const char* setting : {"off", "on"}) {
        setenv("QUARNEL_OPENGL", setting, 1);
        std::vector<std::string> drivers;
        ASSERT_EQ(DirectDrawEnumerate(callback, &drivers), DD_OK);
        std::vector<std::string> expected = {"primary"};
        if (host::OpenGlOffered())
            expected.push_back("opengl");
        EXPECT_EQ(drivers, expected) << setting;
        IDirectDraw* dd = nullptr;
        GUID gl = GUID_OpenGlDriver;
        EXPECT_EQ(DirectDrawCreate(&gl, &dd), host::OpenGlOffered() ? DD_OK : DDERR_INVALIDDIRECTDRAWGUID);
        if (dd)
            dd->Release();
    }
    IDirectDraw* dd = nullptr;
    GUID other = IID_IDirect3DRGBDevice;
    // A Direct3D device GUID is no DirectDraw driver. The call must fail and leave the out pointer
    // null.
    EXPECT_EQ(DirectDrawCreate(&other, &dd), DDERR_INVALIDDIRECTDRAWGUID);
    EXPECT_EQ(dd, nullptr);
}

// Collects each enumerated mode as width and height. The callback also checks that every mode is
// 16-bit with refresh rate 0.
std::vector<std::pair<DWORD, DWORD>> ListModes(IDirectDraw* dd)
{
    std::vector<std::pair<DWORD, DWORD>> modes;
    auto callback = [](DDSURFACEDESC* desc, void* context) -> HRESULT {
        EXPECT_EQ(desc->dwSize, sizeof(DDSURFACEDESC));
        EXPECT_EQ(desc->ddpfPixelFormat.dwRGBBitCount, 16u);
        EXPECT_EQ(desc->dwRefreshRate, 0u);
        static_cast<std::vector<std::pair<DWORD, DWORD>>*>(context)->emplace_back(desc->dwWidth,
                                                                                  desc->dwHeight);
        return DDENUMRET_OK;
    };
    EXPECT_EQ(dd->EnumDisplayModes(0, nullptr, &modes, callback), DD_OK);
    return modes;
}

TEST(Enumeration, DisplayModesAreTheStandardSizesPlusTheAskedOne)
{
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd), DD_OK);
    std::vector<std::pair<DWORD, DWORD>> standard = {
        {640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1920, 1080}};
    for (const auto& mode : standard) {
        std::vector<std::pair<DWORD, DWORD>> modes = ListModes(dd);
        EXPECT_NE(std::find(modes.begin(), modes.end(), mode), modes.end()) << mode.first;
    }
    // Adding 720 x 400 twice, and a size that is already standard, must still list each size only
    // once.
    host::AddDisplayMode(720, 400);
    host::AddDisplayMode(720, 400);
    host::AddDisplayMode(640, 480);
    std::vector<std::pair<DWORD, DWORD>> modes = ListModes(dd);
    EXPECT_EQ(std::count(modes.begin(), modes.end(), std::pair<DWORD, DWORD>{720, 400}), 1);
    EXPECT_EQ(std::count(modes.begin(), modes.end(), std::pair<DWORD, DWORD>{640, 480}), 1);
    // The list stays ordered by pixel count. 720 x 400 = 288000 therefore sits between 640 x 480 =
    // 307200 and smaller sizes, not at the end.
    for (size_t i = 1; i < modes.size(); ++i) {
        EXPECT_LE(modes[i - 1].first * modes[i - 1].second, modes[i].first * modes[i].second);
    }

    IDirectDraw2* dd2 = nullptr;
    ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd2)), DD_OK);
    // Changing the mode needs exclusive full-screen cooperation. Handle 1 serves only as a
    // non-null window.
    EXPECT_EQ(dd2->SetDisplayMode(720, 400, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(dd2->SetCooperativeLevel(reinterpret_cast<HWND>(1), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_EQ(dd2->SetDisplayMode(720, 400, 16, 0, 0), DD_OK);
    // Only 16-bit modes are taken, whatever the size. The standard-VGA flag with 8 bits is refused
    // too.
    EXPECT_EQ(dd2->SetDisplayMode(720, 400, 32, 0, 0), DDERR_INVALIDMODE);
    EXPECT_EQ(dd2->SetDisplayMode(320, 200, 8, 0, DDSDM_STANDARDVGAMODE), DDERR_INVALIDMODE);

    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface* primary = nullptr;
    ASSERT_EQ(dd2->CreateSurface(&desc, &primary), DD_OK);
    // The primary surface takes the size of the mode just set. Its format carries no palette
    // flags.
    ASSERT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, 720u);
    EXPECT_EQ(desc.dwHeight, 400u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwFlags &
                  (DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 | DDPF_PALETTEINDEXED8),
              0u);
    primary->Release();
    dd2->Release();
    dd->Release();
}

TEST(Enumeration, OneDeviceTheRgbDeviceWithItsCapabilities)
{
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd), DD_OK);
    IDirect3D2* d3d = nullptr;
    ASSERT_EQ(dd->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&d3d)), DD_OK);
    struct Seen {
        std::vector<GUID> guids;
        D3DDEVICEDESC hardware{}, software{};
    } seen;
    auto callback = [](GUID* guid, char*, char* name, D3DDEVICEDESC* hw, D3DDEVICEDESC* sw, void* context) {
        auto* s = static_cast<Seen*>(context);
        s->guids.push_back(*guid);
        s->hardware = *hw;
        s->software = *sw;
        return D3DENUMRET_OK;
    };
    ASSERT_EQ(d3d->EnumDevices(callback, &seen), D3D_OK);
    // Exactly one device is enumerated. The callback keeps the last descriptions it saw, so the
    // check on both descriptions below covers that single device.
    ASSERT_EQ(seen.guids.size(), 1u);
    EXPECT_TRUE(seen.guids[0] == IID_IDirect3DRGBDevice);
    // The hardware and software descriptions must agree: 16-bit rendering, 32-bit depth, alpha
    // textures, and no power-of-two or square limit.
    for (const D3DDEVICEDESC& d : {seen.hardware, seen.software}) {
        EXPECT_EQ(d.dwSize, sizeof(D3DDEVICEDESC));
        EXPECT_EQ(d.dcmColorModel, D3DCOLOR_RGB);
        EXPECT_EQ(d.dwDeviceRenderBitDepth, DDBD_16);
        EXPECT_EQ(d.dwDeviceZBufferBitDepth, DDBD_32);
        DWORD caps = d.dpcTriCaps.dwTextureCaps;
        EXPECT_TRUE(caps & D3DPTEXTURECAPS_ALPHA);
        EXPECT_FALSE(caps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY));
    }
    d3d->Release();
    dd->Release();
}

TEST(Enumeration, TextureFormatsOfferOneOpaqueSixteenBitFormat)
{
    DeviceRig r;
    std::vector<DDPIXELFORMAT> formats;
    auto callback = [](DDSURFACEDESC* desc, void* context) -> HRESULT {
        static_cast<std::vector<DDPIXELFORMAT>*>(context)->push_back(desc->ddpfPixelFormat);
        return D3DENUMRET_OK;
    };
    ASSERT_EQ(r.device->EnumTextureFormats(callback, &formats), D3D_OK);
    // Three 16-bit RGB formats are offered. Exactly one has no alpha, and it must use the 5-6-5
    // masks.
    ASSERT_EQ(formats.size(), 3u);
    int opaque = 0;
    for (const DDPIXELFORMAT& f : formats) {
        EXPECT_EQ(f.dwRGBBitCount, 16u);
        EXPECT_TRUE(f.dwFlags & DDPF_RGB);
        if (!(f.dwFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA))) {
            ++opaque;
            EXPECT_EQ(f.dwRBitMask, 0xF800u);
            EXPECT_EQ(f.dwGBitMask, 0x07E0u);
            EXPECT_EQ(f.dwBBitMask, 0x001Fu);
        }
    }
    EXPECT_EQ(opaque, 1);
}

TEST(Enumeration, RenderStatesStartAtThePlatformDefaults)
{
    const std::pair<DWORD, DWORD> defaults[] = {
        {D3DRENDERSTATE_TEXTUREHANDLE, 0},
        {D3DRENDERSTATE_ZENABLE, 1},
        {D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID},
        {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRENDERSTATE_ZWRITEENABLE, 1},
        {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST},
        {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE},
        {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO},
        {D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE},
        {D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRENDERSTATE_ALPHABLENDENABLE, 0},
        {D3DRENDERSTATE_FOGENABLE, 0},
        {D3DRENDERSTATE_COLORKEYENABLE, 0},
        {D3DRENDERSTATE_TEXTUREADDRESSU, D3DTADDRESS_WRAP},
        {D3DRENDERSTATE_TEXTUREADDRESSV, D3DTADDRESS_WRAP},
    };
    // Each default is checked with and without a Z-buffer. Only ZENABLE is expected to change,
    // following whether the rig made one.
    for (bool withZ : {true, false}) {
        DeviceRig r(withZ);
        for (auto [state, value] : defaults) {
            // The 0xDEAD start makes a call that returns D3D_OK without writing the value fail the
            // comparison.
            DWORD got = 0xDEAD;
            ASSERT_EQ(r.device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &got), D3D_OK);
            EXPECT_EQ(got, state == D3DRENDERSTATE_ZENABLE ? DWORD{withZ} : value) << state;
        }
        DWORD culled = 0;
        ASSERT_EQ(r.device->GetRenderState(D3DRENDERSTATE_CULLMODE, &culled), D3D_OK);
        EXPECT_EQ(culled, D3DCULL_NONE);  // the rig's own choice over the default
        // Every state from 1 through 49 must be readable. State 0 and state 96 are rejected with
        // invalid parameters.
        for (DWORD n = 1; n < 50; ++n) {
            DWORD value;
            EXPECT_EQ(r.device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(n), &value), D3D_OK) << n;
        }
        DWORD value;
        EXPECT_EQ(r.device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(0), &value), DDERR_INVALIDPARAMS);
        EXPECT_EQ(r.device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(96), 1), DDERR_INVALIDPARAMS);
    }
}

TEST(Enumeration, DeviceNeedsASixteenBitThreeDimensionalTarget)
{
    DeviceRig r;
    IDirect3DDevice2* device = nullptr;
    // The MMX device GUID is refused.
    EXPECT_EQ(r.d3d->CreateDevice(IID_IDirect3DMMXDevice, r.back, &device), DDERR_INVALIDPARAMS);
    // The RGB device over the Z-buffer surface is refused by its caps. Neither failure may write a
    // device.
    EXPECT_EQ(r.d3d->CreateDevice(IID_IDirect3DRGBDevice, r.zbuffer, &device), DDERR_INVALIDCAPS);
    EXPECT_EQ(device, nullptr);
    IDirectDrawSurface* target = nullptr;
    // GetRenderTarget hands back the rig's back buffer with a reference, so it is released here.
    ASSERT_EQ(r.device->GetRenderTarget(&target), D3D_OK);
    EXPECT_EQ(target, r.back);
    target->Release();
}

TEST(Enumeration, DrawingNeedsAScene)
{
    DeviceRig r;
    D3DTLVERTEX v[3] = {rig::Vertex(0, 0), rig::Vertex(4, 0), rig::Vertex(0, 4)};
    EXPECT_EQ(r.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 3, 0),
              D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(r.device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(r.device->BeginScene(), D3D_OK);
    // Scenes do not nest. A second BeginScene is refused while the first stays open.
    EXPECT_EQ(r.device->BeginScene(), D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(r.device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(5), D3DVT_TLVERTEX, v, 3, 0),
              D3DERR_INVALIDPRIMITIVETYPE);
    EXPECT_EQ(r.device->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<D3DVERTEXTYPE>(1), v, 3, 0),
              D3DERR_INVALIDVERTEXTYPE);
    // The rejected primitive and vertex types leave the scene open, so EndScene still succeeds.
    EXPECT_EQ(r.device->EndScene(), D3D_OK);
}

TEST(Enumeration, RecorderSeesStatesViewportsAndVerticesInOrder)
{
    DeviceRig r;
    // The fill makes the final pixel check meaningful: a rasterised triangle would change the
    // colour from 0.
    r.Fill(0);
    D3DDeviceRecorder recorder;
    // With drawPixels off, calls are only recorded, so the back buffer keeps the fill.
    recorder.drawPixels = false;
    r.device->SetRecorder(&recorder);
    r.State(D3DRENDERSTATE_FOGCOLOR, 0x123456);
    ASSERT_EQ(r.device->SetLightState(D3DLIGHTSTATE_FOGEND, 7), D3D_OK);
    r.SetViewport(1, 2, 30, 20);
    D3DTLVERTEX v[3] = {rig::Vertex(0, 0, 0.1f, 0xFF00FF00), rig::Vertex(10, 0), rig::Vertex(0, 10)};
    ASSERT_EQ(r.device->BeginScene(), D3D_OK);
    ASSERT_EQ(r.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 3, D3DDP_DONOTCLIP), D3D_OK);
    ASSERT_EQ(r.device->EndScene(), D3D_OK);
    r.device->SetRecorder(nullptr);
    // This state is set after the recorder is detached. The kinds check below proves it was not
    // seen, since it expects exactly six calls.
    r.State(D3DRENDERSTATE_FOGCOLOR, 0);

    using Kind = D3DRecordedCall::Kind;
    std::vector<Kind> kinds;
    for (const D3DRecordedCall& call : recorder.calls) {
        kinds.push_back(call.kind);
    }
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::RenderState, Kind::LightState, Kind::Viewport, Kind::BeginScene,
                                        Kind::DrawPrimitive, Kind::EndScene}));
    EXPECT_EQ(recorder.calls[0].state, D3DRENDERSTATE_FOGCOLOR);
    EXPECT_EQ(recorder.calls[0].value, 0x123456u);
    EXPECT_EQ(recorder.calls[1].value, 7u);
    EXPECT_EQ(recorder.calls[2].viewport.dwWidth, 30u);
    // Of lists the recorded calls of one kind in order. at(0) is the only draw.
    const D3DRecordedCall* draw = recorder.Of(Kind::DrawPrimitive).at(0);
    EXPECT_EQ(draw->flags, D3DDP_DONOTCLIP);
    ASSERT_EQ(draw->vertices.size(), 3u);
    EXPECT_FLOAT_EQ(draw->vertices[0].sz, 0.1f);
    EXPECT_EQ(draw->vertices[0].color, 0xFF00FF00u);
    EXPECT_EQ(r.Pixel(2, 3), 0);  // recorded, not drawn
}

// The test hooks for runs that read no pixels, or only those of late
// frames: a device made under them takes triangles as drawn, the recorder
// still sees them, and the target keeps its pixels and depths; one told to
// draw from the next frame on paints once the frame before has been shown,
// and one made without them (or with a setting that means nothing) paints.
TEST(Enumeration, UnderTheNoPixelsHooksTrianglesAreTakenButNotDrawn)
{
    const std::vector<D3DTLVERTEX> quad = rig::Quad(0, 0, 64, 48, 0.5f, 0xFFFFFFFF);
    // A blank 2 x 2 frame, presented only so that the presenter's frame count advances between
    // draws.
    static const uint16_t kShown[4] = {};
    const struct {
        const char* name;
        const char* value;  // null: the frame after the one being drawn
        bool drawn, drawnNextFrame;
    } cases[] = {{"QUARNEL_TEST_NO_PIXELS", "1", false, false},
                 {"QUARNEL_TEST_NO_PIXELS", "0", true, true},
                 {"QUARNEL_TEST_PIXELS_FROM", nullptr, false, true},
                 {"QUARNEL_TEST_PIXELS_FROM", "soon", true, true}};
    for (const auto& c : cases) {
        // With no value, the case asks for the frame after the next present. With N frames
        // presented, N + 2 is not drawn at once, but is drawn after one more present.
        const std::string value =
            c.value ? c.value : std::to_string(host::ThePresenter().FramesPresented() + 2);
        const std::string where = std::string(c.name) + "=" + value;
        setenv(c.name, value.c_str(), 1);
        DeviceRig r;
        // The setting is read when the device is made. Unsetting it here keeps it from leaking
        // into later rigs while leaving this device's choice fixed.
        unsetenv(c.name);
        // Each case draws twice, once before and once after a present. This shows whether painting
        // starts on the next frame.
        for (bool drawn : {c.drawn, c.drawnNextFrame}) {
            r.Fill(0);
            r.FillDepth(1.0f);
            D3DDeviceRecorder recorder;
            r.device->SetRecorder(&recorder);
            r.Draw(quad);
            r.device->SetRecorder(nullptr);
            // The recorder sees the draw whether or not pixels are painted.
            EXPECT_EQ(recorder.Of(D3DRecordedCall::Kind::DrawPrimitive).size(), 1u) << where;
            EXPECT_EQ(r.Pixel(10, 10), drawn ? 0xFFFF : 0) << where;
            // The quad is white at depth 0.5. A painted draw changes both buffers from the fill
            // values, while a skipped one leaves 0 and 1.0.
            EXPECT_EQ(r.Depths()[10 * DeviceRig::kWidth + 10], drawn ? 0.5f : 1.0f) << where;
            host::ThePresenter().Present(kShown, 2, 2, 4);
        }
    }
}

TEST(Enumeration, MaterialsAndLightsKeepWhatTheyAreGiven)
{
    DeviceRig r;
    IDirect3DMaterial2* material = nullptr;
    ASSERT_EQ(r.d3d->CreateMaterial(&material), D3D_OK);
    D3DMATERIAL m{};
    m.dwSize = sizeof(m);
    m.diffuse = {1, 0.5f, 0, 1};
    m.dwRampSize = 16;
    ASSERT_EQ(material->SetMaterial(&m), D3D_OK);
    D3DMATERIALHANDLE handle = 0, again = 0;
    ASSERT_EQ(material->GetHandle(r.device, &handle), D3D_OK);
    ASSERT_EQ(material->GetHandle(r.device, &again), D3D_OK);
    EXPECT_NE(handle, 0u);
    // Asking twice for one device's handle gives the same nonzero handle, which the viewport then
    // accepts as its background.
    EXPECT_EQ(handle, again);
    EXPECT_EQ(r.viewport->SetBackground(handle), D3D_OK);
    D3DMATERIAL read{};
    read.dwSize = sizeof(read);
    ASSERT_EQ(material->GetMaterial(&read), D3D_OK);
    EXPECT_FLOAT_EQ(read.diffuse.g, 0.5f);
    material->Release();

    IDirect3DLight* light = nullptr;
    ASSERT_EQ(r.d3d->CreateLight(&light), D3D_OK);
    D3DLIGHT2 l{};
    l.dwSize = sizeof(l);
    l.dltType = D3DLIGHT_POINT;
    l.dwFlags = D3DLIGHT_ACTIVE;
    ASSERT_EQ(light->SetLight(&l), D3D_OK);
    D3DLIGHT2 lr{};
    lr.dwSize = sizeof(lr);
    ASSERT_EQ(light->GetLight(&lr), D3D_OK);
    EXPECT_EQ(lr.dltType, D3DLIGHT_POINT);
    light->Release();

    IDirect3DViewport2* loose = nullptr;
    ASSERT_EQ(r.d3d->CreateViewport(&loose), D3D_OK);
    D3DVIEWPORT2 vp{sizeof(D3DVIEWPORT2), 0, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    // A viewport never added to a device refuses to take its dimensions. The device also refuses
    // to make it current.
    EXPECT_EQ(loose->SetViewport2(&vp), D3DERR_VIEWPORTHASNODEVICE);
    EXPECT_EQ(r.device->SetCurrentViewport(loose), DDERR_INVALIDPARAMS);
    loose->Release();
}

}  // namespace
