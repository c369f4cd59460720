// Private records and helpers of the display-list interpreter, shared by its
// files: the command loop and state commands (display_list.cpp), the matrix
// stack, lights and viewport (matrix_stack.cpp), the vertex buffer with its
// projection and shading (vertex_processing.cpp), triangle and rectangle
// drawing (triangle_draw.cpp) and the private opcodes with the render presets
// (render_presets.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/os/console_address.h"
#include "render/console_frame.h"
#include "render/display_list.h"
#include "render/gbi_fields.h"

// ---- Command loop ----

enum class GbiFlow {
    Next,     // go on with the next command
    EndList,  // the list ends here (G_ENDDL, a culled G_CULLDL)
    Stop,     // the command reached out of bounds: the list ends here
};

// Where the loop reads: the next command and the end of the memory the list
// lies in. A handler that takes companion commands (G_TEXRECT) advances it.
struct GbiCursor {
    const uint8_t* next;
    const uint8_t* end;
};

using GbiHandler = GbiFlow (*)(uint32_t w0, uint32_t w1, GbiCursor& cursor);

struct GbiCommandInfo {
    uint8_t opcode;
    const char* name;
    GbiHandler handler;
};

// The name of a command for messages and traces; null for an opcode the
// interpreter does not know.
const char* GbiCommandName(uint8_t opcode);

// Takes the next command of the list into w0 and w1; false at the end of its
// memory.
bool TakeCommand(GbiCursor& cursor, uint32_t& w0, uint32_t& w1);

// Ends the current list with a debug message naming the command and what was
// out of bounds.
GbiFlow StopList(const char* command, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A segmented address operand resolved through the segment table.
console::Addr ResolveSegmented(uint32_t address);

// The host bytes at a console address when all `bytes` of them lie inside one
// mapped window; null otherwise.
const void* ConsoleRange(console::Addr address, size_t bytes);

// Unprimes the render-state cache, so that the next set reads the device
// afresh. The interpreter never does (the cache outlives device changes);
// tests that open a device per case do.
void ForgetRenderStateCache();

// Display size as the scaling formulas use it.
float DisplayWidthF();
float DisplayHeightF();
// Display pixels per console pixel of the current frame.
float FrameToDisplayX();
float FrameToDisplayY();

// ---- State commands ----

struct RgbaColour {
    uint8_t r, g, b, a;
};

constexpr uint32_t Rgb24(RgbaColour c)
{
    return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

struct GbiState {
    uint32_t segments[16];
    uint32_t geometryMode;
    uint32_t cullBack;
    uint32_t cullFront;
    uint32_t lighting;
    uint32_t fog;
    float decalDepthBias;
    RgbaColour primColour;
    RgbaColour envColour;
    RgbaColour fogColour;
    uint32_t tlutMode;
    float textureScaleS = 1.0f;
    float textureScaleT = 1.0f;
    // The console frame the list draws into, from its G_SETCIMG.
    ConsoleFrameSize frame = kDesignFrameSize;
    // The last scissor in display pixels.
    float clipX0, clipX1, clipY0, clipY1;
};
extern GbiState g_Gbi;

inline constexpr int kMaxListDepth = 16;

// ---- Matrices, lights, viewport ----

inline constexpr int kModelviewLevels = 10;
inline constexpr int kLightRecords = 8;

struct LightRecord {
    float r, g, b;  // 0 to 255
    float x, y, z;  // -128 to 127
};

// Vertex state word: clip bits, then what was done to the vertex.
inline constexpr uint32_t kClipXHigh = 0x01;   // x > w, or right of the clip rectangle
inline constexpr uint32_t kClipXLow = 0x02;    // x < -w, or left of it
inline constexpr uint32_t kClipYHigh = 0x04;   // y > w, or above it
inline constexpr uint32_t kClipYLow = 0x08;    // y < -w, or below it
inline constexpr uint32_t kClipFar = 0x10;     // z > w
inline constexpr uint32_t kClipBehind = 0x20;  // w below the near limit (alone)
inline constexpr uint32_t kClipRejectBits = 0x2F;
inline constexpr uint32_t kVertexShaded = 0x40000000;
inline constexpr uint32_t kVertexProjected = 0x80000000;
inline constexpr float kNearW = 0.00001f;

inline constexpr int kVertexBufferSize = 32;

struct VertexRecord {
    uint32_t state;
    uint8_t colour[4];  // r, g, b, a; or normal x, y, z and alpha; the shaded colour once shaded
    float rhw;
    float depthCopy;
    float clipX, screenX;
    float clipY, screenY;
    float clipZ, screenZ;
    float clipW;
    float s, t;  // texels
    uint8_t fog;
};

struct GeometryState {
    Mtx projection;
    Mtx modelview[kModelviewLevels];
    int32_t depth;
    Mtx combined;  // modelview top x projection
    LightRecord lights[kLightRecords];
    float lightDirX[kLightRecords];  // transformed, unit length
    float lightDirY[kLightRecords];
    float lightDirZ[kLightRecords];
    int32_t lightCount;  // the light at this index is the ambient light
    LookAtEntry lookAtX;
    LookAtEntry lookAtY;
    float viewScaleX, viewScaleY, viewScaleZ;
    float viewTransX, viewTransY, viewTransZ;
    VertexRecord vertices[kVertexBufferSize];
    uint32_t rejectMask;
};
extern GeometryState g_Geometry;

inline constexpr int kFogRampSize = 255;
extern uint8_t g_FogRamp[kFogRampSize];

// The matrix command on a resolved matrix; false when a push would pass the
// deepest level.
bool ExecMtx(const Mtx& m, uint32_t params);
void ExecPopMtx();
// Transforms light i's direction by the modelview top.
void TransformLight(int light);
bool LightIsLit(int light);
void SetViewport(const int16_t scale[3], const int16_t translation[3]);
void LoadVertices(const Vtx* source, uint32_t first, uint32_t count);
void ProjectVertex(VertexRecord& v);
void ShadeVertex(VertexRecord& v);
uint8_t FogFor(float clipW);

// ---- Drawing ----

void DrawTriangle(VertexRecord* a, VertexRecord* b, VertexRecord* c);
void DrawTriangleTwoPass(VertexRecord* a, VertexRecord* b, VertexRecord* c);
void ClipTriangleNear(VertexRecord* a, VertexRecord* b, VertexRecord* c);
// The point a fraction f of the way from inside to outside, shaded when
// lighting is on.
void InterpolateNearVertex(VertexRecord* inside, VertexRecord* outside, float f, VertexRecord* out);
void DrawScreenRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, float tu0, float tv0, float tu1,
                    float tv1);
void ClearZBuffer(float depth);

// ---- Render presets and the current texture ----

struct PresetState {
    bool constantAlphaMode;
    uint8_t constantAlpha;
    bool envColourMode;
    bool primColourMode;
    bool premultiplyMode;
    bool modulateMode;
    uint8_t alphaAsFog;
    float constantDepth;
    bool envAlphaMode;
    bool primFogMode;
    uint8_t twoPassMode;
    int32_t overlaySlot;
    uint32_t rectBlend = 1;
    uint32_t autoReset;
    bool textureSuppressed;
};
extern PresetState g_Presets;

struct CurrentTexture {
    int32_t slot = -1;
    uint32_t width = 32;
    uint32_t height = 32;
    float inverseWidth = 1.0f / 32;
    float inverseHeight = 1.0f / 32;
    float uOffset;
    float vOffset;
    bool text = false;  // texels of the text's glyphs (SetTextTextureRange)
};
extern CurrentTexture g_CurrentTexture;

struct PendingTlut {
    console::Addr address;
    uint32_t size;  // 0, 16 or 256 entries
    uint32_t mode;  // the TLUT mode when it was set
};
extern PendingTlut g_PendingTlut;

// The device handle of a cache slot; 0 for none or a slot outside the table.
uint32_t SlotHandle(int32_t slot);

// End of a list: the colour modes go off when the auto-reset flag is set.
void EndOfListReset();

// The colour modes on in `p` (environment colour, primitive colour,
// modulate, environment alpha), named and joined by ", "; empty when none. A
// mode left on after a draw colours whatever is drawn after it.
std::string ColourModesOn(const PresetState& p);

void ConvertTlut16();
void ConvertTlut256();
void ConvertPendingTlut();

// ---- Command handlers (one per opcode, see the table) ----

GbiFlow GbiSkip(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiMtx(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiMoveMem(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiVtx(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiDl(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiSetTextureTinted(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiTexOffset(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiClearZBuffer(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiRenderPreset(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiNoTexture(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiSetTlut256(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiSetTlut16(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiSetTexture(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiTri2(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiModifyVtx(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiClearGeometryMode(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiSetGeometryMode(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiEndDl(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiSetOtherModeL(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiSetOtherModeH(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiTexture(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiMoveWord(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiPopMtx(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiCullDl(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiTri1(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiTexRect(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiSetScissor(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiSetFillColor(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiSetFogColor(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiSetPrimColor(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiSetEnvColor(uint32_t w0, uint32_t w1, GbiCursor& cursor);
GbiFlow GbiSetColourImage(uint32_t w0, uint32_t w1, GbiCursor& cursor);
