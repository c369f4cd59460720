// The hardware device's drawing through OpenGL ES 3: the context, the
// shaders that repeat the rasteriser's pixel rules, texture upload and
// framebuffer read-back.
#include "host/gl_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/ddraw_internal.h"

#if QUARNEL_HAVE_GLES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#endif

namespace host {

#if QUARNEL_HAVE_GLES

namespace {

// Vertices arrive in screen pixels with centres at whole coordinates; GL's
// centres lie at half coordinates, and row 0 of the framebuffer is the
// surface's top row, so read-back and upload need no flip. Colour, fog and
// depth are interpolated linearly on screen as the rasteriser does: each is
// sent multiplied by w and divided by the interpolated w again. Depth is
// written by the shader, so the clip volume never cuts it (the rasteriser
// clamps it instead).
const char* const kVertexSource = R"(#version 300 es
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec4 specular;
layout(location = 3) in vec2 uv;
uniform vec2 screen;
out vec4 vColour;
out vec4 vLinear;
out vec2 vUv;
out vec2 vUvAffine;
void main() {
    float rhw = position.w;
    float w = (rhw > 0.0 && rhw < 1.0e30) ? 1.0 / rhw : 1.0;
    vec2 ndc = (position.xy + 0.5) / screen * 2.0 - 1.0;
    gl_Position = vec4(ndc * w, 0.0, w);
    vColour = colour.zyxw * w;
    vLinear = vec4(position.z * w, specular.w * w, w, 0.0);
    vUv = uv;
    vUvAffine = uv * w;
})";

// Colour, fog and depth are divided by the interpolated w to undo the vertex shader's
// multiplication; floor(x * 255 + 0.001) truncates to 8-bit levels, the 0.001 keeping a level that
// interpolates to just under itself from dropping one. For keyed textures a pixel is discarded
// where under half the filtered weight is unkeyed; otherwise dividing by the mask weight (say
// 0.75) rescales the unkeyed texels to full weight. Without blending, byte 7 becomes red 0 where
// GL's rounding would give 1.
const char* const kFragmentSource = R"(#version 300 es
precision highp float;
precision highp int;
uniform highp sampler2D tex;
uniform highp sampler2D keyTex;
uniform bool textured;
uniform bool keyed;
uniform bool perspective;
uniform bool hasAlpha;
uniform bool fog;
uniform bool blend;
uniform vec3 fogColour;
in vec4 vColour;
in vec4 vLinear;
in vec2 vUv;
in vec2 vUvAffine;
out vec4 fragment;
void main() {
    float w = vLinear.z;
    vec4 c = clamp(floor(vColour / w * 255.0 + 0.001) / 255.0, 0.0, 1.0);
    if (textured) {
        vec2 uv = perspective ? vUv : vUvAffine / w;
        vec4 t;
        if (keyed) {
            float k = texture(keyTex, uv).r;
            if (k <= 0.5) discard;
            t = texture(tex, uv) / k;
        } else {
            t = texture(tex, uv);
        }
        c = vec4(c.rgb * t.rgb, hasAlpha ? t.a : c.a);
    }
    if (fog) {
        float f = clamp(floor(vLinear.y / w * 255.0 + 0.001) / 255.0, 0.0, 1.0);
        c.rgb = c.rgb * f + fogColour * (1.0 - f);
    }
    if (!blend) {
        // The rasteriser truncates to 5-6-5; GL would round.
        vec3 bytes = floor(c.rgb * 255.0 + 0.5);
        c.rgb = floor(bytes / vec3(8.0, 4.0, 8.0)) / vec3(31.0, 63.0, 31.0);
    }
    fragment = c;
    gl_FragDepth = clamp(vLinear.x / w, 0.0, 1.0);
})";

// Depth read-back: GLES cannot read depth, so the depth texture's float
// bits are written out as four bytes of a colour buffer.
const char* const kDepthVertexSource = R"(#version 300 es
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1));
    gl_Position = vec4(corner - 1.0, 0.0, 1.0);
})";

// Drawn with kDepthVertexSource's single triangle, whose vertices land at (-1,-1), (3,-1) and
// (-1,3) and so cover the viewport. Each pixel fetches its own texel and writes the float's bits
// low byte first into R, G, B and A; v / 255 stored in an 8-bit channel reads back as v exactly,
// so on a little-endian host the four read bytes rebuild the float.
const char* const kDepthFragmentSource = R"(#version 300 es
precision highp float;
precision highp int;
uniform highp sampler2D depth;
out vec4 fragment;
void main() {
    uint b = floatBitsToUint(texelFetch(depth, ivec2(gl_FragCoord.xy), 0).r);
    fragment = vec4(uvec4(b, b >> 8, b >> 16, b >> 24) & 255u) / 255.0;
})";

// Locations in the main program, looked up once by BuildPipeline in this order; a name the linker
// dropped gets -1, which glUniform calls ignore.
struct Uniforms {
    GLint screen, tex, keyTex, textured, keyed, perspective, hasAlpha, fog, blend, fogColour;
};

// The single GL state of the process. tried makes set-up run once; after a failure ready stays
// false and why keeps the reason for every later caller. vertexArray records the TL vertex layout
// over buffer, emptyArray serves the attribute-less depth pass, sampler is reset on each textured
// draw and nearest reads depth unfiltered; frames lists live frames so GlForgetSurface can unlink
// a Z-buffer from them.
struct Context {
    bool tried = false;
    bool ready = false;
    std::string why;
    std::string renderer;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint program = 0, depthProgram = 0;
    Uniforms u{};
    GLint depthSampler = -1;
    GLuint vertexArray = 0, emptyArray = 0, buffer = 0, sampler = 0, nearest = 0;
    std::vector<GlFrame*> frames;
};

Context& TheContext()
{
    static Context context;
    return context;
}

// Returns the shader name, or 0 with why holding at most 511 bytes of the compiler log; a failed
// shader is deleted.
GLuint Compile(GLenum kind, const char* source, std::string& why)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        why = std::string("a shader did not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// The fragment shader is compiled only if the vertex one was, and deleting name 0 is ignored by
// GL. Both shaders are deleted right after linking, the program keeping what it needs, so no path
// leaves a shader name behind.
uint32_t LinkGlProgram(const char* vertex, const char* fragment, std::string& why)
{
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, why);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment, why) : 0;
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        why = "a shader program did not link";
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

namespace {

// Tries Mesa's surfaceless platform through the extension entry point when the library has one,
// then the default display; a display counts only once eglInitialize accepts it.
EGLDisplay OpenDisplay()
{
    auto getDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getDisplay) {
        EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) {
            return display;
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) {
        return display;
    }
    return EGL_NO_DISPLAY;
}

// Each failure stops with a reason in c.why. The context is made current with no surfaces, so all
// drawing goes into framebuffer objects; the renderer string is kept for GlRenderer.
bool MakeContext(Context& c)
{
    c.display = OpenDisplay();
    if (c.display == EGL_NO_DISPLAY) {
        c.why = "EGL offers no display";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        c.why = "EGL offers no OpenGL ES";
        return false;
    }
    // Without a surface a context needs no configuration where EGL allows
    // that; otherwise any that renders OpenGL ES 3.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    const char* extensions = eglQueryString(c.display, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_KHR_no_config_context")) {
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        EGLint found = 0;
        if (!eglChooseConfig(c.display, wanted, &config, 1, &found) || found < 1) {
            c.why = "EGL has no OpenGL ES 3 configuration";
            return false;
        }
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    c.context = eglCreateContext(c.display, config, EGL_NO_CONTEXT, attributes);
    if (c.context == EGL_NO_CONTEXT) {
        c.why = "no OpenGL ES 3 context could be made";
        return false;
    }
    if (!eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.context)) {
        c.why = "the OpenGL ES 3 context cannot be used without a window";
        return false;
    }
    c.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return true;
}

// The depth program is linked only if the main one was, so c.why holds the first failure. Binding
// c.buffer while c.vertexArray is bound makes SetTlVertexLayout record its pointers into that
// array, so draws need only rebind it. Alignment 1 keeps rows unpadded for surfaces of any width,
// and one glGetError after all steps catches a failure in any of them.
bool BuildPipeline(Context& c)
{
    c.program = LinkGlProgram(kVertexSource, kFragmentSource, c.why);
    c.depthProgram = c.program ? LinkGlProgram(kDepthVertexSource, kDepthFragmentSource, c.why) : 0;
    if (!c.depthProgram) {
        return false;
    }
    auto at = [&c](const char* name) { return glGetUniformLocation(c.program, name); };
    c.u = {at("screen"),      at("tex"),      at("keyTex"), at("textured"), at("keyed"),
           at("perspective"), at("hasAlpha"), at("fog"),    at("blend"),    at("fogColour")};
    c.depthSampler = glGetUniformLocation(c.depthProgram, "depth");

    glGenVertexArrays(1, &c.vertexArray);
    glGenVertexArrays(1, &c.emptyArray);
    glGenBuffers(1, &c.buffer);
    glBindVertexArray(c.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, c.buffer);
    SetTlVertexLayout();
    glGenSamplers(1, &c.sampler);
    glGenSamplers(1, &c.nearest);
    glSamplerParameteri(c.nearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(c.nearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (glGetError() != GL_NO_ERROR) {
        c.why = "the OpenGL pipeline could not be set up";
        return false;
    }
    return true;
}

// The context, made on first need; null (with c.why) when it cannot be.
Context* Current()
{
    Context& c = TheContext();
    if (!c.tried) {
        c.tried = true;
        // tried is set before the attempt, so a failure is final for the process.
        c.ready = MakeContext(c) && BuildPipeline(c);
    }
    return c.ready ? &c : nullptr;
}

GLenum DepthFunction(DWORD zFunc)
{
    static constexpr GLenum kByFunc[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                         GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    // Numbers outside the enumeration pass everything, as in the rasteriser.
    return zFunc >= D3DCMP_NEVER && zFunc <= D3DCMP_ALWAYS ? kByFunc[zFunc - 1] : GL_ALWAYS;
}

GLenum BlendFactor(DWORD factor)
{
    switch (factor) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    default:
        return GL_ONE;  // as the rasteriser: other factors act as ONE
    }
}

// Leaves the new texture bound to GL_TEXTURE_2D on the active unit, which CreateGlFrame relies on
// to set the depth texture's filters; null data allocates without contents.
GLuint MakeTexture(GLenum internal, GLenum format, GLenum type, int width, int height, const void* data)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), width, height, 0, format, type, data);
    return name;
}

// Zero names among the three are ignored by GL; the version ~0u forces the next UploadTexture to
// rebuild.
void DeleteTextures(SurfaceState& s)
{
    glDeleteTextures(3, s.glTextures);
    std::fill(std::begin(s.glTextures), std::end(s.glTextures), 0u);
    s.glTextureVersion = ~0u;
}

// The surface's texels as GL textures: [0] as they are, and where texels
// are keyed [1] with keyed texels black and transparent and [2] the
// unkeyed mask, so that filtering [1] and dividing by the filtered mask
// leaves the keyed texels out of the filter.
void UploadTexture(SurfaceState& s)
{
    const TexelCache& texels = s.Texels();
    // Rebuilds only when the surface changed since the last upload or has no texture yet.
    if (s.glTextureVersion == s.version && s.glTextures[0]) {
        return;
    }
    DeleteTextures(s);
    int w = static_cast<int>(s.width), h = static_cast<int>(s.height);
    size_t n = texels.argb.size();
    std::vector<uint8_t> rgba(n * 4);
    for (size_t i = 0; i < n; ++i) {
        // ARGB words become R, G, B, A bytes: 0x80FF0000 gives FF, 00, 00, 80.
        uint32_t p = texels.argb[i];
        rgba[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(p);
        rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
    }
    s.glTextures[0] = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w, h, rgba.data());
    // Only surfaces with keyed texels get [1] and [2]; the copy reuses rgba after [0] is uploaded,
    // zeroing keyed texels, and the mask holds 255 for each unkeyed texel.
    if (!texels.keyed.empty()) {
        std::vector<uint8_t> mask(n);
        for (size_t i = 0; i < n; ++i) {
            mask[i] = texels.keyed[i] ? 0 : 255;
            if (texels.keyed[i]) {
                std::memset(&rgba[i * 4], 0, 4);
            }
        }
        s.glTextures[1] = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w, h, rgba.data());
        s.glTextures[2] = MakeTexture(GL_R8, GL_RED, GL_UNSIGNED_BYTE, w, h, mask.data());
    }
    s.glTextureVersion = s.version;
}

// Only the screen position is checked; rhw is judged separately when GlDraw chooses perspective
// mapping.
bool Finite(const D3DTLVERTEX& v)
{
    return std::isfinite(v.sx) && std::isfinite(v.sy) && std::isfinite(v.sz);
}

// A Z-buffer the frame can use: attached, present, 32 bits and the
// target's size.
SurfaceState* UsableDepth(const SurfaceState& target)
{
    SurfaceState* z = target.zBuffer;
    if (!z || z->lost || z->format.dwRGBBitCount != 32 || z->width != target.width ||
        z->height != target.height) {
        return nullptr;
    }
    return z;
}

void ReadColour(GlFrame& f, SurfaceState& s);
void ReadDepth(GlFrame& f, SurfaceState& s);

}  // namespace

// The version fields let GlDraw skip an upload when surface memory is what the frame already
// holds; each draw sets them to the bumped versions.
struct GlFrame {
    SurfaceState* target = nullptr;  // the device holds the reference
    int width = 0, height = 0;
    GLuint framebuffer = 0, colour = 0, depth = 0;
    GLuint scratchFramebuffer = 0, scratch = 0;  // depth read-back, made on first need
    uint32_t colourVersion = ~0u;                // the target's version the framebuffer shows
    SurfaceState* depthSurface = nullptr;        // the Z-buffer the depth texture shows, or null
    uint32_t depthVersion = ~0u;
};

namespace {

// Row 0 is the surface's top row, so rows copy without a flip. When the implementation reads 5-6-5
// directly, pixels go straight into surface memory with a row length of pitch / 2 pixels.
// Otherwise each byte is brought back to 5 or 6 bits with rounding: a 5-bit 16, expanded to byte
// 132, gives (132 * 31 + 127) / 255 = 16.
void ReadColour(GlFrame& f, SurfaceState& s)
{
    glBindFramebuffer(GL_FRAMEBUFFER, f.framebuffer);
    GLint format = 0, type = 0;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &type);
    if (format == GL_RGB && type == GL_UNSIGNED_SHORT_5_6_5) {
        glPixelStorei(GL_PACK_ROW_LENGTH, s.pitch / 2);
        glReadPixels(0, 0, f.width, f.height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, s.pixels.get());
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        return;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(f.width) * static_cast<size_t>(f.height) * 4);
    glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    auto to = [](uint8_t v, uint32_t top) { return (v * top + 127) / 255; };
    for (int y = 0; y < f.height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(s.Row(static_cast<DWORD>(y)));
        for (int x = 0; x < f.width; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(f.width) + x) * 4];
            row[x] = static_cast<uint16_t>(to(p[0], 31) << 11 | to(p[1], 63) << 5 | to(p[2], 31));
        }
    }
}

// The scratch target is made once per frame at the frame's size. Depth test, blending, culling and
// scissor are turned off so the full-screen triangle writes every pixel; GlDraw sets all of this
// state again before drawing. Each row's bytes are copied whole into the Z-buffer, which
// UsableDepth requires to be 32 bits per texel.
void ReadDepth(GlFrame& f, SurfaceState& s)
{
    Context& c = TheContext();
    if (!f.scratchFramebuffer) {
        glGenFramebuffers(1, &f.scratchFramebuffer);
        f.scratch = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, f.width, f.height, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, f.scratchFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, f.scratch, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, f.scratchFramebuffer);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(c.depthProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, f.depth);
    glBindSampler(0, c.nearest);
    glUniform1i(c.depthSampler, 0);
    glBindVertexArray(c.emptyArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<uint32_t> bits(static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
    glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, bits.data());
    for (int y = 0; y < f.height; ++y) {
        std::memcpy(s.Row(static_cast<DWORD>(y)),
                    &bits[static_cast<size_t>(y) * static_cast<size_t>(f.width)],
                    static_cast<size_t>(f.width) * 4);
    }
    glBindVertexArray(c.vertexArray);
}

}  // namespace

// Describes D3DTLVERTEX for the array buffer and vertex array bound at the call: sx to rhw as one
// vec4 with rhw in w, colour and specular as four normalised bytes each, tu and tv as a vec2.
void SetTlVertexLayout()
{
    auto stride = static_cast<GLsizei>(sizeof(D3DTLVERTEX));
    auto offset = [](size_t bytes) { return reinterpret_cast<const void*>(bytes); };
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(D3DTLVERTEX, sx)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset(offsetof(D3DTLVERTEX, color)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset(offsetof(D3DTLVERTEX, specular)));
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(D3DTLVERTEX, tu)));
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
    }
}

// The setting is read on every call so "off" always wins, but a wrong value warns only once and
// the EGL probe runs once, its answer kept for the process.
bool OpenGlOffered()
{
    const char* setting = std::getenv("QUARNEL_OPENGL");
    std::string value = setting ? setting : "";
    if (value == "off") {
        return false;
    }
    static bool warned = false;
    if (!value.empty() && value != "on" && !warned) {
        warned = true;
        std::fprintf(stderr,
                     "quarnel: QUARNEL_OPENGL=%s is neither on nor off; the OpenGL driver is listed\n",
                     value.c_str());
    }
    // Only asks the EGL library what it offers: making a context loads the
    // whole driver, which waits until a device is made.
    static const bool offered = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS) != nullptr ||
                                eglGetDisplay(EGL_DEFAULT_DISPLAY) != EGL_NO_DISPLAY;
    return offered;
}

// Empty until a context has been made.
std::string GlRenderer()
{
    return TheContext().renderer;
}

// why is set only on failure, with the reason kept from the single attempt.
bool MakeGlContext(std::string& why)
{
    if (Current()) {
        return true;
    }
    why = TheContext().why;
    return false;
}

// The frame takes the target's size at this call. Its colour texture is 5-6-5 like the surface, so
// uploads and reads move surface memory unchanged; the depth texture is 32-bit float. An
// incomplete framebuffer releases the half-made frame, which is not yet in c->frames, and returns
// null.
GlFrame* CreateGlFrame(SurfaceState& target, std::string& why)
{
    Context* c = Current();
    if (!c) {
        why = TheContext().why;
        return nullptr;
    }
    auto* f = new GlFrame;
    f->target = &target;
    f->width = static_cast<int>(target.width);
    f->height = static_cast<int>(target.height);
    glGenFramebuffers(1, &f->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, f->framebuffer);
    f->colour = MakeTexture(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, f->width, f->height, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, f->colour, 0);
    f->depth = MakeTexture(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, f->width, f->height, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, f->depth, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR) {
        why = "no 16-bit framebuffer of the target's size could be made";
        ReleaseGlFrame(f);
        return nullptr;
    }
    c->frames.push_back(f);
    return f;
}

// Any surface whose newest pixels exist only in this frame is settled first, so they reach surface
// memory before the textures go; zero names, as for a scratch never made, are ignored by GL.
void ReleaseGlFrame(GlFrame* f)
{
    if (!f) {
        return;
    }
    Context& c = TheContext();
    for (SurfaceState* s : {f->target, f->depthSurface}) {
        if (s && s->pendingFrame == f) {
            s->Settle();
        }
    }
    glDeleteFramebuffers(1, &f->framebuffer);
    glDeleteFramebuffers(1, &f->scratchFramebuffer);
    const GLuint textures[] = {f->colour, f->depth, f->scratch};
    glDeleteTextures(3, textures);
    c.frames.erase(std::remove(c.frames.begin(), c.frames.end(), f), c.frames.end());
    delete f;
}

// pendingFrame is cleared before reading back; a surface that is neither the target nor the depth
// surface is only unmarked.
void GlSettle(GlFrame& f, SurfaceState& s)
{
    s.pendingFrame = nullptr;
    if (&s == f.target) {
        ReadColour(f, s);
    } else if (&s == f.depthSurface) {
        ReadDepth(f, s);
    }
}

// For a surface going away: it loses its pending mark, no frame keeps it as its depth surface (so
// a later Z-buffer is uploaded afresh), and its textures are deleted. Without a ready context
// nothing touches GL.
void GlForgetSurface(SurfaceState& s)
{
    s.pendingFrame = nullptr;
    Context& c = TheContext();
    if (!c.ready) {
        return;
    }
    for (GlFrame* f : c.frames) {
        if (f->depthSurface == &s) {
            f->depthSurface = nullptr;
        }
    }
    if (s.glTextures[0]) {
        DeleteTextures(s);
    }
}

void GlDraw(DeviceState& device, const raster::Setup& setup, SurfaceState* texture,
            const raster::ClipRect& clip, const D3DTLVERTEX* vertices, DWORD count)
{
    Context& c = TheContext();
    GlFrame& f = *device.gl;
    SurfaceState& target = *device.target;
    // Only whole triangles are drawn: a count of 8 becomes 6. An empty clip or no triangle returns
    // before anything is settled or uploaded.
    count -= count % 3;
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1 || count == 0) {
        return;
    }
    // The rasteriser leaves out triangles with a coordinate that is not a
    // number or infinite.
    std::vector<D3DTLVERTEX> kept;
    // The list is copied only when some triangle is not finite; kept then owns the memory vertices
    // points at for the rest of the call.
    for (DWORD i = 0; i < count; i += 3) {
        if (!Finite(vertices[i]) || !Finite(vertices[i + 1]) || !Finite(vertices[i + 2])) {
            for (DWORD j = 0; j < count; j += 3) {
                if (Finite(vertices[j]) && Finite(vertices[j + 1]) && Finite(vertices[j + 2])) {
                    kept.insert(kept.end(), vertices + j, vertices + j + 3);
                }
            }
            vertices = kept.data();
            count = static_cast<DWORD>(kept.size());
            break;
        }
    }

    // Pixels another device drew but has not read back are fetched first, so the uploads below
    // start from the newest memory.
    for (SurfaceState* s : {&target, target.zBuffer}) {
        if (s && s->pendingFrame && s->pendingFrame != &f) {
            s->Settle();  // another device drew into it
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, f.framebuffer);
    // Uploaded only when the target's version moved since this frame last drew, as after writes by
    // other means.
    if (f.colourVersion != target.version) {
        glBindTexture(GL_TEXTURE_2D, f.colour);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, target.pitch / 2);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, f.width, f.height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                        target.pixels.get());
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    // A Z-buffer is used only with depth testing on; when the attached one is unusable the
    // triangles are drawn with no depth test at all. It is uploaded when it is a different surface
    // or has changed.
    SurfaceState* z = setup.zTest ? UsableDepth(target) : nullptr;
    if (z && (f.depthSurface != z || f.depthVersion != z->version)) {
        glBindTexture(GL_TEXTURE_2D, f.depth);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, z->pitch / 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, f.width, f.height, GL_DEPTH_COMPONENT, GL_FLOAT,
                        z->pixels.get());
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        f.depthSurface = z;
        f.depthVersion = z->version;
    }

    glUseProgram(c.program);
    glBindVertexArray(c.vertexArray);
    glViewport(0, 0, f.width, f.height);
    glEnable(GL_SCISSOR_TEST);
    // Clip rows are surface rows, which are GL rows here, so the scissor needs no flip.
    glScissor(clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0);
    if (z) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(DepthFunction(setup.zFunc));
        glDepthMask(setup.zWrite ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (setup.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(setup.srcBlend), BlendFactor(setup.destBlend));
    } else {
        glDisable(GL_BLEND);
    }
    // Row 0 is the top row, so the winding GL sees is the screen's.
    if (setup.cull == D3DCULL_CW || setup.cull == D3DCULL_CCW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(setup.cull == D3DCULL_CW ? GL_CW : GL_CCW);
    } else {
        glDisable(GL_CULL_FACE);
    }

    bool textured = texture != nullptr;
    bool keyed = false;
    if (textured) {
        UploadTexture(*texture);
        // Keyed sampling needs a colour key in the setup and keyed texels in the surface;
        // otherwise unit 1 is left with no texture.
        keyed = setup.texture.keyed != nullptr && texture->glTextures[1] != 0;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->glTextures[keyed ? 1 : 0]);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, keyed ? texture->glTextures[2] : 0);
        glActiveTexture(GL_TEXTURE0);
        // One sampler serves both units and is reset from the setup on every textured draw.
        glSamplerParameteri(c.sampler, GL_TEXTURE_MAG_FILTER, setup.linearMag ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(c.sampler, GL_TEXTURE_MIN_FILTER, setup.linearMin ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(c.sampler, GL_TEXTURE_WRAP_S, setup.clampU ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glSamplerParameteri(c.sampler, GL_TEXTURE_WRAP_T, setup.clampV ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glBindSampler(0, c.sampler);
        glBindSampler(1, c.sampler);
    }
    bool perspective = setup.perspective;
    // One vertex without a positive finite rhw turns perspective mapping off for the whole batch.
    for (DWORD i = 0; i < count && perspective; ++i) {
        if (!(vertices[i].rhw > 0.0f) || !std::isfinite(vertices[i].rhw)) {
            perspective = false;  // no usable 1/w: the texture is mapped affinely
        }
    }
    const Uniforms& u = c.u;
    glUniform2f(u.screen, static_cast<float>(f.width), static_cast<float>(f.height));
    glUniform1i(u.tex, 0);
    glUniform1i(u.keyTex, 1);
    glUniform1i(u.textured, textured);
    glUniform1i(u.keyed, keyed);
    glUniform1i(u.perspective, perspective);
    glUniform1i(u.hasAlpha, textured && setup.texture.hasAlpha);
    glUniform1i(u.fog, setup.fog);
    glUniform1i(u.blend, setup.blend);
    // fogColor is read as 0xRRGGBB.
    glUniform3f(u.fogColour, static_cast<float>((setup.fogColor >> 16) & 0xFF) / 255.0f,
                static_cast<float>((setup.fogColor >> 8) & 0xFF) / 255.0f,
                static_cast<float>(setup.fogColor & 0xFF) / 255.0f);

    glBindBuffer(GL_ARRAY_BUFFER, c.buffer);
    // The vertices are copied into the stream buffer on every call.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(D3DTLVERTEX)), vertices,
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));

    // The target's newest pixels now exist only in this frame: its version moves so other users
    // see a change, colourVersion matches so the next draw skips the upload, and pendingFrame
    // tells readers to settle. The Z-buffer is marked likewise only when depth was written.
    ++target.version;
    f.colourVersion = target.version;
    target.pendingFrame = &f;
    if (z && setup.zWrite) {
        ++z->version;
        f.depthVersion = z->version;
        z->pendingFrame = &f;
    }
}

#else  // no OpenGL ES in this build

// Without OpenGL ES the driver is never offered, every attempt fails with a reason, settling only
// unmarks a surface and GlDraw draws nothing.
struct GlFrame {};

void SetTlVertexLayout()
{
}

bool OpenGlOffered()
{
    return false;
}

std::string GlRenderer()
{
    return "";
}

bool MakeGlContext(std::string& why)
{
    why = "this build has no OpenGL ES";
    return false;
}

GlFrame* CreateGlFrame(SurfaceState&, std::string& why)
{
    why = "this build has no OpenGL ES";
    return nullptr;
}

void ReleaseGlFrame(GlFrame* frame)
{
    delete frame;
}

void GlSettle(GlFrame&, SurfaceState& s)
{
    s.pendingFrame = nullptr;
}

void GlForgetSurface(SurfaceState& s)
{
    s.pendingFrame = nullptr;
}

void GlDraw(DeviceState&, const raster::Setup&, SurfaceState*, const raster::ClipRect&, const D3DTLVERTEX*,
            DWORD)
{
}

#endif

}  // namespace host
