// Display-list interpreter: runs the game's console-format display lists
// through the Direct3D device.
//
// A list is a chain of 8-byte commands ending with G_ENDDL. Address operands
// are segmented console addresses: bits 24-27 pick one of 16 segment bases
// set by G_MOVEWORD (0 = a plain address, used unchanged), bits 0-23 the
// offset. Everything the interpreter keeps (segments, matrices, lights,
// vertices, colour registers, mode words, render presets, the current
// texture) lives for the whole process and carries over from list to list;
// RunDisplayList resets only the modelview depth.
//
// Lists also come from data files, so every index a command carries is
// checked: a command that reaches outside its table, its buffer or console
// memory ends the list it is in, with a debug message, and drawing goes on
// with the caller's next command.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "render/gbi_command.h"

// G_MTX parameters (w0 bits 16-23).
inline constexpr uint32_t kMtxProjection = 0x01;
inline constexpr uint32_t kMtxLoad = 0x02;
inline constexpr uint32_t kMtxPush = 0x04;

// Geometry-mode bits the interpreter keeps.
inline constexpr uint32_t kGeomZBuffer = 0x00000001;
inline constexpr uint32_t kGeomShade = 0x00000004;
inline constexpr uint32_t kGeomSmooth = 0x00000200;
inline constexpr uint32_t kGeomCullFront = 0x00001000;
inline constexpr uint32_t kGeomCullBack = 0x00002000;
inline constexpr uint32_t kGeomFog = 0x00010000;
inline constexpr uint32_t kGeomLighting = 0x00020000;
inline constexpr uint32_t kGeomTextureGen = 0x00040000;
inline constexpr uint32_t kGeomTextureGenLinear = 0x00080000;
inline constexpr uint32_t kGeomKeptBits = 0x000F3205;
// Level of detail: set and cleared by lists, not kept.
inline constexpr uint32_t kGeomLod = 0x00100000;

// G_MOVEMEM indices (w0 bits 16-23).
inline constexpr uint32_t kMoveMemViewport = 0x80;
inline constexpr uint32_t kMoveMemLookAtY = 0x82;
inline constexpr uint32_t kMoveMemLookAtX = 0x84;
inline constexpr uint32_t kMoveMemLight0 = 0x86;  // light n at 0x86 + 2n, n = 0..7

constexpr uint32_t MoveMemLight(uint32_t light)
{
    return kMoveMemLight0 + 2 * light;
}

// G_MOVEWORD indices (w0 bits 0-7).
inline constexpr uint32_t kMoveWordNumLights = 2;
inline constexpr uint32_t kMoveWordSegment = 6;
// Written for the console and passed over here.
inline constexpr uint32_t kMoveWordClip = 4;
inline constexpr uint32_t kMoveWordFog = 8;
inline constexpr uint32_t kMoveWordPerspNorm = 14;

// G_MOVEWORD offsets (w0 bits 8-15) of the clip ratio's four sides.
inline constexpr uint32_t kClipNegX = 0x04;
inline constexpr uint32_t kClipNegY = 0x0C;
inline constexpr uint32_t kClipPosX = 0x14;
inline constexpr uint32_t kClipPosY = 0x1C;

// The value of the light-count word holds this bit beside the count.
inline constexpr uint32_t kLightCountBase = 0x80000000;

// G_MODIFYVTX targets (w0 bits 16-23).
inline constexpr uint32_t kModifyColour = 0x10;
inline constexpr uint32_t kModifyTexCoords = 0x14;
inline constexpr uint32_t kModifyScreen = 0x18;
inline constexpr uint32_t kModifyZScreen = 0x1C;

// Fields of the two mode words that G_SETOTHERMODE_L and _H set: the shift
// of the field and its width in bits.
struct GbiModeField {
    uint8_t shift;
    uint8_t length;
};
// G_SETOTHERMODE_L
inline constexpr GbiModeField kModeAlphaCompare = {0, 2};
inline constexpr GbiModeField kModeDepthSource = {2, 1};
inline constexpr GbiModeField kModeRenderMode = {3, 29};
// G_SETOTHERMODE_H
inline constexpr GbiModeField kModeAlphaDither = {4, 2};
inline constexpr GbiModeField kModeColourDither = {6, 2};
inline constexpr GbiModeField kModeColourKey = {8, 1};
inline constexpr GbiModeField kModeTextureConvert = {9, 3};
inline constexpr GbiModeField kModeTextureFilter = {12, 2};
inline constexpr GbiModeField kModeTlut = {14, 2};
inline constexpr GbiModeField kModeTextureLod = {16, 1};
inline constexpr GbiModeField kModeTextureDetail = {17, 2};
inline constexpr GbiModeField kModeTexturePersp = {19, 1};
inline constexpr GbiModeField kModeCycleType = {20, 2};
inline constexpr GbiModeField kModePipeline = {23, 1};

// Values the game gives those fields, in place in the mode word.
inline constexpr uint32_t kAlphaCompareThreshold = 1;
inline constexpr uint32_t kDepthSourcePrimitive = 4;
inline constexpr uint32_t kAlphaDitherNoise = 0x20;
inline constexpr uint32_t kColourDitherNoise = 0x80;
inline constexpr uint32_t kTextureConvertFiltered = 0xC00;
inline constexpr uint32_t kTextureFilterBilerp = 0x2000;
inline constexpr uint32_t kTexturePerspOn = 0x80000;
inline constexpr uint32_t kCycleOne = 0;
inline constexpr uint32_t kCycleTwo = 0x100000;
inline constexpr uint32_t kCycleFill = 0x300000;

// Render-mode bits of G_SETOTHERMODE_L kModeRenderMode.
inline constexpr uint32_t kRenderModeFogBlender = 0xC8000000;
inline constexpr uint32_t kRenderModeZModeMask = 0x00000C00;
inline constexpr uint32_t kZModeOpaque = 0x000;
inline constexpr uint32_t kZModeInterpenetrating = 0x400;
inline constexpr uint32_t kZModeTranslucent = 0x800;
inline constexpr uint32_t kZModeDecal = 0xC00;
inline constexpr uint32_t kRenderModeZCompare = 0x10;
inline constexpr uint32_t kRenderModeZUpdate = 0x20;

// Values of G_SETOTHERMODE_H kModeTlut.
inline constexpr uint32_t kTlutNone = 0;
inline constexpr uint32_t kTlutRgba16 = 0x8000;
inline constexpr uint32_t kTlutIa16 = 0xC000;

// Numbers of G_RENDERPRESET (w1); the argument is w0 bits 0-7.
enum RenderPreset : uint32_t {
    kPresetConstantAlpha = 0,
    kPresetOpaque = 1,
    kPresetEnvColour = 2,
    kPresetColourKey = 3,
    kPresetPrimColour = 4,
    kPresetPremultiply = 5,
    kPresetModulate = 6,
    kPresetAlphaAsFog = 7,
    kPresetConstantDepth = 8,
    kPresetAutoReset = 9,
    kPresetPrimModulate = 10,
    kPresetEnvAlpha = 11,
    kPresetPrimFog = 12,
    kPresetZWrite = 13,
    kPresetZCompare = 14,
    kPresetTwoPass = 15,
    kPresetNothing = 16,
    kPresetRectBlend = 17,
    kPresetDebugTint = 18,
};
// Arguments of kPresetZCompare (0 compares less).
inline constexpr uint32_t kZCompareLessEqual = 1;
inline constexpr uint32_t kZCompareEqual = 0x63;

// Runs a list from the top: the modelview depth starts at 0. Called by the
// scene render for the one-shot list and the frame list.
void RunDisplayList(const GbiCommand* list);

// Runs a list until G_ENDDL or until G_CULLDL culls it; G_DL calls it again.
void ExecuteDisplayList(const GbiCommand* list);

// The only way to touch the device's render states (0 to 49). An unchanged
// value makes no device call.
void SetRenderStateChecked(uint32_t state, uint32_t value);
void GetRenderStateChecked(uint32_t state, uint32_t* value);

// The segment table by hand (the command loop sets it with G_MOVEWORD).
void SetSegmentBase(uint32_t segment, uint32_t base);

// Copies the 16 words of a matrix; game code uses it to fill display-list
// matrices.
void MtxCopy(const Mtx* src, Mtx* dst);
// out = a x b for row-major 4 x 4 floats; out must be distinct from a and b.
void MtxMul44(float out[16], const float a[16], const float b[16]);

// Builds the 255-entry fog ramp; called once at start-up.
void InitFogRamp();

// Counters of the interpreter. The scene render clears the first three before
// the frame list, the main loop the render-state changes every pass.
struct DisplayListStats {
    uint32_t culledLists;
    uint32_t vertices;
    uint32_t triangles;
    uint32_t renderStateChanges;
    uint32_t stoppedLists;  // lists ended because a command reached out of bounds
    uint32_t commands;      // commands taken, never cleared
};
extern DisplayListStats g_DisplayListStats;

// Set by preset 18 and by the frame renderer: the next G_SETTEXTURE_TINTED
// commands tint the primitive colour.
extern uint32_t g_DebugTintCounter;
