// The scene render: what a frame does and in which order, the retrace clock,
// and a textured frame through the whole path from the game's lists to the
// presented picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "console/os/os_services.h"
#include "driver_fixture.h"
#include "frontend/save_file.h"
#include "host/millisecond_clock.h"
#include "host/presenter.h"
#include "host/win32_user.h"
#include "pc/main_globals.h"
#include "pc/scene_services.h"
#include "render/d3d_scene.h"
#include "render/d3d_window.h"
#include "render/scene_lists.h"
#include "sound/cd_audio.h"
#include "tests/render/gbi_rig.h"

namespace {

using gbi::InRam;
using gbi::List;
using gbi::Rgb565;
using gbi::V;

// The working directory of a test, where the save file goes.
class ScratchDirectory {
public:
    ScratchDirectory()
        : path_(std::filesystem::temp_directory_path() / ("quarnel_scene_" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(path_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDirectory()
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }

private:
    std::filesystem::path path_, previous_;
};

class D3DSceneTest : public WindowedDeviceTest {
protected:
    void SetUp() override
    {
        console::RamInit();
        OpenWindow("SceneTest", DefWindowProcA);
        InitFogRamp();
        InstallSceneServices();
        ASSERT_EQ(object_->Create(window_, nullptr, 0, 0, 0, 0, nullptr, true), S_OK);
        scene_ = std::make_unique<D3DScene>();
        ASSERT_EQ(object_->AttachScene(scene_.get()), S_OK);
    }

    void TearDown() override
    {
        ReleaseAllTextures();
        g_TextureCache[0].texture.Release();
        if (object_ && object_->device3D)
            object_->device3D->SetRecorder(nullptr);
        g_OneShotDisplayList = nullptr;
        WindowedDeviceTest::TearDown();
    }

    // Fills the back buffer, where the next frame is drawn.
    void FillBackBuffer(uint16_t colour)
    {
        DDBLTFX fx{sizeof(DDBLTFX), colour};
        ASSERT_EQ(object_->backBuffer->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx),
                  DD_OK);
    }
};

TEST(D3DScene, WithoutAWindowNothingIsHandled)
{
    D3DScene scene;
    g_ReleaseTexturesRequest = 1;
    g_redopalette = 0x00120000;
    GbiCommand list[1] = {};
    g_OneShotDisplayList = list;
    const float ticks = g_RetraceTicks;
    EXPECT_EQ(scene.Render(), APPERR_NOT_INITIALIZED);
    EXPECT_EQ(scene.Init(nullptr), APPERR_INVALIDPARAMS);
    EXPECT_EQ(scene.Attach(), APPERR_NOT_INITIALIZED);
    EXPECT_EQ(g_ReleaseTexturesRequest, 1u);
    EXPECT_EQ(g_redopalette, 0x00120000u);
    EXPECT_EQ(g_OneShotDisplayList, list);
    EXPECT_EQ(g_RetraceTicks, ticks);
    g_OneShotDisplayList = nullptr;
}

// What the save parser saw, and how far the device calls had got by then.
struct ParserRecord {
    std::string bytes;
    size_t callsBefore = 0;
    int calls = 0;
};
ParserRecord g_parsed;
D3DDeviceRecorder* g_recorder;

uint32_t RecordingParser(const uint8_t* data, uint32_t length)
{
    g_parsed.bytes.assign(reinterpret_cast<const char*>(data), length);
    g_parsed.callsBefore = g_recorder->calls.size();
    ++g_parsed.calls;
    return 1;
}

size_t IndexOf(const D3DDeviceRecorder& recorder, D3DRecordedCall::Kind kind, DWORD state = 0)
{
    for (size_t i = 0; i < recorder.calls.size(); ++i) {
        const D3DRecordedCall& c = recorder.calls[i];
        if (c.kind == kind && (kind != D3DRecordedCall::Kind::RenderState || c.state == state))
            return i;
    }
    return recorder.calls.size();
}

TEST_F(D3DSceneTest, AFrameHandlesItsRequestsAndListsInOrder)
{
    ScratchDirectory scratch;
    // The first frame makes the bitmap material (absent here) in slot 0.
    ASSERT_EQ(object_->DrawFrame(), S_OK);
    EXPECT_EQ(g_NewTextureSlot, 1u);
    EXPECT_EQ(g_TextureCache[0].handle, 0u);

    const uint8_t texels[16] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    const console::Addr texelAddress = InRam(texels, 16);
    const GbiCommand select = dl::SetTexture(texelAddress, 4, 4, 1, 1);
    ASSERT_EQ(MakeMatN64(4, 4, 1, 1, kTlutNone, texelAddress, 0, 0), 1u);
    const uint32_t oldHandle = g_TextureCache[1].handle;

    D3DDeviceRecorder recorder;
    recorder.drawPixels = false;
    g_recorder = &recorder;
    object_->device3D->SetRecorder(&recorder);

    g_ReleaseTexturesRequest = 1;
    std::memcpy(g_SaveImage, "SAVE", 4);
    g_SaveSize = 4;
    g_PendingSave = g_SaveImage;
    static uint8_t loaded[kSaveImageSize];
    g_PendingSaveLoad = loaded;
    g_SaveLoadParser = RecordingParser;
    g_redopalette = 1;  // not a palette: neither handled nor cleared
    CdTrackRequest = 3;
    g_CdVolumeRequest = 0x1234;
    g_DisplayListStats.triangles = 99;

    List oneShot;
    oneShot.Preset(kPresetZWrite, 0).Cmd(select).End();
    List frame;
    frame.Scene().Vertices({V(-10, -10, 0), V(10, -10, 0), V(0, 10, 0)}).Tri1(0, 1, 2).End();
    g_OneShotDisplayList = const_cast<GbiCommand*>(oneShot.get());
    g_FrameDisplayList = const_cast<GbiCommand*>(frame.get());
    const long presented = host::ThePresenter().FramesPresented();
    ASSERT_EQ(object_->DrawFrame(), S_OK);

    // Requests first: the release before the one-shot list built the texture
    // again; the save was written before the load read it back.
    EXPECT_EQ(g_ReleaseTexturesRequest, 0u);
    EXPECT_TRUE(g_TextureCache[1].used);
    EXPECT_NE(g_TextureCache[1].handle, oldHandle);
    EXPECT_EQ(g_parsed.calls, 1);
    EXPECT_EQ(g_parsed.bytes, "SAVE");
    EXPECT_EQ(g_PendingSave, nullptr);
    EXPECT_EQ(g_PendingSaveLoad, nullptr);
    EXPECT_EQ(g_redopalette, 1u);

    // The one-shot list before the scene, the frame list inside it.
    const size_t zWrite = IndexOf(recorder, D3DRecordedCall::Kind::RenderState, D3DRENDERSTATE_ZWRITEENABLE);
    const size_t begin = IndexOf(recorder, D3DRecordedCall::Kind::BeginScene);
    const size_t draw = IndexOf(recorder, D3DRecordedCall::Kind::DrawPrimitive);
    const size_t end = IndexOf(recorder, D3DRecordedCall::Kind::EndScene);
    EXPECT_LE(g_parsed.callsBefore, zWrite);
    EXPECT_LT(zWrite, begin);
    EXPECT_LT(begin, draw);
    EXPECT_LT(draw, end);
    EXPECT_LT(end, recorder.calls.size());
    EXPECT_EQ(g_DisplayListStats.triangles, 1u);
    EXPECT_EQ(g_OneShotDisplayList, nullptr);

    // The CD step took its requests, and the window presented the frame and
    // cleared the pointer.
    EXPECT_EQ(CdTrackRequest, 0);
    EXPECT_EQ(g_CdVolumeRequest, -1);
    EXPECT_EQ(g_CdVolume, 0x1234);
    EXPECT_EQ(g_FrameDisplayList, nullptr);
    EXPECT_EQ(host::ThePresenter().FramesPresented(), presented + 1);

    // The material is made once per process.
    ASSERT_EQ(object_->DrawFrame(), S_OK);
    EXPECT_EQ(g_NewTextureSlot, 1u);
    g_SaveLoadParser = nullptr;
}

TEST_F(D3DSceneTest, ThePaletteRedoRequestReleasesByPaletteAndByTexels)
{
    g_D3DDevice = object_->device3D;
    const uint8_t texels[16] = {};
    const console::Addr a = InRam(texels, 16), b = InRam(texels, 16), c = InRam(texels, 16);
    const uint32_t palette = 0x00150000, otherPalette = 0x00160000;
    g_TlutAddress = palette;
    ASSERT_EQ(MakeMatN64(4, 4, 1, 1, kTlutNone, a, 0, 0), 1u);  // slot 1, made under the palette
    g_TlutAddress = otherPalette;
    ASSERT_EQ(MakeMatN64(4, 4, 1, 1, kTlutNone, b, 0, 0), 1u);  // slot 2
    ASSERT_EQ(MakeMatN64(4, 4, 1, 1, kTlutNone, c, 0, 0), 1u);  // slot 3

    g_redopalette = palette;
    ASSERT_EQ(object_->DrawFrame(), S_OK);
    EXPECT_EQ(g_redopalette, 0u);
    EXPECT_FALSE(g_TextureCache[1].used);
    EXPECT_TRUE(g_TextureCache[2].used && g_TextureCache[3].used);

    g_redopalette = b;  // texels rewritten in place
    ASSERT_EQ(object_->DrawFrame(), S_OK);
    EXPECT_FALSE(g_TextureCache[2].used);
    EXPECT_TRUE(g_TextureCache[3].used);
}

// Texels rewritten in place every frame (the flames' heat): all those asked
// for since the last frame are converted again at the next one, however many
// up to the limit; the others keep their textures, and the requests end with
// the frame.
TEST_F(D3DSceneTest, EveryTexelsAskedForSinceTheLastFrameIsConvertedAgain)
{
    g_D3DDevice = object_->device3D;
    const uint8_t texels[16] = {};
    std::vector<console::Addr> made;
    for (int i = 0; i < kTexelsRedoRequests + 2; ++i) {
        made.push_back(InRam(texels, 16));
        ASSERT_EQ(MakeMatN64(4, 4, 1, 1, kTlutNone, made.back(), 0, 0), 1u);  // slot i + 1
    }
    for (int i = 0; i <= kTexelsRedoRequests; ++i)
        RequestTexelsRedo(made[static_cast<size_t>(i)]);
    RequestTexelsRedo(made[0]);  // asked for twice, counted once
    ASSERT_EQ(object_->DrawFrame(), S_OK);
    for (int i = 0; i < kTexelsRedoRequests; ++i)
        EXPECT_FALSE(g_TextureCache[i + 1].used) << "asked for: slot " << i + 1;
    EXPECT_TRUE(g_TextureCache[kTexelsRedoRequests + 1].used) << "beyond the limit";
    EXPECT_TRUE(g_TextureCache[kTexelsRedoRequests + 2].used) << "not asked for";

    ASSERT_EQ(MakeMatN64(4, 4, 1, 1, kTlutNone, made[0], 0, 0), 1u);
    ASSERT_EQ(object_->DrawFrame(), S_OK);
    EXPECT_TRUE(g_TextureCache[g_NewTextureSlot].used) << "a request outlived its frame";
}

TEST_F(D3DSceneTest, EachNewDeviceGetsItsFixedStatesTextureFormatAndAFreshStateCache)
{
    EXPECT_EQ(g_TexturePixelLayout.greenMax, 63u);  // chosen when the device was made
    ASSERT_EQ(object_->DrawFrame(), S_OK);
    SetRenderStateChecked(D3DRENDERSTATE_ZWRITEENABLE, 0);

    g_TexturePixelLayout = {};
    ASSERT_EQ(object_->FiniRender(), S_OK);
    ASSERT_EQ(object_->initrender(), S_OK);
    ASSERT_TRUE(object_->IsReady());
    EXPECT_EQ(g_TexturePixelLayout.redShift, 11u);
    EXPECT_EQ(g_TexturePixelLayout.greenWiden, 1u);
    IDirect3DDevice2* device = object_->device3D;
    const DWORD fixed[][2] = {
        {D3DRENDERSTATE_FOGENABLE, 1},
        {D3DRENDERSTATE_FOGCOLOR, 0xFF},
        {D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID},
        {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1},
        {D3DRENDERSTATE_ZENABLE, 1},
        {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
        {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR},
        {D3DRENDERSTATE_COLORKEYENABLE, 1},
    };
    for (const auto& s : fixed) {
        DWORD value = 0;
        device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s[0]), &value);
        EXPECT_EQ(value, s[1]) << "state " << s[0];
    }
    // The new device starts with Z writes on; the cache must not take the old
    // device's 0 for it.
    ASSERT_EQ(object_->DrawFrame(), S_OK);
    SetRenderStateChecked(D3DRENDERSTATE_ZWRITEENABLE, 0);
    DWORD zWrite = 1;
    device->GetRenderState(D3DRENDERSTATE_ZWRITEENABLE, &zWrite);
    EXPECT_EQ(zWrite, 0u);
}

TEST_F(D3DSceneTest, TheRetraceClockStartsAtTheFirstFrameAndStepsAreBounded)
{
    // A long uptime before the first frame owes nothing. (The clock's stamp
    // lives for the process; ctest gives each case a process of its own.)
    for (int i = 0; i < 200000; ++i)
        host::ClockPass();
    ASSERT_GT(timeGetTime(), 2900000u);
    g_RetraceTicks = 10.0f;
    ASSERT_EQ(object_->DrawFrame(), S_OK);
    EXPECT_FLOAT_EQ(g_RetraceTicks, 10.0f);

    struct Step {
        int passes;  // 15 ms each
        float added;
    };
    const Step steps[] = {
        {2, 1.0f},                                 // 30 ms: one unit
        {1, 0.5f},                                 // 15 ms
        {1000, static_cast<float>(250.0 / 30.0)},  // a 15 s stall pays back 250 ms
    };
    for (const Step& s : steps) {
        for (int i = 0; i < s.passes; ++i)
            host::ClockPass();
        const float before = g_RetraceTicks;
        ASSERT_EQ(object_->DrawFrame(), S_OK);
        EXPECT_NEAR(g_RetraceTicks - before, s.added, 1e-4f) << s.passes;
    }
    // A clock read lower than the stamp is a bounded step too, not 49 days.
    host::SetClockMode(host::ClockMode::Fixed);  // back to 0
    const float before = g_RetraceTicks;
    ASSERT_EQ(object_->DrawFrame(), S_OK);
    EXPECT_NEAR(g_RetraceTicks - before, 250.0 / 30.0, 1e-4);
    EXPECT_LT(g_RetraceTicks, 100.0f);
}

TEST_F(D3DSceneTest, ATexturedRectangleReachesThePresentedFrame)
{
    // 16 x 16 texels of 16 bits in four uniform quadrants: red, green / blue,
    // and a transparent one that shows what was there before.
    const uint16_t quadrant[4] = {0xF801, 0x07C1, 0x003F, 0x0000};
    std::vector<uint16_t> texels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            texels[static_cast<size_t>(y * 16 + x)] = quadrant[(y < 8 ? 0 : 2) + (x < 8 ? 0 : 1)];
    const console::Addr texelAddress = InRam(texels);
    const GbiCommand select = dl::SetTexture(texelAddress, 16, 16, 2, 2);

    // The one-shot list builds the texture before the scene; the frame list
    // finds it and draws it over design pixels 100..164 x 60..124, which is
    // display pixels 200..328 x 120..248: eight pixels a texel.
    List oneShot;
    oneShot.Cmd(dl::SetOtherModeH(kModeTlut, kTlutNone)).Cmd(select).End();
    List frame;
    frame.Scene().RenderMode(0).Cmd(select).Prim(0xFFFFFFFF).TexRect(100, 60, 164, 124, 0, 0, 0, 0).End();
    const uint16_t grey = Rgb565(96, 96, 96);
    FillBackBuffer(grey);
    g_OneShotDisplayList = const_cast<GbiCommand*>(oneShot.get());
    g_FrameDisplayList = const_cast<GbiCommand*>(frame.get());
    ASSERT_EQ(object_->DrawFrame(), S_OK);

    int used = 0;
    for (const TextureCacheSlot& slot : g_TextureCache)
        used += slot.used;
    EXPECT_EQ(used, 1);  // built once, found again by the frame list

    const host::Presenter& presenter = host::ThePresenter();
    ASSERT_EQ(presenter.LastWidth(), 640);
    ASSERT_EQ(presenter.LastHeight(), 480);
    const std::vector<uint16_t>& picture = presenter.LastFrame();
    const uint16_t colours[4] = {Rgb565(255, 0, 0), 62 << 5, Rgb565(0, 0, 255), grey};
    // Filtering blends neighbouring texels within a texel of a colour edge
    // (the wrap at the rectangle's sides and the quadrant seams); everything
    // else must be exact.
    auto nearEdge = [](int local) { return local < 8 || local >= 120 || (local >= 56 && local < 72); };
    int compared = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int lx = x - 200, ly = y - 120;
            const bool inside = lx >= 0 && lx < 128 && ly >= 0 && ly < 128;
            if (inside && (nearEdge(lx) || nearEdge(ly)))
                continue;
            const uint16_t want = inside ? colours[(ly < 64 ? 0 : 2) + (lx < 64 ? 0 : 1)] : grey;
            ASSERT_EQ(picture[static_cast<size_t>(y * 640 + x)], want) << x << ", " << y;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 640 * 480 - 128 * 128 + 4 * 48 * 48);
}

}  // namespace
