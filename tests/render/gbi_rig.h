// Test set-up for the display-list interpreter: a Direct3D stand-in device
// at a chosen display size with the fixed states the scene render gives it,
// a recorder of its calls, and a builder of small lists in console RAM.
//
// The standard scene (Scene) maps design coordinates straight to the screen:
// an orthographic projection diag(1/160, 1/120, 1/256, 1) with the full-frame
// viewport puts design (x, y) at display (W/2 + x W/320, H/2 - y H/240), and
// z at screen depth (639.75 + z/256 x 127.75) / 1024.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "console/os/console_address.h"
#include "pc/main_globals.h"
#include "render/d3d_device.h"
#include "render/display_list.h"
#include "render/display_list_internal.h"
#include "render/gbi_builders.h"
#include "render/menu_scene_flag.h"
#include "render/texture_cache.h"
#include "tools/testdata/device_rig.h"

namespace gbi {

constexpr uint16_t Rgb565(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

// The key the interpreter gives a G_SETTEXTURE command under a TLUT mode and
// palette.
inline TextureKey CommandKey(GbiCommand select, uint32_t tlutMode = 0, uint32_t palette = 0)
{
    const uint32_t w0 = select.w0, texels = select.w1;
    uint32_t size = GbiTexSize::Get(w0), format = GbiTexFormat::Get(w0);
    if (tlutMode == 0 && size == 0 && format == 0)
        size = 3;
    return MakeTextureKey(GbiTexWidth::Get(w0), GbiTexHeight::Get(w0), format, size, tlutMode, texels,
                          GbiTexSMode::Get(w0), GbiTexTMode::Get(w0), palette);
}

// Copies records into console RAM and gives their console address.
template <typename T> console::Addr InRam(const T* records, size_t count = 1)
{
    void* p = console::RamReserve(sizeof(T) * count, 16, "test records");
    std::memcpy(p, records, sizeof(T) * count);
    return console::ToConsole(p);
}
template <typename T> console::Addr InRam(const std::vector<T>& records)
{
    return InRam(records.data(), records.size());
}

inline Mtx Diagonal(float x, float y, float z, float w)
{
    Mtx m{};
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    m.m[15] = w;
    return m;
}
inline Mtx Identity()
{
    return Diagonal(1, 1, 1, 1);
}
// x, y unchanged, w = z: depth in front of the eye becomes the clip w.
inline Mtx PerspectiveW()
{
    Mtx m{};
    m.m[0] = 1;
    m.m[5] = 1;
    m.m[10] = 1;
    m.m[11] = 1;
    return m;
}

inline Vtx V(int16_t x, int16_t y, int16_t z, uint32_t rgba = 0xFFFFFFFF, int16_t s = 0, int16_t t = 0)
{
    Vtx v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.s = s;
    v.t = t;
    v.rgba[0] = static_cast<uint8_t>(rgba >> 24);
    v.rgba[1] = static_cast<uint8_t>(rgba >> 16);
    v.rgba[2] = static_cast<uint8_t>(rgba >> 8);
    v.rgba[3] = static_cast<uint8_t>(rgba);
    return v;
}

// A list in console RAM, built command by command.
class List {
public:
    explicit List(size_t capacity = 96)
        : base_(static_cast<GbiCommand*>(console::RamReserve(capacity * sizeof(GbiCommand), 8, "test list"))),
          capacity_(capacity)
    {
    }

    List& Cmd(GbiCommand command)
    {
        EXPECT_LT(count_, capacity_);
        base_[count_++] = command;
        return *this;
    }
    // A command given by its words, for encodings a test pins on purpose.
    List& Cmd(uint32_t w0, uint32_t w1 = 0) { return Cmd(GbiCommand{w0, w1}); }

    const GbiCommand* get() const { return base_; }
    console::Addr addr() const { return console::ToConsole(base_); }

    List& End() { return Cmd(dl::End()); }
    List& Call(console::Addr list) { return Cmd(dl::Call(list)); }
    List& Matrix(const Mtx& m, uint32_t params) { return Cmd(dl::Matrix(InRam(&m), params)); }
    List& Pop() { return Cmd(dl::PopMatrix()); }
    List& Vertices(const std::vector<Vtx>& v, uint32_t first = 0)
    {
        return VerticesAt(InRam(v), static_cast<uint32_t>(v.size()), first);
    }
    List& VerticesAt(console::Addr address, uint32_t count, uint32_t first = 0)
    {
        return Cmd(dl::Vertices(address, count, first));
    }
    List& Tri1(uint32_t a, uint32_t b, uint32_t c) { return Cmd(dl::Tri1(a, b, c)); }
    List& Tri2(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f)
    {
        return Cmd(dl::Tri2(a, b, c, d, e, f));
    }
    List& Viewport(int16_t sx, int16_t sy, int16_t sz, int16_t tx, int16_t ty, int16_t tz)
    {
        const int16_t record[8] = {sx, sy, sz, 0, tx, ty, tz, 0};
        return Cmd(dl::MoveMem(kMoveMemViewport, InRam(record, 8)));
    }
    // Whole pixels of the 320 x 240 frame.
    List& Scissor(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
    {
        return Cmd(dl::SetScissor(x0 * 4, y0 * 4, x1 * 4, y1 * 4));
    }
    List& RenderMode(uint32_t mode) { return Cmd(dl::RenderMode(mode)); }
    List& SetGeometry(uint32_t bits) { return Cmd(dl::SetGeometryMode(bits)); }
    List& ClearGeometry(uint32_t bits) { return Cmd(dl::ClearGeometryMode(bits)); }
    List& Prim(uint32_t rgba) { return Cmd(dl::SetPrimColor(rgba)); }
    List& Env(uint32_t rgba) { return Cmd(dl::SetEnvColor(rgba)); }
    List& FogColour(uint32_t rgba) { return Cmd(dl::SetFogColor(rgba)); }
    List& Preset(uint32_t preset, uint32_t arg) { return Cmd(dl::RenderPreset(preset, arg)); }
    List& Segment(uint32_t segment, uint32_t base) { return Cmd(dl::Segment(segment, base)); }
    List& LightCount(uint32_t lights) { return Cmd(dl::NumLights(lights)); }
    // Upper-left (xl, yl) to lower-right (xh, yh) in whole pixels; s, t whole
    // texels; steps in 1/1024 texel per pixel.
    List& TexRect(uint32_t xl, uint32_t yl, uint32_t xh, uint32_t yh, uint32_t s, uint32_t t, uint32_t dsdx,
                  uint32_t dtdy)
    {
        Cmd(dl::TexRect(xl * 4, yl * 4, xh * 4, yh * 4));
        Cmd(dl::TexRectOrigin(s << 5, t << 5));
        return Cmd(dl::TexRectStep(dsdx, dtdy));
    }
    // Full-frame viewport and scissor, the orthographic projection, an
    // identity modelview, no geometry modes, opaque Z-buffered render mode.
    List& Scene()
    {
        Viewport(640, 480, 511, 640, 480, 511);
        Scissor(0, 0, 320, 240);
        Matrix(Diagonal(1.0f / 160, 1.0f / 120, 1.0f / 256, 1), kMtxProjection | kMtxLoad);
        Matrix(Identity(), kMtxLoad);
        ClearGeometry(0x001F3205);
        return RenderMode(0x30);
    }

private:
    GbiCommand* base_;
    size_t capacity_;
    size_t count_ = 0;
};

// The device, its surfaces and the globals the interpreter reads.
class Rig {
public:
    // With `openGl` the device is the OpenGL driver's: check OpenGlReady
    // first.
    explicit Rig(int width = 640, int height = 480, bool withDevice = true, bool openGl = false)
    {
        console::RamInit();
        ResetInterpreter();
        g_DisplayWidth = width;
        g_DisplayHeight = height;
        InitFogRamp();
        if (withDevice)
            Open(width, height, openGl);
    }

    ~Rig()
    {
        ReleaseTextures();
        g_D3DDevice = nullptr;
        g_D3DViewport = nullptr;
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    D3DDeviceRecorder recorder;

    // Runs a list inside a scene, recording the device calls.
    void Run(const List& list) { Run(list.get()); }
    void Run(const GbiCommand* list)
    {
        if (device_.device) {
            ASSERT_EQ(device_.device->BeginScene(), D3D_OK);
        }
        RunDisplayList(list);
        if (device_.device) {
            ASSERT_EQ(device_.device->EndScene(), D3D_OK);
        }
    }

    std::vector<const D3DRecordedCall*> Draws() const
    {
        return recorder.Of(D3DRecordedCall::Kind::DrawPrimitive);
    }
    std::vector<const D3DRecordedCall*> States() const
    {
        return recorder.Of(D3DRecordedCall::Kind::RenderState);
    }
    // Values the device was given for one render state, in order.
    std::vector<DWORD> StateValues(DWORD state) const
    {
        std::vector<DWORD> values;
        for (const D3DRecordedCall* c : States())
            if (c->state == state)
                values.push_back(c->value);
        return values;
    }
    DWORD Device(DWORD state) const
    {
        DWORD value = 0;
        device_.device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value);
        return value;
    }

    void Fill(uint16_t colour) { EXPECT_TRUE(device_.Fill(colour)); }
    void FillDepth(float z) { EXPECT_TRUE(device_.FillDepth(z)); }
    uint16_t Pixel(int x, int y) { return rig::Device::ReadAt<uint16_t>(device_.back, x, y); }
    float Depth(int x, int y) { return rig::Device::ReadAt<float>(device_.zbuffer, x, y); }
    // The whole back buffer, rows top to bottom.
    std::vector<uint16_t> Pixels() { return rig::Device::Read<uint16_t>(device_.back); }
    IDirect3DDevice2* device() const { return device_.device; }
    IDirectDrawSurface* zbuffer() const { return device_.zbuffer; }

private:
    // Textures the cache built (slot 0 included) give their surfaces back.
    static void ReleaseTextures()
    {
        for (TextureCacheSlot& slot : g_TextureCache)
            slot.texture.Release();
    }

    // Every case starts from the interpreter's start-up state.
    static void ResetInterpreter()
    {
        ReleaseTextures();
        g_Gbi = GbiState{};
        g_Geometry = GeometryState{};
        g_Presets = PresetState{};
        g_CurrentTexture = CurrentTexture{};
        g_PendingTlut = PendingTlut{};
        g_DisplayListStats = DisplayListStats{};
        g_DebugTintCounter = 0;
        g_MenuSceneFlag = 0;
        for (TextureCacheSlot& slot : g_TextureCache)
            slot = TextureCacheSlot{};
        ForgetRenderStateCache();
    }

    // The display-sized device with screen-pixel clip space.
    void Open(int width, int height, bool openGl)
    {
        ASSERT_STREQ(device_.Open({width, height, true, rig::ViewportSpace::Screen, openGl}), nullptr);
        IDirect3DDevice2* device = device_.device;
        // The fixed states the scene render gives the device.
        const DWORD fixed[][2] = {
            {D3DRENDERSTATE_FOGENABLE, 1},
            {D3DRENDERSTATE_FOGCOLOR, 0xFF},
            {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1},
            {D3DRENDERSTATE_SPECULARENABLE, 0},
            {D3DRENDERSTATE_ZENABLE, 1},
            {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
            {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR},
            {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR},
            {D3DRENDERSTATE_COLORKEYENABLE, 1},
        };
        for (const auto& s : fixed)
            ASSERT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s[0]), s[1]), D3D_OK);
        device->SetRecorder(&recorder);
        g_D3DDevice = device;
        g_D3DViewport = device_.viewport;
        Fill(0);
        FillDepth(1.0f);
    }

    rig::Device device_;
};

}  // namespace gbi
