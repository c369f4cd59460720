// The display-list interpreter on a frame of 5,000 lit, textured, fogged
// triangles in 50 sub-lists at 640 x 480: interpretation alone (no device:
// decoding, transform, clipping, projection, shading), rasterisation alone
// (the recorded device calls replayed) and the two together. Counters give
// triangles per second and the time per sub-list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/os/console_address.h"
#include "host/d3d.h"
#include "pc/main_globals.h"
#include "render/d3d_device.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "render/texture_cache.h"
#include "tools/testdata/device_rig.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSubLists = 50;
constexpr int kTrianglesPerSubList = 100;
constexpr int kTriangles = kSubLists * kTrianglesPerSubList;
constexpr int kGridColumns = 8;
constexpr int kGridRows = 4;
// The same address goes into the cache key in MakeTexture and into SetTexture in every sub-list,
// so the two agree.
constexpr uint32_t kTexelAddress = 0x00300000;

// Reserved from console RAM with 16-byte alignment, so Addr can turn these pointers into the
// console addresses the list commands carry.
template <typename T> T* Reserve(size_t count)
{
    return static_cast<T*>(console::RamReserve(sizeof(T) * count, 16, "display-list bench"));
}

console::Addr Addr(const void* p)
{
    return console::ToConsole(p);
}

class ListWriter {
public:
    // Fixed capacity with an abort on overflow: the block cannot grow or move, because Call
    // commands and the frame pointer keep its start address.
    explicit ListWriter(size_t capacity)
        : start_(Reserve<GbiCommand>(capacity)), next_(start_), end_(start_ + capacity)
    {
    }
    void Cmd(GbiCommand command)
    {
        if (next_ == end_)
            std::abort();
        *next_++ = command;
    }
    const GbiCommand* start() const { return start_; }

private:
    GbiCommand* start_;
    GbiCommand* next_;
    GbiCommand* end_;
};

// A scale on the diagonal, the translation in elements 12 to 14 and m[15] set to 1.
Mtx Matrix(float sx, float sy, float sz, float tx, float ty, float tz)
{
    Mtx m{};
    m.m[0] = sx;
    m.m[5] = sy;
    m.m[10] = sz;
    m.m[12] = tx;
    m.m[13] = ty;
    m.m[14] = tz;
    m.m[15] = 1;
    return m;
}

// The device, a 32 x 32 texture in cache slot 1 and the frame list.
class Frame {
public:
    // RAM is reset first, because OpenDevice and BuildList come after it and BuildList reserves
    // every command, vertex, light, viewport and matrix from that RAM.
    Frame()
    {
        console::RamInit();
        g_DisplayWidth = kWidth;
        g_DisplayHeight = kHeight;
        InitFogRamp();
        OpenDevice();
        BuildList();
    }

    // Clears the globals that point at the rig's device and viewport, which are destroyed with
    // this object.
    ~Frame()
    {
        g_D3DDevice = nullptr;
        g_D3DViewport = nullptr;
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    void Interpret() { RunDisplayList(list_); }

    // Depth is cleared before each frame, so each run draws against a cleared depth buffer rather
    // than the depth left by the previous run.
    void InterpretAndDraw()
    {
        ClearDepth();
        device_->BeginScene();
        RunDisplayList(list_);
        device_->EndScene();
    }

    // The device calls of one frame, for replaying without the interpreter.
    void Record()
    {
        recorder_.calls.clear();
        recorder_.drawPixels = false;
        // The recorder is attached for exactly one frame and then removed, so later frames are not
        // recorded.
        device_->SetRecorder(&recorder_);
        InterpretAndDraw();
        device_->SetRecorder(nullptr);
    }

    void Replay()
    {
        ClearDepth();
        device_->BeginScene();
        // Only render-state changes and primitive draws are replayed. Any other recorded kind is
        // skipped.
        for (D3DRecordedCall& call : recorder_.calls) {
            if (call.kind == D3DRecordedCall::Kind::RenderState)
                device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(call.state), call.value);
            else if (call.kind == D3DRecordedCall::Kind::DrawPrimitive)
                device_->DrawPrimitive(call.primitive, call.vertexType, call.vertices.data(),
                                       static_cast<DWORD>(call.vertices.size()), call.flags);
        }
        device_->EndScene();
    }

    // Detach leaves g_D3DDevice null for interpretation alone. Attach must follow, because all the
    // benchmarks share one Frame.
    void Detach() { g_D3DDevice = nullptr; }
    void Attach() { g_D3DDevice = device_; }

private:
    void OpenDevice()
    {
        // A failed open aborts, since benchmarks without a device would have nothing to time.
        if (const char* failure = rig_.Open({kWidth, kHeight, true, rig::ViewportSpace::Screen})) {
            std::fprintf(stderr, "display-list bench: %s failed\n", failure);
            std::abort();
        }
        device_ = rig_.device;
        // The scene render's fixed states.
        const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
            {D3DRENDERSTATE_FOGENABLE, 1},
            {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1},
            {D3DRENDERSTATE_ZENABLE, 1},
            {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
            {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR},
            {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR},
            {D3DRENDERSTATE_COLORKEYENABLE, 1},
        };
        for (auto [state, value] : states)
            device_->SetRenderState(state, value);
        g_D3DDevice = device_;
        g_D3DViewport = rig_.viewport;
        MakeTexture();
    }

    void MakeTexture()
    {
        std::vector<uint16_t> texels(32 * 32);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x)
                texels[y * 32 + x] = ((x ^ y) & 8) ? 0xFFFF : 0x8410;
        }
        TextureCacheSlot& slot = g_TextureCache[1];
        slot = {};
        slot.used = true;
        // A 32 x 32 texture: size and format fields 0 without a palette count
        // as size 3.
        slot.key = MakeTextureKey(32, 32, 0, 3, 0, kTexelAddress, 0, 0, 0);
        slot.handle = rig_.MakeTexture(32, 32, texels.data());
        slot.width = slot.height = 32;
        slot.inverseWidth = slot.inverseHeight = 1.0f / 32;
    }

    // 50 patches facing the eye in five rows at depths 150 to 1230 (fogged
    // more with distance), scaled with depth so that each covers about 128
    // x 41 pixels; each is a grid of 8 x 4 vertices loaded three times for
    // 100 triangles.
    void BuildList()
    {
        // One 8 x 4 grid shared by every sub-list, with vertices 20 units apart, texture
        // coordinates 256 apart and every normal along -z.
        Vtx* grid = Reserve<Vtx>(kGridColumns * kGridRows);
        for (int r = 0; r < kGridRows; ++r) {
            for (int c = 0; c < kGridColumns; ++c) {
                Vtx& v = grid[r * kGridColumns + c];
                v = {};
                v.x = static_cast<int16_t>(c * 20);
                v.y = static_cast<int16_t>(r * 20);
                v.z = 0;
                v.s = static_cast<int16_t>(c * 256);
                v.t = static_cast<int16_t>(r * 256);
                v.normal[0] = 0;
                v.normal[1] = 0;
                v.normal[2] = -127;
                v.normal[3] = static_cast<int8_t>(-1);
            }
        }
        auto* light = Reserve<uint8_t>(32);
        std::memset(light, 0, 32);
        // Light 0 is a colour, repeated, then direction bytes 40, 40 and -100. Light 1 holds only
        // a colour. The list loads them as lights 0 and 1 with NumLights(1).
        const uint8_t sun[16] = {200, 190, 170, 0, 200, 190, 170, 0, 40, 40, static_cast<uint8_t>(-100), 0};
        const uint8_t ambient[16] = {50, 50, 60, 0, 50, 50, 60, 0};
        std::memcpy(light, sun, 16);
        std::memcpy(light + 16, ambient, 16);
        auto* viewport = Reserve<int16_t>(8);
        const int16_t vp[8] = {640, 480, 511, 0, 640, 480, 511, 0};
        std::memcpy(viewport, vp, sizeof vp);
        // Projection at index 0, identity model-view at 1, then one matrix per sub-list at 2 + i.
        Mtx* matrices = Reserve<Mtx>(kSubLists + 2);
        Mtx projection{};
        projection.m[0] = 1;
        projection.m[5] = 1;
        projection.m[10] = 0.5f;
        projection.m[11] = 1;
        matrices[0] = projection;
        matrices[1] = Matrix(1, 1, 1, 0, 0, 0);

        // Capacity 64: the 12 setup commands, 50 calls and the end make 63.
        ListWriter frame(64);
        frame.Cmd(dl::MoveMem(kMoveMemViewport, Addr(viewport)));
        frame.Cmd(dl::SetScissor(0, 0, 320 * 4, 240 * 4));
        frame.Cmd(dl::Matrix(Addr(&matrices[0]), kMtxProjection | kMtxLoad));
        frame.Cmd(dl::Matrix(Addr(&matrices[1]), kMtxLoad));
        frame.Cmd(dl::ClearGeometryMode(0x001F3205));
        frame.Cmd(dl::SetGeometryMode(kGeomLighting | kGeomFog));
        frame.Cmd(dl::SetFogColor(0x406080FF));
        frame.Cmd(dl::RenderMode(0xC8000030));
        frame.Cmd(dl::NumLights(1));
        frame.Cmd(dl::MoveMem(MoveMemLight(0), Addr(light)));
        frame.Cmd(dl::MoveMem(MoveMemLight(1), Addr(light + 16)));
        frame.Cmd(dl::Texture(0x8000, 0x8000));
        for (int i = 0; i < kSubLists; ++i) {
            // i / 10 picks the row and i % 10 the column. Patch 23: z = 150 + 2 × 270 = 690, x =
            // (-1 + 0.6) × 690 = -276, y = (-0.9 + 0.72) × 690 = -124.2, scale = 690 / 350 ≈ 1.97.
            float z = 150.0f + static_cast<float>(i / 10) * 270.0f;
            float x = (-1.0f + 0.2f * static_cast<float>(i % 10)) * z;
            float y = (-0.9f + 0.36f * static_cast<float>(i / 10)) * z;
            float scale = z / 350.0f;
            matrices[2 + i] = Matrix(scale, scale, scale, x, y, z);
            // Capacity 64: push, texture, three vertex loads, 50 Tri2, pop and end make 57.
            ListWriter sub(64);
            sub.Cmd(dl::Matrix(Addr(&matrices[2 + i]), kMtxPush));
            sub.Cmd(dl::SetTexture(kTexelAddress, 32, 32));
            int remaining = kTrianglesPerSubList;
            while (remaining > 0) {
                sub.Cmd(dl::Vertices(Addr(grid), kGridColumns * kGridRows));
                // One load covers at most 7 × 3 cells × 2 = 42 triangles, so 100 triangles take
                // 42, 42 and 16.
                int triangles = std::min(remaining, (kGridColumns - 1) * (kGridRows - 1) * 2);
                AppendGrid(sub, triangles);
                remaining -= triangles;
            }
            sub.Cmd(dl::PopMatrix());
            sub.Cmd(dl::End());
            frame.Cmd(dl::Call(Addr(sub.start())));
        }
        frame.Cmd(dl::End());
        list_ = frame.start();
    }

    // `triangles` (even) triangles of the grid, two per G_TRI2.
    static void AppendGrid(ListWriter& list, int triangles)
    {
        int written = 0;
        // Cells are walked row by row, two triangles per cell sharing the edge b–d. For 16
        // triangles that is the seven cells of row 0 and the first cell of row 1.
        for (int r = 0; r + 1 < kGridRows && written < triangles; ++r) {
            for (int c = 0; c + 1 < kGridColumns && written < triangles; ++c) {
                uint32_t a = static_cast<uint32_t>(r * kGridColumns + c);
                uint32_t b = a + 1, d = a + kGridColumns, e = d + 1;
                list.Cmd(dl::Tri2(a, d, b, b, d, e));
                written += 2;
            }
        }
    }

    void ClearDepth() { rig_.FillDepth(1.0f); }

    rig::Device rig_;
    IDirect3DDevice2* device_ = nullptr;
    D3DDeviceRecorder recorder_;
    const GbiCommand* list_ = nullptr;
};

// One Frame serves all three benchmarks and is built on first use, so its setup stays out of the
// timed loops.
Frame& TheFrame()
{
    static Frame frame;
    return frame;
}

void Report(benchmark::State& state)
{
    // Iteration-invariant rates multiply by the iteration count and divide by time. kInvert turns
    // sub-lists per second into seconds per sub-list.
    state.counters["triangles/s"] =
        benchmark::Counter(kTriangles, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["s/sublist"] = benchmark::Counter(
        kSubLists, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DisplayListInterpret(benchmark::State& state)
{
    Frame& frame = TheFrame();
    frame.Detach();
    for (auto _ : state)
        frame.Interpret();
    frame.Attach();
    Report(state);
}
BENCHMARK(BM_DisplayListInterpret)->Unit(benchmark::kMillisecond);

void BM_DisplayListRasterise(benchmark::State& state)
{
    Frame& frame = TheFrame();
    // The calls are recorded once before timing. Each iteration replays the same calls, so the
    // interpreter's work stays out of the time.
    frame.Record();
    for (auto _ : state)
        frame.Replay();
    Report(state);
}
BENCHMARK(BM_DisplayListRasterise)->Unit(benchmark::kMillisecond);

void BM_DisplayListInterpretAndDraw(benchmark::State& state)
{
    Frame& frame = TheFrame();
    uint32_t drawn = 0;
    for (auto _ : state) {
        // Reset every frame, so drawn holds one frame's triangle count rather than a running
        // total.
        g_DisplayListStats.triangles = 0;
        frame.InterpretAndDraw();
        drawn = g_DisplayListStats.triangles;
    }
    Report(state);
    state.counters["triangles/list"] = drawn;
}
BENCHMARK(BM_DisplayListInterpretAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
