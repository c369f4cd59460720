// The software rasteriser filling the screen with textured, fogged,
// Z-tested triangles; items processed are pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/d3d.h"
#include "host/gl_device.h"
#include "host/raster.h"
#include "tools/testdata/device_rig.h"

#if QUARNEL_HAVE_GLES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#endif

namespace {

// The benchmark texture's texel at x, y (5-6-5): a checkerboard of white
// and varied colours, none of them the colour key 0.
uint16_t TexelAt(int x, int y)
{
    return static_cast<uint16_t>(((x ^ y) & 8) ? 0xFFFF : (x * 977 + y * 131) | 1);
}

// A device on a flip chain with a Z-buffer in the given display mode, with
// the render states the game's scenes use: bilinear, perspective-correct,
// colour-keyed textures, vertex fog, Z test and write.
class Scene {
public:
    Scene(int width, int height) : width_(width), height_(height)
    {
        if (const char* failure = rig_.Open({width, height, true, rig::ViewportSpace::Clip})) {
            std::fprintf(stderr, "raster bench: %s failed\n", failure);
            std::abort();
        }
        // Everything drawn is nearer than the cleared depth, and every pass
        // draws at the same depth, so each pass shades every pixel again.
        rig_.FillDepth(1.0f);
        device_ = rig_.device;

        std::vector<uint16_t> texels(64 * 64);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x)
                texels[y * 64 + x] = TexelAt(x, y);
        }
        const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
            {D3DRENDERSTATE_TEXTUREHANDLE, rig_.MakeTexture(64, 64, texels.data())},
            {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1},
            {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR},
            {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR},
            {D3DRENDERSTATE_COLORKEYENABLE, 1},
            {D3DRENDERSTATE_FOGENABLE, 1},
            {D3DRENDERSTATE_FOGCOLOR, 0x406080},
            {D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL},
            {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
        };
        for (auto [state, value] : states) {
            device_->SetRenderState(state, value);
        }
    }

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Triangles of `tile` pixels a side covering the screen; the depth
    // and 1/w fall from left to right like a floor seen at an angle.
    std::vector<D3DTLVERTEX> Tiles(int tile) const
    {
        std::vector<D3DTLVERTEX> v;
        auto corner = [this](int x, int y) {
            float t = static_cast<float>(x) / static_cast<float>(width_);
            float rhw = 1.0f - 0.75f * t;
            return D3DTLVERTEX{static_cast<float>(x),
                               static_cast<float>(y),
                               0.25f + 0.5f * t,
                               rhw,
                               0xFFFFFFFF,
                               static_cast<D3DCOLOR>(255 - static_cast<int>(t * 200)) << 24,
                               static_cast<float>(x) / 32.0f,
                               static_cast<float>(y) / 32.0f};
        };
        for (int y = 0; y < height_; y += tile) {
            for (int x = 0; x < width_; x += tile) {
                int x1 = std::min(x + tile, width_), y1 = std::min(y + tile, height_);
                D3DTLVERTEX a = corner(x, y), b = corner(x1, y), c = corner(x1, y1), d = corner(x, y1);
                v.insert(v.end(), {a, b, c, a, c, d});
            }
        }
        return v;
    }

    void Draw(std::vector<D3DTLVERTEX>& vertices)
    {
        device_->BeginScene();
        device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, vertices.data(),
                               static_cast<DWORD>(vertices.size()), D3DDP_DONOTCLIP);
        device_->EndScene();
    }

    int64_t Pixels() const { return int64_t{width_} * height_; }

    // The clear's states: untextured, opaque, Z always passing and written.
    void ClearState()
    {
        device_->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, 0);
        device_->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
    }

private:
    int width_, height_;
    rig::Device rig_;
    IDirect3DDevice2* device_ = nullptr;
};

// 0 threads: one per core the process may run on.
int ThreadsOf(int64_t arg)
{
    return arg > 0 ? static_cast<int>(arg) : host::raster::CoreCount();
}

// Arguments: width, height, tile size (the screen's width for two big
// triangles), drawing threads (0: one per core).
void BM_RasterFill(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<D3DTLVERTEX> vertices = scene.Tiles(static_cast<int>(state.range(2)));
    int before = host::raster::ThreadCount();
    host::raster::SetThreadCount(ThreadsOf(state.range(3)));
    for (auto _ : state) {
        scene.Draw(vertices);
    }
    host::raster::SetThreadCount(before);
    state.SetItemsProcessed(state.iterations() * scene.Pixels());
    state.counters["triangles"] = static_cast<double>(vertices.size() / 3);
}
BENCHMARK(BM_RasterFill)
    ->ArgNames({"width", "height", "tile", "threads"})
    ->ArgsProduct({{640}, {480}, {640, 16, 4}, {1, 0}})
    ->ArgsProduct({{1920}, {1080}, {1920, 16, 4}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

// The empty frame's clear: two screen-sized triangles of opaque black at
// one depth, fog on but at none, the Z-buffer written; items are pixels.
void BM_RasterClear(benchmark::State& state)
{
    int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    Scene scene(width, height);
    host::raster::SetThreadCount(ThreadsOf(state.range(2)));
    auto corner = [](int x, int y) {
        return D3DTLVERTEX{
            static_cast<float>(x), static_cast<float>(y), 0.99f, 0.9f, 0xFF000000, 0xFF000000, 0, 0};
    };
    std::vector<D3DTLVERTEX> vertices = {corner(0, 0),          corner(width, 0), corner(0, height),
                                         corner(width, height), corner(width, 0), corner(0, height)};
    scene.ClearState();
    for (auto _ : state) {
        scene.Draw(vertices);
    }
    state.SetItemsProcessed(state.iterations() * scene.Pixels());
}
BENCHMARK(BM_RasterClear)
    ->ArgNames({"width", "height", "threads"})
    ->ArgsProduct({{640}, {480}, {1, 0}})
    ->ArgsProduct({{1920}, {1080}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

#if QUARNEL_HAVE_GLES

// Mesa's software OpenGL (llvmpipe), headless through EGL without a
// surface, drawing the same triangles with the same states into a 5-6-5
// colour buffer and a 32-bit float depth buffer.
class GlScene {
public:
    GlScene(int width, int height, int threads) : width_(width), height_(height)
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
        auto getDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getDisplay) {
            return;
        }
        display_ = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
            display_ = EGL_NO_DISPLAY;
            return;
        }
        eglBindAPI(EGL_OPENGL_ES_API);
        // Without a surface there may be no configurations at all; a
        // context needs none.
        EGLConfig config = EGL_NO_CONFIG_KHR;
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        EGLint found = 0;
        if (!eglChooseConfig(display_, configAttribs, &config, 1, &found) || found < 1) {
            config = EGL_NO_CONFIG_KHR;
        }
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
        if (context_ == EGL_NO_CONTEXT ||
            !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            return;
        }
        renderer_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        ready_ = Build();
    }

    ~GlScene()
    {
        if (display_ != EGL_NO_DISPLAY) {
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (context_ != EGL_NO_CONTEXT) {
                eglDestroyContext(display_, context_);
            }
            eglTerminate(display_);
        }
    }

    GlScene(const GlScene&) = delete;
    GlScene& operator=(const GlScene&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Renderer() const { return renderer_; }

    void Draw(const std::vector<D3DTLVERTEX>& vertices)
    {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(D3DTLVERTEX)),
                     vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        glFinish();
    }

private:
    bool Build()
    {
        const char* vertexSource = R"(#version 300 es
layout(location = 0) in vec4 position;  // x, y in pixels, z, 1/w
layout(location = 1) in vec4 colour;    // blue, green, red, alpha
layout(location = 2) in vec4 specular;  // alpha: fog
layout(location = 3) in vec2 uv;
uniform vec2 screen;
out vec4 vColour;
out float vFog;
out vec2 vUv;
void main() {
    float w = 1.0 / position.w;
    vec2 ndc = vec2(position.x / screen.x * 2.0 - 1.0, 1.0 - position.y / screen.y * 2.0);
    gl_Position = vec4(ndc * w, (position.z * 2.0 - 1.0) * w, w);
    vColour = colour.bgra;
    vFog = specular.a;
    vUv = uv;
})";
        const char* fragmentSource = R"(#version 300 es
precision mediump float;
uniform sampler2D tex;
uniform vec3 fogColour;
in vec4 vColour;
in float vFog;
in vec2 vUv;
out vec4 fragment;
void main() {
    vec4 t = texture(tex, vUv);
    if (t.a < 0.5) discard;  // the colour key
    vec4 c = vColour * t;
    fragment = vec4(mix(fogColour, c.rgb, vFog), c.a);
})";
        std::string why;
        GLuint program = host::LinkGlProgram(vertexSource, fragmentSource, why);
        if (!program) {
            return false;
        }
        glUseProgram(program);
        glUniform2f(glGetUniformLocation(program, "screen"), static_cast<float>(width_),
                    static_cast<float>(height_));
        glUniform3f(glGetUniformLocation(program, "fogColour"), 0x40 / 255.0f, 0x60 / 255.0f, 0x80 / 255.0f);

        GLuint framebuffer, buffers[2];
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            return false;
        }
        glViewport(0, 0, width_, height_);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);

        std::vector<uint32_t> rgba(64 * 64);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                uint32_t t = TexelAt(x, y);
                uint32_t r = (t >> 11) * 255 / 31, g = ((t >> 5) & 63) * 255 / 63, b = (t & 31) * 255 / 31;
                rgba[static_cast<size_t>(y * 64 + x)] = r | g << 8 | b << 16 | 0xFF000000u;
            }
        }
        GLuint texture;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

        GLuint array, buffer;
        glGenVertexArrays(1, &array);
        glBindVertexArray(array);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        host::SetTlVertexLayout();
        return glGetError() == GL_NO_ERROR;
    }

    int width_, height_;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    std::string renderer_;
    bool ready_ = false;
};

// The least time of `rounds` runs of `draw`, in milliseconds: on a shared
// machine the least is the one least disturbed.
template <typename Draw> double LeastMs(int rounds, Draw draw)
{
    double least = 1e30;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        draw();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        least = std::min(least, took.count());
    }
    return least;
}

// The same frame through this rasteriser and through llvmpipe with the same
// thread count, alternating; counters: each one's least time and
// `ratio` = llvmpipe's time / ours (above 1: ours is faster).
void BM_RasterAgainstLlvmpipe(benchmark::State& state)
{
    int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    int threads = ThreadsOf(state.range(3));
    Scene scene(width, height);
    std::vector<D3DTLVERTEX> vertices = scene.Tiles(static_cast<int>(state.range(2)));
    GlScene gl(width, height, threads);
    if (!gl.Ready()) {
        state.SkipWithError("no OpenGL ES 3 context through EGL");
        return;
    }
    host::raster::SetThreadCount(threads);
    double ours = 1e30, theirs = 1e30;
    for (auto _ : state) {
        ours = std::min(ours, LeastMs(3, [&] { scene.Draw(vertices); }));
        theirs = std::min(theirs, LeastMs(3, [&] { gl.Draw(vertices); }));
    }
    state.counters["ours_ms"] = ours;
    state.counters["llvmpipe_ms"] = theirs;
    state.counters["ratio"] = theirs / ours;
    state.counters["Mpix_s"] = static_cast<double>(scene.Pixels()) / ours / 1000.0;
    state.SetLabel(gl.Renderer());
}
BENCHMARK(BM_RasterAgainstLlvmpipe)
    ->ArgNames({"width", "height", "tile", "threads"})
    ->ArgsProduct({{640}, {480}, {640, 16, 4}, {1, 0}})
    ->ArgsProduct({{1920}, {1080}, {1920, 16, 4}, {1, 0}})
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

#endif

}  // namespace
